// Copying caches from the open library into another one: new caches come with
// their rows, logs and additional waypoints; caches the other library holds
// are refreshed as an import's "Replace Existing Caches" refreshes them.
#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <memory>
#include <vector>

#include "CoreTest.h"
#include "core/Library.h"
#include "core/library/LibraryCopy.h"
#include "core/library/ThreadParseGPX.h"
#include "core/platform/CooperativeJob.h"

namespace {

// The rows a query gives, each as its values joined by "|" (waypointid left
// out: a copy gets the number the other library gives it).
QStringList rowsOf(SqlDatabase &db, const QString &sql)
{
    QStringList out;
    auto rs = db.select(sql);
    EXPECT_FALSE(db.error()) << db.errorMessage().toStdString();
    for (; !rs->eof(); rs->moveNext()) {
        QStringList row;
        for (int i = 1; i <= rs->fieldCount(); ++i)
            if (rs->columnName(i).compare("waypointid", Qt::CaseInsensitive) != 0)
                row << rs->columnName(i) + "=" + (rs->isNull(rs->columnName(i)) ? QStringLiteral("(null)") : rs->idxField(i));
        out << row.join('|');
    }
    return out;
}

// Every row of every table of a library, to show that nothing in it changed.
QString everyTable(SqlDatabase &db)
{
    QStringList parts;
    for (const QString &table : rowsOf(db, "select name from sqlite_master where type='table' order by name")) {
        parts << "== " + table;
        // (the newest logs' days are kept by code, without a rowid)
        parts << rowsOf(db, "select * from \"" + table.mid(5) + "\" order by "
                                + (table.mid(5) == "newestlogs" ? "gcid" : "rowid"));
    }
    return parts.join('\n');
}

// What a library holds of the caches: their rows, logs and additional waypoints.
QStringList cacheRows(SqlDatabase &db, const QString &codes)
{
    return rowsOf(db, "select * from waypoints where gcid in (" + codes + ") order by gcid")
           + rowsOf(db, "select * from logs where gcid in (" + codes + ") order by gcid, logid")
           + rowsOf(db, "select * from childwaypoints where parent in (" + codes + ") order by parent, code");
}

struct LibraryCopyTest : CoreLibraryTest {
    std::unique_ptr<Library> openOther(const QString &name)
    {
        QDir(home()).mkpath("elsewhere");
        LibrarySettings settings = testSettings();
        settings.name = name;
        return Library::open(home() + "/elsewhere/" + name + ".rsd", settings).library;
    }
    void importInto(Library &library, const QString &fixture)
    {
        ThreadParseGPX *job = ThreadParseGPX::of(library);
        job->queue(ImportRequest{copyFixture("library/" + fixture), fixture, {}, {}});
        for (int turns = 0; turns < 10000 && job->isBusy(); ++turns)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(job->isBusy());
    }
    static void exec(SqlDatabase &db, const QString &sql)
    {
        db.execute(sql);
        ASSERT_FALSE(db.error()) << db.errorMessage().toStdString();
        if (db.inTransaction()) {
            ASSERT_TRUE(db.commit());
        }
    }
    std::string told() const { return recorder.texts().join(" | ").toStdString(); }
};

TEST_F(LibraryCopyTest, CachesCopiedIntoAnEmptyLibraryHoldTheSameRowsAndTheSourceStaysAsItWas)
{
    import(copyFixture("library/pocketquery.zip"));
    import(copyFixture("library/caches.gpx"));
    Library &source = lib();
    // The user's own of a cache travels with it: a note, a correction, a waypoint made by hand.
    exec(source.connection(), "update waypoints set usernote='Bring a torch', corrected=1, oldlatitude=latitude, "
                              "oldlongitude=longitude, latitude='47.5', longitude='8.6' where gcid='GC1PQ02'");
    exec(source.connection(), "insert into childwaypoints (code,parent,name,usermade) values ('MY1PQ02','GC1PQ02','Bench',1)");
    std::unique_ptr<Library> other = openOther("Other");
    ASSERT_TRUE(other) << told();
    const QString sourceBefore = everyTable(source.connection());
    const QString codes = "'GC1PQ01','GC1PQ02','GC1A2B3'";

    const LibraryCopy::Result r = LibraryCopy::copyCaches(source, *other, {"GC1PQ01", "GC1PQ02", "GC1A2B3", "GCNONE1"});
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.added, 3);
    EXPECT_EQ(r.refreshed, 0);
    EXPECT_TRUE(recorder.notices.isEmpty()) << told();

