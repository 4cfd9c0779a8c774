// The user's own additional waypoints: the codes new ones get, their add,
// edit and delete through the history, what a refresh of their cache, the
// map and the GPX export do with them, and the projection that places one
// from a point, a bearing and a distance.
#include <QBuffer>
#include <QDomDocument>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <limits>

#include "CoreTest.h"
#include "core/database/CacheQueries.h"
#include "core/database/MapWorker.h"
#include "core/database/tvDatabase.h"
#include "core/edits/EditHistory.h"
#include "core/edits/UserWaypoints.h"
#include "core/export/GpxDocument.h"
#include "core/library/DuplicateQuestion.h"
#include "core/library/GPXhelper.h"
#include "core/tools/Projection.h"

namespace {

enum Kind { Parking, Stage, Final, Reference, Trailhead, Virtual };

// The library after the weekly pocket query: GC1PQ01 has a parking and a
// trailhead, GC1PQ02 the stages S11PQ02, S21PQ02 and the final FN1PQ02.
struct UserWaypointsTest : CoreLibraryTest {
    void SetUp() override
    {
        CoreLibraryTest::SetUp();
        EditHistory::of(&lib())->clear();
        import(copyFixture("library/pocketquery.zip"));
        ASSERT_EQ(count("select count(*) from childwaypoints where parent='GC1PQ02'"), 3);
        EditHistory::of(&lib())->clear();   // no "Undo Import" in the way
        recorder.clear();
    }
    void TearDown() override { EditHistory::of(&lib())->clear(); }

