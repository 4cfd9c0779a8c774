// The user's own edits of a cache: corrected coordinates, the personal note,
// and what the details pane reads (descriptions as written, companion waypoints).
#include "TestLibrary.h"
#include "CoreTest.h"
#include "core/edits/CacheEdits.h"
#include "core/database/CacheQueries.h"
#include "core/database/tvDatabase.h"

namespace {

// GC1 has plain and HTML descriptions with flags 'True' and 'False'; GC2 has only coordinates.
// Both are committed before each test.
struct CacheEdits : CoreLibraryTest {
    void SetUp() override
    {
        CoreLibraryTest::SetUp();
        lib().connection().execute(
            "insert into waypoints (waypointid, gcid, name, latitude, longitude, shortdesc, longdesc, shortdeschtml, "
            "longdeschtml, shorthtml, longhtml) values (1, 'GC1', 'Mystery', 45.5, 9.25, 'short', 'long', "
            "'<b>short</b>', '<p>long</p>', 'True', 'False')");
        lib().connection().execute("insert into waypoints (waypointid, gcid, name, latitude, longitude) "
                                "values (2, 'GC2', 'Plain', 46, 10)");
        ASSERT_TRUE(lib().connection().commit());
    }
    // Reads the given columns of GC1 as one value.
    static QString row(const QString &columns) { return value("select " + columns + " from waypoints where gcid='GC1'"); }
};

TEST_F(CacheEdits, TheFirstCorrectionKeepsThePostedCoordinatesALaterOneOnlyMovesTheCacheAndResetBringsThemBack)
{
    // The first correction moves the posted 45.5/9.25 into the old columns, sets corrected to 1
    // and commits on its own, leaving no transaction open.
    ASSERT_TRUE(::CacheEdits::setCorrectedCoordinates(lib(), "GC1", 45.123456, 9.654321));
    EXPECT_EQ(row("corrected || '|' || latitude || '|' || longitude || '|' || oldlatitude || '|' || oldlongitude"),
              "1|45.123456|9.654321|45.5|9.25");
    EXPECT_FALSE(lib().connection().inTransaction()) << "committed";

    // A second correction leaves the posted coordinates where they are.
    ASSERT_TRUE(::CacheEdits::setCorrectedCoordinates(lib(), "GC1", 45.2, 9.7));
    EXPECT_EQ(row("corrected || '|' || latitude || '|' || longitude || '|' || oldlatitude || '|' || oldlongitude"),
              "1|45.2|9.7|45.5|9.25");
    // Details give the posted latitude from the saved column and the corrected one as the current
    // latitude, both as text.
    const std::optional<Cache> d = CacheQueries::details(lib(), "GC1");
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->isCorrected());
    EXPECT_EQ(d->postedLatitude, "45.5");
    EXPECT_EQ(d->latitude, "45.2");

    // Reset puts the posted coordinates back, sets corrected to 0 and empties the saved ones.
    ASSERT_TRUE(::CacheEdits::resetToPosted(lib(), "GC1"));
    EXPECT_EQ(row("corrected || '|' || latitude || '|' || longitude || '|' || coalesce(oldlatitude, 'none')"),
              "0|45.5|9.25|none");
    // A cache that is not corrected has nothing to reset; the other cache was never touched.
    EXPECT_FALSE(::CacheEdits::resetToPosted(lib(), "GC1"));
    EXPECT_EQ(value("select latitude || '|' || coalesce(corrected, 0) from waypoints where gcid='GC2'"), "46|0");
    EXPECT_TRUE(recorder.texts().isEmpty());
}