    SqlDatabase &target = other->connection();
    EXPECT_FALSE(target.inTransaction());
    const QStringList copied = cacheRows(target, codes);
    EXPECT_EQ(copied, cacheRows(source.connection(), codes));
    EXPECT_TRUE(copied.join('\n').contains("usernote=Bring a torch")) << copied.join('\n').toStdString();
    EXPECT_TRUE(copied.join('\n').contains("code=MY1PQ02"));
    EXPECT_EQ(rowsOf(target, "select gcid from waypoints order by gcid"),
              QStringList({"gcid=GC1A2B3", "gcid=GC1PQ01", "gcid=GC1PQ02"}));
    // Rows of their own, and in the index of positions as every row is.
    EXPECT_EQ(rowsOf(target, "select count(distinct waypointid) from waypoints"), QStringList{"count(distinct waypointid)=3"});
    EXPECT_EQ(rowsOf(target, "select count(*) from spatial_caches"), QStringList{"count(*)=3"});
    // No list of the source comes along.
    EXPECT_EQ(rowsOf(target, "select count(*) from cacheInLists"), QStringList{"count(*)=0"});
    EXPECT_EQ(everyTable(source.connection()), sourceBefore);
}

// What the user ignores is ignored in the other library too: Copy to Library
// carries the ignore list (an entry the other library has keeps its own
// date), and the other library's next import passes those caches by.
TEST_F(LibraryCopyTest, TheIgnoreListGoesWithTheCopyAndTheOtherLibrarysImportsHonourIt)
{
    import(copyFixture("library/pocketquery.zip"));
    Library &source = lib();
    exec(source.connection(), "insert into ignorelist (code,name,added) values ('GCCAPS1','Far away','2024-01-02 03:04:05'),"
                              "('GC1OLD','Gone','2024-02-03 00:00:00')");
    std::unique_ptr<Library> other = openOther("Other");
    ASSERT_TRUE(other) << told();
    exec(other->connection(), "insert into ignorelist (code,name,added) values ('GC1OLD','Gone','2020-01-01 00:00:00')");

    const LibraryCopy::Result r = LibraryCopy::copyCaches(source, *other, {"GC1PQ01"});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(rowsOf(other->connection(), "select code,name,added from ignorelist order by code"),
              QStringList({"code=GC1OLD|name=Gone|added=2020-01-01 00:00:00",
                           "code=GCCAPS1|name=Far away|added=2024-01-02 03:04:05"}));
    importInto(*other, "caches.gpx");
    EXPECT_EQ(rowsOf(other->connection(), "select gcid from waypoints order by gcid"),
              QStringList({"gcid=GC1A2B3", "gcid=GC1PQ01", "gcid=GC4X5Y6", "gcid=GC77AA", "gcid=GCEXT11"}))
        << "GCCAPS1 is passed by";
}

