// The user's own find history: the newest find and search without a find of
// the user's (from the user's own logs, field notes and the editor's Found)
// beside the newest find of anyone (from the logs), and a GPX backup that
// brings both back with the user's own waypoints.
#include <QDateTime>
#include <QFile>

#include "CoreTest.h"
#include "core/Library.h"
#include "core/database/ListColumns.h"
#include "core/edits/CacheEdits.h"
#include "core/export/FieldNotes.h"
#include "core/export/GpxExportJob.h"
#include "core/library/LibraryManager.h"

namespace {

QByteArray logXml(int id, const char *date, const char *type, const char *finder, const char *finderId = "1")
{
    return QByteArray("<groundspeak:log id=\"") + QByteArray::number(id) + "\"><groundspeak:date>" + date
           + "</groundspeak:date><groundspeak:type>" + type + "</groundspeak:type><groundspeak:finder id=\"" + finderId
           + "\">" + finder + "</groundspeak:finder><groundspeak:text>t</groundspeak:text></groundspeak:log>";
}

QByteArray cacheXml(const char *code, const QByteArray &logs, const char *sym = "Geocache")
{
    return QByteArray("<wpt lat=\"47.1\" lon=\"8.1\"><name>") + code + "</name><sym>" + sym
           + "</sym><type>Geocache|Traditional Cache</type><groundspeak:cache id=\"1\" available=\"True\" "
             "archived=\"False\"><groundspeak:name>Cache "
           + code
           + "</groundspeak:name><groundspeak:owner>Someone</groundspeak:owner><groundspeak:type>Traditional "
             "Cache</groundspeak:type><groundspeak:container>Small</groundspeak:container><groundspeak:difficulty>2"
             "</groundspeak:difficulty><groundspeak:terrain>1.5</groundspeak:terrain><groundspeak:logs>"
           + logs + "</groundspeak:logs></groundspeak:cache></wpt>";
}

QByteArray gpxOf(const QByteArray &caches)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.0\" creator=\"t\" "
           "xmlns=\"http://www.topografix.com/GPX/1/0\" xmlns:groundspeak=\"http://www.groundspeak.com/cache/1/0/1\">"
           + caches + "</gpx>";
}

struct FindHistory : CoreLibraryTest {
    void SetUp() override
    {
        CoreLibraryTest::SetUp();
        LibrarySettings s = lib().settings();
        s.finderId = "4711";
        lib().setSettings(s);
        lib().setClock([] { return QDateTime(QDate(2026, 12, 14), QTime(10, 30, 5)); });
    }
    static QString row(const QString &code, const QString &columns)
    {
        return value(QStringLiteral("select %1 from waypoints where gcid='%2'").arg(columns, code));
    }
    static QString lastFoundByAnyone(const QString &code)
    {
        const auto days = ListColumns::perCache(lib().connection(), ListColumns::Counted::LastFound);
        const auto it = days->find(code.toUtf8());
        return it == days->end() ? QString() : QString::fromUtf8(it->second);
    }
};

