// The index of positions: each question (box, radius, nearest, polygon,
// route) against a scan of the same rows, the antimeridian and the poles
// among the cases; the index in step with every write (an import, a refresh,
// edits, a delete, a cancel, a compaction), made for a library made before
// it; the map's clusters counting every cache once at every zoom.
#include "TestLibrary.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <sqlite3.h>
#include <thread>
#include <tuple>

#include "CoreTest.h"
#include "ScanGeometry.h"
#include "core/edits/CacheEdits.h"
#include "core/database/CacheQueries.h"
#include "core/database/MapClusters.h"
#include "core/database/SpatialIndex.h"
#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"

namespace {

using GeoShapes::Box;
using GeoShapes::Point;
using SpatialIndex::Of;

using namespace ScanGeometry;

// ---------------------------------------------------------------- a scan of the rows

struct Row {
    // Which table the row came from; scan() and the tests test it against an Of mask, so Caches
    // and Companions are used as bits.
    Of kind;
    // The waypointid of a cache, or the SQLite rowid of an additional waypoint; keyOf puts it in
    // every key, so two rows of one kind never share a key.
    qint64 id;
    // For a cache, parent stays empty and the key ends in a colon; for an additional waypoint, it
    // is the code of its cache.
    QString code, parent;
    Point at;
};

// A stored coordinate as a position: only a text that is a whole number
// within its range counts.
bool coordinate(const QString &text, double limit, double &out)
{
    bool ok = false;
    out = text.toDouble(&ok);
    return ok && std::fabs(out) <= limit;
}

// Every row with a position, read from the tables.
std::vector<Row> scan(Of of = Of::Both)
{
    // The reference every question test checks the index against: caches first, then additional
    // waypoints, each in the order its select yields them.
    std::vector<Row> out;
    // Of is tested as bit flags, so Of::Both reads both tables, which is how every test calls it.
    if (int(of) & int(Of::Caches))
        for (auto rs = lib().connection().select("select waypointid, gcid, latitude, longitude from waypoints"); !rs->eof();
             rs->moveNext()) {
            // idxField counts from 1 here, so field 1 is waypointid and field 2 is gcid; the
            // position is filled in below and stays empty until both coordinates read.
            Row r{Of::Caches, rs->idxField(1).toLongLong(), rs->idxField(2), QString(), {}};
            // Both coordinates must be positions; a row with one good and one bad coordinate is
            // dropped as a whole.
            if (coordinate(rs->idxField(3), 90, r.at.lat) && coordinate(rs->idxField(4), 180, r.at.lon))
                out.push_back(r);
        }
    // Additional waypoints have no id column of their own, so the rowid is read and compared with
    // the id the index stores.
    if (int(of) & int(Of::Companions))
        for (auto rs = lib().connection().select("select rowid, code, parent, latitude, longitude from childwaypoints");
             !rs->eof(); rs->moveNext()) {
            // Field 3 is the parent cache's code, so a companion's key carries both its own code
            // and its cache's code.
            Row r{Of::Companions, rs->idxField(1).toLongLong(), rs->idxField(2), rs->idxField(3), {}};
            // A companion made beside a cache near a pole can land beyond ±90, because its
            // latitude is not clamped; it then counts as no position here.
            if (coordinate(rs->idxField(4), 90, r.at.lat) && coordinate(rs->idxField(5), 180, r.at.lon))
                out.push_back(r);
        }
    // The vector is returned by value, so each test works on its own copy of the rows.
    return out;
}

QString keyOf(Of kind, qint64 id, const QString &code, const QString &parent)
{
    // Gives one text per row so answers and scans compare as string lists; e.g. cache 3 with code
    // GC3 and no parent gives "cache:3:GC3:", the key the last nearest test expects.
    return QStringLiteral("%1:%2:%3:%4").arg(kind == Of::Caches ? "cache" : "child").arg(id).arg(code, parent);
}

// What an answer found, as the keys of its rows (in the answer's order).
QStringList keys(const SpatialIndex::Answer &a)
{
    // A failed answer is reported, but its hits are still turned into keys, so the caller's
    // comparison also fails and shows what came back.
    EXPECT_TRUE(a.ok()) << a.error.toStdString();
    QStringList out;
    for (const SpatialIndex::Hit &h : a.hits)
        out << keyOf(h.kind, h.id, h.code, h.parent);
    return out;
}

// Keeps the rows' own order, so a test can compare it in order with an answer that lists caches
// first and each kind by id.
QStringList keysWhere(const std::vector<Row> &rows, const std::function<bool(const Row &)> &take)
{
    QStringList out;
    for (const Row &r : rows)
        if (take(r))
            out << keyOf(r.kind, r.id, r.code, r.parent);
    return out;
}

// Sorts a copy, for comparisons where answers may order equal distances or cells either way.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}


// The library's caches and additional waypoints as the index holds them, and
// as a scan of the tables gives them.
QStringList indexRows()
{
    // One line per indexed row, fields joined by '|', so it can be compared with scannedRows line
    // for line.
    QStringList out;
    for (auto rs = lib().connection().select("select id, code, minlat, minlon, maxlat, maxlon from spatial_caches"); !rs->eof();
         rs->moveNext())
        out << QStringList{"cache", rs->idxField(1), rs->idxField(2), rs->idxField(3), rs->idxField(4)}.join('|')
                   + (rs->idxField(3) == rs->idxField(5) && rs->idxField(4) == rs->idxField(6) ? "" : "|not a point");
    // Additional waypoints are checked only by their lower corner, in the same field order
    // scannedRows writes for them.
    for (auto rs = lib().connection().select("select id, code, parent, minlat, minlon from spatial_childwaypoints"); !rs->eof();
         rs->moveNext())
        out << QStringList{"child", rs->idxField(1), rs->idxField(2), rs->idxField(3), rs->idxField(4), rs->idxField(5)}
                   .join('|');
    // Sorted, because the index tables and the scan need not list rows in the same order.
    return sorted(out);
}

QStringList scannedRows()
{
    // Builds the same lines as indexRows from the tables themselves, so the two match only when
    // the index holds exactly the rows with a position.
    QStringList out;
    for (const Row &r : scan()) {
        // toUnits turns degrees into the integers the index stores; e.g. 47.1 becomes 471000000,
        // as the in-step tests expect.
        const QString lat = QString::number(SpatialIndex::toUnits(r.at.lat)), lon = QString::number(SpatialIndex::toUnits(r.at.lon));
        // A cache line has five fields and a companion line six, matching the columns indexRows
        // reads for each.
        out << (r.kind == Of::Caches ? QStringList{"cache", QString::number(r.id), r.code, lat, lon}
                                     : QStringList{"child", QString::number(r.id), r.code, r.parent, lat, lon})
                   .join('|');
    }
    return sorted(out);
}

// Checks that the index is present and holds every row with a position and nothing else; the
// do/while(0) lets it stand as one statement after an if.
#define EXPECT_IN_STEP()                                                                                               \
    do {                                                                                                               \
        EXPECT_TRUE(SpatialIndex::exists(lib().connection()));                                                            \
        EXPECT_EQ(indexRows(), scannedRows());                                                                         \
    } while (0)

// ---------------------------------------------------------------- the rows asked

// Caches in a few crowds (one across the antimeridian, one round each pole),
// additional waypoints beside some, and rows whose coordinates are no position.
struct SpatialRows : CoreLibraryTest {
    // Fills the library with about 1450 caches and their companions, all made from one seeded
    // generator, so every run asks the same rows.
    void SetUp() override
    {
        CoreLibraryTest::SetUp();
        // A fixed seed makes the rows, and so any failure, repeat from run to run.
        std::mt19937 rng(20240611);
        // Makes a new distribution at each call from the shared generator, so the order of calls
        // decides every value.
        const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
        // Six decimals, the form in which every generated coordinate is stored as text.
        const auto text = [](double v) { return QString::number(v, 'f', 6); };
        // One prepared insert reused for every cache; the nine values below are bound to it in
        // order.
        auto cache = lib().connection().prepare("insert into waypoints (waypointid, gcid, latitude, longitude, type, "
                                             "foundstatus, corrected, available, archived) values (?,?,?,?,?,?,?,?,?)");
        auto child = lib().connection().prepare("insert into childwaypoints (code, parent, latitude, longitude) values (?,?,?,?)");
        // Counts the caches added; it is both the waypointid and the number in the code, so later
        // tests can derive a cache's row from its id.
        int id = 0;
        const auto add = [&](const QVariant &lat, const QVariant &lon) {
            ++id;
            // Code from the id, padded to five digits; e.g. id 42 gives "GC00042".
            const QString code = QStringLiteral("GC%1").arg(id, 5, 10, QLatin1Char('0'));
            // Every flag follows from the id: a multi-cache when id%3 is 0, found when id%7 is 0,
            // otherwise owned when id%11 is 0, corrected when id%5 is 0, not available when id%13
            // is 0 and archived when id%17 is 0.
            const QVariant values[] = {id, code, lat, lon, id % 3 ? "Traditional Cache" : "Multi-cache",
                                       id % 7 == 0 ? "Found" : id % 11 == 0 ? "Owner" : "Not Found", id % 5 == 0 ? 1 : 0,
                                       id % 13 == 0 ? "False" : "True", id % 17 == 0 ? "True" : "False"};
            for (int i = 0; i < 9; ++i)
                cache->bind(i + 1, values[i]);
            // The library's error text is printed if an insert fails.
            ASSERT_TRUE(cache->exec()) << lib().connection().errorMessage().toStdString();
            // Every fourth cache gets a companion unless its latitude text is empty; a word such
            // as "north" reads as 0, so that cache gets a companion near 0,0.
            if (id % 4 == 0 && lat.toString() != "") {
                child->bind(1, QStringLiteral("PK%1").arg(id, 5, 10, QLatin1Char('0')));
                child->bind(2, code);
                // The companion sits within 0.01 degrees of its cache, stored as text like the
                // caches.
                child->bind(3, text(lat.toDouble() + uniform(-0.01, 0.01)));
                // Longitude is clamped so that a companion of a cache on the antimeridian stays
                // within ±180.
                child->bind(4, text(std::clamp(lon.toDouble() + uniform(-0.01, 0.01), -180.0, 180.0)));
                ASSERT_TRUE(child->exec());
            }
        };
        // Ids 1 to 800: a dense crowd, the case for small boxes, radii and zooms that cluster.
        for (int i = 0; i < 800; ++i)   // a country
            add(text(uniform(45, 50)), text(uniform(5, 12)));
        // Odd i falls east of the antimeridian and even i falls west of it, so a crossing box or
        // radius must join both halves.
        for (int i = 0; i < 300; ++i)   // islands on both sides of the antimeridian
            add(text(uniform(-20, -15)), text(i % 2 ? uniform(178, 180) : uniform(-180, -178)));
        // Full-range longitudes near the pole test regions whose longitude span stops meaning
        // anything near the pole.
        for (int i = 0; i < 150; ++i)   // round the north pole
            add(text(uniform(88, 90)), text(uniform(-180, 180)));
        for (int i = 0; i < 100; ++i)   // round the south pole
            add(text(uniform(-90, -88)), text(uniform(-180, 180)));
        // Ids 1351 to 1450 spread over most of the earth, which the random centres of the nearest
        // test need.
        for (int i = 0; i < 100; ++i)   // anywhere
            add(text(uniform(-80, 80)), text(uniform(-180, 180)));
        // Ids 1451 to 1454 lie exactly on the limits of the range, which the scan and the index
        // must both accept.
        add("90", "0");                  // on the poles and the antimeridian themselves
        add("-90", "45");
        add("-17", "180");
        add("-17.5", "-180");
        // No positions: empty, words, out of range, nothing.
        add("", "");
        add("north", "east");
        add("95", "10");
        add("45", "190");
        add(QVariant(), QVariant());
        // The inserts are committed before the tables are scanned and the index is asked.
        ASSERT_TRUE(lib().connection().commit());
        // Scanned once here and shared by every question test as the expected answer.
        rows = scan();
        // Checks that most of the 1454 caches with a position, plus their companions, were read.
        ASSERT_GT(rows.size(), 1400u);
    }