TEST_F(LibraryCopyTest, ACacheTheOtherLibraryHoldsKeepsItsOwnAndTakesTheSourcesLogs)
{
    import(copyFixture("library/caches.gpx"));
    Library &source = lib();
    std::unique_ptr<Library> other = openOther("Other");
    ASSERT_TRUE(other) << told();
    importInto(*other, "caches.gpx");
    SqlDatabase &target = other->connection();
    const QStringList rowNumber = rowsOf(target, "select waypointid from waypoints where gcid='GC1A2B3'");
    // The other library's own: a note, Found, a list, a log the source lacks, a waypoint made by hand.
    exec(target, "update waypoints set usernote='Mine', foundstatus='Found' where gcid='GC1A2B3'");
    exec(target, "insert into cacheListKeys (cachelistname) values ('Trip')");
    exec(target, "insert into cacheInLists (gcid, cachekeyid) select 'GC1A2B3', cachekeyid from cacheListKeys "
                 "where cachelistname='Trip'");
    exec(target, "insert into logs (logid,gcid,foundType,FoundBy,FoundNote) values (7001,'GC1A2B3','Note','Dan','Muggled?')");
    exec(target, "insert into childwaypoints (code,parent,name,usermade) values ('MYPARK','GC1A2B3','My parking',1)");
    // And the parking the file brought, edited by the user: the source's form of it does not come beside it.
    exec(target, "insert into childwaypoints (code,parent,name,usermade) values ('PK1A2B3','GC1A2B3','Parking (mine)',1)");
    exec(source.connection(), "insert into childwaypoints (code,parent,name,usermade) values "
                              "('PK1A2B3','GC1A2B3','Parking',0), ('S11A2B3','GC1A2B3','Stage',0)");
    // The source's newer values: another name, a log rewritten, a new log, no note, not found.
    exec(source.connection(), "update waypoints set name='Bridge renamed', usernote='', foundstatus='Not Found' "
                              "where gcid='GC1A2B3'");
    exec(source.connection(), "update logs set FoundNote='No luck, muggles' where logid=5002");
    exec(source.connection(), "insert into logs (logid,gcid,foundType,FoundBy,FoundNote) values "
                              "(5003,'GC1A2B3','Found it','Erin','At last')");
    // A source that says nothing of Found leaves the target's Found too, and
    // where the target is not Found the source's own value goes in.
    exec(target, "update waypoints set foundstatus='Found' where gcid='GCEXT11'");
    exec(target, "update waypoints set foundstatus='Not Found' where gcid='GCCAPS1'");
    exec(source.connection(), "update waypoints set foundstatus=null where gcid in ('GCEXT11','GCCAPS1')");
    const QString sourceBefore = everyTable(source.connection());

    const LibraryCopy::Result r = LibraryCopy::copyCaches(source, *other, {"GC1A2B3", "GCEXT11", "GCCAPS1"});
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.added, 0);
    EXPECT_EQ(r.refreshed, 3);
    EXPECT_EQ(rowsOf(target, "select gcid, foundstatus from waypoints where gcid in ('GCEXT11','GCCAPS1') order by gcid"),
              QStringList({"gcid=GCCAPS1|foundstatus=(null)", "gcid=GCEXT11|foundstatus=Found"}));

    EXPECT_EQ(rowsOf(target, "select name, usernote, foundstatus from waypoints where gcid='GC1A2B3'"),
              QStringList{"name=Bridge renamed|usernote=Mine|foundstatus=Found"});
    EXPECT_EQ(rowsOf(target, "select waypointid from waypoints where gcid='GC1A2B3'"), rowNumber);
    EXPECT_EQ(rowsOf(target, "select count(*) from waypoints"), QStringList{"count(*)=5"});
    EXPECT_EQ(rowsOf(target, "select l.cachelistname from cacheInLists m join cacheListKeys l using (cachekeyid) "
                             "where m.gcid='GC1A2B3' order by 1"),
              QStringList({"cachelistname=Trip", "cachelistname=caches.gpx"}));
    EXPECT_EQ(rowsOf(target, "select logid, FoundBy, FoundNote from logs where gcid='GC1A2B3' order by logid"),
              QStringList({"logid=5001|FoundBy=Alice|FoundNote=Nice walk", "logid=5002|FoundBy=Carol|FoundNote=No luck, muggles",
                           "logid=5003|FoundBy=Erin|FoundNote=At last", "logid=7001|FoundBy=Dan|FoundNote=Muggled?"}));
    EXPECT_EQ(rowsOf(target, "select code, name from childwaypoints where parent='GC1A2B3' order by code"),
              QStringList({"code=MYPARK|name=My parking", "code=PK1A2B3|name=Parking (mine)", "code=S11A2B3|name=Stage"}));
    EXPECT_EQ(everyTable(source.connection()), sourceBefore);

    // Copied again, nothing doubles.
    const QString once = everyTable(target);
    EXPECT_TRUE(LibraryCopy::copyCaches(source, *other, {"GC1A2B3", "GCEXT11", "GCCAPS1"}).ok);
    EXPECT_EQ(everyTable(target), once);
}

