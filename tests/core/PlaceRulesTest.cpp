// Smart-list rules on where a cache is (distance from home, a point or a
// cache, inside a polygon, along a route), each against a scan of the same
// caches; their descriptions written and read back; polygons and routes read
// from GPX and KML files.
#include "TestLibrary.h"
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>

#include "CoreTest.h"
#include "ScanGeometry.h"
#include "core/database/tvDatabase.h"
#include "core/smartlists/SmartListManager.h"
#include "core/smartlists/ShapeFileJob.h"
#include "core/tools/ShapeFile.h"

namespace {

using GeoShapes::Point;
using SmartListManager::SmartListRules;

using namespace ScanGeometry;
// The query an unreadable description turns into, as the refusal test checks. No cache the fixture
// inserts matches it, since their ids run from 1 upward.
const QString kNothing = "select * from waypoints where waypointid < 0";

// ---------------------------------------------------------------- a scan of the caches

// Inside by the even-odd rule; `unwrap` reads longitudes west of 0 as east of 180 (a polygon across the antimeridian).
bool evenOdd(Point p, std::vector<std::vector<Point>> rings, bool unwrap)
{
    // Applied to the point and to every ring alike, so both end up in the same frame. With
    // `unwrap`, a longitude of -179.9 becomes 180.1, and the islands ring from 179 to -179 becomes
    // one from 179 to 181 with no jump.
    const auto u = [unwrap](Point q) { return Point{q.lat, unwrap && q.lon < 0 ? q.lon + 360 : q.lon}; };
    // The rings arrive by value, so unwrapping them here changes only this copy and never the
    // caller's shape.
    for (auto &ring : rings)
        for (Point &q : ring)
            q = u(q);
    // The qualified name reaches the scan's two-argument test rather than this three-argument
    // overload.
    return ScanGeometry::evenOdd(u(p), rings);
}

// A cache whose latitude and longitude both parse as numbers. The scans below see only these
// caches.
struct Cache {
    QString code;
    Point at;
};

// Caches in a country, on islands across the antimeridian and anywhere, and a few without a position.
struct PlaceRules : CoreLibraryTest {
    // 902 rows go into the waypoints table, but only 900 of them become `caches`. Rules are
    // expected to find exactly what the scan of those 900 finds.
    void SetUp() override
    {
        CoreLibraryTest::SetUp();
        // A fixed seed, so every run gets the same caches and a failing case repeats.
        std::mt19937 rng(4242);
        const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
        auto insert = lib().connection().prepare("insert into waypoints (waypointid, gcid, latitude, longitude, type) values (?,?,?,?,?)");
        int n = 0;
        const auto add = [&](const QString &lat, const QString &lon) {
            // `n` is padded to five digits, so the seventh cache is GC00007. That is the cache the
            // distance cases measure from, and it falls in the first band of 45–48 N, 6–11 E.
            const QString code = QStringLiteral("GC%1").arg(++n, 5, 10, QLatin1Char('0'));
            // Positions go in as text, so rows whose text is no number can be stored as well.
            const QVariant values[] = {n, code, lat, lon, "Traditional Cache"};
            for (int i = 0; i < 5; ++i)
                insert->bind(i + 1, values[i]);
            ASSERT_TRUE(insert->exec()) << lib().connection().errorMessage().toStdString();
            // Rows whose latitude or longitude does not parse, such as the empty one and
            // "north"/"east", stay in the database but out of `caches`. A rule must therefore
            // leave them out too.
            bool okLat = false, okLon = false;
            const Point p{lat.toDouble(&okLat), lon.toDouble(&okLon)};
            if (okLat && okLon)
                caches.push_back({code, p});
        };
        // Six decimals, so the numbers the database holds and the ones parsed back into `caches`
        // agree.
        const auto text = [](double v) { return QString::number(v, 'f', 6); };
        // 600 caches in a box around home (46.5 N, 8.5 E), where the distance, polygon and road
        // cases have many to find.
        for (int i = 0; i < 600; ++i)
            add(text(uniform(45, 48)), text(uniform(6, 11)));
        // 200 caches on islands at 16–19 S. Odd `i` lie east of 178 and even `i` west of -178, so
        // every cross-antimeridian case has caches on both sides.
        for (int i = 0; i < 200; ++i)
            add(text(uniform(-19, -16)), text(i % 2 ? uniform(178, 180) : uniform(-180, -178)));
        // 100 caches anywhere between 70 S and 70 N. They give the 3000 km case caches far from
        // home.
        for (int i = 0; i < 100; ++i)
            add(text(uniform(-70, 70)), text(uniform(-180, 180)));
        // Two caches without a readable position: one empty, one with words.
        add("", "");
        add("north", "east");
        // The inserts are committed before any rule's query runs against them.
        ASSERT_TRUE(lib().connection().commit());
        LibrarySettings settings = lib().settings();
        // The home the distance-from-home rules measure from.
        settings.home = home;
        lib().setSettings(settings);
    }

    // The codes the list of one rule shows.
    QStringList listed(const SmartListRules::Rule &rule)
    {
        // Home is written again on each call because a test may clear `home` after SetUp. This
        // makes the member's current value the one the rule sees.
        LibrarySettings settings = lib().settings();
        settings.home = home;
        lib().setSettings(settings);
        SmartListRules rules;
        rules.rules.push_back(rule);
        // The rule goes through its written description and back into SQL, the same path a saved
        // list takes. Writing and reading the description are therefore exercised as well.
        const QString sql = SmartListManager::CreateSmartSQL(lib(), SmartListManager::CreateSmartXML(rules));
        QStringList out;
        for (auto rs = lib().connection().select(sql); !rs->eof(); rs->moveNext())
            out << rs->field("gcid");
        // Only the start of the SQL is printed, since shape rules carry long coordinate lists.
        EXPECT_FALSE(lib().connection().error()) << sql.left(300).toStdString();
        // Sorted so it compares equal to `scanned` whatever order the rows come in.
        out.sort();
        return out;
    }
    // The reference answer: every cache with a readable position for which `take` is true, sorted
    // like `listed`.
    QStringList scanned(const std::function<bool(Point)> &take) const
    {
        QStringList out;
        for (const Cache &c : caches)
            if (take(c.at))
                out << c.code;
        out.sort();
        return out;
    }
    // The position of a cache this fixture inserted, looked up by its code.
    Point at(const QString &code) const
    {
        return std::find_if(caches.begin(), caches.end(), [&](const Cache &c) { return c.code == code; })->at;
    }

