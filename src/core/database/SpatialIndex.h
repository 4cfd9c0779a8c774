#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "core/tools/GeoShapes.h"

class SqlDatabase;
class SqlStatement;
struct sqlite3;

// Where the library's caches and their additional waypoints are: an R*Tree
// (SQLite's rtree module) of every cache's position (the corrected one where
// the cache is corrected, as the columns latitude and longitude hold it) by
// its waypointid, and of every additional waypoint's by its row. Triggers on
// the two tables keep it in step with every write, whatever makes it (a
// refresh, an edit, a delete, an undo, another program; an import puts its
// new rows in itself as it stores them, see NewPlaces); a row whose
// coordinates are empty or no position is not in it. Positions are kept to
// 1e-7 degrees (about a centimetre).
//
// The queries take the connection to ask, so that they run on any open
// library, and on a worker thread with a connection of its own. A library
// open for reading only that has no index yet gets one of the connection's
// own (not in the file) at the first question.
namespace SpatialIndex {

using GeoShapes::Box;
using GeoShapes::Point;

// The index's tables (R*Tree virtual tables) and what each row of them holds.
inline constexpr const char *kCacheTable = "spatial_caches";          // id waypointid, code
inline constexpr const char *kChildTable = "spatial_childwaypoints";  // id the row of childwaypoints, code, parent

// Makes the index where the library lacks it (a library made before it, or
// one whose index is incomplete), filled from what the library holds, then
// commits. Nothing is made in a library without positions to index (no
// latitude or longitude columns), nor in one open for reading only. False
// (the reason in `error`) when it cannot be made.
bool ensure(SqlDatabase &conn, QString *error = nullptr);
// What the queries find.
enum class Of { Caches = 1, Companions = 2, Both = 3 };

// The caches and additional waypoints a bulk writer (an import) adds: a
// statement that fires a trigger keeps a statement journal, which costs an
// import of many rows more than the index itself. While the writer works the
// triggers of new rows are set aside, and each new row's place is read back
// from it as it is stored (its page is at hand) and put into the index by a
// statement of one row, which keeps none; at the end the triggers are back.
// Updates and deletes (an undo's too) stay in step through their triggers
// meanwhile; a row an undo puts back is indexed by reindexingOf. Nothing is
// committed here. A library whose triggers stayed aside (the program ended
// during an import) gets the whole index anew at its next open.
class NewPlaces {
public:
    NewPlaces();
    ~NewPlaces();
    NewPlaces(const NewPlaces &) = delete;
    NewPlaces &operator=(const NewPlaces &) = delete;

    // Sets the triggers aside (again, after an undo that brought them back).
    bool setAside(SqlDatabase &conn, QString *error = nullptr);
    // A new row was stored: a cache by its waypointid, an additional waypoint
    // (Companions) by its row. Its place goes into the index. False when a
    // statement failed (the connection says why).
    bool stored(SqlDatabase &conn, Of kind, qint64 id);
    // The writer is done: the triggers are back.
    bool putBack(SqlDatabase &conn, QString *error = nullptr);

private:
    std::unique_ptr<SqlStatement> m_readBack[2], m_insert[2];   // caches, additional waypoints
    bool m_active = false;
    QString m_cacheWas;   // the connection's page cache before the writer began
    static constexpr int kTreeCacheKiB = 32768;
};

// The statements that index anew the rows of a kind (Caches or Companions)
// that `condition` (a condition on the columns of waypoints or
// childwaypoints) selects; none without an index.
QStringList reindexingOf(SqlDatabase &conn, Of kind, const QString &condition);

// Takes the index and its triggers out of the library (not committed).
bool remove(SqlDatabase &conn, QString *error = nullptr);
// The library holds the index with every trigger.
bool exists(SqlDatabase &conn);

struct Hit {
    Of kind = Of::Caches;   // a cache, or an additional waypoint (Companions)
    qint64 id = 0;          // the cache's waypointid, or the additional waypoint's row
    QString code;
    QString parent;         // the cache an additional waypoint belongs to; empty for a cache
    Point at;
    double km = 0;          // the distance from the centre (radius, nearest) or from the route
    bool isCompanion() const { return kind == Of::Companions; }
};

struct Answer {
    std::vector<Hit> hits;
    QString error;          // why the question could not be answered; empty when it was
    bool ok() const { return error.isEmpty(); }
};

// Each question is asked of the library's connection, or of a connection of
// SQLite's own (a worker's reading connection).
//
// In a box (which may cross the antimeridian), edges included; caches first,
// each kind by id.
Answer inBox(SqlDatabase &conn, const Box &box, Of of = Of::Caches);
Answer inBox(sqlite3 *db, const Box &box, Of of = Of::Caches);
// Within `km` of a point along great circles, nearest first.
Answer withinRadius(SqlDatabase &conn, Point centre, double km, Of of = Of::Caches);
Answer withinRadius(sqlite3 *db, Point centre, double km, Of of = Of::Caches);
// The `count` nearest to a point, nearest first (equally near: caches first, then by id).
Answer nearest(SqlDatabase &conn, Point centre, int count, Of of = Of::Caches);
Answer nearest(sqlite3 *db, Point centre, int count, Of of = Of::Caches);
// Inside a polygon of one or more rings (see GeoShapes::Polygon); caches first, by id.
Answer inPolygon(SqlDatabase &conn, const std::vector<std::vector<Point>> &rings, Of of = Of::Caches);
Answer inPolygon(sqlite3 *db, const std::vector<std::vector<Point>> &rings, Of of = Of::Caches);
// Within `km` of a route (see GeoShapes::Route), at the distance from its
// nearest leg; caches first, by id.
Answer alongRoute(SqlDatabase &conn, const std::vector<Point> &route, double km, Of of = Of::Caches);
Answer alongRoute(sqlite3 *db, const std::vector<Point> &route, double km, Of of = Of::Caches);
// The caches in the plain boxes whose places `accept` takes, by id, their
// codes not read (a question of many caches that needs their ids alone).
Answer cachesAmong(SqlDatabase &conn, const std::vector<Box> &boxes, const std::function<bool(Point)> &accept);

// The table the questions of a kind (Caches or Companions) read on this
// connection: the library's, or for a library open for reading only without
// one, the connection's own (made here). Empty, with the reason in `error`,
// when there is none.
QString tableFor(SqlDatabase &conn, Of kind, QString *error);
QString tableFor(sqlite3 *db, Of kind, QString *error);

// A position as the index keeps it, and back.
inline qint64 toUnits(double degrees) { return qint64(degrees * 1e7 + (degrees < 0 ? -0.5 : 0.5)); }
inline double fromUnits(qint64 units) { return double(units) / 1e7; }

} // namespace SpatialIndex