TEST_F(LibraryCopyTest, AFailureLeavesTheOtherLibraryAsItWasAndSaysWhy)
{
    import(copyFixture("library/pocketquery.zip"));
    Library &source = lib();
    std::unique_ptr<Library> other = openOther("Other");
    ASSERT_TRUE(other) << told();
    importInto(*other, "caches.gpx");
    // The additional waypoints, written after the caches' rows, cannot be stored.
    exec(other->connection(), "create trigger no_room before insert on childwaypoints "
                              "begin select raise(abort, 'database or disk is full'); end");
    const QString before = everyTable(other->connection());

    const LibraryCopy::Result r = LibraryCopy::copyCaches(source, *other, {"GC1PQ01", "GC1PQ02"});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains("database or disk is full")) << r.message.toStdString();
    EXPECT_EQ(r.added + r.refreshed, 0);
    EXPECT_FALSE(other->connection().inTransaction());
    EXPECT_EQ(everyTable(other->connection()), before);
}

TEST_F(LibraryCopyTest, ACopyCancelledAtAnyCacheLeavesTheOtherLibraryAsItWasAndRunToItsEndIsTheWholeCopy)
{
    import(copyFixture("library/pocketquery.zip"));
    import(copyFixture("library/caches.gpx"));
    Library &source = lib();
    QStringList codes;
    for (const QString &row : rowsOf(source.connection(), "select gcid from waypoints order by gcid"))
        codes << row.mid(QStringLiteral("gcid=").size());
    codes.insert(1, "GCNONE1");   // passed over
    ASSERT_GE(codes.size(), 5);
    std::unique_ptr<Library> other = openOther("Other");
    ASSERT_TRUE(other) << told();
    importInto(*other, "caches.gpx");   // the caches it holds already are refreshed
    const qsizetype held = rowsOf(other->connection(), "select gcid from waypoints").size();
    ASSERT_GT(held, 0);
    const QString before = everyTable(other->connection());
    const QString sourceBefore = everyTable(source.connection());

    // Cancelled after each number of caches, as the progress window's Cancel does between two of them.
    for (int stop = 0; stop < codes.size(); ++stop) {
        SCOPED_TRACE("cancelled after " + std::to_string(stop) + " caches");
        LibraryCopy::CopyJob job(source, *other, codes);
        int copied = 0, changes = 0;
        QObject::connect(&job, &LibraryCopy::CopyJob::progress, &job, [&](int) {
            if (++copied == stop)
                job.cancel();
        });
        QObject::connect(other.get(), &Library::cachesWritten, &job, [&changes] { ++changes; });
        bool ended = false;
        QObject::connect(&job, &CooperativeJob::finished, &job, [&ended] { ended = true; });
        if (stop == 0) {
            job.run();
            job.cancel();   // before its first cache
        } else {
            job.runToEnd();
        }
        EXPECT_TRUE(ended);
        EXPECT_TRUE(job.result().cancelled);
        EXPECT_FALSE(job.result().ok);
        EXPECT_EQ(changes, 0);
        EXPECT_FALSE(other->connection().inTransaction());
        ASSERT_EQ(everyTable(other->connection()), before);
    }

    // To its end, the job is the whole copy, committed at once.
    LibraryCopy::CopyJob job(source, *other, codes);
    std::vector<int> percents;
    QObject::connect(&job, &LibraryCopy::CopyJob::progress, &job, [&](int percent) { percents.push_back(percent); });
    job.run();
    for (int turns = 0; turns < 10000 && job.isRunning(); ++turns)
        QCoreApplication::processEvents();
    ASSERT_FALSE(job.isRunning());
    EXPECT_TRUE(job.result().ok) << job.result().message.toStdString();
    EXPECT_FALSE(job.result().cancelled);
    EXPECT_EQ(job.result().added + job.result().refreshed, codes.size() - 1);
    EXPECT_EQ(job.result().refreshed, held);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100);
    const QString all = "select gcid from waypoints order by gcid";
    EXPECT_EQ(rowsOf(other->connection(), all), rowsOf(source.connection(), all));
    EXPECT_EQ(everyTable(source.connection()), sourceBefore);
    EXPECT_TRUE(recorder.notices.isEmpty()) << told();
}

} // namespace
