#include "core/database/MapClusters.h"

#include <sqlite3.h>
#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "core/database/SpatialIndex.h"
#include "core/platform/SqlDatabase.h"

namespace MapClusters {

namespace {

using GeoShapes::mercatorX;
using GeoShapes::mercatorY;

struct Statement {
    sqlite3_stmt *stmt = nullptr;
    Statement(sqlite3 *db, const QByteArray &sql) { sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    sqlite3_stmt *release() { return std::exchange(stmt, nullptr); }
};

QString errorOf(sqlite3 *db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

QString textOf(sqlite3_stmt *s, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, column)), sqlite3_column_bytes(s, column));
}

// The grid of cells over a box at a zoom, in pixels of the map; a box across
// the antimeridian runs on into the next turn of the map (x past its width).
struct Grid {
    std::vector<Box> parts;   // the box as plain boxes
    bool crossing = false;
    double world = 256;       // the map's width in pixels
    double cell = kCellPixels;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    qint64 cx0 = 0, cy0 = 0;
    int cols = 0, rows = 0;
    // The latitudes of the rows' top edges, negated (so rising), and of the last row's bottom edge:
    // a row is found by its latitude without projecting each cache.
    std::vector<double> edges;

    explicit Grid(const Box &box, int zoom)
    {
        parts = GeoShapes::plainBoxes(box);
        if (parts.empty())
            return;
        crossing = parts.size() == 2;
        world = std::ldexp(256.0, zoom);
        const double west = parts.front().west, east = parts.back().east;
        x0 = clampX(mercatorX(west, zoom));
        x1 = clampX(mercatorX(east, zoom) + (crossing ? world : 0.0));
        y0 = clampY(mercatorY(parts.front().north, zoom));
        y1 = clampY(mercatorY(parts.front().south, zoom));
        for (;;) {
            cx0 = qint64(std::floor(x0 / cell));
            cy0 = qint64(std::floor(y0 / cell));
            const qint64 c = qint64(std::floor(x1 / cell)) - cx0 + 1, r = qint64(std::floor(y1 / cell)) - cy0 + 1;
            if (c * r <= kMostCells || cell >= world) {
                cols = int(c);
                rows = int(r);
                break;
            }
            cell *= 2;
        }
        edges.resize(std::size_t(rows) + 1);
        for (int r = 0; r <= rows; ++r)
            edges[std::size_t(r)] = -GeoShapes::mercatorLat(double(cy0 + r) * cell, zoom);
    }
    // Pixels on the map's last column and row stay on it.
    double clampX(double x) const { return std::min(x, std::nextafter(world * (crossing ? 2 : 1), 0.0)); }
    double clampY(double y) const { return std::clamp(y, 0.0, std::nextafter(world, 0.0)); }

    // The cell of a position in one of the parts (the cell's number in the box's grid).
    int cellOf(Point p, bool eastPart, int zoom) const
    {
        const double x = clampX(mercatorX(p.lon, zoom) + (eastPart ? world : 0.0));
        const qint64 ix = std::clamp<qint64>(qint64(std::floor(x / cell)) - cx0, 0, cols - 1);
        // The row whose top edge is the last at or above the latitude (y grows southwards).
        const qint64 iy = std::clamp<qint64>(std::upper_bound(edges.begin(), edges.end(), -p.lat) - edges.begin() - 1, 0,
                                             rows - 1);
        return int(iy * cols + ix);
    }
};

// What a cell gathers. The sums of its places are kept in the index's units,
// so they are exact whatever order the caches come in.
struct Cell {
    int count = 0;
    qint64 latSum = 0, lonSum = 0;
    Box bounds;
    qint64 firstId = 0;
};

// The cells of a view, gathered cache by cache; the caches kept apart stand
// on their own, outside the cells.
struct Gathering {
    const Grid &grid;
    int zoom;
    const CacheSet *only;
    const std::vector<qint64> *apart;
    View &view;
    std::vector<Cell> cells;
    std::vector<std::pair<qint64, Point>> alone;

    Gathering(const Grid &g, int z, const CacheSet *o, const std::vector<qint64> *a, View &v)
        : grid(g), zoom(z), only(o), apart(a), view(v), cells(std::size_t(g.cols) * std::size_t(g.rows))
    {
    }

