// The weekly refresh of a pocket query: one list per query, whose members the
// query no longer brings stay marked "not in the last refresh", and a record
// of what each refresh changed, cache by cache, that Undo Import takes back.
#include <QFile>

#include "CoreTest.h"
#include "core/database/ListColumns.h"
#include "core/database/SmartSql.h"
#include "core/edits/EditHistory.h"
#include "core/library/ChangeRecord.h"
#include "core/library/LibraryManager.h"
#include "core/library/PocketQuery.h"
#include "core/library/ThreadParseGPX.h"

namespace {

struct RefreshChanges : CoreLibraryTest {
    // A week of the query "Zurich North", as the site names its file.
    QString week(int n) const
    {
        return copyFixture(QStringLiteral("library/refresh/week%1/23456789.gpx").arg(n), "23456789.gpx");
    }
    void refresh(int n)
    {
        recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
        import(week(n));
        ASSERT_TRUE(recorder.notices.isEmpty()) << recorder.texts().join(" | ").toStdString();
    }
    static QStringList marked(const QString &list)
    {
        return column("select i.gcid from cacheinlists i join cachelistkeys k using (cachekeyid) where "
                      "k.cachelistname='" + list + "' and i.notinrefresh=1 order by i.gcid");
    }
    // Every row of the tables an import writes, in no particular order (an
    // undone refresh puts its caches' rows back under new row numbers).
    static QStringList rows()
    {
        QStringList all = snapshot().split('\n');
        all.sort();
        return all;
    }
    static QStringList changes()
    {
        QStringList out;
        const std::optional<ChangeRecord::Run> run = ChangeRecord::read(lib());
        if (run)
            for (const ChangeRecord::Change &c : run->changes)
                out << c.code + " " + ChangeRecord::key(c.what) + ": " + c.text();
        return out;
    }
};

const QStringList kWeek1 = {"GC2RF01", "GC2RF02", "GC2RF03", "GC2RF04", "GC2RF05", "GC2RF06", "GC2RF08"};

TEST_F(RefreshChanges, OneListPerQueryOverThreeRefreshes)
{
    import(week(1));
    EXPECT_EQ(lists(), QStringList{"Zurich North"});
    EXPECT_EQ(members("Zurich North"), kWeek1);
    EXPECT_TRUE(marked("Zurich North").isEmpty());
    EXPECT_TRUE(changes().isEmpty()) << "a first import changes nothing";

    // The user's name for the list holds: the query is known by its number.
    QString renamed = "Zurich North (weekly)";
    LibraryManager::EditPlayName(lib(), "Zurich North", renamed);

    refresh(2);
    EXPECT_EQ(lists(), QStringList{"Zurich North (weekly)"});
    EXPECT_EQ(members("Zurich North (weekly)"),
              QStringList({"GC2RF01", "GC2RF02", "GC2RF03", "GC2RF04", "GC2RF05", "GC2RF06", "GC2RF07", "GC2RF08"}));
    EXPECT_EQ(marked("Zurich North (weekly)"), QStringList{"GC2RF06"});

    // The mark as the list's column and a smart list's rule see it.
    const auto left = ListColumns::perCache(lib().connection(), ListColumns::Counted::LeftQuery);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->size(), 1u);
    EXPECT_EQ(left->at("GC2RF06"), "Zurich North (weekly)");
    // Each rule finds what the column shows: the yes/no the editor offers, and
    // the text comparisons of descriptions written before (a cache that shows
    // no name compares as the empty text).
    const QStringList all = column("select gcid from waypoints order by gcid");
    QStringList unmarked = all;
    unmarked.removeAll("GC2RF06");
    const struct {
        const char *operation, *adj;
        QStringList found;
    } rules[] = {
        {"yes", "", {"GC2RF06"}},
        {"no", "", unmarked},
        {"is not", "", {"GC2RF06"}},
        {"contains", "Zurich", {"GC2RF06"}},
        {"contains", "", {"GC2RF06"}},
        {"is", "", unmarked},
        {"is", "Zurich North (weekly)", {"GC2RF06"}},
        {"does not contain", "Zurich", unmarked},
    };
    ASSERT_EQ(SmartListManager::stateOperations("Not in Last Refresh"), QStringList({"yes", "no"}));
    for (const auto &r : rules) {
        const QString rule = QStringLiteral("<SmartList><Branch id=\"1\"><noun>Not in Last Refresh</noun><operation>%1"
                                            "</operation><adj>%2</adj><Limit>0</Limit><LiveUpdate>False</LiveUpdate>"
                                            "<booleanOperation>and</booleanOperation></Branch></SmartList>")
                                 .arg(r.operation, r.adj);
        QString sql = SmartListManager::CreateSmartSQL(lib(), rule).replace("select *", "select gcid");
        EXPECT_EQ(column(sql + " order by gcid"), r.found) << r.operation << " " << r.adj;
    }

