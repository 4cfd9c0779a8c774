// The library when another program holds its file, when SQLite refuses a
// commit, and while it is cleaned up.
#include <QFile>
#include <QFileInfo>

#include "CoreTest.h"
#include "LockHolder.h"
#include "ReadOnlyMount.h"
#include "core/database/ReadConnections.h"
#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"

namespace {

struct LibrarySafety : CoreTest {
    CountedWaits waits;   // waiting for a lock takes no time here

    QString fileOf(const QString &name) const { return libraryFolder() + "/" + name + ".rsd"; }

    void openLibrary()
    {
        ASSERT_TRUE(openTestLibrary());
        recorder.clear();
    }

    // A library with its tables and one committed cache.
    void makeLibrary(const QString &name, const QString &code)
    {
        testSettings().name = name;
        ASSERT_TRUE(openTestLibrary());
        tvDatabase::db->execute("insert into waypoints (waypointid, gcid) values (1, '" + code + "')");
        ASSERT_TRUE(tvDatabase::db->commit());
        Library::setCurrent(nullptr);
        recorder.clear();
    }

    static QByteArray bytesOf(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // "Shelf" (made before, with the cache GCSHELF) opens where nothing can be
    // written: said once, as a read-only folder; read, by the list's readers
    // too; every write refused; nothing made beside it, the file unchanged.
    void expectReadOnlyShelf()
    {
        const QString path = fileOf("Shelf");
        const QByteArray before = bytesOf(path);
        testSettings().name = "Shelf";
        ASSERT_TRUE(openTestLibrary());   // the question's default: Read Only
        ASSERT_EQ(recorder.texts().size(), 1) << recorder.texts().join(" / ").toStdString();
        EXPECT_TRUE(recorder.lastText().startsWith("The library \"Shelf\" cannot be written: it is in a read-only folder"))
            << recorder.lastText().toStdString();
        EXPECT_FALSE(recorder.said("damaged"));
        EXPECT_EQ(recorder.notices[0].message.cancelCaption, "Read Only");
        EXPECT_TRUE(tvDatabase::isReadOnly());
        EXPECT_EQ(tvDatabase::db->select("select gcid from waypoints")->field("gcid"), "GCSHELF");

        std::unique_ptr<ReadConnections> readers = ReadConnections::open(*tvDatabase::db, 2, 1);
        ASSERT_NE(readers, nullptr);
        sqlite3_stmt *st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(readers->at(0), "select gcid from waypoints", -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "GCSHELF");
        sqlite3_finalize(st);
        readers.reset();

        recorder.clear();
        tvDatabase::db->execute("insert into waypoints (waypointid, gcid) values (2, 'GCNEW')");
        EXPECT_EQ(tvDatabase::db->errorMessage(), "attempt to write a readonly database");
        LibraryManager::importThread()->queue(ImportRequest{home() + "/any.gpx", "any.gpx", {}, {}});
        EXPECT_FALSE(LibraryManager::importThread()->isBusy());
        EXPECT_EQ(recorder.texts(),
                  QStringList{"The library \"Shelf\" is open for reading only, so nothing can be imported into it."});
        EXPECT_FALSE(tvDatabase::DatabaseCleanup());

        EXPECT_FALSE(QFileInfo::exists(path + "-wal"));
        EXPECT_FALSE(QFileInfo::exists(path + "-shm"));
        tvDatabase::closeDB();
        EXPECT_FALSE(QFileInfo::exists(path + "-wal"));
        EXPECT_FALSE(QFileInfo::exists(path + "-shm"));
        EXPECT_EQ(bytesOf(path), before);
    }
};

// ---------------------------------------------------------------- saving

TEST_F(LibrarySafety, AReaderNeverBlocksASaveAndAWriterIsWaitedForThenTold)
{
    openLibrary();
    const QString path = tvDatabase::db->databaseFile();
    EXPECT_EQ(tvDatabase::db->select("PRAGMA journal_mode")->idxField(1), "wal");
    EXPECT_EQ(tvDatabase::db->select("PRAGMA synchronous")->idxField(1), "2") << "full";

    {   // A backup reading the file: the save goes through at once.
        OtherProgram reader(path);
        ASSERT_TRUE(reader.holdRead());
        waits.reset();
        tvDatabase::db->execute("insert into waypoints (waypointid, gcid) values (7, 'GC7')");
        EXPECT_TRUE(tvDatabase::saveChanges());
        EXPECT_EQ(waits.waits(), 0);
        EXPECT_TRUE(recorder.texts().isEmpty());
        EXPECT_EQ(committedIn(path, "select gcid from waypoints where waypointid=7"), "GC7");
        reader.release();
    }
    {   // A second writer is waited for, then the write fails with SQLite's reason.
        OtherProgram writer(path);
        ASSERT_TRUE(writer.holdWrite());
        tvDatabase::db->execute("insert into waypoints (waypointid, gcid) values (8, 'GC8')");
        EXPECT_TRUE(tvDatabase::db->errorIsLock());
        EXPECT_EQ(waits.waitedMs(), SqlDatabase::defaultBusyWait());
        writer.release();
    }

    // The program's end leaves one file.
    tvDatabase::closeDB();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(path + "-wal"));
    EXPECT_FALSE(QFileInfo::exists(path + "-shm"));
    EXPECT_EQ(committedIn(path, "select count(*) from waypoints"), "1");
}

TEST_F(LibrarySafety, ASaveBlockedByAReaderSaysSoKeepsTheChangesAndCanBeTriedAgain)
{
    // An older library, opened while another program reads it, keeps its
    // rollback journal: there the reader blocks the save.
    makeLibrary("Older", "GC1");
    ASSERT_TRUE(useRollbackJournal(fileOf("Older")));
    const QString path = fileOf("Older");
    OtherProgram reader(path);
    ASSERT_TRUE(reader.holdRead());
    openLibrary();
    ASSERT_EQ(journalModeOf(path), "delete");
    tvDatabase::db->execute("insert into waypoints (waypointid, gcid) values (7, 'GC7')");

    // The user first waits, then tries again (without waiting): still locked,
    // which is said, then gives up.
    recorder.answer(Notice::Answer::Action);
    recorder.answer(Notice::Answer::Cancel);
    waits.reset();
    EXPECT_FALSE(tvDatabase::saveChanges());
    EXPECT_EQ(waits.waitedMs(), SqlDatabase::defaultBusyWait()) << "only the first try waited";
    const QStringList shown = recorder.texts();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].contains("could not be saved: database is locked")) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].contains("still could not be saved: database is locked")) << shown[1].toStdString();
    EXPECT_EQ(recorder.notices[0].message.defaultAnswer, Notice::Answer::Cancel) << "Return keeps them for now";
    EXPECT_TRUE(shown[0].contains("Another program is using the library file"));
    EXPECT_TRUE(tvDatabase::db->inTransaction());   // nothing was thrown away
    EXPECT_EQ(tvDatabase::db->select("select gcid from waypoints where waypointid=7")->field("gcid"), "GC7");

    // Without asking, a lock only defers the save.
    recorder.clear();
    EXPECT_FALSE(tvDatabase::saveChangesQuietly());
    EXPECT_TRUE(recorder.texts().isEmpty());
    EXPECT_TRUE(tvDatabase::db->inTransaction());

    reader.release();
    EXPECT_TRUE(tvDatabase::saveChanges());
    EXPECT_TRUE(recorder.texts().isEmpty());
    EXPECT_EQ(committedIn(path, "select gcid from waypoints where waypointid=7"), "GC7");
}

