#include "core/database/SpatialIndex.h"

#include <QCoreApplication>

#include <sqlite3.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <utility>

#include "core/platform/SqlDatabase.h"

namespace SpatialIndex {

namespace {

using GeoShapes::distanceKm;

// ---------------------------------------------------------------- the schema

// The triggers that keep the index in step, by table.
const char *const kTriggers[] = {
    "spatial_waypoints_insert",      "spatial_waypoints_update",      "spatial_waypoints_delete",
    "spatial_childwaypoints_insert", "spatial_childwaypoints_update", "spatial_childwaypoints_delete",
};

// The position in units of an expression that holds a stored coordinate: a
// number as it is, a text that starts as a number read as one (as the program
// reads coordinate texts everywhere); anything else (empty, a word) null.
QString units(const QString &v)
{
    const QString t = QStringLiteral("trim(") + v + QLatin1Char(')');
    return QStringLiteral("round((CASE WHEN typeof(%1) IN ('integer','real') THEN %1 "
                          "WHEN typeof(%1)='text' AND (%2 GLOB '[0-9]*' OR %2 GLOB '[-+][0-9]*' OR %2 GLOB '.[0-9]*' "
                          "OR %2 GLOB '[-+].[0-9]*') THEN CAST(%2 AS REAL) END)*10000000)")
        .arg(v, t);
}

// The rows an insert into the index takes: of the row `new` (a trigger), or
// (`row` empty) of the table's rows that `from` (" FROM ... WHERE ...") gives.
QString cacheRows(const QString &row, const QString &from = QString())
{
    return QStringLiteral("SELECT i, x, x, y, y, c FROM (SELECT %1waypointid AS i, %2 AS x, %3 AS y, %1gcid AS c%4) "
                          "WHERE typeof(i)='integer' AND x BETWEEN -1800000000 AND 1800000000 "
                          "AND y BETWEEN -900000000 AND 900000000")
        .arg(row, units(row + QStringLiteral("longitude")), units(row + QStringLiteral("latitude")), from);
}

QString childRows(const QString &row, const QString &from = QString())
{
    return QStringLiteral("SELECT i, x, x, y, y, c, p FROM (SELECT %1rowid AS i, %2 AS x, %3 AS y, %1code AS c, "
                          "%1parent AS p%4) WHERE x BETWEEN -1800000000 AND 1800000000 "
                          "AND y BETWEEN -900000000 AND 900000000")
        .arg(row, units(row + QStringLiteral("longitude")), units(row + QStringLiteral("latitude")), from);
}

const QString kCacheInsert = QStringLiteral("INSERT INTO spatial_caches (id,minlon,maxlon,minlat,maxlat,code) ");
const QString kChildInsert =
    QStringLiteral("INSERT INTO spatial_childwaypoints (id,minlon,maxlon,minlat,maxlat,code,parent) ");

// The index's tables, in the schema `schema` ("" for the library's own).
QStringList tableStatements(const QString &schema)
{
    return {
        QStringLiteral("CREATE VIRTUAL TABLE %1spatial_caches USING rtree_i32(id, minlon, maxlon, minlat, maxlat, +code)")
            .arg(schema),
        QStringLiteral("CREATE VIRTUAL TABLE %1spatial_childwaypoints USING rtree_i32(id, minlon, maxlon, minlat, "
                       "maxlat, +code, +parent)")
            .arg(schema),
    };
}

QStringList triggerStatements()
{
    const QString newCache = kCacheInsert + cacheRows(QStringLiteral("new.")) + QLatin1Char(';');
    const QString newChild = kChildInsert + childRows(QStringLiteral("new.")) + QLatin1Char(';');
    return {
        // The row's id is taken out first, whatever the conflict rule of the statement that fires it.
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS spatial_waypoints_insert AFTER INSERT ON waypoints BEGIN "
                       "DELETE FROM spatial_caches WHERE id=new.waypointid; ")
            + newCache + QStringLiteral(" END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS spatial_waypoints_update AFTER UPDATE OF waypointid, gcid, latitude, longitude "
                       "ON waypoints WHEN old.waypointid IS NOT new.waypointid OR old.gcid IS NOT new.gcid "
                       "OR old.latitude IS NOT new.latitude OR old.longitude IS NOT new.longitude BEGIN "
                       "DELETE FROM spatial_caches WHERE id=old.waypointid; "
                       "DELETE FROM spatial_caches WHERE id=new.waypointid; ")
            + newCache + QStringLiteral(" END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS spatial_waypoints_delete AFTER DELETE ON waypoints BEGIN "
                       "DELETE FROM spatial_caches WHERE id=old.waypointid; END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS spatial_childwaypoints_insert AFTER INSERT ON childwaypoints BEGIN "
                       "DELETE FROM spatial_childwaypoints WHERE id=new.rowid; ")
            + newChild + QStringLiteral(" END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS spatial_childwaypoints_update AFTER UPDATE OF code, parent, latitude, longitude "
                       "ON childwaypoints WHEN old.code IS NOT new.code OR old.parent IS NOT new.parent "
                       "OR old.latitude IS NOT new.latitude OR old.longitude IS NOT new.longitude BEGIN "
                       "DELETE FROM spatial_childwaypoints WHERE id=old.rowid; "
                       "DELETE FROM spatial_childwaypoints WHERE id=new.rowid; ")
            + newChild + QStringLiteral(" END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS spatial_childwaypoints_delete AFTER DELETE ON childwaypoints BEGIN "
                       "DELETE FROM spatial_childwaypoints WHERE id=old.rowid; END"),
    };
}

// Fills the index (the library's own, or the connection's where it has one) from what the library holds.
QStringList fillStatements()
{
    return {kCacheInsert + cacheRows(QString(), QStringLiteral(" FROM waypoints")),
            kChildInsert + childRows(QString(), QStringLiteral(" FROM childwaypoints"))};
}

// One prepared statement, finalized at the end of its scope.
struct Statement {
    sqlite3_stmt *stmt = nullptr;
    Statement(sqlite3 *db, const QByteArray &sql) { sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
};

QString errorOf(sqlite3 *db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

// The lower-case names of a table's columns in the schema `schema`.
QStringList columnsOf(sqlite3 *db, const char *schema, const char *table)
{
    QStringList out;
    Statement q(db, QByteArray("select name from pragma_table_info(?1, ?2)"));
    if (!q.stmt)
        return out;
    sqlite3_bind_text(q.stmt, 1, table, -1, SQLITE_STATIC);
    sqlite3_bind_text(q.stmt, 2, schema, -1, SQLITE_STATIC);
    while (sqlite3_step(q.stmt) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q.stmt, 0))).toLower();
    return out;
}

// The library's tables hold positions to index.
bool hasPositions(sqlite3 *db)
{
    const QStringList waypoints = columnsOf(db, "main", "waypoints");
    const QStringList children = columnsOf(db, "main", "childwaypoints");
    for (const char *c : {"waypointid", "gcid", "latitude", "longitude"})
        if (!waypoints.contains(QLatin1String(c)))
            return false;
    for (const char *c : {"code", "parent", "latitude", "longitude"})
        if (!children.contains(QLatin1String(c)))
            return false;
    return true;
}

// How many of the named objects the schema holds.
int objectsIn(sqlite3 *db, const char *schema, const QStringList &names)
{
    Statement q(db, QByteArray("select name from ") + schema + ".sqlite_master where type in ('table','trigger')");
    int found = 0;
    while (q.stmt && sqlite3_step(q.stmt) == SQLITE_ROW)
        if (names.contains(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q.stmt, 0)))))
            ++found;
    return found;
}