    // Week one again: the bridge is back, the playground gone.
    refresh(1);
    EXPECT_EQ(lists(), QStringList{"Zurich North (weekly)"});
    EXPECT_EQ(members("Zurich North (weekly)").size(), 8);
    EXPECT_EQ(marked("Zurich North (weekly)"), QStringList{"GC2RF07"});
    EXPECT_EQ(count("select count(*) from waypoints"), 8);
    // Skipped caches are still brought by the query: their marks clear too.
    recorder.answerDuplicate(DuplicateQuestion::SkipDuplicates);
    import(week(2));
    EXPECT_EQ(marked("Zurich North (weekly)"), QStringList{"GC2RF06"});
}

// A pocket query's additional waypoint that the next refresh brings
// elsewhere is a change of its cache, with how far it moved.
TEST_F(RefreshChanges, AWaypointOfTheQueryThatMovedIsAChange)
{
    const auto week = [this](const char *parkingLat) {
        return writeFile("query.gpx", QByteArray(R"(<?xml version="1.0" encoding="utf-8"?>
<gpx version="1.0" creator="Trovella tests" xmlns="http://www.topografix.com/GPX/1/0">
  <wpt lat="47.41" lon="8.54"><name>GC2WP01</name><urlname>Bridge</urlname><sym>Geocache</sym>
    <type>Geocache|Traditional Cache</type>
    <groundspeak:cache id="901" available="True" archived="False" xmlns:groundspeak="http://www.groundspeak.com/cache/1/0/1">
      <groundspeak:name>Bridge</groundspeak:name><groundspeak:type>Traditional Cache</groundspeak:type>
    </groundspeak:cache>
  </wpt>
  <wpt lat=")") + parkingLat + R"(" lon="8.54"><name>PK2WP01</name><desc>Parking</desc><sym>Parking Area</sym>
    <type>Waypoint|Parking Area</type></wpt>
  <wpt lat="47.40" lon="8.53"><name>TR2WP01</name><desc>Trailhead</desc><sym>Trailhead</sym>
    <type>Waypoint|Trailhead</type></wpt>
</gpx>
)");
    };
    import(week("47.405"));
    recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
    import(week("47.406"));
    ASSERT_TRUE(recorder.notices.isEmpty()) << recorder.texts().join(" | ").toStdString();
    EXPECT_EQ(changes(), QStringList{"GC2WP01 waypoint: PK2WP01 moved 111 m"});
    const std::optional<ChangeRecord::Run> run = ChangeRecord::read(lib());
    ASSERT_TRUE(run && run->changes.size() == 1);
    EXPECT_EQ(run->changes[0].name, "Bridge");
    EXPECT_EQ(ChangeRecord::heading(run->changes[0].what), "Waypoint moved");
}