    // A cache of the index at these units, met while reading part `b` of the
    // box (the part east of the antimeridian lies on the map's next turn).
    void add(qint64 id, qint64 lonUnits, qint64 latUnits, const Box &b, bool eastPart)
    {
        if (only && !only->contains(id))
            return;
        const Point p{SpatialIndex::fromUnits(latUnits), SpatialIndex::fromUnits(lonUnits)};
        if (!b.contains(p))
            return;
        ++view.total;
        if (apart && std::find(apart->begin(), apart->end(), id) != apart->end()) {
            alone.emplace_back(id, p);
            return;
        }
        Cell &c = cells[std::size_t(grid.cellOf(p, eastPart, zoom))];
        // Longitudes as the map runs on: a cell at the antimeridian holds 180 and what lies east of it.
        const double lon = eastPart ? p.lon + 360.0 : p.lon;
        if (c.count++ == 0) {
            c.bounds = {p.lat, lon, p.lat, lon};
            c.firstId = id;
        } else {
            c.bounds.south = std::min(c.bounds.south, p.lat);
            c.bounds.north = std::max(c.bounds.north, p.lat);
            c.bounds.west = std::min(c.bounds.west, lon);
            c.bounds.east = std::max(c.bounds.east, lon);
        }
        c.latSum += latUnits;
        c.lonSum += eastPart ? lonUnits + SpatialIndex::toUnits(360.0) : lonUnits;
    }
};

// A cache standing on its own (`s` holds its id and place), as its row says;
// false when the row could not be read.
bool readSingle(sqlite3 *db, sqlite3_stmt *row, Single &s, View &view)
{
    sqlite3_bind_int64(row, 1, s.id);
    const int rc = sqlite3_step(row);
    if (rc == SQLITE_ROW) {
        s.code = textOf(row, 0);
        s.type = textOf(row, 1);
        const QString status = textOf(row, 2);
        s.found = status.compare(QLatin1String("Found"), Qt::CaseInsensitive) == 0;
        s.own = status.compare(QLatin1String("Owner"), Qt::CaseInsensitive) == 0;
        s.corrected = sqlite3_column_int(row, 3) == 1;
        s.disabled = textOf(row, 4).compare(QLatin1String("False"), Qt::CaseInsensitive) == 0;
        s.archived = textOf(row, 5).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    } else if (rc != SQLITE_DONE) {
        view.error = errorOf(db);
        return false;
    }
    sqlite3_reset(row);
    return true;
}

// The view's clusters and single caches from the gathered cells: a cache alone in its cell is shown as its row says.
void finish(sqlite3 *db, const Gathering &g, View &view)
{
    Statement row(db, QByteArray("select gcid, type, foundstatus, corrected, available, archived from main.waypoints "
                                 "where waypointid=?1"));
    if (!row.stmt) {
        view.error = errorOf(db);
        return;
    }
    const auto lonOf = [](double lon) { return lon > 180.0 ? lon - 360.0 : lon; };
    for (const Cell &c : g.cells) {
        if (c.count > 1) {
            view.clusters.push_back({c.count,
                                     {SpatialIndex::fromUnits(c.latSum) / c.count, lonOf(SpatialIndex::fromUnits(c.lonSum) / c.count)},
                                     {c.bounds.south, lonOf(c.bounds.west), c.bounds.north, lonOf(c.bounds.east)}});
        } else if (c.count == 1) {
            Single s;
            s.id = c.firstId;
            s.at = {c.bounds.south, lonOf(c.bounds.west)};
            if (!readSingle(db, row.stmt, s, view))
                return;
            view.caches.push_back(std::move(s));
        }
    }
    for (const auto &[id, at] : g.alone) {
        Single s;
        s.id = id;
        s.at = at;
        if (!readSingle(db, row.stmt, s, view))
            return;
        view.caches.push_back(std::move(s));
    }
}

} // namespace

// ---------------------------------------------------------------- the set of caches