    std::vector<Cache> caches;
    // Matches the centre the distance-from-home cases scan from. It is optional so a test can
    // leave the library without a home.
    std::optional<Point> home = Point{46.5, 8.5};
};

// `adj` is the amount: a distance, or for a polygon the file name. The operation is whatever
// `placeOperation` gives for the noun, so tests never spell it out.
SmartListRules::Rule distance(const QString &noun, const QString &adj, const QString &unit)
{
    SmartListRules::Rule r{noun, SmartListManager::placeOperation(noun), adj};
    r.unit = unit;
    return r;
}

// The shape is handed over directly and no file is read. `place` is a fixed file name, while `adj`
// keeps what the caller passes.
SmartListRules::Rule shaped(const QString &noun, const QString &adj, const QString &unit,
                            const std::vector<std::vector<Point>> &shape)
{
    SmartListRules::Rule r = distance(noun, adj, unit);
    r.place = "shape.gpx";
    r.shape = shape;
    return r;
}

TEST_F(PlaceRules, DistancesFindWhatAScanFinds)
{
    // Kilometres in a mile, so a 60 mi case scans 96.56 km.
    const double mile = 1.609344;
    // Each case pairs a rule with the centre and radius in km that the scan uses for it.
    const struct {
        const char *what;
        SmartListRules::Rule rule;
        Point centre;
        double km;
    } cases[] = {
        {"home, km", distance("Distance from Home", "60", "km"), {46.5, 8.5}, 60},
        {"home, mi", distance("Distance from Home", "60", "mi"), {46.5, 8.5}, 60 * mile},
        {"home, a decimal comma", distance("Distance from Home", "25,5", "km"), {46.5, 8.5}, 25.5},
        {"home, far", distance("Distance from Home", "3000", "km"), {46.5, 8.5}, 3000},
        {"a point across the antimeridian", [] {
             // The rule carries both the text of the place and its parsed point; the scan uses the
             // point. A 150 km radius around 179.9 W reaches islands on both sides of the
             // antimeridian.
             auto r = distance("Distance from a point", "150", "km");
             r.place = "S 17 30.000 W 179 54.000";
             r.point = Point{-17.5, -179.9};
             return r;
         }(), {-17.5, -179.9}, 150},
        {"a cache", [] {
             // No centre is given here. The loop replaces the empty centre with GC00007's own
             // position.
             auto r = distance("Distance from a cache", "40", "mi");
             r.place = "GC00007";
             return r;
         }(), {}, 40 * mile},
    };
    for (const auto &c : cases) {
        // Only the cache case names GC00007, so only it takes its centre from the fixture's
        // caches.
        const Point centre = c.rule.place == "GC00007" ? at("GC00007") : c.centre;
        // A strict "less than": a cache exactly at the radius is out.
        const QStringList expected = scanned([&](Point p) { return vectorKm(p, centre) < c.km; });
        // More than three expected caches, so a rule that returns nothing cannot pass by matching
        // an empty scan.
        EXPECT_GT(expected.size(), 3) << c.what;
        EXPECT_EQ(listed(c.rule), expected) << c.what;
    }
    // The centre itself is in: the cache the rule measures from is in its own list.
    SmartListRules::Rule fromCache = distance("Distance from a cache", "1", "km");
    // With a 1 km radius, the cache itself must still be found: its own distance of 0 is below any
    // positive radius.
    fromCache.place = "GC00007";
    EXPECT_TRUE(listed(fromCache).contains("GC00007"));
}

TEST_F(PlaceRules, WhatARuleCannotMeasureFromFindsNothing)
{
    // A cache code that names no cache leaves the rule nothing to measure from.
    SmartListRules::Rule unknown = distance("Distance from a cache", "100", "km");
    unknown.place = "GCNOSUCH";
    EXPECT_EQ(listed(unknown), QStringList());
    // A radius of 0 finds nothing under the strict comparison, and a negative radius finds nothing
    // either.
    EXPECT_EQ(listed(distance("Distance from Home", "0", "km")), QStringList());
    EXPECT_EQ(listed(distance("Distance from Home", "-5", "km")), QStringList());
    // With home cleared, even a radius longer than any distance on earth finds nothing.
    home.reset();
    EXPECT_EQ(listed(distance("Distance from Home", "100000", "km")), QStringList());
    // None of these cases writes any message to the recorder.
    EXPECT_TRUE(recorder.texts().isEmpty());
}

TEST_F(PlaceRules, PolygonsAndRoutesFindWhatAScanFinds)
{
    // A quadrilateral around the first band of caches. `hole` lies inside it, so the even-odd scan
    // leaves out caches in the hole.
    const std::vector<Point> outer = {{45, 6}, {45, 10}, {48.2, 10.5}, {47.5, 5.5}};
    const std::vector<Point> hole = {{46, 7}, {46, 9}, {47, 9}, {47, 7}};
    // Runs from 179 E across to 179 W, so the scan must unwrap it to keep it a narrow box instead
    // of one spanning the globe.
    const std::vector<Point> islands = {{-19.5, 179}, {-19.5, -179}, {-15.5, -179}, {-15.5, 179}};
    const std::vector<Point> road = {{45.2, 6.3}, {46.1, 7.9}, {47.3, 8.2}, {47.9, 10.8}};
    // One leg from 178.5 E to 178.6 W, crossing the antimeridian.
    const std::vector<Point> ferry = {{-17.2, 178.5}, {-17.8, -178.6}};
    const struct {
        const char *what;
        SmartListRules::Rule rule;
        std::function<bool(Point)> take;
    } cases[] = {
        {"a polygon", shaped("Inside the polygon", "zone.kml", "", {outer}),
         [&](Point p) { return evenOdd(p, {outer}, false); }},
        {"a polygon with a hole", shaped("Inside the polygon", "zone.kml", "", {outer, hole}),
         [&](Point p) { return evenOdd(p, {outer, hole}, false); }},
        {"a polygon across the antimeridian", shaped("Inside the polygon", "islands.gpx", "", {islands}),
         [&](Point p) { return evenOdd(p, {islands}, true); }},
        {"a route, m", shaped("Along the route", "15000", "m", {road}),
         [&](Point p) { return routeKm(p, road) <= 15; }},
        {"a route's ends reach round them", shaped("Along the route", "40", "km", {road}),
         [&](Point p) { return routeKm(p, road) <= 40; }},
        {"a route, mi", shaped("Along the route", "10", "mi", {road}),
         [&](Point p) { return routeKm(p, road) <= 10 * 1.609344; }},
        {"a route across the antimeridian", shaped("Along the route", "60", "km", {ferry}),
         [&](Point p) { return routeKm(p, ferry) <= 60; }},
    };
    for (const auto &c : cases) {
        const QStringList expected = scanned(c.take);
        EXPECT_GT(expected.size(), 3) << c.what;
        EXPECT_EQ(listed(c.rule), expected) << c.what;
    }
    // Beyond the ends of a route, within the distance of its last point.
    const QStringList byEnds = listed(shaped("Along the route", "40", "km", {road}));
    // These caches can be near the route only by being near its last point. Each must still be
    // listed, so the reach extends round the end and not only beside the legs.
    const QStringList beyond = scanned([&](Point p) { return p.lat > 47.9 && routeKm(p, road) <= 40; });
    // Asserted so the loop below proves something rather than passing on an empty list.
    ASSERT_FALSE(beyond.isEmpty());
    for (const QString &code : beyond)
        EXPECT_TRUE(byEnds.contains(code)) << code.toStdString();
}

TEST_F(PlaceRules, APlaceRuleJoinsTheOtherRulesAndTheLimit)
{
    SmartListRules rules;
    rules.rules.push_back(distance("Distance from Home", "60", "km"));
    // Rule fields are noun, operation and adjective, as the other rules are built.
    rules.rules.push_back({"GC Code", "contains", "GC001"});
    rules.limit = "7";
    const QString sql = SmartListManager::CreateSmartSQL(lib(), SmartListManager::CreateSmartXML(rules));
    // The place rule becomes a subquery on waypoint ids that the other rules and the limit follow.
    EXPECT_TRUE(sql.startsWith("select * from waypoints where waypointid in (")) << sql.toStdString();
    // The code rule is added with "and". The text ends with the limit, after two spaces.
    EXPECT_TRUE(sql.endsWith(" and gcid LIKE '%GC001%' escape '/'  limit 7")) << sql.toStdString();
    QStringList got;
    for (auto rs = lib().connection().select(sql); !rs->eof(); rs->moveNext())
        got << rs->field("gcid");
    // Only codes GC00100 to GC00199 contain "GC001", since codes run from GC00001 to GC00902.
    QStringList expected = scanned([](Point p) { return vectorKm(p, {46.5, 8.5}) < 60; }).filter("GC001");
    // The limit cuts the list to 7, and which 7 is left open, so the loop checks membership only.
    EXPECT_EQ(got.size(), std::min<qsizetype>(7, expected.size()));
    for (const QString &code : got)
        EXPECT_TRUE(expected.contains(code));
}

// ---------------------------------------------------------------- the description

using PlaceDescriptions = CoreLibraryTest;

TEST_F(PlaceDescriptions, RulesReadBackAsTheyWereWritten)
{
    SmartListRules rules;
    rules.rules.push_back(distance("Distance from Home", "12.5", "mi"));
    SmartListRules::Rule point = distance("Distance from a point", "3", "km");
    // Text with a degree sign and a name with angle brackets must both survive being written as
    // XML and read back.
    point.place = "N 47° 23.500 E 008° 33.900";
    point.point = Point{47.3916667, 8.565};
    rules.rules.push_back(point);
    SmartListRules::Rule cache = distance("Distance from a cache", "2", "km");
    cache.place = "GC12AB";
    rules.rules.push_back(cache);
    rules.rules.push_back(shaped("Inside the polygon", "zone <1>.kml", "",
                                 {{{45, 6}, {45, 10}, {48.2, 10.5}}, {{46, 7}, {46, 9}, {47, 9}}}));
    // A route crossing the antimeridian keeps its west longitudes as negative numbers through the
    // round trip.
    rules.rules.push_back(shaped("Along the route", "500", "m", {{{-17.2, 178.5}, {-17.8, -178.6}, {-18, -178}}}));
    rules.rules.push_back({"Name", "contains", "lake"});
    rules.limit = "20";
    rules.matchAny = true;
    rules.liveUpdate = true;

    // An empty result would mean the description could not be read.
    const auto back = SmartListManager::readSmartXML(SmartListManager::CreateSmartXML(rules));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->rules.size(), rules.rules.size());
    for (std::size_t i = 0; i < rules.rules.size(); ++i) {
        const auto &a = rules.rules[i], &b = back->rules[i];
        EXPECT_EQ(b.noun, a.noun);
        EXPECT_EQ(b.operation, a.operation);
        EXPECT_EQ(b.adj, a.adj);
        EXPECT_EQ(b.unit, a.unit);
        EXPECT_EQ(b.place, a.place);
        EXPECT_EQ(b.point.has_value(), a.point.has_value());
        if (a.point) {
            // Coordinates are compared to within 1e-7 degrees, so the description need not keep
            // every bit of a double.
            EXPECT_NEAR(b.point->lat, a.point->lat, 1e-7);
            EXPECT_NEAR(b.point->lon, a.point->lon, 1e-7);
        }
        ASSERT_EQ(b.shape.size(), a.shape.size());
        for (std::size_t r = 0; r < a.shape.size(); ++r) {
            ASSERT_EQ(b.shape[r].size(), a.shape[r].size());
            for (std::size_t k = 0; k < a.shape[r].size(); ++k) {
                EXPECT_NEAR(b.shape[r][k].lat, a.shape[r][k].lat, 1e-7);
                EXPECT_NEAR(b.shape[r][k].lon, a.shape[r][k].lon, 1e-7);
            }
        }
    }
    EXPECT_EQ(back->limit, "20");
    EXPECT_TRUE(back->matchAny);
    EXPECT_TRUE(back->liveUpdate);
}