TEST_F(CacheEdits, ANoteIsKeptAsWrittenAndAnEmptyOneClearsIt)
{
    // The newline and single quotes must come back unchanged, both from the row and through the
    // details read.
    const QString note = "Final at N 45 07.407 E 009 39.259\nIt's under the 'big' stone.";
    ASSERT_TRUE(::CacheEdits::setUserNote(lib(), "GC1", note));
    EXPECT_EQ(row("usernote"), note);
    EXPECT_EQ(CacheQueries::details(lib(), "GC1")->userNote, note);
    // An empty note stores null, not an empty string.
    ASSERT_TRUE(::CacheEdits::setUserNote(lib(), "GC1", QString()));
    EXPECT_EQ(row("coalesce(usernote, 'null')"), "null");
}

TEST_F(CacheEdits, DetailsReadTheDescriptionsAsWrittenWithTheirFlagsAndTheCompanionWaypointsByCode)
{
    const std::optional<Cache> d = CacheQueries::details(lib(), "GC1");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->name, "Mystery");
    EXPECT_EQ(d->shortDescription, "short");
    EXPECT_EQ(d->shortDescriptionHtml, "<b>short</b>");
    EXPECT_EQ(d->longDescriptionHtml, "<p>long</p>");
    // The stored 'True' makes the short description HTML and 'False' keeps the long one plain.
    EXPECT_TRUE(d->shortDescriptionIsHtml());
    EXPECT_FALSE(d->longDescriptionIsHtml());
    EXPECT_FALSE(d->isCorrected());
    // An unknown code gives an empty optional.
    EXPECT_FALSE(CacheQueries::details(lib(), "GC404"));

    lib().connection().execute(
        "insert into childwaypoints (code, parent, name, type, symbol, latitude, longitude, comment, usermade) values "
        "('PK1', 'GC1', 'Parking', 'Waypoint|Parking Area', 'Parking Area', 45.1, 9.1, 'Free on Sundays', 0),"
        "('FN1', 'GC1', 'Final', 'Waypoint|Final Location', 'Final Location', 45.2, 9.2, '', 1),"
        "('PK2', 'GC2', 'Other', 'Waypoint|Parking Area', 'Parking Area', 46.1, 10.1, '', 0)");
    ASSERT_TRUE(lib().connection().commit());
    // PK2 belongs to GC2 and must not appear; GC1's two come back with usermade 0 before usermade
    // 1.
    const auto children = CacheQueries::childWaypoints(lib(), "GC1");
    ASSERT_TRUE(children);
    ASSERT_EQ(children->size(), 2u);
    // The imported ones first, then the user's own.
    EXPECT_EQ((*children)[0].code, "PK1");
    EXPECT_EQ((*children)[0].type, "Waypoint|Parking Area");
    EXPECT_EQ((*children)[0].comment, "Free on Sundays");
    EXPECT_EQ((*children)[0].latitude, "45.1");
    EXPECT_EQ((*children)[1].code, "FN1");
    EXPECT_TRUE((*children)[1].usermade);
    // An unknown parent still gives a list, only an empty one, so a failed read and a cache
    // without waypoints stay apart.
    EXPECT_TRUE(CacheQueries::childWaypoints(lib(), "GC404")->empty());
}

TEST_F(CacheEdits, AnEditThatCannotBeStoredIsToldAndLeavesNothingPending)
{
    // The trigger aborts any update of the note, so storing one must fail inside the database.
    lib().connection().execute("create trigger refuse before update of usernote on waypoints "
                            "begin select raise(abort, 'notes are refused here'); end");
    ASSERT_TRUE(lib().connection().commit());
    // The failure returns false and tells exactly one notice, which names the cache and includes
    // the database's message; no transaction is left pending.
    EXPECT_FALSE(::CacheEdits::setUserNote(lib(), "GC1", "x"));
    ASSERT_EQ(recorder.texts().size(), 1);
    EXPECT_TRUE(recorder.lastText().startsWith("The note of the cache GC1 could not be saved.")) << recorder.lastText().toStdString();
    EXPECT_TRUE(recorder.lastText().contains("notes are refused here"));
    EXPECT_FALSE(lib().connection().inTransaction());
}

} // namespace
