// Candidates judged by the game's rules: within 2 miles of the posted
// coordinates for a puzzle or a multi, and 161 m from every other physical
// cache and stage. The answers of the library's index against a scan of
// every row, near the antimeridian and at high latitude among the places.
#include <QHash>
#include <random>

#include "CoreTest.h"
#include "TestLibrary.h"
#include "core/solver/CandidateJudge.h"
#include "core/tools/ShapeFile.h"

namespace {

using GeoShapes::Point;

// A row just as the test inserted it, so the brute-force scan can check the judge without going
// through its index.
struct Neighbour {
    Point at;
    QString code, parent;
    bool physical;
};

struct CandidateJudgeTest : CoreLibraryTest {
    std::vector<Neighbour> rows;
    // A fixed seed gives the same crowd and candidates on every run, so a failing index repeats.
    std::mt19937 rng{4711};
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
    // Coordinates are bound as text with six decimals.
    static QString text(double v) { return QString::number(v, 'f', 6); }
    // Brings a longitude that overshot by less than a full turn back into -180 to 180; for
    // example, 180.004 becomes -179.996.
    static double wrap(double lon) { return lon > 180 ? lon - 360 : lon < -180 ? lon + 360 : lon; }

    // The row id is the count of rows so far plus one, which stays unique only because rows is
    // cleared together with the tables. A corrected cache keeps its posted point in the old
    // columns, and an uncorrected one leaves them empty.
    void addCache(const QString &code, const QString &type, bool corrected, Point at, Point posted = {})
    {
        auto q = lib().connection().prepare("insert into waypoints (waypointid, gcid, type, corrected, latitude, longitude, "
                                            "oldlatitude, oldlongitude) values (?,?,?,?,?,?,?,?)");
        q->bindInt(1, qint64(rows.size()) + 1);
        q->bindText(2, code);
        q->bindText(3, type);
        q->bindText(4, corrected ? "1" : "0");
        q->bindText(5, text(at.lat));
        q->bindText(6, text(at.lon));
        q->bindText(7, corrected ? text(posted.lat) : QString());
        q->bindText(8, corrected ? text(posted.lon) : QString());
        ASSERT_TRUE(q->exec()) << lib().connection().errorMessage().toStdString();
        // The cache is marked physical by the same isPhysical call the judge uses, so the scan and
        // the judge agree on which caches count.
        rows.push_back({at, code, QString(), CandidateJudge::isPhysical(type, corrected)});
    }

    void addWaypoint(const QString &code, const QString &parent, const QString &type, Point at)
    {
        auto q = lib().connection().prepare(
            "insert into childwaypoints (code, parent, type, latitude, longitude) values (?,?,?,?,?)");
        q->bindText(1, code);
        q->bindText(2, parent);
        q->bindText(3, type);
        q->bindText(4, text(at.lat));
        q->bindText(5, text(at.lon));
        ASSERT_TRUE(q->exec());
        // The parent is recorded so that the scan can skip the stages of the cache being solved.
        rows.push_back({at, code, parent, CandidateJudge::isPhysicalWaypoint(type)});
    }