TEST_F(FindHistory, TheUsersOwnLogsFieldNotesAndTheEditorMakeOneRecord)
{
    // The owner name is "Trovella Tester"; the finder number 4711.
    import(writeFile(
        "week1.gpx",
        gpxOf(cacheXml("GC1FH01", logXml(1, "2024-05-01T12:00:00Z", "Found it", "Ed")
                                      + logXml(2, "2023-03-04T10:20:30Z", "Found it", " trovella TESTER ")
                                      + logXml(3, "2022-01-01T08:00:00Z", "Didn't find it", "Trovella Tester"))
              + cacheXml("GC1FH02", logXml(4, "2024-02-02T09:00:00Z", "Attended", "Ann")
                                        + logXml(5, "2024-01-02T08:00:00Z", "Didn't find it", "Renamed Me", "4711"))
              + cacheXml("GC1FH03", logXml(6, "2024-03-03", "Found it", "Trovella Testers", "99")
                                        + logXml(7, "2024-03-04T00:00:00Z", "Write note", "Trovella Tester")
                                        + logXml(8, "2023-12-31T00:00:00Z", "Webcam Photo Taken", "Bo")))));

    // Found by me: the user's own newest find, by name (any case, blanks around) or by finder number.
    EXPECT_EQ(row("GC1FH01", "lastfound||'|'||lastdnf||'|'||foundstatus||'|'||symbol"),
              "2023-03-04 10:20:30|2022-01-01 08:00:00|Found|Geocache Found");
    EXPECT_EQ(row("GC1FH02", "ifnull(lastfound,'-')||'|'||lastdnf||'|'||foundstatus"), "-|2024-01-02 08:00:00|Not Found");
    // A name that only contains the owner's, and a note of the owner, are no finds of the user's.
    EXPECT_EQ(row("GC1FH03", "ifnull(lastfound,'-')||ifnull(lastdnf,'-')||foundstatus"), "--Not Found");
    // Last Found: the newest find of anyone, from the logs.
    EXPECT_EQ(lastFoundByAnyone("GC1FH01"), "2024-05-01");
    EXPECT_EQ(lastFoundByAnyone("GC1FH02"), "2024-02-02");
    EXPECT_EQ(lastFoundByAnyone("GC1FH03"), "2024-03-03");

    // A refresh whose file no longer holds the user's log keeps the user's find.
    recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
    import(writeFile("week2.gpx", gpxOf(cacheXml("GC1FH01", logXml(9, "2024-06-01T12:00:00Z", "Found it", "Cy")))));
    EXPECT_EQ(row("GC1FH01", "lastfound||'|'||lastdnf||'|'||foundstatus"), "2023-03-04 10:20:30|2022-01-01 08:00:00|Found");
    EXPECT_EQ(lastFoundByAnyone("GC1FH01"), "2024-06-01");

    // Field notes add to the same record.
    const QString notes = writeFile("geocache_visits.txt", "GC1FH02,2024-06-01T09:15Z,Found it,\"At last\"\n");
    QString error;
    ASSERT_TRUE(FieldNotes::readFile(lib(), notes, QDateTime(QDate(2024, 6, 2), QTime(12, 0)), &error))
        << error.toStdString();
    EXPECT_EQ(row("GC1FH02", "substr(lastfound,1,10)||'|'||foundstatus"), "2024-06-01|Found");

    // The editor's Found dates the find now; Not Found takes the date away; Undo brings it back.
    auto stored = LibraryManager::FindWayPoint(lib(), "GC1FH03");
    ASSERT_TRUE(stored);
    ASSERT_TRUE(CacheEdits::saveCache(lib(), *stored, {{"foundstatus", "Found"}, {"symbol", "Geocache Found"}}));
    EXPECT_EQ(row("GC1FH03", "lastfound||'|'||foundstatus"), "2026-12-14 10:30:05|Found");
    // Saved again as Found (the editor sends the status every time): the date stays.
    lib().setClock([] { return QDateTime(QDate(2027, 1, 1), QTime(0, 0)); });
    stored = LibraryManager::FindWayPoint(lib(), "GC1FH03");
    ASSERT_TRUE(CacheEdits::saveCache(lib(), *stored, {{"foundstatus", "Found"}, {"elevation", "400"}}));
    EXPECT_EQ(row("GC1FH03", "lastfound"), "2026-12-14 10:30:05");
    ASSERT_TRUE(CacheEdits::saveCache(lib(), *stored, {{"foundstatus", "Not Found"}}));
    EXPECT_EQ(row("GC1FH03", "ifnull(lastfound,'-')||'|'||foundstatus"), "-|Not Found");
    // Marked found by command: dated when it had no date, kept when it had one.
    ASSERT_TRUE(CacheEdits::markFound(lib(), {"GC1FH03", "GC1FH01"}));
    EXPECT_EQ(row("GC1FH03", "lastfound"), "2027-01-01 00:00:00");
    EXPECT_EQ(row("GC1FH01", "lastfound"), "2023-03-04 10:20:30");
}

TEST_F(FindHistory, AGpxBackupBringsBackTheFindHistoryAndTheUsersWaypoints)
{
    import(writeFile("pq.gpx", gpxOf(cacheXml("GC1FH01", logXml(1, "2024-05-01T12:00:00Z", "Found it", "Ed"))
                                     + cacheXml("GC1FH02", logXml(2, "2024-01-02T08:00:00Z", "Didn't find it",
                                                                  "Trovella Tester"))
                                     + cacheXml("GC1FH03", ""))));
    ASSERT_TRUE(CacheEdits::markFound(lib(), {"GC1FH01"}));
    Edits::Waypoint own;
    own.code = "FH01X";
    own.name = "My final";
    own.latitude = 47.2;
    own.longitude = 8.2;
    ASSERT_TRUE(CacheEdits::addUserWaypoint(lib(), "GC1FH01", own));
    const QString history = "select gcid||'|'||ifnull(lastfound,'-')||'|'||ifnull(lastdnf,'-')||'|'||foundstatus "
                            "from waypoints order by gcid";
    const QStringList before = column(history);
    ASSERT_EQ(before, QStringList({"GC1FH01|2026-12-14 10:30:05|-|Found", "GC1FH02|-|2024-01-02 08:00:00|Not Found",
                                   "GC1FH03|-|-|Not Found"}));

    const QString path = home() + "/backup.gpx";
    const GpxExportJob::Result r = GpxExportJob::writeNow(lib(), {"All", 0, false, false, true}, path);
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    // Restored into a library that has lost them (and into a fresh library with another owner name).
    LibrarySettings s = lib().settings();
    s.owner = "Somebody Else";
    lib().setSettings(s);
    for (const char *sql : {"delete from waypoints", "delete from childwaypoints", "delete from logs"})
        lib().connection().execute(sql);
    lib().connection().commit();
    import(path);
    EXPECT_EQ(column(history), before);
    EXPECT_EQ(column("select code||'|'||usermade from childwaypoints"), QStringList{"FH01X|1"});
    // Imported once more, the user's waypoint is not doubled.
    recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
    import(path);
    EXPECT_EQ(count("select count(*) from childwaypoints"), 1);
    EXPECT_EQ(column(history), before);
}

} // namespace