    std::vector<Row> rows;
};

// ---------------------------------------------------------------- the questions

TEST_F(SpatialRows, EveryPositionIsIndexedAndNothingElse)
{
    // Right after the rows are written, the index already matches them, which shows that the
    // writes updated it.
    EXPECT_IN_STEP();
    // The rows without a position are not in the index; a text that starts as a number is read as one.
    EXPECT_EQ(LibraryRows::count("select count(*) from spatial_caches where code in ('GC01455','GC01456','GC01457',"
                                 "'GC01458','GC01459')"),
              0);
    // The index reads the number at the start of a padded or suffixed text, so this row gets 12.5
    // and -7.25.
    lib().connection().execute("insert into waypoints (waypointid, gcid, latitude, longitude) values (9001, 'GCTEXT', "
                            "' 12.5 ', '-7.25 m')");
    // In index units: 12.5 × 10^7 gives 125000000, and -7.25 gives -72500000.
    EXPECT_EQ(LibraryRows::value("select minlat || ',' || minlon from spatial_caches where id=9001"), "125000000,-72500000");
}

TEST_F(SpatialRows, BoxesAgreeWithAScanOfTheRows)
{
    const struct {
        const char *what;
        // Box fields are south, west, north and east, in the order the trace in the cluster test
        // prints them.
        Box box;
    } cases[] = {
        {"a country", {45, 5, 50, 12}},
        {"a town", {46, 7, 46.5, 7.5}},
        {"across the antimeridian", {-20, 179, -15, -179}},
        {"to the antimeridian from the east", {-20, -180, -15, -179.5}},
        {"round the north pole", {88, -180, 90, 180}},
        {"a wedge at the south pole", {-90, 40, -89, 50}},
        {"the whole earth", {-90, -180, 90, 180}},
        {"an empty sea", {-40, -40, -39, -39}},
        {"south above north", {50, 5, 45, 12}},
    };
    // Each box is asked for each kind and for both, checking the kind mask as well as the
    // geometry.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (const Of of : {Of::Caches, Of::Companions, Of::Both}) {
            const QStringList expected = keysWhere(rows, [&](const Row &r) {
                // The reference rule: when west is greater than east the box crosses the
                // antimeridian and takes longitudes at or beyond either edge; e.g. for 179 to
                // -179, 179.5 and -179.5 are in and 0 is out.
                return (int(of) & int(r.kind)) && r.at.lat >= c.box.south && r.at.lat <= c.box.north
                       && (c.box.west <= c.box.east ? r.at.lon >= c.box.west && r.at.lon <= c.box.east
                                                     : r.at.lon >= c.box.west || r.at.lon <= c.box.east);
            });
            // Compared in order, so the index must return rows in the scan's order as well as the
            // same rows.
            const QStringList found = keys(SpatialIndex::inBox(lib().connection(), c.box, of));
            EXPECT_EQ(found, expected);   // caches first, each kind by id, as the rows were made
        }
    }
}