    // A crowd of caches of every kind, and their waypoints, round a place.
    void crowd(Point centre, int count, const QString &prefix)
    {
        static const char *const types[] = {"Traditional Cache", "Multi-cache", "Unknown Cache", "Event Cache",
                                            "Virtual Cache", "Letterbox Hybrid", "Earthcache", "Wherigo Cache"};
        static const char *const waypointTypes[] = {"Waypoint|Physical Stage", "Waypoint|Final Location",
                                                    "Waypoint|Parking Area", "Waypoint|Virtual Stage",
                                                    "Stages of a Multicache"};
        // The longitude spread is divided by cos(latitude) so that the crowd spans about as far
        // east–west as north–south; at Svalbard, 78.22°, cos is about 0.204, so 0.03° becomes
        // about 0.147°.
        const double spread = 0.03, lonSpread = spread / std::cos(centre.lat * 3.14159265 / 180);
        for (int i = 0; i < count; ++i) {
            // The prefix is followed by a four-digit index, e.g. prefix "GCZ" and i = 7 give
            // GCZ0007.
            const QString code = QStringLiteral("%1%2").arg(prefix).arg(i, 4, 10, QLatin1Char('0'));
            const Point at{centre.lat + uniform(-spread, spread), wrap(centre.lon + uniform(-lonSpread, lonSpread))};
            // The types cycle through all eight, every third cache (i % 3 == 0) is corrected, and
            // its posted point lies 0.01° north of where it stands.
            addCache(code, QLatin1String(types[i % 8]), i % 3 == 0, at, {at.lat + 0.01, at.lon});
            // Every fourth cache, starting with i = 1, gets one child waypoint within 0.003°,
            // whose type cycles through the five by i % 5.
            if (i % 4 == 1)
                addWaypoint(QStringLiteral("S%1").arg(code), code, QLatin1String(waypointTypes[i % 5]),
                            {at.lat + uniform(-0.003, 0.003), wrap(at.lon + uniform(-0.003, 0.003))});
        }
    }
};

// The judge's answers for nearest neighbour, posted distance and plausibility must match a
// brute-force scan at each place, including across the antimeridian and far north, where the
// longitude handling matters.
TEST_F(CandidateJudgeTest, BothRulesAgreeWithAScanOfEveryRow)
{
    const struct { const char *name; Point centre; } places[] = {
        {"Zurich", {47.38, 8.54}},
        {"across the antimeridian", {-16.8, 179.995}},
        {"Svalbard", {78.22, 15.65}},
    };
    int judged = 0, tooNear = 0, tooFar = 0;
    for (const auto &place : places) {
        // The list and both tables are emptied before each place, so ids restart at 1 and only
        // this place's rows are compared.
        rows.clear();
        lib().connection().execute("delete from waypoints");
        lib().connection().execute("delete from childwaypoints");
        ASSERT_FALSE(lib().connection().error());
        // The prefix is "GC" plus the first letter of the place's name: GCZ, GCa and GCS.
        crowd(place.centre, 400, QStringLiteral("GC%1").arg(QLatin1String(place.name).left(1)));
        // The cache solved, a Mystery with stages of its own beside the candidates.
        const Point posted = place.centre;
        // The solved cache is an uncorrected Mystery at the centre, so its posted point is the
        // centre itself.
        addCache("GCSOLVE", "Unknown Cache", false, posted);
        addWaypoint("S1SOLVE", "GCSOLVE", "Waypoint|Physical Stage", {posted.lat + 0.001, posted.lon});
        ASSERT_TRUE(lib().connection().commit());

        const auto rules = CandidateJudge::rulesFor(lib().connection(), "GCSOLVE");
        ASSERT_TRUE(rules);
        EXPECT_TRUE(rules->withinReach);
        std::vector<Point> candidates;
        // Candidates are spread over 0.04° of latitude and over 0.04/cos(latitude) of longitude,
        // which is a few km each way, so some lie beyond 2 miles and some lie among the crowd.
        const double lonScale = 1 / std::cos(posted.lat * 3.14159265 / 180);
        for (int i = 0; i < 3000; ++i)
            candidates.push_back({posted.lat + uniform(-0.04, 0.04), wrap(posted.lon + uniform(-0.04, 0.04) * lonScale)});
        // It lies 0.0001° north of the solved cache's own stage, which is about 11 m, and no other
        // row is near it, so it is plausible only if the solved cache's own stages are left out;
        // the check after the loop depends on this.
        candidates.push_back({posted.lat + 0.0011, posted.lon});   // beside its own stage only
        QString error;
        const std::vector<CandidateJudge::Verdict> verdicts =
            CandidateJudge::judge(lib().connection(), *rules, candidates, &error);
        ASSERT_EQ(verdicts.size(), candidates.size()) << error.toStdString();

        for (std::size_t i = 0; i < candidates.size(); ++i) {
            const Point c = candidates[i];
            const double posted_km = GeoShapes::distanceKm(posted, c);
            double nearest = -1;
            QString nearestCode;
            // The scan skips rows that are not physical and skips the solved cache and its child
            // waypoints, and it keeps the closest row under 0.161 km.
            for (const Neighbour &n : rows) {
                if (!n.physical || n.code == "GCSOLVE" || n.parent == "GCSOLVE")
                    continue;
                const double km = GeoShapes::distanceKm(c, n.at);
                if (km < 0.161 && (nearest < 0 || km < nearest)) {
                    nearest = km;
                    nearestCode = n.code;
                }
            }
            const CandidateJudge::Verdict &v = verdicts[i];
            // An empty nearestCode means that nothing physical lies within 161 m.
            EXPECT_EQ(v.nearest, nearestCode) << place.name << " candidate " << i;
            EXPECT_NEAR(v.postedKm, posted_km, 1e-9);
            // 3.218688 km is 2 miles, the reach used for a puzzle; a candidate is plausible only
            // when both rules pass.
            EXPECT_EQ(v.plausible, nearest < 0 && posted_km <= 3.218688) << place.name << " candidate " << i;
            tooNear += nearest >= 0;
            tooFar += posted_km > 3.218688;
            ++judged;
        }
        EXPECT_TRUE(verdicts.back().plausible) << place.name;
    }
    // The places hold enough of each kind of candidate to show a fault.
    EXPECT_GT(tooNear, judged / 8);
    EXPECT_GT(tooFar, judged / 10);
    // At least some candidates pass both rules, so a judge that rejected every candidate would
    // fail.
    EXPECT_LT(tooNear + tooFar, judged);
}

TEST_F(CandidateJudgeTest, TheRulesOfACacheAndWhatTheReasonsSay)
{
    // The stored point, 47.40/8.50, is the corrected one, and the posted point is 47.38/8.54.
    addCache("GCMYST", "Unknown Cache", true, {47.40, 8.50}, {47.38, 8.54});
    addCache("GCTRAD", "Traditional Cache", false, {47.381, 8.54});
    addCache("GCEVENT", "Event Cache", false, {47.39, 8.54});
    addCache("GCVIRT", "Virtual Cache", false, {47.0, 8.0});
    ASSERT_TRUE(lib().connection().commit());

    // A corrected puzzle is judged from its posted coordinates.
    const auto mystery = CandidateJudge::rulesFor(lib().connection(), "GCMYST");
    ASSERT_TRUE(mystery);
    EXPECT_TRUE(mystery->withinReach);
    EXPECT_DOUBLE_EQ(mystery->posted.lat, 47.38);
    EXPECT_DOUBLE_EQ(mystery->posted.lon, 8.54);
    const auto virt = CandidateJudge::rulesFor(lib().connection(), "GCVIRT");
    ASSERT_TRUE(virt);
    // A virtual cache is outside the puzzle and multi rule, so no reach applies to it.
    EXPECT_FALSE(virt->withinReach);
    QString error;
    // For a code the library does not hold, rulesFor gives no rules and names the code in the
    // error.
    EXPECT_FALSE(CandidateJudge::rulesFor(lib().connection(), "GCNONE", &error));
    EXPECT_EQ(error, QStringLiteral("The library holds no cache GCNONE."));

    // The first candidate lies 0.0005° north of GCTRAD, about 55 m; the second lies beside the
    // event; the third lies 0.05° north of the posted point, about 5.56 km.
    const std::vector<Point> candidates = {{47.3815, 8.54}, {47.39, 8.5401}, {47.43, 8.54}};
    const auto verdicts = CandidateJudge::judge(lib().connection(), *mystery, candidates, &error);
    ASSERT_EQ(verdicts.size(), 3u) << error.toStdString();
    // A reason gives the distance in whole metres, the code of the cache that is too near, and the
    // minimum.
    EXPECT_EQ(verdicts[0].reasons, QStringList{QStringLiteral("55 m from GCTRAD (161 m at least)")});
    EXPECT_TRUE(verdicts[1].plausible);   // beside an event, which has no container
    EXPECT_EQ(verdicts[2].reasons, QStringList{QStringLiteral("5.56 km from the posted coordinates (2 miles at most)")});

    // An area the user drew.
    CandidateJudge::Rules drawn = *mystery;
    // A copy of the rules with a circle of 0.5 km added: 47.40 lies about 1.1 km north of the
    // centre, so it falls outside, and the circle's reason is the only one.
    drawn.circleCentre = Point{47.39, 8.54};
    drawn.circleKm = 0.5;
    const auto inCircle = CandidateJudge::judge(lib().connection(), drawn, {{47.39, 8.5401}, {47.40, 8.54}});
    EXPECT_TRUE(inCircle[0].plausible);
    EXPECT_EQ(inCircle[1].reasons, QStringList{QStringLiteral("outside the circle drawn")});
}

TEST_F(CandidateJudgeTest, APolygonFromAFileKeepsItsHolesAndJoinsTheOtherReasons)
{
    addCache("GCMYST", "Unknown Cache", false, {47.39, 8.54});
    ASSERT_TRUE(lib().connection().commit());
    // A square of about 2.2 km around the posted place, with a hole of about 440 m in its middle.
    const QByteArray kml = R"(<?xml version="1.0"?>
<kml xmlns="http://www.opengis.net/kml/2.2"><Placemark><Polygon>
<outerBoundaryIs><LinearRing><coordinates>8.525,47.38 8.555,47.38 8.555,47.40 8.525,47.40 8.525,47.38</coordinates></LinearRing></outerBoundaryIs>
<innerBoundaryIs><LinearRing><coordinates>8.537,47.388 8.543,47.388 8.543,47.392 8.537,47.392 8.537,47.388</coordinates></LinearRing></innerBoundaryIs>
</Polygon></Placemark></kml>)";
    // polygonOf reads the outer ring and the inner ring from the KML, and error is set when it
    // fails.
    const ShapeFile::Polygon area = ShapeFile::polygonOf(kml, "area.kml");
    ASSERT_TRUE(area.ok()) << area.error.toStdString();
    auto rules = CandidateJudge::rulesFor(lib().connection(), "GCMYST");
    ASSERT_TRUE(rules);
    // The rings are set on the rules directly, and they join the distance and separation rules.
    rules->polygon = area.rings;
    const std::vector<Point> candidates = {
        {47.383, 8.53},    // inside, in the ring between the edges
        {47.39, 8.54},     // in the hole
        {47.37, 8.54},     // south of the square
        {47.395, 8.59},    // east of it, and more than 2 miles away
    };
    QString error;
    const auto verdicts = CandidateJudge::judge(lib().connection(), *rules, candidates, &error);
    ASSERT_EQ(verdicts.size(), 4u) << error.toStdString();
    EXPECT_TRUE(verdicts[0].plausible);
    EXPECT_EQ(verdicts[1].reasons, QStringList{QStringLiteral("outside the area drawn")});
    EXPECT_EQ(verdicts[2].reasons, QStringList{QStringLiteral("outside the area drawn")});
    // When several rules fail, each adds its own reason, the distance reason first, and any failed
    // rule makes the candidate implausible.
    EXPECT_EQ(verdicts[3].reasons, (QStringList{QStringLiteral("3.80 km from the posted coordinates (2 miles at most)"),
                                                QStringLiteral("outside the area drawn")}));
    EXPECT_FALSE(verdicts[3].plausible);
}

