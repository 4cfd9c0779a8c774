// The import when it is cancelled and when its last save fails.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <sqlite3.h>

#include "CoreTest.h"
#include "FileSizeLimit.h"
#include "ManyCaches.h"
#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"

namespace {

struct ImportFailure : CoreLibraryTest {
    ThreadParseGPX *job = LibraryManager::importThread();
    QSignalSpy started{job, &ThreadParseGPX::runStarted};
    QSignalSpy stopped{job, &ThreadParseGPX::runStopped};

    ~ImportFailure() override { job->setSliceMs(15); }

    // Starts the import of the folder, one cache per turn of the event loop,
    // and lets it run until `stored` caches of the library are reached.
    void startFolderUntil(const QString &folder, int stored)
    {
        started.clear();
        stopped.clear();
        job->setSliceMs(0);
        LibraryManager::queueFolder(folder, {});
        for (int turns = 0; turns < 2000 && count("select count(*) from waypoints") < stored; ++turns)
            QCoreApplication::processEvents();
        ASSERT_TRUE(job->isRunning());
    }
    // Cancels the run going on, as the progress sheet's Cancel does.
    void cancel()
    {
        ASSERT_EQ(started.count(), 1);
        ASSERT_TRUE(stopped.isEmpty());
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
        sqlite3_open(tvDatabase::db->databaseFile().toUtf8().constData(), &h);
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

TEST_F(ImportFailure, CancelKeepsTheFinishedDocumentsAndNothingOfTheOneItStopped)
{
    const QString folder = folderWith(manyCaches(10, "GCA"), manyCaches(60, "GCB"));
    startFolderUntil(folder, 25);
    cancel();

    EXPECT_FALSE(tvDatabase::db->inTransaction());
    expectNoLockHeld();
    EXPECT_EQ(count("select count(*) from waypoints"), 10);
    EXPECT_EQ(count("select count(*) from waypoints where gcid like 'GCB%'"), 0);
    EXPECT_EQ(members("a.gpx").size(), 10);
    EXPECT_TRUE(members("b.gpx").isEmpty());

    // Nothing of the cancelled document comes back with a later save or a quit.
    EXPECT_TRUE(tvDatabase::saveChanges());
    tvDatabase::db.reset();
    ASSERT_TRUE(tvDatabase::openDB(tvDatabase::db));
    EXPECT_EQ(count("select count(*) from waypoints"), 10);
    EXPECT_EQ(count("select count(*) from cacheinlists"), 10);
}

TEST_F(ImportFailure, CancelAfterSomeoneSavedInTheMiddleRemovesThatDocumentsRowsToo)
{
    import(writeFile("before.gpx", manyCaches(3, "GCX")));   // the library already holds caches
    const QString folder = folderWith(manyCaches(5, "GCA"), manyCaches(60, "GCB"));
    startFolderUntil(folder, 20);
    ASSERT_TRUE(tvDatabase::saveChanges());   // as a list refresh does
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    cancel();

    EXPECT_FALSE(tvDatabase::db->inTransaction());
    expectNoLockHeld();
    EXPECT_EQ(codes().size(), 8);
    EXPECT_EQ(count("select count(*) from waypoints where gcid like 'GCB%'"), 0);
    EXPECT_EQ(count("select count(*) from cacheinlists where gcid like 'GCB%'"), 0);
    EXPECT_EQ(members("before.gpx").size(), 3);
    EXPECT_EQ(members("a.gpx").size(), 5);
}

TEST_F(ImportFailure, AFullDiskAtTheLastSaveIsToldAndTheLibraryStaysWhole)
{
    const QString file = writeFile("big.gpx", manyCaches(1500, "GCF", 1000));
    tvDatabase::db->execute("insert into waypoints (waypointid, gcid) values (1, 'GCOLD')");
    ASSERT_TRUE(tvDatabase::db->commit());
    const qint64 size = QFileInfo(tvDatabase::db->databaseFile()).size();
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
    EXPECT_FALSE(tvDatabase::db->inTransaction());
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