TEST_F(PlaceDescriptions, AnOlderDescriptionReadsAsBefore)
{
    // A description with no unit, place or shape element, as older lists were saved.
    const QString old = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SmartList><Branch id=\"1\"><noun>Type</noun>"
                        "<operation>is</operation><adj>Traditional Cache</adj><Limit>0</Limit><LiveUpdate>False"
                        "</LiveUpdate><booleanOperation>and</booleanOperation></Branch></SmartList>";
    // Such a description still turns into the same plain query.
    EXPECT_EQ(SmartListManager::CreateSmartSQL(lib(), old), "select * from waypoints where type = 'Traditional Cache'");
    const auto rules = SmartListManager::readSmartXML(old);
    ASSERT_TRUE(rules);
    ASSERT_EQ(rules->rules.size(), 1u);
    EXPECT_EQ(rules->rules[0].noun, "Type");
    EXPECT_EQ(rules->rules[0].adj, "Traditional Cache");
    EXPECT_TRUE(rules->rules[0].unit.isEmpty());
    EXPECT_TRUE(rules->rules[0].shape.empty());
    // The same rules written again give the same description.
    EXPECT_EQ(SmartListManager::CreateSmartXML(*rules), old);
}

TEST_F(PlaceDescriptions, AnIncompletePlaceRuleIsRefusedAsUnreadable)
{
    // Wraps a rule in the surrounding elements every case shares, so each case differs only in the
    // rule.
    const auto branch = [](const QString &inner) {
        return "<SmartList><Branch id=\"1\">" + inner
               + "<Limit>0</Limit><LiveUpdate>False</LiveUpdate><booleanOperation>and</booleanOperation></Branch>"
                 "</SmartList>";
    };
    // One more point than a rule keeps: indices 0 to `kMaxShapePoints`, at 45, 45.00001, … N on 8
    // E.
    QString tooMany;
    for (int i = 0; i <= SmartListManager::kMaxShapePoints; ++i)
        tooMany += QStringLiteral("%1,%2 ").arg(45 + i * 1e-5).arg(8);
    const QString cases[] = {
        // no unit, a unit the rule does not take, another operation
        branch("<noun>Distance from Home</noun><operation>is less than</operation><adj>5</adj>"),
        branch("<noun>Distance from Home</noun><operation>is less than</operation><adj>5</adj><unit>m</unit>"),
        branch("<noun>Distance from Home</noun><operation>is</operation><adj>5</adj><unit>km</unit>"),
        // a point that is no place, a point missing
        branch("<noun>Distance from a point</noun><operation>is less than</operation><adj>5</adj><unit>km</unit>"
               "<place lat=\"95\" lon=\"8\">x</place>"),
        branch("<noun>Distance from a point</noun><operation>is less than</operation><adj>5</adj><unit>km</unit>"),
        // a shape missing, a pair that is no number, more points than a rule keeps
        branch("<noun>Inside the polygon</noun><operation>of the file</operation><adj>a.kml</adj>"),
        branch("<noun>Inside the polygon</noun><operation>of the file</operation><adj>a.kml</adj>"
               "<shape><ring>45,8 46,x 47,9</ring></shape>"),
        branch("<noun>Along the route</noun><operation>within</operation><adj>5</adj><unit>m</unit>"
               "<shape><line>" + tooMany + "</line></shape>"),
        // a route longer than once round the earth (three legs of 19,900 km)
        branch("<noun>Along the route</noun><operation>within</operation><adj>5</adj><unit>m</unit>"
               "<shape><line>0,0 0,179 0,0 0,179</line></shape>"),
    };
    for (const QString &c : cases) {
        // Cleared so each case must write the message itself.
        recorder.clear();
        // Each unreadable description gives the query that finds nothing, rather than a query
        // without the broken rule.
        EXPECT_EQ(SmartListManager::CreateSmartSQL(lib(), c), kNothing) << c.left(200).toStdString();
        EXPECT_TRUE(recorder.said("Failed to load smart playlist xml description.")) << c.left(200).toStdString();
    }
}

