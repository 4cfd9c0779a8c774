#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "core/database/SmartStatements.h"
#include "core/tools/GeoShapes.h"

class LibraryHandle;

// Smart cache lists: lists defined by rules instead of by membership. A list's
// rules are kept as an XML description (root SmartList, one Branch per rule with
// noun, operation, adj, Limit, LiveUpdate and booleanOperation) in the
// XMLdescription column of cacheListKeys.
namespace SmartListManager {

// The SELECT statement of a smart list's description. It begins
// "select * from waypoints where ", joins one condition per rule with " and " or
// " or " (no parentheses around the whole) and, when limited, ends with
// " limit " and a whole number. `maxLimit` above 0 caps the number of caches.
// A description that cannot be read is reported in a message box and gives
// "select * from waypoints where waypointid < 0", which selects nothing.
// Place rules are answered from `library`'s index of positions; "Distance from
// Home" measures from the home of its settings (none: the rule finds nothing).
QString CreateSmartSQL(LibraryHandle &library, const QString &description, int maxLimit = 0);
// The same, with the rules on dates (SmartRules) measured from the day `today`.
// A statement made while the library read as it reads now (by this or by a
// SmartListEvaluation) is not made again (SmartStatements).
QString CreateSmartSQL(LibraryHandle &library, const QString &description, int maxLimit, QDate today);

// A statement as CreateSmartSQL makes it, and the messages it would tell
// (told by the caller, in their order).
struct SmartStatement {
    QString sql;
    QStringList told;
};
// Makes the statement of `key` reading the library through `db`: any
// connection that reads it, on any thread (nothing is told from here).
// With `among`, the place rules judge the caches of those codes alone (the
// rest of the library is never asked of the index): the statement gives the
// right rows among those caches only, and is kept nowhere.
SmartStatement makeSmartStatement(SqlDatabase &db, const SmartStatements::Key &key,
                                  const QStringList *among = nullptr);
// The statement of CreateSmartSQL for the caches of `codes` alone (see
// makeSmartStatement): what a write of a few caches reads their rows anew
// with, quick however long the list's route or large its area. A statement
// kept for the library as it reads now is taken as it is.
QString CreateSmartSQLAmong(LibraryHandle &library, const QString &description, const QStringList &codes);

// The rules on attributes, dates, what a cache has, favourite points and
// ownership are SmartRules' (database/SmartRules.h).
//
// ---- place rules
//
// Beside the rules on a column, a rule may test where a cache is (its noun
// one of the place nouns below, which a program that knows only the columns
// refuses as a description it cannot read):
//   "Distance from Home"    "is less than" <adj> the distance, <unit> km or mi
//   "Distance from a point" "is less than" <adj>, <unit> km or mi, <place lat= lon=> the point as typed
//   "Distance from a cache" "is less than" <adj>, <unit> km or mi, <place> the cache's code
//   "Inside the polygon"    "of the file"  <adj> and <place> the file's name, <shape> with a <ring> each ring
//   "Along the route"       "within"       <adj>, <unit> m, km or mi, <place> the file's name, <shape> with one <line>
// A ring or line is its points as "lat,lon" pairs separated by blanks, so the
// rule keeps working when the file is gone; a rule keeps at most
// kMaxShapePoints points (a description with more is not read), and a route
// is at most kMaxRouteKm long, once round the earth (a longer one is not
// taken from its file, nor read from a description): the caches along it are
// looked up a few kilometres of it at a time, so its length bounds the work.
// The condition such a rule becomes is "waypointid in (...)": the caches the
// index of positions finds (SpatialIndex), tested exactly there.

inline constexpr int kMaxShapePoints = 10000;
inline constexpr double kMaxRouteKm = 40000;

// The place nouns, as the editor offers them.
const QStringList &placeNouns();
// The nouns of a cache's state beside the list's columns, as the editor offers
// them: "Not in Last Refresh" (the names of the pocket query lists whose last
// refresh no longer brought the cache).
QStringList stateNouns();
// The operations a state noun takes, the first the usual one: "yes" (the
// cache's column names a list) and "no" (it names none); the rule has no
// value. A description that compares the names as text ("is", "contains"...)
// is still read, a cache that shows no name comparing as the empty text.
QStringList stateOperations(const QString &noun);
bool isPlaceNoun(const QString &noun);
// The operation a place noun takes.
QString placeOperation(const QString &noun);
// The units a place noun's distance takes, the first the usual one; none for the polygon.
QStringList placeUnits(const QString &noun);

// ---- the rule editor's result

// The rows of the rule editor as a value: one rule a row, the limit, the
// live-update box and whether any rule (or) or every rule (and) must hold.
struct SmartListRules {
    struct Rule {
        QString noun, operation, adj;
        // A place rule's (see above): the distance's unit, the place as the
        // user gave it (the point as typed, the cache's code, the file's
        // name), a point's position, and a polygon's rings or a route's points
        // (one ring).
        QString unit = {};
        QString place = {};
        std::optional<GeoShapes::Point> point = {};
        std::vector<std::vector<GeoShapes::Point>> shape = {};
    };
    std::vector<Rule> rules;             // the rows shown, at least one
    QString limit = QStringLiteral("0"); // the limit as typed when limited, else "0"
    bool liveUpdate = false;
    bool matchAny = false;
};

// Takes a polygon ("Inside the polygon") or route ("Along the route") from a
// GPX or KML file (see ShapeFile) into the rule: its shape, thinned to
// kMaxShapePoints points where the file holds more, and the file's name as its
// place (and a polygon's adj). Returns why the file cannot be used (for the
// caller to tell), empty when it was taken.
QString takeShapeFile(SmartListRules::Rule &rule, const QString &path);

// The description of the rules: the XML the list keeps (one Branch per rule;
// a rule list without rows gives one empty Branch).
QString CreateSmartXML(const SmartListRules &rules);
// The rules of a description, as the editor shows them; nothing when it cannot be read.
std::optional<SmartListRules> readSmartXML(const QString &description);

} // namespace SmartListManager