TEST_F(LibrarySafety, ASaveThatSQLiteRefusesIsShownOnceAndTheLibraryKeepsWhatWasSaved)
{
    openLibrary();
    const QString path = tvDatabase::db->databaseFile();
    tvDatabase::db->execute("insert into waypoints (waypointid, gcid) values (1, 'GC1');"
                            "create table guard (id integer primary key);"
                            "create table pending (g integer references guard(id) deferrable initially deferred)");
    ASSERT_TRUE(tvDatabase::db->commit());
    tvDatabase::db->execute("PRAGMA foreign_keys=ON");
    tvDatabase::db->execute("insert into waypoints (waypointid, gcid) values (2, 'GC2');"
                            "insert into pending values (99)");   // refused only when committed

    EXPECT_FALSE(tvDatabase::saveChanges("The import of x.gpx could not be finished."));
    ASSERT_EQ(recorder.texts().size(), 1);
    const QString text = recorder.lastText();
    EXPECT_TRUE(text.startsWith("The import of x.gpx could not be finished.\n"));
    EXPECT_TRUE(text.contains("could not be stored: FOREIGN KEY constraint failed")) << text.toStdString();
    EXPECT_TRUE(text.contains("The library holds what was saved before."));
    // Consistent: the connection holds what the file holds, and no lock stays.
    EXPECT_FALSE(tvDatabase::db->inTransaction());
    EXPECT_EQ(tvDatabase::db->select("select count(*) from waypoints")->idxField(1), "1");
    OtherProgram writer(path);
    EXPECT_TRUE(writer.holdWrite());
    writer.release();
}

