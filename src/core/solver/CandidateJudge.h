#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/solver/Solver.h"
#include "core/tools/GeoShapes.h"

class SqlDatabase;

// Whether a solved final can be where a candidate puts it, by what the game's
// rules make certain: a puzzle's or a multi's final lies within 2 miles of the
// cache's posted coordinates, and a physical cache or stage stands at least
// 161 m from every other physical cache and stage. The library's index of
// positions answers the second. Keeps no state.
namespace CandidateJudge {

inline constexpr double kReachKm = 3.218688;      // 2 miles
inline constexpr double kSeparationKm = 0.161;    // 0.1 mile, as the rule rounds it

struct Rules {
    QString code;                  // the cache solved: it and its own waypoints are no neighbours
    bool withinReach = false;      // the 2-mile rule applies (Mystery and Multi)
    GeoShapes::Point posted;       // the posted coordinates
    bool separation = true;        // the 161 m rule applies
    // An area the user drew: candidates outside it are not plausible.
    std::vector<std::vector<GeoShapes::Point>> polygon;
    std::optional<GeoShapes::Point> circleCentre;
    double circleKm = 0;
    // What became of a polygon of many corners (see SolverArea::judged); empty when it is judged as drawn.
    QString polygonNote;
};

// The rules of a cache of the library: its posted coordinates (the original
// ones while it is corrected) and whether it is a Mystery or a Multi. Nothing,
// the reason in `error`, when the library has no such cache.
std::optional<Rules> rulesFor(SqlDatabase &db, const QString &code, QString *error = nullptr);

struct Verdict {
    bool plausible = true;
    QStringList reasons;           // why it is not, one sentence each
    double postedKm = 0;           // from the posted coordinates
    QString nearest;               // the nearest physical cache or stage of another cache, within 161 m
    double nearestKm = -1;
};

// The sheet's area into the rules: its polygon as SolverArea::judged gives
// it (what became of a large one in rules.polygonNote), and its circle when
// the centre (in any coordinate form; `coordFormat` as the coordinate fields
// take it) and the radius in metres read. False, the circle left out and the
// reason in `problem`, when they do not.
bool useArea(Rules &rules, const SolverArea &area, int coordFormat, QString *problem = nullptr);

// Every position judged, in order. A physical cache is one whose place is
// where a container is: a Traditional or a Multi, a Mystery, Letterbox,
// Wherigo or a cache of a kind the program does not know while its
// coordinates are corrected; and a stage or final waypoint of any cache.
// Empty, the reason in `error`, when the library cannot be read.
std::vector<Verdict> judge(SqlDatabase &db, const Rules &rules, const std::vector<GeoShapes::Point> &positions,
                           QString *error = nullptr);

// Whether a cache of this type text stands where a container is: always, only
// while corrected, or never (events, virtual and earth caches ...).
bool isPhysical(const QString &type, bool corrected);
// Whether an additional waypoint of this type or symbol is a physical stage or a final.
bool isPhysicalWaypoint(const QString &typeOrSymbol);

} // namespace CandidateJudge