// ---------------------------------------------------------------- polygon and route files

using PlaceFiles = CoreTest;

QByteArray gpx(const QByteArray &body)
{
    // Every GPX test file gets the same root element with the GPX 1.1 namespace.
    return "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">" + body + "</gpx>";
}

TEST_F(PlaceFiles, PolygonsFromGpxAndKml)
{
    // KML gives longitude first, may add an altitude, and separates points with spaces or
    // newlines. The closing point that repeats the first is not kept in either ring.
    const QByteArray kmlWithHole =
        "<?xml version=\"1.0\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><Placemark><Polygon>"
        "<outerBoundaryIs><LinearRing><coordinates>6,45,0 10,45,0\n 10,48 6,48 6,45</coordinates></LinearRing>"
        "</outerBoundaryIs><innerBoundaryIs><LinearRing><coordinates> 7,46 9,46 9,47 7,46 </coordinates>"
        "</LinearRing></innerBoundaryIs></Polygon></Placemark></Document></kml>";
    const struct {
        const char *what;
        QByteArray bytes;
        std::vector<std::vector<Point>> rings;
    } cases[] = {
        {"a track, one ring a segment",
         gpx("<trk><trkseg><trkpt lat=\"45\" lon=\"6\"/><trkpt lat=\"45\" lon=\"10\"/><trkpt lat=\"48\" lon=\"8\"/>"
             "<trkpt lat=\"45\" lon=\"6\"/></trkseg><trkseg><trkpt lat=\"1\" lon=\"1\"/><trkpt lat=\"1\" lon=\"2\"/>"
             "<trkpt lat=\"2\" lon=\"2\"/></trkseg></trk>"),
         {{{45, 6}, {45, 10}, {48, 8}}, {{1, 1}, {1, 2}, {2, 2}}}},
        {"a route",
         gpx("<rte><name>r</name><rtept lat=\"-17\" lon=\"179\"/><rtept lat=\"-17\" lon=\"-179\"/>"
             "<rtept lat=\"-18\" lon=\"-179\"/></rte>"),
         {{{-17, 179}, {-17, -179}, {-18, -179}}}},
        {"waypoints, in their order",
         gpx("<wpt lat=\"45\" lon=\"6\"><name>a</name></wpt><wpt lat=\"45\" lon=\"10\"/><wpt lat=\"48\" lon=\"8\"/>"),
         {{{45, 6}, {45, 10}, {48, 8}}}},
        {"KML with a hole", kmlWithHole, {{{45, 6}, {45, 10}, {48, 10}, {48, 6}}, {{46, 7}, {46, 9}, {47, 9}}}},
        {"a KML line",
         "<kml><Placemark><LineString><coordinates>1,2 3,4 5,2</coordinates></LineString></Placemark></kml>",
         {{{2, 1}, {4, 3}, {2, 5}}}},
    };
    for (const auto &c : cases) {
        const QString path = writeFile("shape.xml", c.bytes);
        const ShapeFile::Polygon p = ShapeFile::readPolygon(path);
        ASSERT_TRUE(p.ok()) << c.what << ": " << p.error.toStdString();
        ASSERT_EQ(p.rings.size(), c.rings.size()) << c.what;
        for (std::size_t r = 0; r < c.rings.size(); ++r) {
            ASSERT_EQ(p.rings[r].size(), c.rings[r].size()) << c.what;
            for (std::size_t k = 0; k < c.rings[r].size(); ++k) {
                // Exact equality holds because every coordinate here is a short decimal parsed
                // directly.
                EXPECT_EQ(p.rings[r][k].lat, c.rings[r][k].lat) << c.what;
                EXPECT_EQ(p.rings[r][k].lon, c.rings[r][k].lon) << c.what;
            }
        }
    }
}