void CacheSet::insert(qint64 id)
{
    if (contains(id))
        return;
    ++m_count;
    if (id >= 0 && id < kBitmapIds) {
        const std::size_t word = std::size_t(id >> 6);
        if (word >= m_bits.size())
            m_bits.resize(word + 1, 0);
        m_bits[word] |= std::uint64_t(1) << (id & 63);
    } else {
        m_others.insert(id);
    }
}

CacheSet CacheSet::ofCodes(sqlite3 *db, const std::vector<QByteArray> &codes, bool &ok, QString *error)
{
    CacheSet set;
    QString reason;
    ok = false;
    const QString table = SpatialIndex::tableFor(db, SpatialIndex::Of::Caches, &reason);
    if (table.isEmpty()) {
        if (error)
            *error = reason;
        return set;
    }
    std::unordered_set<std::string_view> wanted;
    wanted.reserve(codes.size());
    for (const QByteArray &c : codes)
        wanted.emplace(c.constData(), std::size_t(c.size()));
    // Every cache of the index, once, read from the table the rtree module
    // keeps the ids and codes in (a plain table: read straight through), or
    // where that cannot be read, through the index.
    Statement q(db, "select rowid, a0 from " + table.toUtf8() + "_rowid");
    if (!q.stmt)
        q.stmt = Statement(db, "select id, code from " + table.toUtf8()).release();
    int rc = q.stmt ? SQLITE_ROW : SQLITE_ERROR;
    while (q.stmt && (rc = sqlite3_step(q.stmt)) == SQLITE_ROW) {
        const std::string_view code(reinterpret_cast<const char *>(sqlite3_column_text(q.stmt, 1)),
                                    std::size_t(sqlite3_column_bytes(q.stmt, 1)));
        if (wanted.count(code))
            set.insert(sqlite3_column_int64(q.stmt, 0));
    }
    if (rc != SQLITE_DONE) {
        if (error)
            *error = errorOf(db);
        return CacheSet();
    }
    ok = true;
    return set;
}

CacheSet CacheSet::ofCodes(SqlDatabase &conn, const std::vector<QByteArray> &codes, bool &ok, QString *error)
{
    return ofCodes(conn.handle(), codes, ok, error);
}

// ---------------------------------------------------------------- clusters

View clusters(sqlite3 *db, const Box &box, int zoom, const CacheSet *only, const std::vector<qint64> *apart)
{
    View view;
    view.zoom = zoom = std::clamp(zoom, 0, kMaxZoom);
    const Grid grid(box, zoom);
    view.cellPixels = grid.cell;
    if (grid.parts.empty())
        return view;
    const QString table = SpatialIndex::tableFor(db, SpatialIndex::Of::Caches, &view.error);
    if (table.isEmpty())
        return view;

    Gathering g(grid, zoom, only, apart, view);
    {
        Statement q(db, "select id, minlon, minlat from " + table.toUtf8()
                            + " where maxlon>=?1 and minlon<=?2 and maxlat>=?3 and minlat<=?4");
        if (!q.stmt) {
            view.error = errorOf(db);
            return view;
        }
        for (std::size_t part = 0; part < grid.parts.size(); ++part) {
            const Box &b = grid.parts[part];
            sqlite3_bind_int64(q.stmt, 1, SpatialIndex::toUnits(b.west) - 1);
            sqlite3_bind_int64(q.stmt, 2, SpatialIndex::toUnits(b.east) + 1);
            sqlite3_bind_int64(q.stmt, 3, SpatialIndex::toUnits(b.south) - 1);
            sqlite3_bind_int64(q.stmt, 4, SpatialIndex::toUnits(b.north) + 1);
            int rc;
            while ((rc = sqlite3_step(q.stmt)) == SQLITE_ROW)
                g.add(sqlite3_column_int64(q.stmt, 0), sqlite3_column_int64(q.stmt, 1), sqlite3_column_int64(q.stmt, 2), b,
                      part == 1);
            if (rc != SQLITE_DONE) {
                view.error = errorOf(db);
                return view;
            }
            sqlite3_reset(q.stmt);
        }
    }
    finish(db, g, view);
    return view;
}