QStringList indexObjects()
{
    QStringList names{QLatin1String(kCacheTable), QLatin1String(kChildTable)};
    for (const char *t : kTriggers)
        names << QLatin1String(t);
    return names;
}

// A connection's own index of a library open for reading only: the same
// tables in its temporary schema, filled once.
bool makeOwnIndex(sqlite3 *db, QString *error)
{
    if (!hasPositions(db)) {
        *error = QCoreApplication::translate("SpatialIndex", "The library holds no positions.");
        return false;
    }
    const QString sql = QStringLiteral("SAVEPOINT spatial_own; ")
                        + (tableStatements(QStringLiteral("temp.")) + fillStatements()).join(QStringLiteral("; "))
                        + QStringLiteral("; RELEASE spatial_own;");
    char *message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    sqlite3_exec(db, "ROLLBACK TO spatial_own; RELEASE spatial_own;", nullptr, nullptr, nullptr);
    return false;
}

// ---------------------------------------------------------------- reading

// The score of the nearest search: a node is as far as the nearest any point
// in its box can be (in radians), an entry as far as it is.
int nearestScore(sqlite3_rtree_query_info *q)
{
    if (q->nParam != 2 || q->nCoord != 4)
        return SQLITE_ERROR;
    const Point c{q->aParam[0], q->aParam[1]};
    const double west = q->aCoord[0] / 1e7, east = q->aCoord[1] / 1e7, south = q->aCoord[2] / 1e7,
                 north = q->aCoord[3] / 1e7;
    constexpr double halfPi = 1.57079632679489661923, radians = halfPi / 90.0;
    if (west == east && south == north) {
        q->rScore = distanceKm(c, {south, west}) / GeoShapes::kEarthRadiusKm;
        q->eWithin = FULLY_WITHIN;
        return SQLITE_OK;
    }
    // No path is shorter than the change of latitude it makes...
    const double latGap = std::max({0.0, south - c.lat, c.lat - north}) * radians;
    double bound = latGap;
    if (c.lon < west || c.lon > east) {
        // ...nor than the way to the nearer edge meridian of the box.
        const auto apart = [](double a, double b) {
            const double d = std::fabs(std::fmod(a - b, 360.0));
            return d > 180.0 ? 360.0 - d : d;
        };
        const double dLon = std::min(apart(c.lon, west), apart(c.lon, east)) * radians;
        const double phi = c.lat * radians;
        const double toMeridian =
            dLon >= halfPi ? halfPi - std::fabs(phi) : std::asin(std::min(1.0, std::cos(phi) * std::sin(dLon)));
        bound = std::max(bound, toMeridian);
    }
    q->rScore = bound;
    q->eWithin = PARTLY_WITHIN;
    return SQLITE_OK;
}