// Even-odd count of a ray to the east over every edge of the rings.
bool insideByEveryEdge(const std::vector<std::vector<Point>> &rings, Point at)
{
    bool inside = false;
    for (const auto &ring : rings)
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const Point p = ring[i], q = ring[(i + 1) % ring.size()];
            // An edge counts when it straddles the point's latitude (one side strictly above,
            // which counts a corner on the ray once) and meets the ray east of the point; the
            // modulo joins the last corner to the first, and rings are combined by even-odd, so a
            // hole or an overlap flips the result back.
            if ((p.lat > at.lat) != (q.lat > at.lat) && at.lon < p.lon + (at.lat - p.lat) * (q.lon - p.lon) / (q.lat - p.lat))
                inside = !inside;
        }
    return inside;
}

TEST_F(CandidateJudgeTest, AnAreaOfManyCornersIsThinnedAndJudgedAsEveryEdgeSays)
{
    // A saw-tooth whose every edge spans its height, and a star of crossing edges.
    std::vector<Point> saw, star;
    // 4000 corners alternate between the latitudes 47.3 and 47.5, so each edge crosses every
    // latitude between them.
    for (int i = 0; i < 2000; ++i) {
        saw.push_back({47.3, 8.4 + 0.3 * i / 2000});
        saw.push_back({47.5, 8.4 + 0.3 * (i + 0.5) / 2000});
    }
    for (int i = 0; i < 999; ++i) {
        // Each step goes 500/999 of a turn, which is nearly half, so consecutive corners lie
        // almost opposite and the edges cross each other many times.
        const double a = 2 * 3.14159265358979 * i * 500 / 999;
        star.push_back({47.4 + 0.1 * std::sin(a), 8.55 + 0.15 * std::cos(a)});
    }
    std::vector<Point> candidates;
    for (int i = 0; i < 3000; ++i)
        candidates.push_back({uniform(47.28, 47.52), uniform(8.38, 8.72)});
    for (const auto &rings : {std::vector<std::vector<Point>>{saw}, std::vector<std::vector<Point>>{star},
                              std::vector<std::vector<Point>>{saw, star}}) {
        CandidateJudge::Rules rules;
        // Separation is turned off so that only the area decides a candidate.
        rules.separation = false;
        SolverArea area;
        area.polygon = rings;
        ASSERT_TRUE(CandidateJudge::useArea(rules, area, 0));
        // These shapes are used as drawn, so no note is set.
        EXPECT_EQ(rules.polygonNote, "");
        const auto verdicts = CandidateJudge::judge(lib().connection(), rules, candidates);
        ASSERT_EQ(verdicts.size(), candidates.size());
        int inside = 0;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            EXPECT_EQ(verdicts[i].plausible, insideByEveryEdge(rings, candidates[i])) << i;
            inside += verdicts[i].plausible;
        }
        // Both bounds make sure that a sizeable share of the candidates falls on each side of the
        // edges.
        EXPECT_GT(inside, 300);
        EXPECT_LT(inside, 2700);
    }

    // 30,000 corners round a place: judged by 10,000 of them, the shape kept.
    std::vector<Point> round;
    for (int i = 0; i < 30000; ++i) {
        const double a = 2 * 3.14159265358979 * i / 30000;
        round.push_back({47.4 + 0.1 * std::sin(a), 8.55 + 0.15 * std::cos(a)});
    }
    CandidateJudge::Rules rules;
    rules.separation = false;
    SolverArea area;
    area.polygon = {round};
    ASSERT_TRUE(CandidateJudge::useArea(rules, area, 0));
    EXPECT_EQ(rules.polygonNote, "Its 30000 corners are judged by 10000 of them, its shape kept.");
    ASSERT_EQ(rules.polygon.size(), 1u);
    // 30000 corners are thinned to 10000.
    EXPECT_EQ(rules.polygon[0].size(), 10000u);
    // The candidates are the centre, a point 0.001° inside the northern edge at 47.5 and one
    // 0.001° outside it, so the thinned shape still keeps the edge to within that distance.
    const auto verdicts = CandidateJudge::judge(lib().connection(), rules, {{47.4, 8.55}, {47.499, 8.55}, {47.501, 8.55}});
    ASSERT_EQ(verdicts.size(), 3u);
    EXPECT_EQ(verdicts[0].plausible && verdicts[1].plausible && !verdicts[2].plausible, true);

    // More rings than a shape keeps: left out, and said.
    area.polygon.assign(3334, {{47.3, 8.4}, {47.31, 8.4}, {47.31, 8.41}});
    ASSERT_TRUE(CandidateJudge::useArea(rules, area, 0));
    // The whole area is dropped rather than cut, and useArea still returns true, with a note that
    // says why.
    EXPECT_TRUE(rules.polygon.empty());
    EXPECT_EQ(rules.polygonNote, "Its 3334 rings are more than 3333: it is left out.");
}

} // namespace