    // The waypoints of a cache as "code|name|type|symbol|lat|lon|comment|user or file".
    static QStringList rows(const QString &parent)
    {
        QStringList out;
        for (const CacheQueries::ChildWaypoint &c : CacheQueries::childWaypoints(lib(), parent).value_or(
                 std::vector<CacheQueries::ChildWaypoint>()))
            out << QStringList{c.code, c.name, c.type, c.symbol, c.latitude, c.longitude, c.comment,
                               c.usermade ? "user" : "file"}
                       .join('|');
        return out;
    }
    static qint64 rowOf(const QString &parent, const QString &code)
    {
        for (const CacheQueries::ChildWaypoint &c : CacheQueries::childWaypoints(lib(), parent).value_or(
                 std::vector<CacheQueries::ChildWaypoint>()))
            if (c.code == code)
                return c.rowid;
        return 0;
    }
    std::string told() const { return recorder.texts().join(" | ").toStdString(); }
};

TEST_F(UserWaypointsTest, ANewWaypointsCodeIsTheKindsLetterAndTheFirstFreeSecondCharacter)
{
    // A companion of another cache (an OpenCaching one) holds P11PQ01.
    lib().connection().execute("insert into childwaypoints (code,parent,usermade) values ('P11PQ01','OC1PQ01',0)");
    // Every prefix of parkings is taken for GC1PQ03.
    for (const QChar c : QStringLiteral("123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
        lib().connection().execute("insert into childwaypoints (code,parent) values ('P" + QString(c) + "1PQ03','GC1PQ03')");
    ASSERT_TRUE(lib().connection().commit());
    const struct {
        const char *parent;
        int kind;
        const char *code;
    } cases[] = {
        {"GC1PQ02", Stage, "S31PQ02"},      // S1 and S2 are the file's stages
        {"GC1PQ02", Parking, "P11PQ02"},
        {"GC1PQ02", Final, "F11PQ02"},      // FN1PQ02 is another prefix
        {"GC1PQ02", Virtual, "V11PQ02"},
        {"GC1PQ01", Parking, "P21PQ01"},    // P11PQ01 is held by a cache elsewhere
        {"GC1PQ01", Trailhead, "T11PQ01"},
        {"GC1PQ03", Parking, "001PQ03"},    // P1..PZ all taken: the first free pair
        {"GC1PQ03", Reference, "R11PQ03"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(UserWaypoints::newCode(lib().connection(), c.parent, c.kind), c.code);
    }
    // Adding takes the code, and the next one of the kind goes on.
    QString code;
    ASSERT_TRUE(UserWaypoints::add(lib(), "GC1PQ02", UserWaypoints::waypoint(Stage, "Bridge 3", 47.384, 8.544, ""), &code));
    EXPECT_EQ(code, "S31PQ02");
    EXPECT_EQ(UserWaypoints::newCode(lib().connection(), "GC1PQ02", Stage), "S41PQ02");
    EXPECT_TRUE(recorder.texts().isEmpty()) << told();
}

TEST_F(UserWaypointsTest, AddEditAndDeleteAreEditsTheHistoryTakesBack)
{
    EditHistory &history = *EditHistory::of(&lib());
    const QString before = snapshot();

    ASSERT_TRUE(UserWaypoints::add(lib(), "GC1PQ02", UserWaypoints::waypoint(Parking, "", 47.3791234567, 8.5391, "By the mill"), nullptr));
    EXPECT_EQ(history.undoName(), "Add Waypoint");
    // An empty name is the kind's; the type and symbol as the site's files write them; six decimals kept.
    EXPECT_EQ(rows("GC1PQ02").last(), "P11PQ02|Parking Area|Waypoint|Parking Area|Parking Area|47.379123|8.5391|By the mill|user");
    const QString added = snapshot();

    // Editing the file's final makes it the user's; the code stays.
    const qint64 final = rowOf("GC1PQ02", "FN1PQ02");
    ASSERT_GT(final, 0);
    ASSERT_TRUE(UserWaypoints::edit(lib(), "GC1PQ02", final, UserWaypoints::waypoint(Final, "Final (solved)", 47.3855, 8.5466, "under the root")));
    EXPECT_EQ(history.undoName(), "Edit Waypoint");
    EXPECT_EQ(rows("GC1PQ02"),
              QStringList({"S11PQ02|Stage 1: first bridge|Waypoint|Physical Stage|Physical Stage|47.381|8.541|Count the rivets: A.|file",
                           "S21PQ02|Stage 2: second bridge|Waypoint|Physical Stage|Physical Stage|47.382|8.542|Count the rivets: B.|file",
                           "FN1PQ02|Final (solved)|Waypoint|Final Location|Final Location|47.3855|8.5466|under the root|user",
                           "P11PQ02|Parking Area|Waypoint|Parking Area|Parking Area|47.379123|8.5391|By the mill|user"}));
    const QString edited = snapshot();

    ASSERT_TRUE(UserWaypoints::remove(lib(), "GC1PQ02", rowOf("GC1PQ02", "S21PQ02")));
    EXPECT_EQ(history.undoName(), "Delete Waypoint");
    EXPECT_EQ(count("select count(*) from childwaypoints where code='S21PQ02'"), 0);
    EXPECT_EQ(count("select count(*) from spatial_childwaypoints where code='S21PQ02'"), 0);

    ASSERT_TRUE(history.undo());
    EXPECT_EQ(snapshot(), edited);
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(snapshot(), added);
    EXPECT_EQ(value("select usermade from childwaypoints where code='FN1PQ02'"), "0");
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(snapshot(), before);
    ASSERT_TRUE(history.redo());
    EXPECT_EQ(snapshot(), added);
    EXPECT_TRUE(recorder.texts().isEmpty()) << told();
}

TEST_F(UserWaypointsTest, WhatCannotBeStoredIsToldAndChangesNothing)
{
    const QString before = snapshot();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char *what;
        double lat, lon;
    } offTheGlobe[] = {{"north of the pole", 90.5, 8}, {"beyond the antimeridian", 47, -180.01}, {"no number", nan, 8}};
    for (const auto &c : offTheGlobe) {
        SCOPED_TRACE(c.what);
        recorder.clear();
        EXPECT_FALSE(UserWaypoints::add(lib(), "GC1PQ02", UserWaypoints::waypoint(Stage, "x", c.lat, c.lon, ""), nullptr));
        EXPECT_FALSE(UserWaypoints::edit(lib(), "GC1PQ02", rowOf("GC1PQ02", "S11PQ02"), UserWaypoints::waypoint(Stage, "x", c.lat, c.lon, "")));
        ASSERT_EQ(recorder.texts().size(), 2);
        EXPECT_TRUE(recorder.texts().first().contains("not on the globe"));
    }
    // A row that is gone, or one of another cache.
    recorder.clear();
    EXPECT_FALSE(UserWaypoints::edit(lib(), "GC1PQ01", rowOf("GC1PQ02", "S11PQ02"), UserWaypoints::waypoint(Stage, "x", 47, 8, "")));
    EXPECT_TRUE(recorder.texts().value(0).contains("could not be saved")) << told();
    EXPECT_FALSE(UserWaypoints::remove(lib(), "GC1PQ01", rowOf("GC1PQ02", "S11PQ02")));
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(EditHistory::of(&lib())->canUndo());
}

// The user's waypoints stay through the next week's file (an edited one
// instead of the file's form of it), and the map and the GPX export have them.
TEST_F(UserWaypointsTest, TheUsersWaypointsSurviveARefreshAndAreOnTheMapAndInTheExport)
{
    QString code;
    ASSERT_TRUE(UserWaypoints::add(lib(), "GC1PQ02", UserWaypoints::waypoint(Reference, "Big oak", 47.3801, 8.5402, "look up"), &code));
    ASSERT_TRUE(UserWaypoints::edit(lib(), "GC1PQ02", rowOf("GC1PQ02", "FN1PQ02"),
                                    UserWaypoints::waypoint(Final, "Final (solved)", 47.3855, 8.5466, "")));
    recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
    import(copyFixture("library/pocketquery.zip"));
    EXPECT_EQ(recorder.duplicateQuestions, 1);
    EXPECT_TRUE(recorder.notices.isEmpty()) << told();
    EXPECT_EQ(rows("GC1PQ02"),
              QStringList({"S11PQ02|Stage 1: first bridge|Waypoint|Physical Stage|Physical Stage|47.381|8.541|Count the rivets: A.|file",
                           "S21PQ02|Stage 2: second bridge|Waypoint|Physical Stage|Physical Stage|47.382|8.542|Count the rivets: B.|file",
                           "FN1PQ02|Final (solved)|Waypoint|Final Location|Final Location|47.3855|8.5466||user",
                           "R11PQ02|Big oak|Waypoint|Reference Point|Reference Point|47.3801|8.5402|look up|user"}));

    // The map, close up around the cache: its waypoints, the user's among them.
    const QJsonObject view = QJsonDocument::fromJson(MapWorker::answer(lib().connection().handle(), 1,
                                                                       {47.375, 8.535, 47.39, 8.55}, 17, nullptr))
                                 .object();
    QStringList onMap;
    for (const QJsonValue &w : view.value("waypoints").toArray())
        if (w.toArray().at(1).toString() == "GC1PQ02")
            onMap << w.toArray().at(0).toString() + QString::asprintf("@%.4f,%.4f", w.toArray().at(2).toDouble(),
                                                                        w.toArray().at(3).toDouble());
    onMap.sort();
    EXPECT_EQ(onMap, QStringList({"FN1PQ02@47.3855,8.5466", "R11PQ02@47.3801,8.5402", "S11PQ02@47.3810,8.5410",
                                  "S21PQ02@47.3820,8.5420"}));

    // The GPX export: after the caches, as a pocket query's companion file writes them.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(GPXhelper::WriteGPX(lib(), &buffer, "All", 0, false, false, true));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(buffer.data(), true));
    QDomElement oak;
    for (QDomElement w = doc.documentElement().firstChildElement("wpt"); !w.isNull(); w = w.nextSiblingElement("wpt"))
        if (w.firstChildElement("name").text() == code)
            oak = w;
    ASSERT_FALSE(oak.isNull());
    EXPECT_EQ(oak.attribute("lat") + " " + oak.attribute("lon"), "47.3801 8.5402");
    EXPECT_EQ(oak.firstChildElement("desc").text(), "Big oak");
    EXPECT_EQ(oak.firstChildElement("cmt").text(), "look up");
    EXPECT_EQ(oak.firstChildElement("sym").text(), "Reference Point");
    EXPECT_EQ(oak.firstChildElement("type").text(), "Waypoint|Reference Point");
    EXPECT_EQ(oak.elementsByTagNameNS("http://www.gsak.net/xmlv1/6", "Parent").at(0).toElement().text(), "GC1PQ02");
    EXPECT_EQ(buffer.data().count("<name>FN1PQ02</name>"), 1);
}

TEST(UserWaypointKinds, StoredTypesAndSymbolsReadAsTheirKind)
{
    const struct {
        const char *text;
        int kind;
    } cases[] = {{"Waypoint|Parking Area", Parking}, {"Physical Stage", Stage}, {"Waypoint|Stages of a Multicache", Stage},
                 {"waypoint|final location", Final}, {"Reference Point", Reference}, {"Trailhead", Trailhead},
                 {"Waypoint|Question to Answer", Virtual}, {"Virtual Stage", Virtual}, {"Stage", Stage},
                 {"Waypoint|Other", -1}, {"", -1}};
    for (const auto &c : cases)
        EXPECT_EQ(UserWaypoints::kindOf(c.text), c.kind) << c.text;
}

// Each case worked out on the sphere by hand (arcs of whole degrees, the
// right angles of great circles) or published.
TEST(Projection, APointProjectedLiesAtTheBearingAndDistance)
{
    const double degree = GeoShapes::kEarthRadiusKm * M_PI / 180;   // km of one degree of arc
    using U = Projection::Unit;
    const struct {
        const char *what;
        GeoShapes::Point from;
        double bearing, distance;
        U unit;
        GeoShapes::Point to;
        double tolerance;   // degrees
    } cases[] = {
        {"east along the equator", {0, 0}, 90, 10 * degree, U::Kilometres, {0, 10}, 1e-9},
        {"north along a meridian, in metres", {10, 20}, 0, 5 * degree * 1000, U::Metres, {15, 20}, 1e-9},
        {"over the south pole", {-80, 30}, 180, 15 * degree, U::Kilometres, {-85, -150}, 1e-9},
        {"over the antimeridian", {0, 179}, 90, 2 * degree, U::Kilometres, {0, -179}, 1e-9},
        {"west, as -90 degrees, in miles", {0, -179.5}, -90, degree / 1.609344, U::Miles, {0, 179.5}, 1e-9},
        {"450 degrees is east, in feet", {0, 0}, 450, degree / 0.0003048, U::Feet, {0, 1}, 1e-9},
        {"a quarter turn at 45 degrees", {0, 0}, 45, 90 * degree, U::Kilometres, {45, 90}, 1e-9},
        {"a quarter turn east from 60 N", {60, 0}, 90, 90 * degree, U::Kilometres, {0, 90}, 1e-9},
        // 53 19 14 N 1 43 47 W, 96 01 18, 124.8 km: 53 11 18 N 0 08 00 E (to the second).
        {"a published case", {53 + 19 / 60. + 14 / 3600., -(1 + 43 / 60. + 47 / 3600.)}, 96 + 1 / 60. + 18 / 3600., 124.8,
         U::Kilometres, {53 + 11 / 60. + 18 / 3600., 8 / 60.}, 1 / 3600.},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const GeoShapes::Point p = Projection::project(c.from, c.bearing, c.distance, c.unit);
        EXPECT_NEAR(p.lat, c.to.lat, c.tolerance);
        EXPECT_NEAR(p.lon, c.to.lon, c.tolerance);
    }
    // As far as the distance calculator measures, at a cache's scale.
    const GeoShapes::Point from{47.391667, 8.565}, to = Projection::project(from, 123.4, 512.5, U::Metres);
    EXPECT_NEAR(GeoShapes::distanceKm(from, to) * 1000, 512.5, 1e-6);
    EXPECT_LT(to.lat, from.lat);
    EXPECT_GT(to.lon, from.lon);

    U unit = U::Kilometres;
    EXPECT_TRUE(Projection::unitOf(" FT ", unit));
    EXPECT_EQ(unit, U::Feet);
    EXPECT_FALSE(Projection::unitOf("yd", unit));
}

} // namespace