bool knowsNearest(sqlite3 *db)
{
    sqlite3_stmt *probe = nullptr;
    const bool known = sqlite3_prepare_v2(db, "select spatial_nearest(0,0)", -1, &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    return known || sqlite3_rtree_query_callback(db, "spatial_nearest", nearestScore, nullptr, nullptr) == SQLITE_OK;
}

const Of kKinds[] = {Of::Caches, Of::Companions};

bool wanted(Of of, Of kind) { return (int(of) & int(kind)) != 0; }

// The statement that reads the code (and parent) of one row of an index's
// table: from the table the rtree module keeps them in beside the ids, or
// where that cannot be read, through the index itself.
sqlite3_stmt *codeReader(sqlite3 *db, const QString &table, Of kind)
{
    const QByteArray t = table.toUtf8();
    const QByteArray own = kind == Of::Companions ? "select a0, a1 from " + t + "_rowid where rowid=?1"
                                                  : "select a0 from " + t + "_rowid where rowid=?1";
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, own.constData(), -1, &stmt, nullptr) == SQLITE_OK)
        return stmt;
    sqlite3_finalize(stmt);
    stmt = nullptr;
    const QByteArray through = kind == Of::Companions ? "select code, parent from " + t + " where id=?1"
                                                      : "select code from " + t + " where id=?1";
    sqlite3_prepare_v2(db, through.constData(), -1, &stmt, nullptr);
    return stmt;
}

QString textAt(sqlite3_stmt *s, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, column)),
                             sqlite3_column_bytes(s, column));
}