// ---------------------------------------------------------------- opening a library that cannot be written

TEST_F(LibrarySafety, ALockedLibraryIsSaidOnceAndCanBeReadOrLeft)
{
    makeLibrary("Locked", "GCLOCK");
    OtherProgram writer(fileOf("Locked"));
    ASSERT_TRUE(writer.holdWrite());
    testSettings().name = "Locked";

    // Try again (still locked), then read it.
    recorder.answer(Notice::Answer::Action);
    recorder.answer(Notice::Answer::Cancel);
    ASSERT_TRUE(openTestLibrary());
    QStringList shown = recorder.texts();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].startsWith("The library \"Locked\" cannot be written: database is locked\n"))
        << shown[0].toStdString();
    EXPECT_TRUE(tvDatabase::isReadOnly());
    EXPECT_EQ(tvDatabase::db->select("select gcid from waypoints")->field("gcid"), "GCLOCK");

    // Nothing is imported into it, and nothing ends the program.
    recorder.clear();
    LibraryManager::importThread()->queue(ImportRequest{home() + "/any.gpx", "any.gpx", {}, {}});
    EXPECT_FALSE(LibraryManager::importThread()->isBusy());
    EXPECT_EQ(recorder.texts(),
              QStringList{"The library \"Locked\" is open for reading only, so nothing can be imported into it."});
    EXPECT_FALSE(tvDatabase::DatabaseCleanup(true));
    EXPECT_TRUE(recorder.events.filter("quitRequested").isEmpty());

    // Choosing another database instead: nothing is opened, the caller offers the chooser.
    Library::setCurrent(nullptr);
    recorder.clear();
    recorder.answer(Notice::Answer::Alternate);
    EXPECT_FALSE(openTestLibrary());
    EXPECT_TRUE(tvDatabase::chooseAnotherRequested());
    EXPECT_EQ(tvDatabase::db, nullptr);
    EXPECT_EQ(recorder.texts().size(), 1);

    // Once the other program is done, it opens as always, without a word.
    writer.release();
    recorder.clear();
    ASSERT_TRUE(openTestLibrary());
    EXPECT_FALSE(tvDatabase::isReadOnly());
    EXPECT_TRUE(recorder.texts().isEmpty());
}

TEST_F(LibrarySafety, AWriteProtectedLibraryOpensForReadingWithTheDatabasesReason)
{
    makeLibrary("Protected", "GCRO");
    WriteProtected protect(fileOf("Protected"));
    if (!protect.active())
        GTEST_SKIP() << "no way to write-protect a file here";
    testSettings().name = "Protected";
    recorder.answer(Notice::Answer::Cancel);
    ASSERT_TRUE(openTestLibrary());
    EXPECT_EQ(recorder.texts().size(), 1);
    EXPECT_TRUE(recorder.lastText().contains("cannot be written: attempt to write a readonly database"))
        << recorder.lastText().toStdString();
    EXPECT_TRUE(tvDatabase::isReadOnly());
    EXPECT_EQ(tvDatabase::db->select("select gcid from waypoints")->field("gcid"), "GCRO");
    Library::setCurrent(nullptr);
}

TEST_F(LibrarySafety, ALibraryInAReadOnlyFolderOrOnAReadOnlyMediumOpensForReading)
{
    for (const SqlDatabase::Site where : {SqlDatabase::Site::ReadOnlyFolder, SqlDatabase::Site::ReadOnlyMedium}) {
        SCOPED_TRACE(where == SqlDatabase::Site::ReadOnlyFolder ? "folder" : "medium");
        makeLibrary("Shelf", "GCSHELF");
        ReadOnlySite site(libraryFolder(), where);
        expectReadOnlyShelf();
    }
}

