// The weekly refresh: the same pocket query imported again with "Replace
// Existing Caches" takes what the file says and keeps what is the user's;
// "Skip" changes nothing. The import keeps the listing as it was written:
// the descriptions' HTML, the time of each log, the placed date.
#include <QFile>

#include "CoreTest.h"
#include "core/database/CacheQueries.h"
#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"

namespace {

struct WeeklyRefresh : CoreLibraryTest {
    static QByteArray pocketQuery()
    {
        QFile f(testDataPath("library/pocketquery/9876543.gpx"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // Next week's file: new texts, a log rewritten, one added and one gone,
    // the multi's posted coordinates moved, and GSAK notes for two caches.
    static QByteArray nextWeek()
    {
        QByteArray b = pocketQuery();
        b.replace("<groundspeak:name>Lake view</groundspeak:name>", "<groundspeak:name>Lake view II</groundspeak:name>");
        b.replace("Quick find in the rain.", "Quick find in the rain (edited).");
        b.replace("<groundspeak:log id=\"880001\">",
                  "<groundspeak:log id=\"880003\"><groundspeak:date>2024-05-01T10:00:00Z</groundspeak:date>"
                  "<groundspeak:type>Found it</groundspeak:type><groundspeak:finder>Ed</groundspeak:finder>"
                  "<groundspeak:text>New one</groundspeak:text></groundspeak:log><groundspeak:log id=\"880001\">");
        const int logs = b.indexOf("<groundspeak:log id=\"880002\">");
        b.remove(logs, b.indexOf("</groundspeak:log>", logs) + 18 - logs);
        b.replace("<wpt lat=\"47.380000\" lon=\"8.540000\">", "<wpt lat=\"47.380500\" lon=\"8.540500\">");
        b.replace("<wpt lat=\"47.390000\" lon=\"8.550000\">", "<wpt lat=\"47.390500\" lon=\"8.550500\">");
        b.replace("<groundspeak:encoded_hints>Behind the bench</groundspeak:encoded_hints>",
                  "<groundspeak:encoded_hints>Under the bench</groundspeak:encoded_hints>");
        b.replace("<name>GC1PQ01</name>", "<name>GC1PQ01</name>" + gsak("<gsak:UserNote>From the file</gsak:UserNote>"));
        b.replace("<name>GC1PQ03</name>", "<name>GC1PQ03</name>" + gsak("<gsak:UserNote>Bring a torch</gsak:UserNote>"));
        return b;
    }
    static QByteArray gsak(const QByteArray &inner)
    {
        return "<gsak:wptExtension xmlns:gsak=\"http://www.gsak.net/xmlv1/6\">" + inner + "</gsak:wptExtension>";
    }
    static QString row(const QString &code, const QString &columns)
    {
        return value(QStringLiteral("select %1 from waypoints where gcid='%2'").arg(columns, code));
    }
};

TEST_F(WeeklyRefresh, ReplaceRefreshesTheListingAndKeepsWhatIsTheUsers)
{
    import(writeFile("9876543.gpx", pocketQuery()));
    import(copyFixture("library/pocketquery/9876543-wpts.gpx"));
    const QString addedOn = row("GC1PQ01", "addedon");
    ASSERT_FALSE(addedOn.isEmpty());
    const QString ids = value("select group_concat(waypointid) from waypoints order by waypointid");

    // What the user did during the week.
    ASSERT_TRUE(LibraryManager::createPlaylist(lib(), "Trip"));
    LibraryManager::AddWaypointToPlaylist(lib(), "GC1PQ01", "Trip");
    LibraryManager::AddWaypointToPlaylist(lib(), "GC1PQ03", "Trip");
    lib().connection().execute(
        "update waypoints set foundstatus='Found', symbol='Geocache Found', lastfound='2024-05-02 10:00:00' "
        "where gcid='GC1PQ02';"
        "update waypoints set corrected=1, oldlatitude=latitude, oldlongitude=longitude, latitude=47.4123, "
        "longitude=8.5987 where gcid='GC1PQ03';"
        "update waypoints set usernote='Ask Ann about the bench' where gcid='GC1PQ01';"
        "update waypoints set addedon='2024-01-01 09:00:00' where gcid='GC1PQ01';"
        "insert into childwaypoints (code,parent,name,type,latitude,longitude,usermade) values "
        "('MY1PQ02','GC1PQ02','Stage 2 answer','Waypoint|Reference Point',47.3825,8.5425,1)");
    ASSERT_TRUE(lib().connection().commit());

    recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
    import(writeFile("9876543.gpx", nextWeek()));
    EXPECT_TRUE(recorder.notices.isEmpty()) << recorder.texts().join(" | ").toStdString();
    EXPECT_EQ(recorder.duplicateQuestions, 1);

    // One row each, under the numbers they had.
    EXPECT_EQ(codes(), QStringList({"GC1PQ01", "GC1PQ02", "GC1PQ03"}));
    EXPECT_EQ(value("select group_concat(waypointid) from waypoints order by waypointid"), ids);
    // What the file says is refreshed.
    EXPECT_EQ(row("GC1PQ01", "name"), "Lake view II");
    EXPECT_EQ(row("GC1PQ01", "hint"), "Under the bench");
    EXPECT_EQ(row("GC1PQ02", "latitude||' '||longitude"), "47.3805 8.5405");
    // The lists it was in, and the new file's list.
    EXPECT_EQ(members("Trip"), QStringList({"GC1PQ01", "GC1PQ03"}));
    // The query's one list, refreshed: no second list for the second week.
    EXPECT_EQ(lists(), QStringList({"Weekly query", "Trip"}));
    EXPECT_EQ(members("Weekly query"), codes());
    // Found stays found, with its symbol and date.
    EXPECT_EQ(row("GC1PQ02", "foundstatus||'|'||symbol||'|'||lastfound"), "Found|Geocache Found|2024-05-02 10:00:00");
    EXPECT_EQ(row("GC1PQ01", "foundstatus"), "Not Found");
    // The correction stays; the file's coordinates are the posted ones now.
    EXPECT_EQ(row("GC1PQ03", "corrected||'|'||latitude||' '||longitude||'|'||oldlatitude||' '||oldlongitude"),
              "1|47.4123 8.5987|47.3905 8.5505");
    // The user's note is the user's; the file's fills only an empty one.
    EXPECT_EQ(row("GC1PQ01", "usernote"), "Ask Ann about the bench");
    EXPECT_EQ(row("GC1PQ03", "usernote"), "Bring a torch");
    // When the cache came stays.
    EXPECT_EQ(row("GC1PQ01", "addedon"), "2024-01-01 09:00:00");
    EXPECT_EQ(row("GC1PQ02", "addedon"), addedOn);
    // Logs merge by id: the file's version wins, the new one comes, the one the file no longer carries stays.
    EXPECT_EQ(column("select logid||' '||foundnote from logs order by logid"),
              QStringList({"880001 Quick find in the rain (edited).", "880002 Stage two was gone.", "880003 New one"}));
    // The additional waypoints: the cache file does not touch them.
    QStringList children;
    const auto rows = CacheQueries::childWaypoints(lib(), "GC1PQ02");
    ASSERT_TRUE(rows);
    for (const auto &c : *rows)
        children << c.code;
    EXPECT_EQ(children, QStringList({"S11PQ02", "S21PQ02", "FN1PQ02", "MY1PQ02"}));

    // The same file again: nothing changes but the time of the refresh.
    const QString before = value("select group_concat(gcid||name||foundstatus||latitude||ifnull(usernote,'')) from waypoints");
    recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
    import(writeFile("9876543.gpx", nextWeek()));
    EXPECT_EQ(value("select group_concat(gcid||name||foundstatus||latitude||ifnull(usernote,'')) from waypoints"), before);
    EXPECT_EQ(count("select count(*) from logs"), 3);
}

TEST_F(WeeklyRefresh, SkipNeverUpdates)
{
    import(writeFile("9876543.gpx", pocketQuery()));
    lib().connection().execute("update waypoints set addedon='2024-01-01 09:00:00'");
    ASSERT_TRUE(lib().connection().commit());
    const QString waypoints = value("select group_concat(quote(name)||quote(hint)||quote(latitude)||quote(addedon)||"
                                    "quote(lastupdate)) from waypoints");
    const QStringList logs = column("select logid||foundnote from logs order by logid");

    recorder.answerDuplicate(DuplicateQuestion::SkipDuplicates);
    import(writeFile("9876543.gpx", nextWeek()));
    EXPECT_EQ(value("select group_concat(quote(name)||quote(hint)||quote(latitude)||quote(addedon)||"
                    "quote(lastupdate)) from waypoints"),
              waypoints);
    EXPECT_EQ(column("select logid||foundnote from logs order by logid"), logs);
    EXPECT_EQ(members("Weekly query"), codes());   // the skipped caches are still the query's
}

TEST_F(WeeklyRefresh, TheListingIsKeptAsItWasWritten)
{
    import(writeFile("9876543.gpx", pocketQuery()));
    // The stripped texts stay where they are; the HTML as the file holds it beside them.
    EXPECT_EQ(row("GC1PQ01", "shortdesc"), "A quick one by the lake.");
    EXPECT_EQ(row("GC1PQ01", "shortdeschtml"), "<p>A <b>quick</b> one by the lake.</p>");
    EXPECT_EQ(row("GC1PQ01", "longdeschtml"), "<p>Park at the marked spot.</p><ul><li>Bring a pen</li></ul>");
    EXPECT_EQ(row("GC1PQ01", "shorthtml||longhtml"), "TrueTrue");
    EXPECT_EQ(row("GC1PQ02", "shortdeschtml||'|'||shorthtml"), "Two stages, then the final.|False");
    // The placed date and each log's date and time as written; the log's day as always.
    EXPECT_EQ(row("GC1PQ01", "date"), "2011-04-16T00:00:00");
    EXPECT_EQ(value("select FoundDate||'|'||FoundDateTime from logs where logid=880001"),
              "2024-04-28 00:00:00|2024-04-28T14:35:12Z");
    // When the cache came into this library.
    EXPECT_EQ(row("GC1PQ01", "addedon").size(), 19);
}

TEST_F(WeeklyRefresh, AFileThatMarksACacheCorrectedIsStoredCorrected)
{
    const QByteArray body =
        "<?xml version=\"1.0\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/0\">"
        "<wpt lat=\"47.5\" lon=\"8.6\"><name>GCCOR1</name>"
        + gsak("<gsak:LatBeforeCorrect>47.4</gsak:LatBeforeCorrect><gsak:LonBeforeCorrect>8.5</gsak:LonBeforeCorrect>"
               "<gsak:UserNote>Solved on Sunday</gsak:UserNote>")
        + "</wpt><wpt lat=\"47.7\" lon=\"8.7\"><name>GCCOR2</name><extensions>"
        + gsak("<gsak:LatBeforeCorrect>47.6</gsak:LatBeforeCorrect><gsak:LonBeforeCorrect>8.65</gsak:LonBeforeCorrect>")
        + "</extensions></wpt><wpt lat=\"47.8\" lon=\"8.8\"><name>GCPLAIN</name></wpt></gpx>";
    import(writeFile("corrected.gpx", body));
    EXPECT_EQ(row("GCCOR1", "corrected||'|'||latitude||' '||longitude||'|'||oldlatitude||' '||oldlongitude||'|'||usernote"),
              "1|47.5 8.6|47.4 8.5|Solved on Sunday");
    EXPECT_EQ(row("GCCOR2", "corrected||'|'||latitude||'|'||oldlatitude"), "1|47.7|47.6");
    EXPECT_EQ(row("GCPLAIN", "corrected||'|'||ifnull(oldlatitude,'none')"), "0|none");

    // Refreshed from a file without the extension: still corrected, the file's coordinates the posted ones.
    recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
    import(writeFile("plain.gpx", "<?xml version=\"1.0\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/0\">"
                                  "<wpt lat=\"47.41\" lon=\"8.51\"><name>GCCOR1</name></wpt></gpx>"));
    EXPECT_EQ(row("GCCOR1", "corrected||'|'||latitude||' '||longitude||'|'||oldlatitude||' '||oldlongitude||'|'||usernote"),
              "1|47.5 8.6|47.41 8.51|Solved on Sunday");
}

} // namespace