TEST_F(RefreshChanges, TheRecordSaysWhatChangedCacheByCache)
{
    import(week(1));
    refresh(2);
    EXPECT_EQ(DuplicateQuestion::known().inLibrary, 6);
    EXPECT_EQ(DuplicateQuestion::known().inFile, 7);
    EXPECT_EQ(changes(), QStringList({
                             "GC2RF01 logs: 1 new, newest Found it",
                             "GC2RF02 difficulty: 2 \u2192 2.5",
                             "GC2RF02 terrain: 1.5 \u2192 3",
                             "GC2RF03 moved: moved 111 m",
                             "GC2RF04 status: Enabled \u2192 Disabled",
                             "GC2RF05 status: Enabled \u2192 Archived",
                             "GC2RF08 attributes: added Recommended for kids; removed Recommended at night: no",
                             "GC2RF07 new: new in the query",
                             "GC2RF06 gone: not in the last refresh",
                         }));
    const std::optional<ChangeRecord::Run> run = ChangeRecord::read(lib());
    ASSERT_TRUE(run);
    EXPECT_EQ(run->source, "23456789.gpx");
    EXPECT_EQ(run->codes(ChangeRecord::What::Status), QStringList({"GC2RF04", "GC2RF05"}));
    EXPECT_EQ(run->codes().size(), 8);

    // One cache's own changes, as its details show them.
    const std::optional<ChangeRecord::Run> two = ChangeRecord::ofCache(lib(), "GC2RF02");
    ASSERT_TRUE(two);
    ASSERT_EQ(two->changes.size(), 2u);
    EXPECT_EQ(two->changes[0].text(), "2 \u2192 2.5");
    EXPECT_EQ(two->changes[1].what, ChangeRecord::What::Terrain);
    EXPECT_EQ(two->source, "23456789.gpx");
    EXPECT_FALSE(ChangeRecord::ofCache(lib(), "GC2RF09"));   // no refresh changed it

    // The same file again changes nothing: the last record stays the one above.
    refresh(2);
    EXPECT_EQ(ChangeRecord::read(lib())->run, run->run);
    EXPECT_EQ(count("select count(distinct run) from cachechanges"), 1);
    EXPECT_EQ(ChangeRecord::ofCache(lib(), "GC2RF02")->run, run->run);
}

TEST_F(RefreshChanges, UndoImportTakesTheRefreshBackWithItsRecordAndMarks)
{
    import(week(1));
    const QStringList afterWeek1 = rows();
    refresh(2);
    ASSERT_EQ(marked("Zurich North"), QStringList{"GC2RF06"});
    ASSERT_EQ(EditHistory::of(&lib())->undoName(), "Import");
    ASSERT_TRUE(EditHistory::of(&lib())->undo());
    EXPECT_EQ(rows(), afterWeek1);
    EXPECT_TRUE(marked("Zurich North").isEmpty());
    EXPECT_EQ(members("Zurich North"), kWeek1);
    EXPECT_EQ(count("select count(*) from cachechanges"), 0);
    EXPECT_FALSE(ChangeRecord::read(lib()));

    // A later refresh undone: the earlier one's record and marks are back.
    refresh(2);
    const QStringList afterWeek2 = rows();
    const int recorded = count("select count(*) from cachechanges");
    ASSERT_GT(recorded, 0);
    refresh(1);
    ASSERT_EQ(marked("Zurich North"), QStringList{"GC2RF07"});
    ASSERT_GT(count("select count(*) from cachechanges"), recorded);
    ASSERT_TRUE(EditHistory::of(&lib())->undo());
    EXPECT_EQ(rows(), afterWeek2);
    EXPECT_EQ(marked("Zurich North"), QStringList{"GC2RF06"});
    EXPECT_EQ(count("select count(*) from cachechanges"), recorded);

    // A cancelled refresh leaves the record and the marks as they were.
    const QStringList before = rows() + column("select changeid||what from cachechanges order by changeid");
    recorder.answerDuplicate(DuplicateQuestion::CancelImport);
    import(week(1));
    EXPECT_EQ(rows() + column("select changeid||what from cachechanges order by changeid"), before);
}

