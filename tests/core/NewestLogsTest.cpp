#include "CoreTest.h"

#include <QDir>
#include <QFile>
#include <map>

#include "core/Library.h"
#include "core/database/ListColumns.h"
#include "core/database/NewestLogs.h"
#include "core/edits/EditHistory.h"
#include "core/export/FieldNotes.h"
#include "core/library/LibraryCopy.h"
#include "core/library/LibraryManager.h"
#include "core/platform/SqlDatabase.h"

namespace {

// "code: newest log's day / newest find's day" of every cache with logs.
using Days = std::map<QString, QString>;

// What the logs themselves say, worked out here log by log: a day is the
// first ten characters of the date (empty without one), the newest the
// greatest; a cache without a find has "(none)" as its find's day.
Days fromLogs(SqlDatabase &db)
{
    std::map<QString, std::pair<QString, QString>> newest;
    auto rs = db.select("select gcid, FoundDate, " + NewestLogs::findCondition() + " from logs where gcid is not null");
    EXPECT_FALSE(db.error()) << db.errorMessage().toStdString();
    for (; !rs->eof(); rs->moveNext()) {
        const QString day = rs->isNull(rs->columnName(2)) ? QString() : rs->idxField(2).left(10);
        auto [at, added] = newest.try_emplace(rs->idxField(1), day, "(none)");
        if (!added && day > at->second.first)
            at->second.first = day;
        if (rs->idxField(3).toInt() == 1 && (at->second.second == "(none)" || day > at->second.second))
            at->second.second = day;
    }
    Days out;
    for (const auto &[code, days] : newest)
        out[code] = days.first + " / " + days.second;
    return out;
}

// What the library keeps.
Days kept(SqlDatabase &db)
{
    Days out;
    auto rs = db.select("select gcid, logday, ifnull(findday, '(none)') from newestlogs");
    EXPECT_FALSE(db.error()) << db.errorMessage().toStdString();
    for (; !rs->eof(); rs->moveNext())
        out[rs->idxField(1)] = rs->idxField(2) + " / " + rs->idxField(3);
    return out;
}

// A cache whose log 880077 is an older note now, beside a find.
QByteArray orphanGpx()
{
    const auto log = [](const char *id, const char *date, const char *type) {
        return QByteArray("<groundspeak:log id=\"") + id + "\"><groundspeak:date>" + date
               + "</groundspeak:date><groundspeak:type>" + type
               + "</groundspeak:type><groundspeak:finder id=\"1\">A</groundspeak:finder><groundspeak:text>t"
                 "</groundspeak:text></groundspeak:log>";
    };
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.0\" creator=\"t\" "
           "xmlns=\"http://www.topografix.com/GPX/1/0\" xmlns:groundspeak=\"http://www.groundspeak.com/cache/1/0/1\">"
           "<wpt lat=\"47.1\" lon=\"8.1\"><name>GC9ORPH</name><sym>Geocache</sym><type>Geocache|Traditional Cache</type>"
           "<groundspeak:cache id=\"1\" available=\"True\" archived=\"False\"><groundspeak:name>Orphan</groundspeak:name>"
           "<groundspeak:logs>"
           + log("880077", "2011-02-03T10:00:00Z", "Write note") + log("880078", "2010-01-01T10:00:00Z", "Found it")
           + "</groundspeak:logs></groundspeak:cache></wpt></gpx>";
}

struct NewestLogsTest : CoreLibraryTest {
    void exec(SqlDatabase &db, const QString &sql)
    {
        db.execute(sql);
        ASSERT_FALSE(db.error()) << sql.toStdString() << ": " << db.errorMessage().toStdString();
        if (db.inTransaction()) {
            ASSERT_TRUE(db.commit());
        }
    }
    void TearDown() override { EditHistory::of(&lib())->clear(); }
};

// Every road that writes logs leaves the kept days as the logs say: the
// import, a refresh, edits of logs, field notes, a delete with its undo and
// redo, Undo Import, Copy to Library.
TEST_F(NewestLogsTest, TheKeptDaysAreWhatTheLogsSayAfterEveryRoadThatWritesLogs)
{
    EditHistory &history = *EditHistory::of(&lib());
    SqlDatabase &db = lib().connection();
    std::unique_ptr<Library> other;
    const struct Road {
        const char *name;
        std::function<void()> run;
    } roads[] = {
        {"import", [&] { import(copyFixture("library/pocketquery.zip")); }},
        {"import of another file", [&] { import(copyFixture("library/caches.gpx")); }},
        {"a refresh", [&] { import(copyFixture("library/refresh/week1/23456789.gpx", "23456789.gpx")); }},
        {"the next week's refresh", [&] { import(copyFixture("library/refresh/week2/23456789.gpx", "23456789.gpx")); }},
        {"a new cache whose code holds a log of the same id, left without its cache",
         [&] {
             exec(db, "insert into logs (logid, gcid, FoundDate, foundtype) values (880077, 'GC9ORPH', "
                      "'2035-01-01T00:00:00Z', 'Found it')");
             const QString file = home() + "/orphan.gpx";
             QFile out(file);
             ASSERT_TRUE(out.open(QIODevice::WriteOnly));
             out.write(orphanGpx());
             out.close();
             import(file);
         }},
        {"a log of a later day",
         [&] { exec(db, "update logs set FoundDate='2031-02-03 00:00:00' where logid=(select min(logid) from logs)"); }},
        {"a find that becomes a note",
         [&] { exec(db, "update logs set foundtype='Write note' where logid=(select max(logid) from logs where foundtype='Found it')"); }},
        {"a log moved to another cache",
         [&] {
             exec(db, "update logs set gcid=(select max(gcid) from logs) where logid=(select min(logid) from logs where "
                      "gcid=(select min(gcid) from logs))");
         }},
        {"a log without a date",
         [&] { exec(db, "insert into logs (logid, gcid, FoundDate, foundtype) values (-77, 'GC1A2B3', null, 'Found it')"); }},
        {"the newest log deleted",
         [&] {
             exec(db, "delete from logs where rowid=(select rowid from logs where gcid='GC1A2B3' order by FoundDate desc "
                      "limit 1)");
         }},
        {"every log of a cache deleted", [&] { exec(db, "delete from logs where gcid='GC1PQ01'"); }},
        {"field notes",
         [&] {
             FieldNotes::apply(lib(), {{"GC1A2B3", QDateTime(QDate(2032, 5, 6), QTime(10, 30), Qt::UTC), "Found it", "tftc"}},
                               QDateTime(QDate(2032, 5, 7), QTime(9, 0), Qt::UTC));
         }},
        {"a delete of caches", [&] { ASSERT_TRUE(LibraryManager::removeCaches(lib(), {"GC1A2B3", "GC1PQ02"}, "All")); }},
        {"its undo", [&] { ASSERT_TRUE(history.undo()); }},
        {"its redo", [&] { ASSERT_TRUE(history.redo()); }},
        {"an import undone",
         [&] {
             history.clear();
             import(copyFixture("library/refresh/week1/23456789.gpx", "23456789.gpx"));
             ASSERT_EQ(history.undoName(), "Import");
             ASSERT_TRUE(history.undo());
         }},
        {"copy to another library",
         [&] {
             QDir(home()).mkpath("elsewhere");
             LibrarySettings settings = testSettings();
             settings.name = "Other";
             other = Library::open(home() + "/elsewhere/Other.rsd", settings).library;
             ASSERT_TRUE(other);
             const LibraryCopy::Result r = LibraryCopy::copyCaches(lib(), *other, LibraryRows::codes());
             ASSERT_TRUE(r.ok) << r.message.toStdString();
             ASSERT_GT(r.added, 5);
             EXPECT_EQ(kept(other->connection()), fromLogs(other->connection()));
             // Again: the caches the other library holds take the source's logs.
             exec(db, "update logs set FoundDate='2033-01-01' where logid=(select max(logid) from logs)");
             ASSERT_TRUE(LibraryCopy::copyCaches(lib(), *other, LibraryRows::codes()).ok);
             EXPECT_EQ(kept(other->connection()), fromLogs(other->connection()));
         }},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        road.run();
        const Days days = kept(db);
        EXPECT_EQ(days, fromLogs(db));
        EXPECT_FALSE(days.empty());
    }
    // The list reads them: the same as the logs say.
    const auto last = ListColumns::perCache(db, ListColumns::Counted::LastLog);
    const auto found = ListColumns::perCache(db, ListColumns::Counted::LastFound);
    ASSERT_TRUE(last && found);
    for (const auto &[code, days] : fromLogs(db)) {
        EXPECT_EQ(QString::fromUtf8(last->at(code.toUtf8())), days.section(" / ", 0, 0)) << code.toStdString();
        const QString find = days.section(" / ", 1, 1);
        EXPECT_EQ(found->count(code.toUtf8()) ? QString::fromUtf8(found->at(code.toUtf8())) : "(none)", find)
            << code.toStdString();
    }
}

// A library made before the days were kept gets them at its open, from its
// logs; one whose trigger went missing gets them anew.
TEST_F(NewestLogsTest, AnOlderLibraryGetsTheDaysFilledAtItsOpen)
{
    import(copyFixture("library/pocketquery.zip"));
    import(copyFixture("library/caches.gpx"));
    const Days before = kept(lib().connection());
    ASSERT_GT(before.size(), 3u);
    for (const char *drop : {"drop trigger newestlogs_insert", "drop trigger newestlogs_delete",
                             "drop trigger newestlogs_update", "drop table newestlogs"})
        exec(lib().connection(), drop);
    ASSERT_FALSE(NewestLogs::exists(lib().connection()));
    // Without them the list reads the logs themselves, to the same days.
    const auto read = ListColumns::perCache(lib().connection(), ListColumns::Counted::LastLog);
    ASSERT_TRUE(read);
    for (const auto &[code, days] : before)
        EXPECT_EQ(QString::fromUtf8(read->at(code.toUtf8())), days.section(" / ", 0, 0)) << code.toStdString();
    exec(lib().connection(), "update logs set FoundDate='2035-01-01' where logid=(select max(logid) from logs)");

    TestLibrary::close();
    ASSERT_TRUE(TestLibrary::open());
    ASSERT_TRUE(NewestLogs::exists(lib().connection()));
    EXPECT_EQ(kept(lib().connection()), fromLogs(lib().connection()));
    EXPECT_NE(kept(lib().connection()), before) << "the log changed while it was not kept";

    // A trigger gone (another program's doing): all made anew at the next open.
    exec(lib().connection(), "drop trigger newestlogs_delete");
    exec(lib().connection(), "delete from logs where gcid=(select min(gcid) from logs)");
    TestLibrary::close();
    ASSERT_TRUE(TestLibrary::open());
    ASSERT_TRUE(NewestLogs::exists(lib().connection()));
    EXPECT_EQ(kept(lib().connection()), fromLogs(lib().connection()));
}

} // namespace