TEST_F(PlaceFiles, RoutesFromGpxAndKml)
{
    const struct {
        const char *what;
        QByteArray bytes;
        std::vector<Point> points;
    } cases[] = {
        {"the first track, its segments joined",
         gpx("<trk><trkseg><trkpt lat=\"45\" lon=\"6\"/><trkpt lat=\"45.5\" lon=\"6.5\"/></trkseg>"
             "<trkseg><trkpt lat=\"46\" lon=\"7\"/></trkseg></trk><trk><trkseg><trkpt lat=\"1\" lon=\"1\"/></trkseg></trk>"),
         {{45, 6}, {45.5, 6.5}, {46, 7}}},
        {"a route", gpx("<rte><rtept lat=\"10\" lon=\"20\"/><rtept lat=\"11\" lon=\"21\"/></rte>"), {{10, 20}, {11, 21}}},
        {"a KML line",
         "<kml:kml xmlns:kml=\"http://www.opengis.net/kml/2.2\"><kml:LineString><kml:coordinates>179.5,-17 -179.5,-17"
         "</kml:coordinates></kml:LineString></kml:kml>",
         {{-17, 179.5}, {-17, -179.5}}},
    };
    for (const auto &c : cases) {
        const ShapeFile::Route r = ShapeFile::routeOf(c.bytes, "r.gpx");
        ASSERT_TRUE(r.ok()) << c.what << ": " << r.error.toStdString();
        ASSERT_EQ(r.points.size(), c.points.size()) << c.what;
        for (std::size_t k = 0; k < c.points.size(); ++k) {
            EXPECT_EQ(r.points[k].lat, c.points[k].lat) << c.what;
            EXPECT_EQ(r.points[k].lon, c.points[k].lon) << c.what;
        }
    }
}

TEST_F(PlaceFiles, BrokenAndHostileFilesAreRefusedWithAReason)
{
    // 300 nested elements that are never closed.
    QByteArray deep = "<gpx>";
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    const struct {
        const char *what;
        QByteArray bytes;
        const char *reason;
    } cases[] = {
        {"cut short", gpx("<trk><trkseg><trkpt lat=\"45\" lon=\"6\"/>").left(80), "not well-formed"},
        {"not GPX or KML", "<html><body/></html>", "neither a GPX nor a KML"},
        {"a place off the earth", gpx("<rte><rtept lat=\"91\" lon=\"6\"/></rte>"), "no place on the earth"},
        {"a lat that is no number", gpx("<rte><rtept lat=\"x\" lon=\"6\"/></rte>"), "no number"},
        {"unreadable coordinates", "<kml><LineString><coordinates>1;2 3,4</coordinates></LineString></kml>",
         "cannot be read"},
        {"entities", "<?xml version=\"1.0\"?><!DOCTYPE gpx [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                     "<gpx><wpt lat=\"1\" lon=\"1\"><name>&b;</name></wpt></gpx>",
         "document type declaration"},
        {"nested too deep", deep, "nested more than"},
        {"nothing to use", gpx("<metadata/>"), "holds no"},
    };
    for (const auto &c : cases) {
        const ShapeFile::Polygon p = ShapeFile::polygonOf(c.bytes, "bad.gpx");
        EXPECT_FALSE(p.ok()) << c.what;
        // Every refusal opens by naming the file, then gives the reason.
        EXPECT_TRUE(p.error.startsWith("The file \"bad.gpx\" cannot be used.")) << p.error.toStdString();
        EXPECT_TRUE(p.error.contains(c.reason)) << c.what << ": " << p.error.toStdString();
        // Reading the same bytes as a route is refused too.
        EXPECT_FALSE(ShapeFile::routeOf(c.bytes, "bad.gpx").ok()) << c.what;
    }
    EXPECT_FALSE(ShapeFile::readRoute(home() + "/missing.gpx").ok());
    // Too many points.
    QByteArray many = "<kml><LineString><coordinates>";
    // One point more than the bound. The message names the bound as 1000000.
    for (int i = 0; i <= ShapeFile::kMaxFilePoints; ++i)
        many += "1,2 ";
    const ShapeFile::Route r = ShapeFile::routeOf(many + "</coordinates></LineString></kml>", "big.kml");
    EXPECT_TRUE(r.error.contains("more than 1000000 points")) << r.error.toStdString();
}