// Gives the hits from `first` on (of one kind) their codes and parents.
bool readCodes(sqlite3 *db, const QString &table, Of kind, std::vector<Hit> &hits, std::size_t first, QString &error)
{
    if (first == hits.size())
        return true;
    Statement q(db, QByteArray());
    q.stmt = codeReader(db, table, kind);
    if (!q.stmt) {
        error = errorOf(db);
        return false;
    }
    for (std::size_t i = first; i < hits.size(); ++i) {
        sqlite3_bind_int64(q.stmt, 1, hits[i].id);
        const int rc = sqlite3_step(q.stmt);
        if (rc == SQLITE_ROW) {
            hits[i].code = textAt(q.stmt, 0);
            if (kind == Of::Companions)
                hits[i].parent = textAt(q.stmt, 1);
        } else if (rc != SQLITE_DONE) {
            error = errorOf(db);
            return false;
        }
        sqlite3_reset(q.stmt);
    }
    return true;
}

// Asks the boxes of each kind wanted; `accept` decides a candidate and sets
// its distance. A candidate that more boxes give is kept once, at the least
// distance. The codes are read for the hits alone, once they are known.
Answer collect(sqlite3 *db, Of of, const std::vector<Box> &boxes,
               const std::function<bool(Point, double &km)> &accept, bool withCodes = true)
{
    Answer a;
    for (const Of kind : kKinds) {
        if (!wanted(of, kind) || boxes.empty())
            continue;
        const QString table = tableFor(db, kind, &a.error);
        if (table.isEmpty())
            return a;
        Statement q(db, "select id, minlon, minlat from " + table.toUtf8()
                            + " where maxlon>=?1 and minlon<=?2 and maxlat>=?3 and minlat<=?4");
        if (!q.stmt) {
            a.error = errorOf(db);
            return a;
        }
        const std::size_t start = a.hits.size();
        std::unordered_map<qint64, std::size_t> seen;
        for (const Box &box : boxes) {
            sqlite3_bind_int64(q.stmt, 1, toUnits(box.west) - 1);
            sqlite3_bind_int64(q.stmt, 2, toUnits(box.east) + 1);
            sqlite3_bind_int64(q.stmt, 3, toUnits(box.south) - 1);
            sqlite3_bind_int64(q.stmt, 4, toUnits(box.north) + 1);
            int rc;
            while ((rc = sqlite3_step(q.stmt)) == SQLITE_ROW) {
                Hit h;
                h.kind = kind;
                h.id = sqlite3_column_int64(q.stmt, 0);
                h.at = {fromUnits(sqlite3_column_int64(q.stmt, 2)), fromUnits(sqlite3_column_int64(q.stmt, 1))};
                if (!accept(h.at, h.km))
                    continue;
                if (boxes.size() > 1) {
                    const auto [it, fresh] = seen.emplace(h.id, a.hits.size());
                    if (!fresh) {
                        a.hits[it->second].km = std::min(a.hits[it->second].km, h.km);
                        continue;
                    }
                }
                a.hits.push_back(std::move(h));
            }
            if (rc != SQLITE_DONE) {
                a.error = errorOf(db);
                return a;
            }
            sqlite3_reset(q.stmt);
        }
        std::sort(a.hits.begin() + std::ptrdiff_t(start), a.hits.end(),
                  [](const Hit &x, const Hit &y) { return x.id < y.id; });
        if (withCodes && !readCodes(db, table, kind, a.hits, start, a.error))
            return a;
    }
    return a;
}

// Nearest first; equally near caches before additional waypoints, then by id.
void sortByDistance(std::vector<Hit> &hits)
{
    std::sort(hits.begin(), hits.end(), [](const Hit &x, const Hit &y) {
        if (x.km != y.km)
            return x.km < y.km;
        if (x.isCompanion() != y.isCompanion())
            return !x.isCompanion();
        return x.id < y.id;
    });
}

} // namespace

// ---------------------------------------------------------------- the index in the library

bool exists(SqlDatabase &conn)
{
    return conn.isConnected() && objectsIn(conn.handle(), "main", indexObjects()) == int(indexObjects().size());
}