TEST_F(LibrarySafety, ATryAgainOnceTheFolderTakesFilesOpensTheLibraryForWriting)
{
    makeLibrary("Shelf", "GCSHELF");
    ReadOnlySite restored(libraryFolder(), SqlDatabase::Site::ReadOnlyFolder);   // the real look again at the end
    int looks = 0;   // the folder takes files from the second look on, as after a chmod
    SqlDatabase::setSiteProbe([&looks](const QString &) {
        return ++looks == 1 ? SqlDatabase::Site::ReadOnlyFolder : SqlDatabase::Site::Writable;
    });
    testSettings().name = "Shelf";
    recorder.answer(Notice::Answer::Action);   // Try Again
    ASSERT_TRUE(openTestLibrary());
    ASSERT_EQ(recorder.texts().size(), 1) << recorder.texts().join(" / ").toStdString();
    EXPECT_TRUE(recorder.lastText().contains("cannot be written: it is in a read-only folder"));
    EXPECT_FALSE(tvDatabase::isReadOnly());
    tvDatabase::db->execute("insert into waypoints (waypointid, gcid) values (2, 'GCNEW')");
    EXPECT_TRUE(tvDatabase::saveChanges());
    tvDatabase::closeDB();
    EXPECT_EQ(committedIn(fileOf("Shelf"), "select count(*) from waypoints"), "2");
}

TEST_F(LibrarySafety, ALibraryOnAReadOnlyMountOpensForReading)
{
    makeLibrary("Shelf", "GCSHELF");
    ReadOnlyMount mount(libraryFolder());
    if (!mount.active())
        GTEST_SKIP() << "no read-only mount here: " << mount.whyNot().toStdString();
    expectReadOnlyShelf();
}

TEST_F(LibrarySafety, ANewLibraryInAReadOnlyFolderIsSaidAsSuch)
{
    makeLibrary("Shelf", "GCSHELF");
    ReadOnlyMount mount(libraryFolder());
    if (!mount.active())
        GTEST_SKIP() << "no read-only mount here: " << mount.whyNot().toStdString();
    testSettings().name = "Missing";
    EXPECT_FALSE(openTestLibrary());
    ASSERT_EQ(recorder.texts().size(), 1);
    EXPECT_TRUE(recorder.lastText().startsWith("The library \"Missing\" cannot be made: it would be in a read-only folder"))
        << recorder.lastText().toStdString();
    EXPECT_FALSE(recorder.said("damaged"));
    EXPECT_TRUE(tvDatabase::chooseAnotherRequested());   // Return
}

TEST_F(LibrarySafety, ASwitchWhoseChangesCannotBeSavedKeepsTheOpenLibrary)
{
    makeLibrary("First", "GC1");
    makeLibrary("Second", "GC2");
    ASSERT_TRUE(useRollbackJournal(fileOf("First")));   // an older library, read by another program
    OtherProgram reader(fileOf("First"));
    ASSERT_TRUE(reader.holdRead());
    testSettings().name = "First";
    ASSERT_TRUE(openTestLibrary());
    SqlDatabase *const first = tvDatabase::db.get();
    tvDatabase::db->execute("insert into waypoints (waypointid, gcid) values (2, 'GCNEW')");

    testSettings().name = "Second";
    recorder.answer(Notice::Answer::Cancel);   // "Keep This Database"
    EXPECT_FALSE(openTestLibrary());
    EXPECT_TRUE(recorder.lastText().contains("database is locked"));
    EXPECT_EQ(tvDatabase::db.get(), first);
    EXPECT_TRUE(tvDatabase::db->inTransaction());

    reader.release();
    recorder.clear();
    ASSERT_TRUE(openTestLibrary());
    EXPECT_TRUE(recorder.texts().isEmpty());
    EXPECT_EQ(committedIn(fileOf("First"), "select count(*) from waypoints where gcid='GCNEW'"), "1");
}

// ---------------------------------------------------------------- clean-up