TEST_F(PlaceFiles, ALongLineIsThinnedToTheBoundKeepingItsShape)
{
    // A zigzag of 50,000 points along a straight road with three real bends.
    std::vector<Point> line;
    // The line runs from 45 N, 6 E to 48 N, 10 E. Odd points are moved 1e-6 degrees (under 0.1 m)
    // to make a zigzag. Three points are lifted 0.5 degrees as real bends.
    for (int i = 0; i < 50000; ++i) {
        const double t = i / 50000.0;
        const double bend = (i == 12000 || i == 25000 || i == 40000) ? 0.5 : 0.0;
        line.push_back({45 + t * 3 + bend, 6 + t * 4 + (i % 2) * 1e-6});
    }
    // Thinned to exactly the number a rule keeps.
    const std::vector<Point> thin = ShapeFile::thinned(line, SmartListManager::kMaxShapePoints);
    ASSERT_EQ(thin.size(), std::size_t(SmartListManager::kMaxShapePoints));
    // The first and last points survive, and the loop below checks each bend does too.
    EXPECT_EQ(thin.front().lat, line.front().lat);
    EXPECT_EQ(thin.back().lat, line.back().lat);
    for (int bent : {12000, 25000, 40000})
        EXPECT_TRUE(std::any_of(thin.begin(), thin.end(), [&](Point p) { return p.lat == line[size_t(bent)].lat; }))
            << bent;
    // A line already at the bound comes back at the same size.
    EXPECT_EQ(ShapeFile::thinned(thin, SmartListManager::kMaxShapePoints).size(), thin.size());
}

// How far (km) the line's points stray from the thinned line, each from the
// stretch of it that passes over the point (the thinned points are the line's own).
double strayKm(const std::vector<Point> &line, const std::vector<Point> &thin)
{
    // The index into `thin` of the stretch the current point is measured against.
    std::size_t k = 0;
    double worst = 0;
    for (const Point &p : line) {
        // `thin` holds the line's own points in order. Meeting the next one moves on to the next
        // stretch. `k + 2` keeps `k + 1` in range, so the last stretch serves every point after
        // it.
        if (k + 2 < thin.size() && p.lat == thin[k + 1].lat && p.lon == thin[k + 1].lon)
            ++k;
        const Point a = thin[k], b = thin[k + 1];
        // A flat view at the stretch's start: 111.195 km per degree of latitude, and that times
        // cos(lat) per degree of longitude. At 45 N, 1e-3 degrees of longitude is about 0.079 km.
        const double km = 111.195, c = std::cos(a.lat * M_PI / 180) * km;
        const double dx = (b.lon - a.lon) * c, dy = (b.lat - a.lat) * km;
        const double px = (p.lon - a.lon) * c, py = (p.lat - a.lat) * km;
        const double len2 = dx * dx + dy * dy;
        // The point is projected onto the stretch and clamped to its ends, so a point past an end
        // is measured to that end. A stretch of zero length measures to its start.
        const double t = len2 == 0 ? 0 : std::clamp((px * dx + py * dy) / len2, 0.0, 1.0);
        worst = std::max(worst, std::hypot(px - t * dx, py - t * dy));
    }
    return worst;
}

// A road of `n` points that zigzags 40 m from side to side, with a spur of
// about 24 km at three points; its points and its GPX route.
struct Zigzag {
    // 0.0005 × cos(45.5°) × 111.195 km is about 0.039 km.
    static constexpr double kSide = 0.0005;   // degrees of longitude, 39 m at 45.5 N
    std::vector<Point> points;
    std::vector<std::size_t> spurs;
    explicit Zigzag(int n)
    {
        // For 100,000 points, the spurs are points 25000, 50000 and 80000.
        spurs = {std::size_t(n / 4), std::size_t(n / 2), std::size_t(n) * 4 / 5};
        for (int i = 0; i < n; ++i) {
            const double t = double(i) / n;
            // A spur point is pushed 0.3 degrees east, about 23 km at these latitudes.
            const bool spur = std::find(spurs.begin(), spurs.end(), std::size_t(i)) != spurs.end();
            // As the file writes them: seven decimals.
            const auto written = [](double v) { return std::round(v * 1e7) / 1e7; };
            // The road runs from 45 N, 6 E to 47 N, 7 E. Each value is rounded to seven decimals,
            // so the points read back from the file equal these exactly.
            points.push_back({written(45 + 2 * t), written(6 + t + (i % 2) * kSide + (spur ? 0.3 : 0))});
        }
    }
    QByteArray gpxRoute() const
    {
        QByteArray body = "<rte>\n";
        // About 42 bytes per point. One million points make a file of about 42 MB, under the 64 MB
        // bound the files are held to.
        body.reserve(int(points.size()) * 42 + 64);
        char line[80];
        for (const Point &p : points)
            body.append(line, std::snprintf(line, sizeof line, "<rtept lat=\"%.7f\" lon=\"%.7f\"/>\n", p.lat, p.lon));
        return gpx(body + "</rte>");
    }
};

TEST_F(PlaceFiles, LongZigzagRoutesAreTakenThinnedToTheBoundKeepingTheirShape)
{
    const struct {
        const char *noun;
        int points;
    } cases[] = {{"Along the route", 100000}, {"Along the route", 1000000}, {"Inside the polygon", 100000}};
    for (const auto &c : cases) {
        const Zigzag road(c.points);
        const QString path = writeFile("zigzag.gpx", road.gpxRoute());
        SmartListRules::Rule rule = distance(c.noun, "100", "m");
        // An empty text means the file was taken.
        ASSERT_EQ(SmartListManager::takeShapeFile(rule, path), "") << c.noun << c.points;
        ASSERT_EQ(rule.shape.size(), 1u);
        const std::vector<Point> &thin = rule.shape[0];
        EXPECT_EQ(thin.size(), std::size_t(SmartListManager::kMaxShapePoints)) << c.points;
        EXPECT_EQ(thin.front().lat, road.points.front().lat);
        EXPECT_EQ(thin.back().lat, road.points.back().lat);
        for (std::size_t spur : road.spurs)
            EXPECT_TRUE(std::any_of(thin.begin(), thin.end(), [&](Point p) { return p.lat == road.points[spur].lat; }))
                << c.points << " spur " << spur;
        // No point of the road lies farther from the thinned road than the zigzag is wide.
        const double sideKm = Zigzag::kSide * std::cos(46 * M_PI / 180) * 111.195;
        // The thinned road may stray from the zigzag by about its width, 0.0386 km at 46 N, with
        // 5% to spare.
        EXPECT_LE(strayKm(road.points, thin), sideKm * 1.05) << c.noun << c.points;
    }
}