bool remove(SqlDatabase &conn, QString *error)
{
    QStringList statements;
    for (const char *t : kTriggers)
        statements << QStringLiteral("DROP TRIGGER IF EXISTS ") + QLatin1String(t);
    statements << QStringLiteral("DROP TABLE IF EXISTS ") + QLatin1String(kCacheTable)
               << QStringLiteral("DROP TABLE IF EXISTS ") + QLatin1String(kChildTable);
    for (const QString &sql : statements) {
        conn.execute(sql);
        if (conn.error()) {
            if (error)
                *error = conn.errorMessage();
            return false;
        }
    }
    return true;
}

namespace {

qint64 pageSizeOf(SqlDatabase &conn) { return conn.select(QStringLiteral("pragma page_size"))->idxField(1).toLongLong(); }

// The connection's page cache, made large enough for the tree while it is
// filled with many rows, and as it was again afterwards.
struct FillingCache {
    SqlDatabase &conn;
    QString was;
    explicit FillingCache(SqlDatabase &c) : conn(c)
    {
        was = conn.select(QStringLiteral("pragma cache_size"))->idxField(1);
        const qint64 size = was.toLongLong();   // pages, or (below 0) KiB
        const qint64 kib = size < 0 ? -size : size * pageSizeOf(conn) / 1024;
        if (kib < kFillCacheKiB)
            conn.execute(QStringLiteral("pragma cache_size=-%1").arg(kFillCacheKiB));
        else
            was.clear();
    }
    ~FillingCache()
    {
        if (!was.isEmpty())
            conn.execute(QStringLiteral("pragma cache_size=") + was);
    }
    static constexpr int kFillCacheKiB = 32768;
};

bool hasCacheTable(SqlDatabase &conn)
{
    return objectsIn(conn.handle(), "main", {QLatin1String(kCacheTable)}) == 1;
}

} // namespace

bool ensure(SqlDatabase &conn, QString *error)
{
    if (!conn.isConnected() || conn.isReadOnly() || exists(conn) || !hasPositions(conn.handle()))
        return true;
    QString reason;
    bool made = remove(conn, &reason);
    if (made) {
        FillingCache cache(conn);
        made = conn.executeEach(tableStatements(QString()) + fillStatements() + triggerStatements(), &reason);
    }
    return conn.commitOrRollBack(made, reason, error);
}

QStringList reindexingOf(SqlDatabase &conn, Of kind, const QString &condition)
{
    if (!hasCacheTable(conn))
        return {};
    if (kind == Of::Companions)
        return {QStringLiteral("DELETE FROM spatial_childwaypoints WHERE id IN (SELECT rowid FROM childwaypoints WHERE %1)")
                    .arg(condition),
                kChildInsert + childRows(QString(), QStringLiteral(" FROM childwaypoints WHERE ") + condition)};
    return {QStringLiteral("DELETE FROM spatial_caches WHERE id IN (SELECT waypointid FROM waypoints WHERE %1)").arg(condition),
            kCacheInsert + cacheRows(QString(), QStringLiteral(" FROM waypoints WHERE ") + condition)};
}

// ---------------------------------------------------------------- the rows of a bulk writer

NewPlaces::NewPlaces() = default;
NewPlaces::~NewPlaces() = default;

bool NewPlaces::setAside(SqlDatabase &conn, QString *error)
{
    m_active = hasCacheTable(conn);
    // The tree's pages stay in the page cache beside what the writer stores
    // (an insert into a large tree that reads them back costs several times more).
    if (m_active && m_cacheWas.isEmpty()) {
        m_cacheWas = conn.select(QStringLiteral("pragma cache_size"))->idxField(1);
        const qint64 size = m_cacheWas.toLongLong();
        const qint64 kib = size < 0 ? -size : size * pageSizeOf(conn) / 1024;
        conn.execute(QStringLiteral("pragma cache_size=-%1").arg(kib + kTreeCacheKiB));
    }
    return !m_active
           || conn.executeEach({QStringLiteral("DROP TRIGGER IF EXISTS spatial_waypoints_insert"),
                                QStringLiteral("DROP TRIGGER IF EXISTS spatial_childwaypoints_insert")},
                               error);
}

