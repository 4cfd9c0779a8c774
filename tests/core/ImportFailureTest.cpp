// The import when it is cancelled and when its last save fails.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QPointer>
#include <QSignalSpy>
#include <cstring>
#include <sqlite3.h>

#include "CoreTest.h"
#include "FileSizeLimit.h"
#include "ManyCaches.h"
#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"

namespace {

struct ImportFailure : CoreLibraryTest {
    // The open library's import job (gone when a test closes the library).
    QPointer<ThreadParseGPX> job = ThreadParseGPX::of(lib());
    QSignalSpy started{job, &ThreadParseGPX::runStarted};
    QSignalSpy stopped{job, &ThreadParseGPX::runStopped};

    ~ImportFailure() override
    {
        if (job)
            job->setSliceMs(15);
    }

    // Starts the import of the folder, one cache per turn of the event loop,
    // and lets it run until `stored` caches of the library are reached.
    void startFolderUntil(const QString &folder, int stored)
    {
        started.clear();
        stopped.clear();
        job->setSliceMs(0);
        LibraryManager::queueFolder(lib(), folder, {});
        for (int turns = 0; turns < 2000 && count("select count(*) from waypoints") < stored; ++turns)
            QCoreApplication::processEvents();
        ASSERT_TRUE(job->isRunning());
    }
    // Cancels the run going on, as the progress sheet's Cancel does.
    void cancel()
    {
        ASSERT_EQ(started.count(), 1);
        job->cancel();
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        EXPECT_FALSE(job->isBusy());
        EXPECT_FALSE(stopped.isEmpty());
    }
    // Another program can take the write lock: none is left held.
    static void expectNoLockHeld()
    {
        sqlite3 *h = nullptr;
        sqlite3_open(lib().connection().databaseFile().toUtf8().constData(), &h);
        EXPECT_EQ(sqlite3_exec(h, "BEGIN IMMEDIATE; ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(h);
    }
    QString folderWith(const QByteArray &first, const QByteArray &second) const
    {
        QDir(home()).mkpath("pq");
        writeFile("pq/a.gpx", first);
        writeFile("pq/b.gpx", second);
        return home() + "/pq";
    }
};

TEST_F(ImportFailure, CancelLeavesTheLibraryAsItWasListsIncluded)
{
    import(writeFile("before.gpx", manyCaches(3, "GCX")));
    const QString before = snapshot();
    const QString folder = folderWith(manyCaches(10, "GCA"), manyCaches(60, "GCB"));
    startFolderUntil(folder, 25);
    job->cancel();
    // At once, before the run's end comes round (a quit may follow straight away).
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(lib().connection().inTransaction());
    cancel();

    EXPECT_FALSE(lib().connection().inTransaction());
    expectNoLockHeld();
    // Neither the document it stopped nor the one it had finished, nor their lists.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(lists(), QStringList{"before.gpx"});

    // Nothing of the cancelled import comes back with a later save or a quit.
    EXPECT_TRUE(tvDatabase::saveChanges(lib()));
    TestLibrary::release();
    ASSERT_TRUE(TestLibrary::open());
    EXPECT_EQ(snapshot(), before);

    // The same folder again makes its lists under their own names.
    import(folder);
    EXPECT_EQ(lists(), QStringList({"before.gpx", "a.gpx", "b.gpx"}));
}

// Into a library without caches the rows go in before the indexes of their
// logs, attributes and trackables, which are made at the document's end: a
// program stopped dead meanwhile, and a cancel, leave the library as it was,
// its indexes whole; the end leaves the indexes a new library has.
TEST_F(ImportFailure, IntoALibraryWithoutCachesAKillOrACancelLeavesItsIndexesAndTheEndMakesThem)
{
    const auto indexesOf = [](sqlite3 *h) {
        QStringList out;
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h, "select name||': '||ifnull(sql,'') from sqlite_master where type='index' order by name", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return out;
    };
    const QStringList whole = indexesOf(lib().connection().handle());
    ASSERT_TRUE(whole.join('\n').contains("logs_gcid_date: ")) << whole.join('\n').toStdString();
    const QString folder = folderWith(manyCaches(10, "GCA"), manyCaches(60, "GCB"));
    startFolderUntil(folder, 3);
    EXPECT_FALSE(indexesOf(lib().connection().handle()).join('\n').contains("logs_gcid_date: ")) << "set aside while the rows go in";

    // Stopped dead now: the file and its write-ahead log as they are, opened as the next start opens them.
    const QString file = lib().connection().databaseFile(), dead = home() + "/dead.rsd";
    ASSERT_TRUE(QFile::copy(file, dead));
    if (QFileInfo::exists(file + "-wal")) {
        ASSERT_TRUE(QFile::copy(file + "-wal", dead + "-wal"));
    }
    sqlite3 *h = nullptr;
    ASSERT_EQ(sqlite3_open(dead.toUtf8().constData(), &h), SQLITE_OK);
    EXPECT_EQ(indexesOf(h), whole);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, "select count(*) from waypoints", -1, &st, nullptr);
    EXPECT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 0);
    sqlite3_finalize(st);
    sqlite3_close(h);

    cancel();
    EXPECT_EQ(indexesOf(lib().connection().handle()), whole);
    EXPECT_EQ(count("select count(*) from waypoints"), 0);