TEST_F(PlaceFiles, ThinningKeepsSpiralsAndRoadsThatTurnBack)
{
    // A spiral (each stretch's farthest point at its end) and a road that goes
    // 11 km north, comes back the same way and turns east, shaking by 1 m.
    std::vector<Point> spiral, back;
    // The radius grows 1e-5 degrees a step while the angle turns 0.01 radians, about 95 turns in
    // all. Thinning must keep the line within 20 m.
    for (int i = 0; i < 60000; ++i)
        spiral.push_back({45 + 1e-5 * i * std::sin(i * 0.01), 6 + 1e-5 * i * std::cos(i * 0.01)});
    for (int i = 0; i < 30000; ++i) {
        const int leg = i / 10000, k = i % 10000;
        // Three legs of 10,000 steps of 1e-5 degrees (about 1.1 m each): north, back south the
        // same way, then east. Odd points are moved 1e-5 degrees east as the shaking.
        const double north = leg == 0 ? k * 1e-5 : leg == 1 ? 0.1 - k * 1e-5 : 0;
        back.push_back({45 + north, 6 + (leg == 2 ? k * 1e-5 : 0) + (i % 2) * 1e-5});
    }
    const struct {
        const char *what;
        const std::vector<Point> &line;
        double strayKm;
        const Point *mustKeep;
    } cases[] = {{"spiral", spiral, 0.02, nullptr}, {"turning back", back, 0.0015, &back[9999]}};
    for (const auto &c : cases) {
        const std::vector<Point> thin = ShapeFile::thinned(c.line, SmartListManager::kMaxShapePoints);
        EXPECT_EQ(thin.size(), std::size_t(SmartListManager::kMaxShapePoints)) << c.what;
        EXPECT_LE(strayKm(c.line, thin), c.strayKm) << c.what;
        if (c.mustKeep) {
            EXPECT_TRUE(std::any_of(thin.begin(), thin.end(),
                                    [&](Point p) { return p.lat == c.mustKeep->lat && p.lon == c.mustKeep->lon; }))
                << c.what;
        }
    }
}

// Each test refuses by parts rather than by bytes or points, so the parts bound is the one under
// test.
TEST_F(PlaceFiles, TrackSegmentsRoutesAndLinesCountTowardTheFileBounds)
{
    const int over = ShapeFile::kMaxFileParts + 1;
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"7,000,000 empty track segments (63 MB)", gpx("<trk>" + QByteArray("<trkseg/>").repeated(7000000) + "</trk>")},
        {"empty routes", gpx(QByteArray("<rte/>").repeated(over))},
        {"empty KML lines",
         "<kml>" + QByteArray("<LineString><coordinates/></LineString>").repeated(over) + "</kml>"},
    };
    for (const auto &c : cases) {
        const ShapeFile::Route r = ShapeFile::routeOf(c.bytes, "parts.gpx");
        EXPECT_EQ(r.error, "The file \"parts.gpx\" cannot be used. It holds more than 100000 track segments, routes "
                           "and lines.") << c.what;
        EXPECT_TRUE(r.points.empty());
        // A polygon from the same bytes is refused with the same text.
        EXPECT_EQ(ShapeFile::polygonOf(c.bytes, "parts.gpx").error, r.error) << c.what;
    }
    // A file over the bound of bytes is refused before it is read.
    const QByteArray huge = gpx(QByteArray(int(ShapeFile::kMaxFileBytes), ' '));
    const QString tooLarge = "The file \"huge.gpx\" cannot be used. It is larger than 64 MB.";
    EXPECT_EQ(ShapeFile::routeOf(huge, "huge.gpx").error, tooLarge);
    // A file on disk is held to the same bound as bytes in memory.
    EXPECT_EQ(ShapeFile::readPolygon(writeFile("huge.gpx", huge)).error, tooLarge);
    // As many as the bound allows are read.
    const ShapeFile::Route atBound = ShapeFile::routeOf(
        gpx("<trk>" + QByteArray("<trkseg><trkpt lat=\"1\" lon=\"2\"/><trkpt lat=\"2\" lon=\"2\"/></trkseg>")
                          .repeated(ShapeFile::kMaxFileParts) + "</trk>"), "parts.gpx");
    EXPECT_TRUE(atBound.ok()) << atBound.error.toStdString();
    EXPECT_EQ(atBound.points.size(), std::size_t(2 * ShapeFile::kMaxFileParts));
}

} // namespace