bool NewPlaces::stored(SqlDatabase &conn, Of kind, qint64 id)
{
    if (!m_active)
        return true;
    // The place read back from the row (its page is at hand), then put into
    // the index by a statement of one row, which keeps no statement journal.
    const bool child = kind == Of::Companions;
    std::unique_ptr<SqlStatement> &readBack = m_readBack[child], &insert = m_insert[child];
    if (!readBack)
        readBack = conn.prepare(child ? childRows(QString(), QStringLiteral(" FROM childwaypoints WHERE rowid=?1"))
                                      : cacheRows(QString(), QStringLiteral(" FROM waypoints WHERE waypointid=?1")));
    if (!insert)
        insert = conn.prepare(child ? QStringLiteral("INSERT OR REPLACE INTO spatial_childwaypoints "
                                                     "(id,minlon,maxlon,minlat,maxlat,code,parent) "
                                                     "VALUES (?1,?2,?2,?3,?3,?4,?5)")
                                    : QStringLiteral("INSERT OR REPLACE INTO spatial_caches "
                                                     "(id,minlon,maxlon,minlat,maxlat,code) VALUES (?1,?2,?2,?3,?3,?4)"));
    if (!readBack->isValid() || !insert->isValid())
        return false;
    readBack->bindInt(1, id);
    if (!readBack->next()) {   // no place
        readBack->reset();
        return !conn.error();
    }
    const QByteArray code = readBack->bytes(5), parent = child ? readBack->bytes(6) : QByteArray();
    insert->bindInt(1, id);
    insert->bindInt(2, readBack->integer(1));
    insert->bindInt(3, readBack->integer(3));
    insert->bindUtf8(4, code);
    if (child)
        insert->bindUtf8(5, parent);
    readBack->reset();
    return insert->exec();
}

bool NewPlaces::putBack(SqlDatabase &conn, QString *error)
{
    for (auto &statement : m_readBack)
        statement.reset();
    for (auto &statement : m_insert)
        statement.reset();
    if (!m_cacheWas.isEmpty())
        conn.execute(QStringLiteral("pragma cache_size=") + std::exchange(m_cacheWas, QString()));
    if (!std::exchange(m_active, false))
        return true;
    const QStringList triggers = triggerStatements();
    return conn.executeEach({triggers.at(0), triggers.at(3)}, error);
}

QString tableFor(sqlite3 *db, Of kind, QString *error)
{
    const char *name = kind == Of::Companions ? kChildTable : kCacheTable;
    const QStringList names{QLatin1String(name)};
    if (objectsIn(db, "main", names) == 1)
        return QLatin1String(name);
    if (sqlite3_db_readonly(db, "main") != 1) {
        *error = QCoreApplication::translate("SpatialIndex", "The library has no index of positions.");
        return QString();
    }
    if (objectsIn(db, "temp", names) == 0 && !makeOwnIndex(db, error))
        return QString();
    return QStringLiteral("temp.") + QLatin1String(name);
}

QString tableFor(SqlDatabase &conn, Of kind, QString *error) { return tableFor(conn.handle(), kind, error); }

// ---------------------------------------------------------------- the questions

Answer inBox(sqlite3 *db, const Box &box, Of of)
{
    const std::vector<Box> boxes = GeoShapes::plainBoxes(box);
    return collect(db, of, boxes, [&](Point p, double &) {
        return std::any_of(boxes.begin(), boxes.end(), [&](const Box &b) { return b.contains(p); });
    });
}

Answer withinRadius(sqlite3 *db, Point centre, double km, Of of)
{
    Answer a = collect(db, of, GeoShapes::boxesAround(centre, km), [&](Point p, double &d) {
        d = distanceKm(centre, p);
        return d <= km;
    });
    sortByDistance(a.hits);
    return a;
}