// A query named as the whole library ("All", in any case) gets a list of its
// own, which its next week finds and marks, and the import says which; so
// does a file of that name that is no query.
TEST_F(RefreshChanges, AQueryNamedAllGetsAListOfItsOwnAndTheImportSaysWhich)
{
    const auto named = [this](int n, const QString &name, const QString &as) {
        QFile f(week(n));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return writeFile(as, f.readAll().replace("<name>Zurich North</name>", "<name>" + name.toUtf8() + "</name>"));
    };
    import(named(1, "all", "23456789.gpx"));
    EXPECT_EQ(lists(), QStringList{"all (23456789)"});
    EXPECT_EQ(members("all (23456789)"), kWeek1);
    EXPECT_EQ(ThreadParseGPX::of(lib())->lastSummary().text(),
              "7 caches (7 new) from 23456789.gpx, into the list \"all (23456789)\" (\"all\" is the whole library)");

    recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
    import(named(2, "All", "23456789.gpx"));
    EXPECT_EQ(lists(), QStringList{"all (23456789)"});
    EXPECT_EQ(marked("all (23456789)"), QStringList{"GC2RF06"});
    EXPECT_EQ(ThreadParseGPX::of(lib())->lastSummary().text(), "7 caches (1 new, 6 refreshed) from 23456789.gpx");

    // A file that is no query, named as the whole library.
    recorder.answerDuplicate(DuplicateQuestion::SkipDuplicates);
    ImportRequest plain;
    plain.document = named(1, "Zurich North", "All");
    plain.listBase = "All";
    ThreadParseGPX::of(lib())->queue(plain);
    ThreadParseGPX::of(lib())->runQueueToEnd();
    EXPECT_EQ(lists(), QStringList({"all (23456789)", "All-1"}));
    EXPECT_EQ(members("All-1"), kWeek1);
    EXPECT_EQ(ThreadParseGPX::of(lib())->lastSummary().text(),
              "7 caches (7 skipped) from All, into the list \"All-1\" (\"All\" is the whole library)");
}

TEST(PocketQueryNames, TheListIsNamedAfterTheQuery)
{
    EXPECT_EQ(PocketQuery::numberOf("23456789.gpx"), "23456789");
    EXPECT_EQ(PocketQuery::numberOf("/tmp/x/23456789.GPX"), "23456789");
    for (const char *notAQuery : {"23456789-wpts.gpx", "caches.gpx", "23456789-1.gpx", "123.gpx"})
        EXPECT_EQ(PocketQuery::numberOf(notAQuery), "") << notAQuery;

    const PocketQuery::Header named{"Zurich North", "Geocache file generated by the site"};
    const PocketQuery::Header generic{"Pocket Query", "Geocache file generated by the site"};
    const PocketQuery::Header described{"", "Lakeside run"};
    const struct {
        const char *archive;
        PocketQuery::Header header;
        const char *list;
    } cases[] = {
        {"23456789_Zurich_South.zip", named, "Zurich South"},
        {"23456789 Zurich South.zip", generic, "Zurich South"},
        {"23456789.zip", named, "Zurich North"},
        {"23456789.gpx", named, "Zurich North"},
        {"23456789.zip", described, "Lakeside run"},
        {"23456789.zip", generic, "23456789"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PocketQuery::listName("23456789", c.archive, c.header), c.list) << c.archive;
}

TEST_F(RefreshChanges, TheHeaderAndTheCodesAreReadFromTheFile)
{
    const PocketQuery::Header h = PocketQuery::header(week(1));
    EXPECT_EQ(h.name, "Zurich North");
    EXPECT_EQ(h.desc, "Geocache file generated for the tests");
    EXPECT_EQ(PocketQuery::waypointCodes(week(1)), kWeek1);
    const QString gpx11 = writeFile("11.gpx", "<?xml version=\"1.0\"?><gpx xmlns=\"http://www.topografix.com/GPX/1/1\">"
                                              "<metadata><name>Alps &amp; lakes</name></metadata>"
                                              "<wpt lat=\"1\" lon=\"2\"><name>GCX1</name></wpt>"
                                              "<wptx/><wpt lat=\"1\" lon=\"2\"><name> GCX2 </name></wpt></gpx>");
    EXPECT_EQ(PocketQuery::header(gpx11).name, "Alps & lakes");
    EXPECT_EQ(PocketQuery::waypointCodes(gpx11), QStringList({"GCX1", "GCX2"}));
}

} // namespace