TEST_F(SpatialRows, RadiusAgreesWithAScanAndGivesTheNearestFirst)
{
    const struct {
        const char *what;
        Point centre;
        // The radius in kilometres.
        double km;
    } cases[] = {
        {"in a country", {47.5, 8.5}, 50},
        {"a few metres", {47.5, 8.5}, 0.005},
        {"across the antimeridian", {-17.5, 179.95}, 120},
        {"from the other side", {-17.5, -179.95}, 120},
        {"over the north pole", {89.2, 30}, 150},
        {"at the south pole", {-90, 0}, 100},
        {"half the earth", {0, 0}, 10000},
        {"the whole earth", {10, 10}, 25000},
        {"no distance at all", {90, 0}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The reference: every row within the radius by vectorKm, the distance ScanGeometry gives.
        std::vector<std::pair<double, QString>> near;
        for (const Row &r : rows)
            if (const double d = vectorKm(c.centre, r.at); d <= c.km)
                near.push_back({d, keyOf(r.kind, r.id, r.code, r.parent)});
        const SpatialIndex::Answer a = SpatialIndex::withinRadius(lib().connection(), c.centre, c.km, Of::Both);
        // Compared sorted, because rows at equal distance may come in either order; the
        // nearest-first order is checked below by distance.
        EXPECT_EQ(sorted(keys(a)), sorted([&] {
                      QStringList l;
                      for (const auto &n : near)
                          l << n.second;
                      return l;
                  }()));
        for (std::size_t i = 0; i < a.hits.size(); ++i) {
            // Each hit carries the distance to its own position, to 1e-6 km.
            EXPECT_NEAR(a.hits[i].km, vectorKm(c.centre, a.hits[i].at), 1e-6);
            if (i > 0) {
                // Distances never decrease along the answer.
                EXPECT_LE(a.hits[i - 1].km, a.hits[i].km);
            }
        }
    }
    // A zero radius still finds a row exactly on the centre, here cache 1451 on the pole; the kind
    // argument is left out.
    EXPECT_FALSE(keys(SpatialIndex::withinRadius(lib().connection(), {90, 0}, 0)).isEmpty());   // the cache on the pole
    // A negative radius finds nothing.
    EXPECT_TRUE(keys(SpatialIndex::withinRadius(lib().connection(), {47.5, 8.5}, -1)).isEmpty());
}

TEST_F(SpatialRows, NearestAreTheNearestOfAScan)
{
    // Its own seed, so the random centres are the same on every run.
    std::mt19937 rng(7);
    // A count of 100000 is more than there are rows, so that case must return every row.
    std::vector<std::pair<Point, int>> cases = {
        {{47.5, 8.5}, 1},   {{47.5, 8.5}, 25},   {{-17.5, 179.99}, 10}, {{-17.5, -179.99}, 10},
        {{90, 0}, 20},      {{-89.9, 100}, 5},   {{-40, -40}, 3},       {{0, 0}, 100000},
    };
    // Twelve random centres with counts 1, 4, 7 and so on up to 34.
    for (int i = 0; i < 12; ++i)
        cases.push_back({{std::uniform_real_distribution<double>(-90, 90)(rng),
                          std::uniform_real_distribution<double>(-180, 180)(rng)},
                         1 + i * 3});
    for (const auto &[centre, count] : cases) {
        SCOPED_TRACE(QStringLiteral("%1,%2 x%3").arg(centre.lat).arg(centre.lon).arg(count).toStdString());
        for (const Of of : {Of::Caches, Of::Both}) {
            std::vector<std::pair<double, QString>> all;
            for (const Row &r : rows)
                if (int(of) & int(r.kind))
                    all.push_back({vectorKm(centre, r.at), keyOf(r.kind, r.id, r.code, r.parent)});
            // Sorted by distance, then by key: the first count entries are the nearest.
            std::sort(all.begin(), all.end());
            const SpatialIndex::Answer a = SpatialIndex::nearest(lib().connection(), centre, count, of);
            // The answer holds exactly as many as asked, or every row of that kind when there are
            // fewer.
            ASSERT_EQ(a.hits.size(), std::min<std::size_t>(std::size_t(count), all.size()));
            for (std::size_t i = 0; i < a.hits.size(); ++i)
                EXPECT_NEAR(a.hits[i].km, all[i].first, 1e-6) << i;
            // The last one found is no further than the first one left out.
            if (a.hits.size() < all.size()) {
                // The small slack allows for rounding between the index's distance and the
                // reference's.
                EXPECT_LE(a.hits.back().km, all[a.hits.size()].first + 1e-9);
            }
        }
    }
}

TEST_F(SpatialRows, PolygonsFollowTheEvenOddRule)
{
    std::mt19937 rng(99);
    // A star of 1000 vertices round the country.
    std::vector<Point> star;
    for (int i = 0; i < 1000; ++i) {
        // Each vertex has its own radius, between 0.5 and 2.5 degrees, so the star is concave with
        // many edges.
        const double t = 2 * kPi * i / 1000, r = std::uniform_real_distribution<double>(0.5, 2.5)(rng);
        // Longitude is stretched by 1.4 so the star is wider than it is tall.
        star.push_back({47.5 + r * std::sin(t), 8.5 + 1.4 * r * std::cos(t)});
    }
    const std::vector<Point> square{{46, 6}, {46, 10}, {49, 10}, {49, 6}};
    const std::vector<Point> hole{{47, 7}, {48, 7}, {48, 9}, {47, 9}};
    // A five-pointed star drawn in one line: its middle is crossed twice, so outside.
    std::vector<Point> pentagram;
    for (int i = 0; i < 5; ++i) {
        // Each step turns by 4π/5, so every vertex skips one and the line crosses itself; under
        // even-odd the inner pentagon is outside.
        const double t = kPi / 2 + 4 * kPi * i / 5;
        pentagram.push_back({47.5 + 2.4 * std::sin(t), 8.5 + 3.4 * std::cos(t)});
    }
    // Joining the vertices in this order makes two edges cross, giving two triangles that meet at
    // a point.
    const std::vector<Point> bowtie{{45.5, 6}, {49.5, 11}, {49.5, 6}, {45.5, 11}};

    const struct {
        const char *what;
        std::vector<std::vector<Point>> rings;
        // The reference test for a position, built from evenOdd in ScanGeometry.
        std::function<bool(Point)> inside;
    } cases[] = {
        {"a square", {square}, [&](Point p) { return evenOdd(p, {square}); }},
        {"a square with a hole", {square, hole}, [&](Point p) { return evenOdd(p, {square}) && !evenOdd(p, {hole}); }},
        {"a pentagram", {pentagram}, [&](Point p) { return evenOdd(p, {pentagram}); }},
        {"a bow tie", {bowtie}, [&](Point p) { return evenOdd(p, {bowtie}); }},
        {"a star of 1000 vertices", {star}, [&](Point p) { return evenOdd(p, {star}); }},
        {"a closed ring (last vertex repeated)", {{{46, 6}, {46, 10}, {49, 8}, {46, 6}}},
         [&](Point p) { return evenOdd(p, {{{46, 6}, {46, 10}, {49, 8}}}); }},
        {"a triangle across the antimeridian",
         {{{-20, 178.5}, {-15, -179}, {-20, -178.5}}},
         [&](Point p) {   // in longitudes 0..360 the triangle is plain
             // Adding 360 to negative longitudes makes the triangle plain: -179 becomes 181 and
             // -178.5 becomes 181.5.
             const Point q{p.lat, p.lon < 0 ? p.lon + 360 : p.lon};
             return evenOdd(q, {{{-20, 178.5}, {-15, 181}, {-20, 181.5}}});
         }},
        {"a ring round the north pole", {[] {
             std::vector<Point> r;
             // Twenty-four vertices at 88.5 all round the earth; the expected region is the cap
             // north of them, not the band between two longitudes.
             for (int lon = -180; lon < 180; lon += 15)
                 r.push_back({88.5, double(lon)});
             return r;
         }()},
         [](Point p) { return p.lat > 88.5; }},
        {"a ring round the south pole with a hole at the pole",
         {[] {
              std::vector<Point> r;
              // Eighteen vertices at -88.5 going west; with the hole at -89.5 going east, only the
              // band between the two latitudes is inside.
              for (int lon = 180; lon > -180; lon -= 20)
                  r.push_back({-88.5, double(lon)});
              return r;
          }(),
          [] {
              std::vector<Point> r;
              for (int lon = -180; lon < 180; lon += 30)
                  r.push_back({-89.5, double(lon)});
              return r;
          }()},
         [](Point p) { return p.lat < -88.5 && p.lat >= -89.5; }},
        {"too few vertices", {{{46, 6}, {49, 10}}}, [](Point) { return false; }},
        {"no rings", {}, [](Point) { return false; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList expected = keysWhere(rows, [&](const Row &r) { return c.inside(r.at); });
        // Compared in order, caches first and each kind by id, like the box answers.
        EXPECT_EQ(keys(SpatialIndex::inPolygon(lib().connection(), c.rings, Of::Both)), expected);
    }
    // The hole is empty of the square's caches, and the star is not empty.
    EXPECT_GT(keys(SpatialIndex::inPolygon(lib().connection(), {star})).size(), 100);
}

TEST_F(SpatialRows, RoutesFindWhatLiesWithinTheDistanceOfALeg)
{
    // A drive across the country: many short legs, then one of 500 km.
    std::vector<Point> drive;
    // Sixty-one points a few kilometres apart that wind through the country; the point pushed next
    // is one long leg away.
    for (int i = 0; i <= 60; ++i)
        drive.push_back({45.2 + 0.07 * i + 0.2 * std::sin(i / 3.0), 5.2 + 0.05 * i});
    drive.push_back({47.0, 11.9});
    const struct {
        const char *what;
        std::vector<Point> route;
        double km;
    } cases[] = {
        {"a drive within 1 km", drive, 1},
        {"a drive within 15 km", drive, 15},
        {"along a parallel within 25 km", {{47.5, 5.5}, {47.5, 11.5}}, 25},
        {"one leg of 500 km", {{45.1, 5.1}, {49.9, 8.0}}, 3},
        {"across the antimeridian", {{-19.5, 178.2}, {-16, -178.3}}, 20},
        {"over the north pole", {{88, 0}, {88, 180}}, 30},
        {"down a meridian from the pole", {{90, 0}, {80, 20}}, 40},
        {"a route of one point", {{47.5, 8.5}}, 12},
        {"a point twice, then a leg", {{47.5, 8.5}, {47.5, 8.5}, {48, 9}}, 5},
        {"an empty route", {}, 100},
        {"no distance", drive, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const SpatialIndex::Answer a = SpatialIndex::alongRoute(lib().connection(), c.route, c.km, Of::Both);
        const QStringList expected =
            keysWhere(rows, [&](const Row &r) { return !c.route.empty() && routeKm(r.at, c.route) <= c.km; });
        EXPECT_EQ(keys(a), expected);
        for (const SpatialIndex::Hit &h : a.hits)
            EXPECT_NEAR(h.km, routeKm(h.at, c.route), 1e-6);
    }
}

TEST_F(SpatialRows, AWorkerThreadAsksOnAConnectionOfItsOwn)
{
    // The path of the library file, so the thread can open its own connection to it.
    const QByteArray file = lib().connection().databaseFile().toUtf8();
    SpatialIndex::Answer near, box;
    MapClusters::View view;
    std::thread worker([&] {
        sqlite3 *own = nullptr;
        // Opened read-only; the thread asks through overloads that take a raw sqlite3 handle and
        // never touch the main connection.
        if (sqlite3_open_v2(file.constData(), &own, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            near = SpatialIndex::nearest(own, {47.5, 8.5}, 7, Of::Both);
            box = SpatialIndex::inBox(own, {-20, 179, -15, -179}, Of::Both);
            view = MapClusters::clusters(own, {45, 5, 50, 12}, 8);
        }
        // Called even if the open failed, since sqlite3_close accepts a null handle and releases a
        // handle left by a failed open.
        sqlite3_close(own);
    });
    // Joined before the answers are read, so they are complete and no longer shared with the
    // thread.
    worker.join();
    EXPECT_EQ(keys(near), keys(SpatialIndex::nearest(lib().connection(), {47.5, 8.5}, 7, Of::Both)));
    EXPECT_EQ(keys(box), keys(SpatialIndex::inBox(lib().connection(), {-20, 179, -15, -179}, Of::Both)));
    ASSERT_TRUE(view.ok()) << view.error.toStdString();
    EXPECT_EQ(view.caches.size(), MapClusters::clusters(lib().connection(), {45, 5, 50, 12}, 8).caches.size());
    // Seven were asked for and there are far more rows, so exactly seven come back.
    EXPECT_EQ(near.hits.size(), 7u);
}

// ---------------------------------------------------------------- clusters

TEST_F(SpatialRows, ClustersCountEveryCacheInTheBoxOnceAtEveryZoom)
{
    // Every third cache by id becomes the filter, and the expected sets below use the same rule,
    // id%3 == 0.
    std::vector<QByteArray> shown;   // a list of every third cache, and codes the library does not hold
    for (const Row &r : rows)
        if (r.kind == Of::Caches && r.id % 3 == 0)
            shown.push_back(r.code.toUtf8());
    shown.push_back("GCNOSUCH");
    bool ok = false;
    // ofCodes resolves the codes in the library; the unknown code is dropped, so the set holds one
    // less than the list.
    const MapClusters::CacheSet only = MapClusters::CacheSet::ofCodes(lib().connection(), shown, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(only.size(), shown.size() - 1);

    // The whole earth, the country, the antimeridian crossing, the north polar cap and a small
    // part of the country.
    const Box boxes[] = {{-90, -180, 90, 180}, {45, 5, 50, 12}, {-20, 179, -15, -179}, {85, -180, 90, 180}, {47, 8, 47.2, 8.3}};
    for (const Box &box : boxes)
        for (int zoom = 0; zoom <= MapClusters::kMaxZoom; ++zoom)
            for (const MapClusters::CacheSet *filter : {static_cast<const MapClusters::CacheSet *>(nullptr), &only}) {
                SCOPED_TRACE(QStringLiteral("box %1,%2 %3,%4 zoom %5%6")
                                 .arg(box.south).arg(box.west).arg(box.north).arg(box.east).arg(zoom)
                                 .arg(filter ? " shown" : "")
                                 .toStdString());
                std::vector<const Row *> in;
                for (const Row &r : rows)
                    if (r.kind == Of::Caches && box.contains(r.at) && (!filter || r.id % 3 == 0))
                        in.push_back(&r);
                const MapClusters::View view = MapClusters::clusters(lib().connection(), box, zoom, filter);
                ASSERT_TRUE(view.ok()) << view.error.toStdString();
                // The view never has more markers than kMostCells.
                EXPECT_LE(view.clusters.size() + view.caches.size(), std::size_t(MapClusters::kMostCells));
                std::size_t counted = view.caches.size();
                std::set<QString> singles;
                for (const MapClusters::Single &s : view.caches)
                    singles.insert(s.code);
                // No single cache is listed twice.
                EXPECT_EQ(singles.size(), view.caches.size());
                for (const MapClusters::Cluster &c : view.clusters) {
                    // A cluster always holds at least two caches; one cache alone is shown as a
                    // single.
                    EXPECT_GT(c.count, 1);
                    counted += std::size_t(c.count);
                    // Its caches are those its box holds: cells do not overlap.
                    std::size_t within = 0;
                    double latSum = 0;
                    for (const Row *r : in)
                        if (c.bounds.contains(r->at)) {
                            ++within;
                            latSum += r->at.lat;
                            // A cache inside a cluster's bounds is never also shown as a single.
                            EXPECT_EQ(singles.count(r->code), 0u);
                        }
                    // The cluster's count equals the caches inside its bounds, which holds only if
                    // cells do not overlap.
                    EXPECT_EQ(within, std::size_t(c.count));
                    // The cluster's mean latitude is the plain mean of its caches.
                    EXPECT_NEAR(c.mean.lat, latSum / double(c.count), 1e-9);
                }
                // Singles plus every cluster's count cover each cache in the box exactly once.
                EXPECT_EQ(counted, in.size());
                EXPECT_EQ(view.total, in.size());

                // The same caches put in the cells of a Web-Mercator grid fixed to the map, one by one.
                const double world = std::ldexp(256.0, zoom), cell = view.cellPixels;
                const bool crossing = box.west > box.east;
                std::map<std::pair<qint64, qint64>, std::vector<const Row *>> grid;
                for (const Row *r : in) {
                    // In a crossing box, caches at or west of the east edge are on the far side of
                    // the antimeridian.
                    const bool nextTurn = crossing && r->at.lon <= box.east;
                    // Those caches are moved one world width to the right, so their cells follow
                    // on from 180 instead of wrapping to the left edge.
                    double x = (r->at.lon + 180) / 360 * world + (nextTurn ? world : 0);
                    if (!crossing)
                        x = std::min(x, world - 1e-6);
                    // Latitude is clamped to Web Mercator's limit, since the poles would give an
                    // infinite y.
                    const double f = std::clamp(r->at.lat, -85.0511287798066, 85.0511287798066) * kPi / 180;
                    // The Web Mercator y, from 0 at the top to the world height; e.g. latitude 0
                    // gives half the world height.
                    const double y = std::clamp((1 - std::log(std::tan(kPi / 4 + f / 2)) / kPi) / 2 * world, 0.0, world - 1e-6);
                    // Cells are keyed by column and row, fixed to the map rather than to the box.
                    grid[{qint64(std::floor(x / cell)), qint64(std::floor(y / cell))}].push_back(r);
                }
                std::vector<std::tuple<int, double, double>> expected, shown;
                std::vector<qint64> alone, shownAlone;
                for (const auto &[key, members] : grid) {
                    // A cell with a single cache is shown as that cache, not as a cluster.
                    if (members.size() == 1) {
                        alone.push_back(members[0]->id);
                        continue;
                    }
                    double lat = 0, lon = 0;
                    for (const Row *r : members) {
                        lat += r->at.lat;
                        // Longitudes are averaged in the shifted space, so 179.8 and -179.9 become
                        // 179.8 and 180.1 with mean 179.95, rather than a mean near 0.
                        lon += r->at.lon + (crossing && r->at.lon <= box.east ? 360 : 0);
                    }
                    lon /= double(members.size());
                    // A mean past 180 is brought back into -180..180.
                    expected.push_back({int(members.size()), lat / double(members.size()), lon > 180 ? lon - 360 : lon});
                }
                for (const MapClusters::Cluster &c : view.clusters)
                    shown.push_back({c.count, c.mean.lat, c.mean.lon});
                for (const MapClusters::Single &s : view.caches)
                    shownAlone.push_back(s.id);
                // Both sides are sorted, so only what is shown is compared, not the order of
                // cells.
                std::sort(expected.begin(), expected.end());
                std::sort(shown.begin(), shown.end());
                std::sort(alone.begin(), alone.end());
                std::sort(shownAlone.begin(), shownAlone.end());
                EXPECT_EQ(shownAlone, alone);
                ASSERT_EQ(shown.size(), expected.size());
                for (std::size_t i = 0; i < shown.size(); ++i) {
                    EXPECT_EQ(std::get<0>(shown[i]), std::get<0>(expected[i]));
                    EXPECT_NEAR(std::get<1>(shown[i]), std::get<1>(expected[i]), 1e-9);
                    EXPECT_NEAR(std::get<2>(shown[i]), std::get<2>(expected[i]), 1e-9);
                }
                // At zoom 0 the world is 256 pixels, so only a few cells, and markers, can exist.
                if (zoom == 0) {   // the whole earth is a few cells at zoom 0
                    EXPECT_LE(view.clusters.size() + view.caches.size(), 25u);
                }
            }
}

TEST_F(SpatialRows, ACacheAloneInItsCellShowsWhatItsRowSays)
{
    // At zoom 19 the cells are tiny, so most caches of the country stand alone.
    const MapClusters::View view = MapClusters::clusters(lib().connection(), {45, 5, 50, 12}, 19);
    ASSERT_TRUE(view.ok());
    ASSERT_GT(view.caches.size(), 100u);
    for (const MapClusters::Single &s : view.caches) {
        const qint64 id = s.id;
        // Every field of a single is checked against the rule SetUp used to write its row.
        EXPECT_EQ(s.code, QStringLiteral("GC%1").arg(id, 5, 10, QLatin1Char('0')));
        EXPECT_EQ(s.type, id % 3 ? "Traditional Cache" : "Multi-cache");
        EXPECT_EQ(s.found, id % 7 == 0);
        // SetUp writes "Owner" only when id%7 is not 0, so found takes precedence; e.g. id 77 is
        // found and not owned.
        EXPECT_EQ(s.own, id % 7 != 0 && id % 11 == 0);
        EXPECT_EQ(s.corrected, id % 5 == 0);
        // Disabled corresponds to available written as "False", for id%13 == 0.
        EXPECT_EQ(s.disabled, id % 13 == 0);
        EXPECT_EQ(s.archived, id % 17 == 0);
    }
}

// The map gathers a view from a copy of every cache's place held in memory
// as it does from the index: the same clusters (counts, means, bounds), the
// same single caches and the same count, whatever the box and zoom.
TEST_F(SpatialRows, ClustersFromThePlacesHeldAreThoseOfTheIndex)
{
    QString error;
    // Reads the place of every cache into memory at once.
    const std::shared_ptr<const MapClusters::Places> places = MapClusters::Places::read(lib().connection().handle(), &error);
    ASSERT_TRUE(places) << error.toStdString();
    std::size_t cachesPlaced = 0;
    for (const Row &r : rows)
        cachesPlaced += r.kind == Of::Caches ? 1 : 0;
    // Holds one place for each cache with a position, and none for companions.
    EXPECT_EQ(places->size(), cachesPlaced);
    // Read a hundred at a time, the same places.
    {
        // Reads the same places in steps; step returns true while more remain and take gives the
        // result.
        MapClusters::Places::Reading reading(lib().connection().handle());
        int steps = 0;
        while (reading.step(100))
            ++steps;
        const std::shared_ptr<const MapClusters::Places> stepped = reading.take();
        ASSERT_TRUE(stepped) << reading.error.toStdString();
        // With 1454 caches placed and 100 per step, at least 13 steps are made.
        EXPECT_GE(steps, int(cachesPlaced / 100) - 1);
        ASSERT_EQ(stepped->size(), places->size());
        for (std::size_t i = 0; i < places->size(); ++i) {
            const MapClusters::Places::Place &a = stepped->places()[i], &b = places->places()[i];
            // A stepped read gives the same places, in the same order, as one read.
            EXPECT_EQ(std::tie(a.id, a.lat, a.lon), std::tie(b.id, b.lat, b.lon));
        }
    }

    std::vector<QByteArray> shown;
    for (const Row &r : rows)
        if (r.kind == Of::Caches && r.id % 3 == 0)
            shown.push_back(r.code.toUtf8());
    bool ok = false;
    const MapClusters::CacheSet only = MapClusters::CacheSet::ofCodes(lib().connection(), shown, ok);
    ASSERT_TRUE(ok);

    // Adds a crossing box of full height and a box of no width on the antimeridian to the earlier
    // boxes.
    std::vector<Box> boxes{{-90, -180, 90, 180}, {45, 5, 50, 12}, {-20, 179, -15, -179}, {85, -180, 90, 180},
                           {47, 8, 47.2, 8.3},   {-90, 170, 90, -170}, {-17, 180, -16, 180}};
    // Boxes whose edges lie exactly on caches: a cache on an edge is in the box.
    std::mt19937 rng(7);
    std::vector<const Row *> placed;
    for (const Row &r : rows)
        if (r.kind == Of::Caches)
            placed.push_back(&r);
    // Twelve boxes spanned by two random caches, so at least two caches lie on their edges.
    for (int i = 0; i < 12; ++i) {
        const Point a = placed[rng() % placed.size()]->at, b = placed[rng() % placed.size()]->at;
        // Taking the minimum and maximum longitude means these boxes never cross the antimeridian.
        boxes.push_back({std::min(a.lat, b.lat), std::min(a.lon, b.lon), std::max(a.lat, b.lat), std::max(a.lon, b.lon)});
    }
    for (const Box &box : boxes)
        for (int zoom = 0; zoom <= MapClusters::kMaxZoom; ++zoom)
            for (const MapClusters::CacheSet *filter : {static_cast<const MapClusters::CacheSet *>(nullptr), &only}) {
                SCOPED_TRACE(QStringLiteral("box %1,%2 %3,%4 zoom %5%6")
                                 .arg(box.south).arg(box.west).arg(box.north).arg(box.east).arg(zoom)
                                 .arg(filter ? " shown" : "")
                                 .toStdString());
                // The same view asked of the index and of the places held in memory; both must
                // agree exactly.
                const MapClusters::View index = MapClusters::clusters(lib().connection(), box, zoom, filter);
                const MapClusters::View held = MapClusters::clusters(lib().connection().handle(), *places, box, zoom, filter);
                ASSERT_TRUE(index.ok() && held.ok());
                EXPECT_EQ(held.total, index.total);
                // Zoom and cell size are compared too, so the two views are built on the same
                // grid.
                EXPECT_EQ(held.zoom, index.zoom);
                EXPECT_EQ(held.cellPixels, index.cellPixels);
                ASSERT_EQ(held.clusters.size(), index.clusters.size());
                // Clusters are compared in order and exactly, not within a tolerance: both paths
                // must sum in the same order.
                for (std::size_t i = 0; i < held.clusters.size(); ++i) {
                    const MapClusters::Cluster &h = held.clusters[i], &x = index.clusters[i];
                    EXPECT_EQ(h.count, x.count);
                    EXPECT_EQ(h.mean.lat, x.mean.lat);
                    EXPECT_EQ(h.mean.lon, x.mean.lon);
                    EXPECT_EQ(h.bounds.south, x.bounds.south);
                    EXPECT_EQ(h.bounds.west, x.bounds.west);
                    EXPECT_EQ(h.bounds.north, x.bounds.north);
                    EXPECT_EQ(h.bounds.east, x.bounds.east);
                }
                ASSERT_EQ(held.caches.size(), index.caches.size());
                for (std::size_t i = 0; i < held.caches.size(); ++i) {
                    const MapClusters::Single &h = held.caches[i], &x = index.caches[i];
                    EXPECT_EQ(h.id, x.id);
                    EXPECT_EQ(h.code, x.code);
                    EXPECT_EQ(h.at.lat, x.at.lat);
                    EXPECT_EQ(h.at.lon, x.at.lon);
                    EXPECT_EQ(h.type, x.type);
                    EXPECT_EQ(std::tie(h.found, h.own, h.corrected, h.disabled, h.archived),
                              std::tie(x.found, x.own, x.corrected, x.disabled, x.archived));
                }
            }
}

// A box widened to whole cells must show its edge clusters as a larger box shows them.
TEST_F(SpatialRows, ABoxMadeWholeCellsHoldsItsEdgeClustersWhole)
{
    const Box box{46, 7, 46.5, 7.5}, around{45, 6, 47.5, 8.5};
    // wholeCells pushes each edge out to a cell boundary at zoom 9; here each edge falls inside a
    // cell, so every side grows.
    const Box whole = MapClusters::wholeCells(box, 9);
    EXPECT_LT(whole.south, box.south);
    EXPECT_GT(whole.north, box.north);
    EXPECT_LT(whole.west, box.west);
    EXPECT_GT(whole.east, box.east);
    const MapClusters::View part = MapClusters::clusters(lib().connection(), whole, 9);
    // A box that contains the whole cells, for comparison.
    const MapClusters::View all = MapClusters::clusters(lib().connection(), around, 9);
    // Clusters can only match when both views use the same cell size.
    ASSERT_EQ(part.cellPixels, all.cellPixels);
    ASSERT_FALSE(part.clusters.empty());
    // Each cluster of the whole cells is the one a larger box shows there, caches and all.
    for (const MapClusters::Cluster &c : part.clusters)
        EXPECT_TRUE(std::any_of(all.clusters.begin(), all.clusters.end(), [&](const MapClusters::Cluster &a) {
            // Count and mean must be equal exactly; a cluster cut by the box edge would have fewer
            // caches and a different mean.
            return a.count == c.count && a.mean.lat == c.mean.lat && a.mean.lon == c.mean.lon;
        })) << c.count << " at " << c.mean.lat << "," << c.mean.lon;
    // A single of the whole cells is also shown as a single in the larger box.
    for (const MapClusters::Single &s : part.caches)
        EXPECT_TRUE(std::any_of(all.caches.begin(), all.caches.end(),
                                [&](const MapClusters::Single &a) { return a.id == s.id; }));
}

// ---------------------------------------------------------------- in step with every write

struct SpatialInStep : CoreLibraryTest {
    // The import job of this library; tests drive it directly to pause and cancel it.
    ThreadParseGPX *job = ThreadParseGPX::of(lib());
    // Some tests set the slice to 0 ms; the destructor gives the job 15 ms slices again.
    ~SpatialInStep() override { job->setSliceMs(15); }

    // A GPX file of caches "code lat lon" (lat "" for none).
    QString gpx(const QString &name, const QStringList &caches)
    {
        // One wpt per cache, with only a name and a description.
        QByteArray out = "<?xml version=\"1.0\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/0\">\n";
        for (const QString &c : caches) {
            // Fields are code, latitude and longitude, separated by single spaces; two spaces in a
            // row give an empty latitude.
            const QStringList f = c.split(' ');
            out += QStringLiteral("<wpt lat=\"%2\" lon=\"%3\"><name>%1</name><desc>d</desc></wpt>\n")
                       .arg(f[0], f[1], f[2])
                       .toUtf8();
        }
        // Writes the file and returns its path.
        return writeFile(name, out + "</gpx>\n");
    }
    static QString place(const QString &code)
    {
        // The lower corner of a cache in index units; tests expect it empty once the cache has
        // left the index.
        return LibraryRows::value("select minlat || ',' || minlon from spatial_caches where code='" + code + "'");
    }
};

TEST_F(SpatialInStep, ImportsRefreshesEditsAndDeletesKeepTheIndexInStep)
{
    import(gpx("a.gpx", {"GCA1 47.1 8.1", "GCA2 47.2 8.2", "GCA3 -17.5 179.5", "GCA4 89.9 10"}));
    EXPECT_IN_STEP();
    // 47.1 and 8.1 in index units.
    EXPECT_EQ(place("GCA1"), "471000000,81000000");

    // A refresh moves a cache and keeps a correction; a new one comes.
    ASSERT_TRUE(CacheEdits::setCorrectedCoordinates(lib(), "GCA4", 89.5, -170));
    // Duplicates in the next import replace the stored caches.
    recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
    import(gpx("b.gpx", {"GCA1 47.15 8.15", "GCA4 89.8 11", "GCA5 10 10"}));
    EXPECT_IN_STEP();
    EXPECT_EQ(place("GCA1"), "471500000,81500000");
    // The index holds the corrected 89.5,-170, not the refreshed 89.8,11.
    EXPECT_EQ(place("GCA4"), "895000000,-1700000000");

    // A correction moves it, the reset brings it back.
    ASSERT_TRUE(CacheEdits::setCorrectedCoordinates(lib(), "GCA2", 46.123456, -7.654321));
    EXPECT_IN_STEP();
    // Six decimals survive the change to units: 46.123456 gives 461234560.
    EXPECT_EQ(place("GCA2"), "461234560,-76543210");
    // A 1 m radius round the corrected place finds exactly that cache.
    EXPECT_EQ(keys(SpatialIndex::withinRadius(lib().connection(), {46.123456, -7.654321}, 0.001)).size(), 1);
    ASSERT_TRUE(CacheEdits::resetToPosted(lib(), "GCA2"));
    EXPECT_IN_STEP();
    // Resetting brings back the posted 47.2, 8.2.
    EXPECT_EQ(place("GCA2"), "472000000,82000000");

    // The editor's save of other columns, and of the coordinates.
    const qint64 id = LibraryRows::value("select waypointid from waypoints where gcid='GCA3'").toLongLong();
    DatabaseRecord stored;
    stored.setColumn("waypointid", id);
    stored.setColumn("gcid", "GCA3");
    // A save of other columns leaves the position, and the index, unchanged.
    ASSERT_TRUE(CacheEdits::saveCache(lib(), stored, {{"name", "Island"}}));
    ASSERT_TRUE(CacheEdits::saveCache(lib(), stored, {{"latitude", "-17.25"}, {"longitude", "-179.75"}}));
    EXPECT_IN_STEP();
    EXPECT_EQ(place("GCA3"), "-172500000,-1797500000");
    // An empty latitude takes the cache out of the index.
    ASSERT_TRUE(CacheEdits::saveCache(lib(), stored, {{"latitude", ""}}));   // no position any more
    EXPECT_IN_STEP();
    EXPECT_EQ(place("GCA3"), "");

    // Additional waypoints of the user's own: added, moved, removed.
    lib().connection().execute("insert into childwaypoints (code, parent, latitude, longitude, usermade) "
                            "values ('UA1', 'GCA1', '47.16', '8.16', 1)");
    EXPECT_IN_STEP();
    // Moving a user's own companion moves it in the index as well.
    lib().connection().execute("update childwaypoints set latitude='47.17' where code='UA1'");
    EXPECT_IN_STEP();
    EXPECT_EQ(LibraryRows::value("select minlat from spatial_childwaypoints where code='UA1'"), "471700000");

    // A delete takes the cache and its additional waypoints out.
    ASSERT_TRUE(LibraryManager::RemoveCoord(lib(), "GCA1", "All"));
    // The removal is committed before the index is checked.
    ASSERT_TRUE(lib().connection().commit());
    EXPECT_IN_STEP();
    EXPECT_EQ(place("GCA1"), "");
    EXPECT_EQ(LibraryRows::count("select count(*) from spatial_childwaypoints"), 0);
    // Of the five caches imported, GCA1 was removed and GCA3 has no position, leaving three.
    EXPECT_EQ(keys(SpatialIndex::inBox(lib().connection(), {-90, -180, 90, 180})).size(), 3);
}

TEST_F(SpatialInStep, APocketQueryWithItsWaypointsAndACompactionKeepTheIndexInStep)
{
    import(copyFixture("library/pocketquery.zip"));
    EXPECT_IN_STEP();
    // The fixture brings six additional waypoints.
    EXPECT_EQ(LibraryRows::count("select count(*) from spatial_childwaypoints"), 6);
    // Ten metres round one of them, additional waypoints only, finds just that one and its parent.
    const SpatialIndex::Answer near = SpatialIndex::withinRadius(lib().connection(), {47.372, 8.539}, 0.01, Of::Companions);
    ASSERT_EQ(near.hits.size(), 1u);
    EXPECT_EQ(near.hits[0].code, "TRAILHD");
    EXPECT_EQ(near.hits[0].parent, "GC1PQ01");

    // The compaction renumbers nothing the index holds: rows freed, then the file compacted.
    lib().connection().execute("delete from childwaypoints where code in ('PK1PQ01', 'S11PQ02')");
    ASSERT_TRUE(lib().connection().commit());
    ASSERT_TRUE(tvDatabase::DatabaseCleanup(lib(), true));
    EXPECT_IN_STEP();
    // Six less the two deleted.
    EXPECT_EQ(LibraryRows::count("select count(*) from spatial_childwaypoints"), 4);
}

TEST_F(SpatialInStep, ACancelledImportLeavesTheIndexAsItWas)
{
    import(gpx("a.gpx", {"GCB0001 47.1 8.1", "GCB0002 47.2 8.2"}));
    // One imported companion (usermade 0) and one of the user's own (usermade 1) on GCB0001.
    lib().connection().execute("insert into childwaypoints (code, parent, latitude, longitude, usermade) values "
                            "('PKB0001', 'GCB0001', '47.11', '8.11', 0), ('MYB0001', 'GCB0001', '47.12', '8.12', 1)");
    ASSERT_TRUE(lib().connection().commit());
    // The index as it must be again after each cancelled run.
    const QStringList before = indexRows();
    // The two are refreshed and many caches added; then (a companion file
    // comes after the caches of its run) GCB0001's imported waypoint is
    // replaced and waypoints are added to the others.
    QDir(home()).mkpath("pq");
    QStringList waypoints;
    // Thirty-nine waypoints S1B0001 to S1B0039; the second cancel point expects S1B0001 among
    // GCB0001's companions.
    for (int i = 1; i < 40; ++i)
        waypoints << QStringLiteral("S1B%1 %2 %3").arg(i, 4, 10, QLatin1Char('0')).arg(1 + i * 0.1).arg(2);
    QFile::rename(gpx("a-wpts.gpx", waypoints), home() + "/pq/a-wpts.gpx");
    QStringList many;
    // Sixty caches GCB0000 to GCB0059; GCB0001 and GCB0002 are refreshes of the two already
    // stored.
    for (int i = 0; i < 60; ++i)
        many << QStringLiteral("GCB%1 %2 %3").arg(i, 4, 10, QLatin1Char('0')).arg(40 + i * 0.1).arg(-3 + i * 0.05);
    QFile::rename(gpx("b.gpx", many), home() + "/pq/b.gpx");
    // GCB0001's companions as a sorted, comma-separated list.
    const auto companions = [] {
        return LibraryRows::value("select group_concat(code) from (select code from childwaypoints where parent='GCB0001' "
                                  "order by code)");
    };
    // Cancelled while the caches are read, and while the companion file is;
    // each run starts from the library as it was.
    const struct {
        const char *when;
        std::function<bool()> reached;
        QString companionsThen;
    } cancels[] = {
        {"among the caches", [] { return LibraryRows::count("select count(*) from waypoints") >= 8; }, "MYB0001,PKB0001"},
        {"among the waypoints", [&] { return companions().contains("S1B0001"); }, "MYB0001,S1B0001"},
    };
    for (const auto &c : cancels) {
        recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
        // A zero slice stores one cache per turn of the event loop, so the test can stop at a
        // chosen point.
        job->setSliceMs(0);   // one cache per turn of the event loop
        LibraryManager::importFile(lib(), home() + "/pq");
        // At most 2000 turns, so a point never reached fails the assertion below instead of
        // hanging.
        for (int turns = 0; turns < 2000 && !c.reached(); ++turns)
            QCoreApplication::processEvents();
        // The import must still be running, or there is nothing to cancel.
        ASSERT_TRUE(job->isRunning()) << c.when;
        ASSERT_EQ(companions(), c.companionsThen) << c.when;
        // Fewer than all 39 waypoints are stored, so the run is cut off partway.
        ASSERT_LT(LibraryRows::count("select count(*) from childwaypoints"), 40) << c.when;
        // What was refreshed, replaced and added is there at once, the triggers of new rows set aside.
        EXPECT_EQ(indexRows(), scannedRows()) << c.when;
        // While the import runs, exists reports false even though the tables match.
        EXPECT_FALSE(SpatialIndex::exists(lib().connection())) << c.when;
        // Someone saves meanwhile: the cancel puts the refreshed caches and the waypoints back from its notes.
        ASSERT_TRUE(lib().connection().commit());
        job->cancel();
        // A few turns of the event loop let the cancel finish.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        EXPECT_FALSE(job->isBusy()) << c.when;
        // Only the two caches from before remain, with their companions and index rows as before.
        EXPECT_EQ(LibraryRows::count("select count(*) from waypoints"), 2) << c.when;
        EXPECT_EQ(companions(), "MYB0001,PKB0001") << c.when;
        EXPECT_EQ(LibraryRows::count("select count(*) from childwaypoints"), 2) << c.when;
        EXPECT_IN_STEP();
        EXPECT_EQ(indexRows(), before) << c.when;
    }
}

TEST_F(SpatialInStep, ABrokenDocumentTakesBackItsCachesAndTheOthersAreIndexed)
{
    import(gpx("before.gpx", {"GCD1 47.1 8.1", "GCD2 47.2 8.2"}));
    const QString before = place("GCD1");
    QDir(home()).mkpath("pq");
    QFile::rename(gpx("a.gpx", {"GCD3 30 30", "GCD2 31 31"}), home() + "/pq/a.gpx");
    // The second file is written whole, then cut below.
    QFile broken(gpx("b.gpx", {"GCD1 32 32", "GCD4 33 33"}));
    ASSERT_TRUE(broken.open(QIODevice::ReadWrite));
    const QByteArray whole = broken.readAll();
    broken.resize(0);
    // The closing tag is cut off and an unclosed wpt added, so the document cannot be read to its
    // end.
    broken.write(whole.left(whole.size() - int(strlen("</gpx>\n"))) + "<wpt>");
    broken.close();
    QFile::rename(broken.fileName(), home() + "/pq/b.gpx");
    recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
    import(home() + "/pq");
    // The import reported the broken file.
    ASSERT_TRUE(recorder.said("b.gpx"));
    EXPECT_IN_STEP();
    // GCD1 was refreshed only by the broken file, so it keeps its old place.
    EXPECT_EQ(place("GCD1"), before);            // its refresh taken back
    // GCD2 and GCD3 came from the good file and stay.
    EXPECT_EQ(place("GCD2"), "310000000,310000000");
    EXPECT_EQ(place("GCD3"), "300000000,300000000");
    // GCD4 came only from the broken file, so it is gone.
    EXPECT_EQ(place("GCD4"), "");
}

TEST_F(SpatialInStep, ARunOfSeveralFilesIndexesWhatStaysOfEach)
{
    // Three files in one run: the second breaks and what it stored goes.
    const auto caches = [](const char *prefix, int n, double lat) {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << QStringLiteral("%1%2 %3 %4").arg(prefix).arg(i, 5, 10, QLatin1Char('0')).arg(lat + i * 1e-4).arg(i * 1e-4);
        return out;
    };
    QDir(home()).mkpath("pq");
    QFile::rename(gpx("a.gpx", caches("GCA", 1500, 10)), home() + "/pq/a.gpx");
    // The second file is cut and made broken in the same way as in the previous test.
    QFile broken(gpx("b.gpx", caches("GCB", 700, 20)));
    ASSERT_TRUE(broken.open(QIODevice::ReadWrite));
    const QByteArray whole = broken.readAll();
    broken.resize(0);
    broken.write(whole.left(whole.size() - int(strlen("</gpx>\n"))) + "<wpt>");
    broken.close();
    QFile::rename(broken.fileName(), home() + "/pq/b.gpx");
    // The third file's caches get the numbers the second's had.
    QFile::rename(gpx("c.gpx", caches("GCE", 300, 40)), home() + "/pq/c.gpx");
    import(home() + "/pq");
    ASSERT_TRUE(recorder.said("b.gpx"));
    // The 1500 caches of the first file and the 300 of the third; the 700 of the broken file are
    // gone.
    EXPECT_EQ(LibraryRows::count("select count(*) from waypoints"), 1800);
    EXPECT_IN_STEP();

    // A file of thousands of caches, whole.
    import(gpx("c.gpx", caches("GCC", 4500, 30)));
    EXPECT_IN_STEP();
    // 1800 from the run plus 4500 from the last file.
    EXPECT_EQ(LibraryRows::count("select count(*) from spatial_caches"), 6300);
}

TEST_F(SpatialInStep, ANewCacheDeletedWhileTheImportRunsLeavesTheIndex)
{
    QStringList many;
    for (int i = 0; i < 60; ++i)
        many << QStringLiteral("GCF%1 %2 %3").arg(i, 4, 10, QLatin1Char('0')).arg(40 + i * 0.1).arg(-3 + i * 0.05);
    // One cache per turn, so the import is still running when the cache is removed.
    job->setSliceMs(0);   // one cache per turn of the event loop
    LibraryManager::importFile(lib(), gpx("many.gpx", many));
    // Eight turns store a few caches; the assertion below checks that GCF0001 is among them.
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
    ASSERT_GT(LibraryRows::count("select count(*) from waypoints where gcid='GCF0001'"), 0);
    // A cache the running import has just stored is removed while the import goes on.
    ASSERT_TRUE(LibraryManager::RemoveCoord(lib(), "GCF0001", "All"));
    // Runs the rest of the import to its end.
    job->runQueueToEnd();
    // Sixty imported, one removed.
    EXPECT_EQ(LibraryRows::count("select count(*) from waypoints"), 59);
    EXPECT_IN_STEP();
}

using SpatialLibraryMadeBefore = CoreTest;

TEST_F(SpatialLibraryMadeBefore, GetsTheIndexAtOpenFromWhatItHolds)
{
    // A library as the program made it before the index: its tables and rows, no index and no triggers.
    ASSERT_TRUE(TestLibrary::open());
    {
        SqlDatabase &old = lib().connection();
        old.execute("insert into waypoints (waypointid, gcid, name, latitude, longitude) values "
                                "(1, 'GC1', 'One', '45.5', '9.25'), (2, 'GC2', 'Two', '', ''), "
                                "(3, 'GC3', 'Three', '-33.9', '151.2')");
        ASSERT_FALSE(old.error()) << old.errorMessage().toStdString();
        old.execute("insert into childwaypoints (code, parent, latitude, longitude) "
                                "values ('PK1', 'GC1', 45.51, 9.26)");
        ASSERT_FALSE(old.error()) << old.errorMessage().toStdString();
        QStringList triggers;
        for (auto rs = old.select("select name from sqlite_master where type='trigger' and name like 'spatial%'");
             !rs->eof(); rs->moveNext())
            triggers << rs->field("name");
        // The triggers must exist for dropping them to mean anything.
        ASSERT_FALSE(triggers.isEmpty());
        for (const QString &t : triggers)
            old.execute("drop trigger " + t);
        ASSERT_FALSE(old.error()) << old.errorMessage().toStdString();
        old.execute("drop table spatial_caches");
        ASSERT_FALSE(old.error()) << old.errorMessage().toStdString();
        old.execute("drop table spatial_childwaypoints");
        ASSERT_FALSE(old.error()) << old.errorMessage().toStdString();
        ASSERT_TRUE(old.commit());
    }
    // Reopening builds the index from the rows.
    ASSERT_TRUE(TestLibrary::open());
    // The index is built without a message.
    EXPECT_TRUE(recorder.texts().isEmpty());
    EXPECT_IN_STEP();
    // GC1 and GC3; GC2 has no position.
    EXPECT_EQ(LibraryRows::count("select count(*) from spatial_caches"), 2);
    // The one nearest to -34,151 is GC3 at -33.9,151.2.
    EXPECT_EQ(keys(SpatialIndex::nearest(lib().connection(), {-34, 151}, 1)), QStringList{"cache:3:GC3:"});
    // Later writes keep it in step, and a later open changes nothing.
    lib().connection().execute("update waypoints set latitude='45.6' where gcid='GC1'");
    EXPECT_IN_STEP();
    const QString schema = LibraryRows::column("select sql from sqlite_master order by name").join('\n');
    ASSERT_TRUE(TestLibrary::open());
    // A second open changes nothing in the schema, so an index that is whole is not rebuilt.
    EXPECT_EQ(LibraryRows::column("select sql from sqlite_master order by name").join('\n'), schema);
    EXPECT_IN_STEP();

    // An index that lost a part is made anew.
    lib().connection().execute("drop trigger spatial_waypoints_delete");
    ASSERT_TRUE(lib().connection().commit());
    ASSERT_TRUE(TestLibrary::open());
    EXPECT_IN_STEP();
    // This delete is only kept in step if the delete trigger was made again.
    lib().connection().execute("delete from waypoints where gcid='GC1'");
    EXPECT_IN_STEP();
}

TEST_F(SpatialLibraryMadeBefore, OpenForReadingOnlyItIsAnsweredFromAnIndexOfTheConnectionsOwn)
{
    ASSERT_TRUE(TestLibrary::open());
    lib().connection().execute("insert into waypoints (waypointid, gcid, latitude, longitude) values (1, 'GC1', '45.5', "
                            "'9.25'), (2, 'GC2', '-33.9', '151.2')");
    // The index is removed and committed, so the file holds no index.
    ASSERT_TRUE(SpatialIndex::remove(lib().connection()));
    ASSERT_TRUE(lib().connection().commit());
    const QString file = lib().connection().databaseFile();
    // The test library gives up the file, leaving the reader alone with it.
    TestLibrary::release();

    SqlDatabase reader;
    reader.setDatabaseFile(file);
    // The reader connects with true, opening for reading only, as the test's name and the checks
    // below rely on.
    ASSERT_TRUE(reader.connect(true));
    EXPECT_FALSE(SpatialIndex::exists(reader));
    // Asked with no index in the file, it still answers from an index of the connection's own.
    const SpatialIndex::Answer a = SpatialIndex::inBox(reader, {40, 0, 50, 10});
    EXPECT_EQ(keys(a), QStringList{"cache:1:GC1:"});
    // Both caches are on the map of the whole earth.
    EXPECT_EQ(MapClusters::clusters(reader, {-90, -180, 90, 180}, 3).caches.size(), 2u);
    EXPECT_FALSE(SpatialIndex::exists(reader));   // nothing was written into the file
    // The reader left no transaction open.
    EXPECT_FALSE(reader.inTransaction());
}

} // namespace