Answer nearest(sqlite3 *db, Point centre, int count, Of of)
{
    Answer a;
    if (count <= 0)
        return a;
    centre = GeoShapes::normalized(centre);
    if (!knowsNearest(db)) {
        a.error = errorOf(db);
        return a;
    }
    // The best-first search of the tree gives the nearest first; the distance
    // of the count-th bounds a search of the circle, which gives them all
    // (those equally near included) whatever order the tree kept.
    for (const Of kind : kKinds) {
        if (!wanted(of, kind))
            continue;
        const QString table = tableFor(db, kind, &a.error);
        if (table.isEmpty())
            return a;
        Statement q(db, "select id, minlon, minlat from " + table.toUtf8()
                            + " where id match spatial_nearest(?1, ?2) limit ?3");
        if (!q.stmt) {
            a.error = errorOf(db);
            return a;
        }
        sqlite3_bind_double(q.stmt, 1, centre.lat);
        sqlite3_bind_double(q.stmt, 2, centre.lon);
        sqlite3_bind_int(q.stmt, 3, count);
        int rc;
        while ((rc = sqlite3_step(q.stmt)) == SQLITE_ROW) {
            Hit h;
            h.kind = kind;
            h.id = sqlite3_column_int64(q.stmt, 0);
            h.at = {fromUnits(sqlite3_column_int64(q.stmt, 2)), fromUnits(sqlite3_column_int64(q.stmt, 1))};
            h.km = distanceKm(centre, h.at);
            a.hits.push_back(std::move(h));
        }
        if (rc != SQLITE_DONE) {
            a.error = errorOf(db);
            return a;
        }
    }
    sortByDistance(a.hits);
    // Fewer than asked for: every position there is (no point is further than half round the earth).
    const double everywhere = 4 * GeoShapes::kEarthRadiusKm;
    const double reach = int(a.hits.size()) < count ? everywhere : a.hits[std::size_t(count) - 1].km;
    a = withinRadius(db, centre, reach * (1 + 1e-12) + 1e-9, of);
    if (int(a.hits.size()) > count)
        a.hits.resize(std::size_t(count));
    return a;
}

Answer inPolygon(sqlite3 *db, const std::vector<std::vector<Point>> &rings, Of of)
{
    const GeoShapes::Polygon polygon(rings);
    return collect(db, of, polygon.bounds(), [&](Point p, double &) { return polygon.contains(p); });
}

Answer alongRoute(sqlite3 *db, const std::vector<Point> &points, double km, Of of)
{
    const GeoShapes::Route route(points, km);
    Answer a;
    if (route.isEmpty())
        return a;
    // Each stretch asks its own boxes and measures what they give against its own legs.
    std::unordered_map<qint64, std::size_t> index[2];
    for (const GeoShapes::Route::Stretch &stretch : route.stretches()) {
        Answer part = collect(db, of, stretch.boxes, [&](Point p, double &d) {
            d = route.distanceKm(p, stretch);
            return d <= km;
        });
        if (!part.ok())
            return part;
        for (Hit &h : part.hits) {
            auto &seen = index[h.isCompanion() ? 1 : 0];
            const auto [it, fresh] = seen.emplace(h.id, a.hits.size());
            if (fresh)
                a.hits.push_back(std::move(h));
            else
                a.hits[it->second].km = std::min(a.hits[it->second].km, h.km);
        }
    }
    std::sort(a.hits.begin(), a.hits.end(), [](const Hit &x, const Hit &y) {
        return x.isCompanion() != y.isCompanion() ? !x.isCompanion() : x.id < y.id;
    });
    return a;
}

Answer inBox(SqlDatabase &conn, const Box &box, Of of) { return inBox(conn.handle(), box, of); }
Answer withinRadius(SqlDatabase &conn, Point centre, double km, Of of) { return withinRadius(conn.handle(), centre, km, of); }
Answer nearest(SqlDatabase &conn, Point centre, int count, Of of) { return nearest(conn.handle(), centre, count, of); }
Answer inPolygon(SqlDatabase &conn, const std::vector<std::vector<Point>> &rings, Of of)
{
    return inPolygon(conn.handle(), rings, of);
}
Answer alongRoute(SqlDatabase &conn, const std::vector<Point> &route, double km, Of of)
{
    return alongRoute(conn.handle(), route, km, of);
}

Answer cachesAmong(SqlDatabase &conn, const std::vector<Box> &boxes, const std::function<bool(Point)> &accept)
{
    return collect(conn.handle(), Of::Caches, boxes, [&](Point p, double &) { return accept(p); }, false);
}

} // namespace SpatialIndex