View clusters(sqlite3 *db, const Places &places, const Box &box, int zoom, const CacheSet *only,
              const std::vector<qint64> *apart)
{
    View view;
    view.zoom = zoom = std::clamp(zoom, 0, kMaxZoom);
    const Grid grid(box, zoom);
    view.cellPixels = grid.cell;
    if (grid.parts.empty())
        return view;
    Gathering g(grid, zoom, only, apart, view);
    const std::vector<Places::Place> &all = places.places();
    for (std::size_t part = 0; part < grid.parts.size(); ++part) {
        const Box &b = grid.parts[part];
        // What the index is asked for: the box a unit larger on every side.
        const qint64 west = SpatialIndex::toUnits(b.west) - 1, east = SpatialIndex::toUnits(b.east) + 1;
        const qint64 south = SpatialIndex::toUnits(b.south) - 1, north = SpatialIndex::toUnits(b.north) + 1;
        auto p = std::lower_bound(all.begin(), all.end(), west,
                                  [](const Places::Place &x, qint64 lon) { return x.lon < lon; });
        for (; p != all.end() && p->lon <= east; ++p)
            if (p->lat >= south && p->lat <= north)
                g.add(p->id, p->lon, p->lat, b, part == 1);
    }
    finish(db, g, view);
    return view;
}

std::shared_ptr<const Places> Places::read(sqlite3 *db, QString *error)
{
    Reading reading(db);
    while (reading.step(1 << 20)) {
    }
    std::shared_ptr<const Places> out = reading.take();
    if (!out && error)
        *error = reading.error;
    return out;
}

Places::Reading::Reading(sqlite3 *db) : m_db(db), m_out(std::make_shared<Places>())
{
    const QString table = SpatialIndex::tableFor(db, SpatialIndex::Of::Caches, &error);
    if (table.isEmpty()) {
        m_failed = true;
        return;
    }
    const QByteArray sql = "select id, minlon, minlat from " + table.toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &m_stmt, nullptr) != SQLITE_OK) {
        error = errorOf(db);
        m_failed = true;
    }
}

Places::Reading::~Reading() { sqlite3_finalize(m_stmt); }

bool Places::Reading::step(int caches)
{
    if (m_failed || !m_stmt)
        return false;
    for (int i = 0; i < caches; ++i) {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) {
            m_out->m_places.push_back({qint32(sqlite3_column_int64(m_stmt, 1)), qint32(sqlite3_column_int64(m_stmt, 2)),
                                       sqlite3_column_int64(m_stmt, 0)});
            continue;
        }
        if (rc != SQLITE_DONE) {
            error = errorOf(m_db);
            m_failed = true;
        }
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        return false;
    }
    return true;
}

std::shared_ptr<const Places> Places::Reading::take()
{
    if (m_failed || m_stmt || !m_out)
        return nullptr;
    std::sort(m_out->m_places.begin(), m_out->m_places.end(),
              [](const Place &a, const Place &b) { return a.lon < b.lon || (a.lon == b.lon && a.id < b.id); });
    return std::exchange(m_out, nullptr);
}

View clusters(SqlDatabase &conn, const Box &box, int zoom, const CacheSet *only, const std::vector<qint64> *apart)
{
    return clusters(conn.handle(), box, zoom, only, apart);
}

Box wholeCells(const Box &box, int zoom)
{
    zoom = std::clamp(zoom, 0, kMaxZoom);
    const Grid grid(box, zoom);
    if (grid.parts.empty())
        return box;
    const double left = double(grid.cx0) * grid.cell, right = double(grid.cx0 + grid.cols) * grid.cell;
    const double top = double(grid.cy0) * grid.cell, bottom = double(grid.cy0 + grid.rows) * grid.cell;
    const auto lonAt = [&](double x) {
        const double lon = x / grid.world * 360.0 - 180.0;
        return lon > 180.0 ? lon - 360.0 : lon;
    };
    Box out;
    out.north = top <= 0 ? 90.0 : GeoShapes::mercatorLat(top, zoom);
    out.south = bottom >= grid.world ? -90.0 : GeoShapes::mercatorLat(bottom, zoom);
    if (right - left >= grid.world) {
        out.west = -180.0;
        out.east = 180.0;
    } else {
        out.west = lonAt(left);
        out.east = lonAt(right);
    }
    return out;
}

} // namespace MapClusters