    import(folder);
    EXPECT_EQ(count("select count(*) from waypoints"), 70);
    EXPECT_EQ(indexesOf(lib().connection().handle()), whole);
    EXPECT_FALSE(lib().connection().inTransaction());
}

// Others may try to save while an import runs (a list refresh does): the
// document's work stays pending, and a cancel then still takes back all it did, the caches it refreshed and the additional
// waypoints it replaced included.
TEST_F(ImportFailure, CancelAfterSomeoneSavedInTheMiddleUndoesTheRefreshesToo)
{
    import(writeFile("before.gpx", manyCaches(3, "GCX")));
    ASSERT_TRUE(LibraryManager::createPlaylist(lib(), "Trip"));
    LibraryManager::AddWaypointToPlaylist(lib(), "GCX0001", "Trip");
    lib().connection().execute("update waypoints set usernote='mine', foundstatus='Found' where gcid='GCX0000';"
                            "insert into childwaypoints (code,parent,name,usermade) values ('PKX0001','GCX0001','Old',0),"
                            "('MYX0001','GCX0001','Mine',1);"
                            "insert into logs (logid,gcid,FoundNote) values (1,'GCX0002','old log')");
    ASSERT_TRUE(lib().connection().commit());
    const QString before = snapshot();

    // The companion file replaces GCX0001's waypoints, the first file refreshes
    // the three caches (with a log), the second adds many.
    QDir(home()).mkpath("pq");
    writeFile("pq/a-wpts.gpx", "<?xml version=\"1.0\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/0\">"
                               "<wpt lat=\"1\" lon=\"2\"><name>S1X0001</name><desc>New</desc></wpt></gpx>");
    QByteArray refresh = manyCaches(3, "GCX", 40);
    refresh.replace("<name>GCX0002</name>", "<name>GCX0002</name><groundspeak:cache xmlns:groundspeak="
                                            "\"http://www.groundspeak.com/cache/1/0\"><groundspeak:logs><groundspeak:log "
                                            "id=\"1\"><groundspeak:text>new version</groundspeak:text></groundspeak:log>"
                                            "</groundspeak:logs></groundspeak:cache>");
    writeFile("pq/b.gpx", refresh);
    writeFile("pq/c.gpx", manyCaches(60, "GCC"));
    recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
    startFolderUntil(home() + "/pq", 3 + 20);
    ASSERT_EQ(value("select foundnote from logs where logid=1"), "new version");
    // A list refresh saves what is pending in passing: the document's work is not its to save.
    EXPECT_FALSE(tvDatabase::saveChanges(lib()));
    EXPECT_TRUE(lib().connection().inTransaction());
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    cancel();

    EXPECT_FALSE(lib().connection().inTransaction());
    expectNoLockHeld();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(lists(), QStringList({"before.gpx", "Trip"}));
}

// A document that turns out broken after it refreshed caches leaves nothing
// of itself; the documents before it stay.
TEST_F(ImportFailure, ABrokenDocumentUndoesItsRefreshesAndTheOthersStay)
{
    import(writeFile("before.gpx", manyCaches(3, "GCX")));
    lib().connection().execute("update waypoints set usernote='mine' where gcid='GCX0000'");
    ASSERT_TRUE(lib().connection().commit());
    const QString waypointsBefore = value("select group_concat(quote(descstring)||quote(usernote)) from waypoints");
    QByteArray broken = manyCaches(3, "GCX", 40);
    broken.chop(int(strlen("</gpx>\n")));
    recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
    import(folderWith(manyCaches(4, "GCA"), broken + "<wpt>"));

    ASSERT_EQ(recorder.texts().size(), 1) << recorder.texts().join(" | ").toStdString();
    EXPECT_TRUE(recorder.texts()[0].startsWith("Unable to load: b.gpx\n"));
    EXPECT_EQ(lists(), QStringList({"before.gpx", "a.gpx"}));
    EXPECT_EQ(members("a.gpx").size(), 4);
    EXPECT_EQ(value("select group_concat(quote(descstring)||quote(usernote)) from waypoints where gcid like 'GCX%'"),
              waypointsBefore);
}

TEST_F(ImportFailure, AFullDiskAtTheLastSaveIsToldAndTheLibraryStaysWhole)
{
    const QString file = writeFile("big.gpx", manyCaches(1500, "GCF", 1000));
    lib().connection().execute("insert into waypoints (waypointid, gcid) values (1, 'GCOLD')");
    ASSERT_TRUE(lib().connection().commit());
    const qint64 size = QFileInfo(lib().connection().databaseFile()).size();
    {
        FileSizeLimit limit(size + 256 * 1024);   // far less than 1500 caches need
        import(file);
    }
    const QStringList told = recorder.texts();
    ASSERT_EQ(told.size(), 1) << told.join(" / ").toStdString();
    EXPECT_TRUE(told[0].startsWith("The import of big.gpx could not be finished.\n")) << told[0].toStdString();
    // SQLite's own reason: a write beyond the limit fails as "disk I/O error" or "database or disk is full".
    EXPECT_TRUE(told[0].contains(QRegularExpression("could not be stored: (disk I/O error|database or disk is full)\n")))
        << told[0].toStdString();
    EXPECT_TRUE(told[0].contains("The library holds what was saved before."));

    // What the connection shows is what the file holds: the old cache, no half import.
    EXPECT_FALSE(lib().connection().inTransaction());
    EXPECT_EQ(codes(), QStringList{"GCOLD"});
    EXPECT_EQ(value("pragma integrity_check"), "ok");
    expectNoLockHeld();

    // With room again the same file imports whole.
    recorder.clear();
    import(file);
    EXPECT_TRUE(recorder.notices.isEmpty()) << recorder.texts().join(" / ").toStdString();
    EXPECT_EQ(codes().size(), 1501);
}

} // namespace