TEST(Compaction, IsWorthItOnlyForPagesFreedInEarnest)
{
    const struct {
        qint64 free, pages;
        bool worth;
    } cases[] = {
        {0, 10, false},         {0, 170000, false},   // nothing deleted: 700 MB rewritten for nothing
        {3, 170000, false},     {255, 170000, false},
        {256, 170000, true},    {1, 50, true},        // a small library with a deletion
        {2, 100, true},         {1, 101, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tvDatabase::compactionWorthwhile(c.free, c.pages), c.worth) << c.free << "/" << c.pages;
}

TEST_F(LibrarySafety, CleanupCompactsOnlyWhenPagesWereFreedUnlessTheUserAsks)
{
    openLibrary();
    SqlDatabase &db = *tvDatabase::db;
    const auto freePages = [&] { return db.select("pragma freelist_count")->idxField(1).toInt(); };
    // A cache a page: 2000 pages.
    const int pageSize = db.select("pragma page_size")->idxField(1).toInt();
    for (int i = 0; i < 2000; ++i)
        db.execute(QString("insert into waypoints (waypointid, gcid, longdesc) values (%1, 'GC%1', '%2')")
                       .arg(i)
                       .arg(QString(pageSize * 3 / 4, 'x')));
    ASSERT_TRUE(db.commit());

    // A few loose pages in a large file: left alone.
    db.execute("delete from waypoints where waypointid < 5");
    ASSERT_TRUE(db.commit());
    const int few = freePages();
    ASSERT_GT(few, 0);
    EXPECT_TRUE(tvDatabase::DatabaseCleanup());
    EXPECT_GT(freePages(), 0);
    EXPECT_LE(freePages(), few);

    // Optimize always compacts.
    EXPECT_TRUE(tvDatabase::DatabaseCleanup(true));
    EXPECT_EQ(freePages(), 0);

    // Pages freed by a real deletion are given back.
    db.execute("delete from waypoints where waypointid >= 1000");
    ASSERT_TRUE(db.commit());
    ASSERT_GT(freePages(), 100);
    EXPECT_TRUE(tvDatabase::DatabaseCleanup());
    EXPECT_EQ(freePages(), 0);
    EXPECT_TRUE(recorder.texts().isEmpty());
}

TEST_F(LibrarySafety, ACleanupBlockedByAReaderUndoesItsOwnChangesAndKeepsTheUsers)
{
    makeLibrary("Older", "GCX");
    const QString path = fileOf("Older");
    {
        SqlDatabase raw;
        raw.setDatabaseFile(path);
        ASSERT_TRUE(raw.connect());
        raw.execute("delete from waypoints");
        raw.execute("insert into waypoints (waypointid, gcid, terrain) values (1, 'GC1', '')");
        ASSERT_TRUE(raw.commit());
    }
    ASSERT_TRUE(useRollbackJournal(path));   // an older library, read by another program
    OtherProgram reader(path);
    ASSERT_TRUE(reader.holdRead());
    openLibrary();

    // At start-up or after an import: silent, no waiting, nothing pending afterwards.
    waits.reset();
    EXPECT_FALSE(tvDatabase::DatabaseCleanup());
    EXPECT_TRUE(recorder.texts().isEmpty());
    EXPECT_EQ(waits.waits(), 0);
    EXPECT_FALSE(tvDatabase::db->inTransaction());

    // Asked for by the user: said, with the reason.
    EXPECT_FALSE(tvDatabase::DatabaseCleanup(true));
    ASSERT_EQ(recorder.texts().size(), 1);
    EXPECT_EQ(recorder.lastText(), "The library could not be cleaned up: database is locked");
    EXPECT_FALSE(tvDatabase::db->inTransaction());

    reader.release();
    EXPECT_EQ(committedIn(path, "select terrain from waypoints"), "");
}

TEST_F(LibrarySafety, ACleanupBesideAnOpenStatementReportsItsFailure)
{
    openLibrary();
    for (int i = 0; i < 300; ++i)
        tvDatabase::db->execute(QString("insert into waypoints (waypointid, gcid) values (%1, 'GC%1')").arg(i));
    auto rows = tvDatabase::db->select("select gcid from waypoints");   // someone reading, not finished
    ASSERT_FALSE(rows->eof());
    EXPECT_FALSE(tvDatabase::DatabaseCleanup(true));
    EXPECT_TRUE(recorder.lastText().contains("SQL statements in progress")) << recorder.lastText().toStdString();
    rows.reset();
    recorder.clear();
    EXPECT_TRUE(tvDatabase::DatabaseCleanup(true));
    EXPECT_TRUE(recorder.texts().isEmpty());
}

} // namespace