namespace {

TEST_F(PlaceFiles, AJobTakesShapesOnItsOwnThreadAndAnswersEachReading)
{
    const QString route = writeFile("route.gpx", gpx("<rte><rtept lat=\"45\" lon=\"6\"/><rtept lat=\"46\" lon=\"7\"/></rte>"));
    const QString broken = writeFile("broken.gpx", "<gpx><rte>");
    ShapeFileJob job;
    QSignalSpy taken(&job, &ShapeFileJob::taken);
    // Each reading carries an id, here 7 and 8, which comes back in its answer.
    job.take(7, distance("Along the route", "5", "km"), route);
    job.take(8, distance("Along the route", "5", "km"), broken);
    // Both readings are counted as running until their answers arrive.
    EXPECT_EQ(job.running(), 2);
    EXPECT_EQ(taken.count(), 0);   // answered on this thread's turn, never from inside take()
    // Waiting runs this thread's events, which is where answers arrive. The 60 s only caps a hung
    // job.
    ASSERT_TRUE(QTest::qWaitFor([&] { return taken.count() == 2; }, 60000));
    EXPECT_EQ(job.running(), 0);
    // Each answer holds the id, the rule as taken and the refusal text, which is empty when the
    // file was used.
    for (const QList<QVariant> &answer : taken) {
        const auto rule = answer[1].value<SmartListRules::Rule>();
        if (answer[0].toULongLong() == 7) {
            EXPECT_EQ(answer[2].toString(), "");
            // The rule takes the file's name as its place.
            EXPECT_EQ(rule.place, "route.gpx");
            ASSERT_EQ(rule.shape.size(), 1u);
            EXPECT_EQ(rule.shape[0].size(), 2u);
        } else {
            EXPECT_EQ(answer[0].toULongLong(), 8u);
            EXPECT_TRUE(answer[2].toString().contains("not well-formed")) << answer[2].toString().toStdString();
            // A refused file leaves the rule without a shape.
            EXPECT_TRUE(rule.shape.empty());
        }
    }
    // A job gone before its reading ends drops the answer.
    {
        ShapeFileJob gone;
        // The job is destroyed while its reading may still be going on.
        gone.take(9, distance("Inside the polygon", "", ""), route);
    }
    // The wait lets that reading end and its answer be handled after the job is gone.
    QTest::qWait(200);
}

TEST_F(PlaceFiles, ARouteLongerThanOnceRoundTheEarthIsNotTaken)
{
    // Legs of 19,900 km along the equator: two are within the bound, three are not.
    for (const int legs : {2, 3}) {
        QByteArray route = "<rte>";
        // Points alternate between 0 E and 179 E on the equator. Two legs are about 39,808 km,
        // under 40,000 km. Three legs are about 59,712 km, over it.
        for (int i = 0; i <= legs; ++i)
            route += i % 2 ? "<rtept lat=\"0\" lon=\"179\"/>" : "<rtept lat=\"0\" lon=\"0\"/>";
        SmartListRules::Rule rule = distance("Along the route", "1", "km");
        const QString refusal = SmartListManager::takeShapeFile(rule, writeFile("round.gpx", gpx(route + "</rte>")));
        if (legs == 2) {
            EXPECT_EQ(refusal, "");
            ASSERT_EQ(rule.shape.size(), 1u);
        } else {
            EXPECT_EQ(refusal, "The file \"round.gpx\" cannot be used. Its route is longer than 40000 km.");
            EXPECT_TRUE(rule.shape.empty());
        }
    }
}

TEST_F(PlaceFiles, ARuleTakesItsShapeFromAFileWithinItsBound)
{
    QByteArray track = "<trk><trkseg>";
    // 30,000 points about 11 m apart going north, with longitudes wobbling in a cycle of seven
    // points. The track is far more than a rule keeps.
    for (int i = 0; i < 30000; ++i)
        track += QStringLiteral("<trkpt lat=\"%1\" lon=\"%2\"/>").arg(45 + i * 1e-4, 0, 'f', 6).arg(6 + (i % 7) * 1e-3, 0, 'f', 6).toUtf8();
    const QString path = writeFile("long drive.gpx", gpx(track + "</trkseg></trk>"));
    const struct {
        const char *noun;
        QString adj;
    } cases[] = {{"Along the route", "800"}, {"Inside the polygon", "long drive.gpx"}};
    for (const auto &c : cases) {
        SmartListRules::Rule rule = distance(c.noun, "800", "m");
        EXPECT_EQ(SmartListManager::takeShapeFile(rule, path), "") << c.noun;
        // The place is the file's name without its folder.
        EXPECT_EQ(rule.place, "long drive.gpx");
        EXPECT_EQ(rule.adj, c.adj);
        ASSERT_EQ(rule.shape.size(), 1u);
        EXPECT_LE(rule.shape[0].size(), std::size_t(SmartListManager::kMaxShapePoints)) << c.noun;
        // Thinning fills the rule close to its bound, not just under it.
        EXPECT_GT(rule.shape[0].size(), std::size_t(SmartListManager::kMaxShapePoints) * 9 / 10) << c.noun;
        // What the rule keeps is a description the program reads.
        SmartListRules rules;
        rules.rules.push_back(rule);
        const auto back = SmartListManager::readSmartXML(SmartListManager::CreateSmartXML(rules));
        ASSERT_TRUE(back);
        // The thinned shape reads back at the same size, so what the rule keeps is a description
        // the program accepts.
        EXPECT_EQ(back->rules[0].shape[0].size(), rule.shape[0].size());
    }
    // Many small rings beside a long one: each keeps its three points, together within the bound.
    QByteArray kml = "<kml>";
    // 3000 triangles of three points each, 0.01 degrees apart, then one ring of 20,000 points.
    // That makes 3001 rings.
    for (int i = 0; i < 3000; ++i)
        kml += QStringLiteral("<Polygon><outerBoundaryIs><LinearRing><coordinates>%1,1 %1,2 %2,2</coordinates>"
                              "</LinearRing></outerBoundaryIs></Polygon>").arg(i * 0.01).arg(i * 0.01 + 0.005).toUtf8();
    kml += "<Polygon><outerBoundaryIs><LinearRing><coordinates>";
    for (int i = 0; i < 20000; ++i)
        kml += QStringLiteral("%1,%2 ").arg(10 + i * 1e-4).arg(10 + (i % 5) * 1e-3).toUtf8();
    kml += "</coordinates></LinearRing></outerBoundaryIs></Polygon></kml>";
    SmartListRules::Rule islands = distance("Inside the polygon", "", "");
    ASSERT_EQ(SmartListManager::takeShapeFile(islands, writeFile("islands.kml", kml)), "");
    ASSERT_EQ(islands.shape.size(), 3001u);
    std::size_t kept = 0;
    for (const auto &ring : islands.shape) {
        // No ring is thinned below three points, so no small ring is lost or cut to a line.
        EXPECT_GE(ring.size(), 3u);
        kept += ring.size();
    }
    // All rings together share the one bound.
    EXPECT_LE(kept, std::size_t(SmartListManager::kMaxShapePoints));
    SmartListRules withIslands;
    withIslands.rules.push_back(islands);
    EXPECT_TRUE(SmartListManager::readSmartXML(SmartListManager::CreateSmartXML(withIslands))->rules[0].shape.size() == 3001u);

    SmartListRules::Rule broken = distance("Along the route", "5", "m");
    // A broken file gives its reason as the returned text and leaves the rule's shape empty.
    EXPECT_TRUE(SmartListManager::takeShapeFile(broken, writeFile("x.gpx", "<gpx><trk>")).contains("not well-formed"));
    EXPECT_TRUE(broken.shape.empty());
}

} // namespace
