// The library when another program holds its file, when SQLite refuses a
// commit, and while it is cleaned up.
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <memory>
#include <unistd.h>

#include "CoreTest.h"
#include "LibrarySafetyFixture.h"
#include "LockHolder.h"
#include "ReadOnlyMount.h"
#include "core/database/DatabaseFiles.h"
#include "core/database/LibraryLock.h"
#include "core/database/ReadConnections.h"
#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "ShownLibrary.h"

namespace {

// Adds the check of a library on a site where nothing can be written, shared by the folder, medium
// and mount tests.
struct LibrarySafety : LibrarySafetyFixture {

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
        EXPECT_TRUE(shown().isReadOnly());
        EXPECT_EQ(shown().connection().select("select gcid from waypoints")->field("gcid"), "GCSHELF");

        // Reader handles made from the shown connection; the first is queried through the SQLite
        // API itself.
        std::unique_ptr<ReadConnections> readers = ReadConnections::open(shown().connection(), 2, 1);
        ASSERT_NE(readers, nullptr);
        sqlite3_stmt *st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(readers->at(0), "select gcid from waypoints", -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "GCSHELF");
        // The statement is finalized before the readers go, for SQLite does not close a handle
        // that still has an unfinalized statement.
        sqlite3_finalize(st);
        readers.reset();

        recorder.clear();
        // The write fails with SQLite's own read-only message.
        shown().connection().execute("insert into waypoints (waypointid, gcid) values (2, 'GCNEW')");
        EXPECT_EQ(shown().connection().errorMessage(), "attempt to write a readonly database");
        // The import is refused at once: the parser never starts, and the refusal is said.
        ThreadParseGPX::of(shown())->queue(ImportRequest{home() + "/any.gpx", "any.gpx", {}, {}});
        EXPECT_FALSE(ThreadParseGPX::of(shown())->isBusy());
        EXPECT_EQ(recorder.texts(),
                  QStringList{"The library \"Shelf\" is open for reading only, so nothing can be imported into it."});
        // Clean-up is refused as well.
        EXPECT_FALSE(tvDatabase::DatabaseCleanup(shown()));

        // No write-ahead log or shared-memory file is made beside it, before or after closing.
        EXPECT_FALSE(QFileInfo::exists(path + "-wal"));
        EXPECT_FALSE(QFileInfo::exists(path + "-shm"));
        closeShown();
        EXPECT_FALSE(QFileInfo::exists(path + "-wal"));
        EXPECT_FALSE(QFileInfo::exists(path + "-shm"));
        EXPECT_EQ(bytesOf(path), before);
    }
};


// A database of another program: a table of its own, no library table, in
// the rollback-journal mode SQLite starts with.
void makeForeignDatabase(const QString &path)
{
    // SQLITE_OPEN_CREATE makes the file; a new SQLite database is in the rollback-journal mode.
    sqlite3 *h = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(h, "create table moz_places (id integer primary key, url text);"
                              "insert into moz_places (url) values ('https://example.org/')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed before the test reads the bytes, so nothing holds the file.
    sqlite3_close(h);
}

TEST_F(LibrarySafety, ALockedLibraryIsSaidOnceAndCanBeReadOrLeft)
{
    makeLibrary("Locked", "GCLOCK");
    // Another program holds the file's write lock until released.
    OtherProgram writer(fileOf("Locked"));
    ASSERT_TRUE(writer.holdWrite());
    testSettings().name = "Locked";

    // Try again (still locked), then read it.
    recorder.answer(Notice::Answer::Action);
    // Two answers for two notices: Try Again finds the lock still held and says it again, then
    // Cancel opens the library for reading.
    recorder.answer(Notice::Answer::Cancel);
    ASSERT_TRUE(openTestLibrary());
    QStringList said = recorder.texts();
    ASSERT_EQ(said.size(), 2);
    EXPECT_TRUE(said[0].startsWith("The library \"Locked\" cannot be written: database is locked\n"))
        << said[0].toStdString();
    EXPECT_TRUE(shown().isReadOnly());
    EXPECT_EQ(shown().connection().select("select gcid from waypoints")->field("gcid"), "GCLOCK");

    // Nothing is imported into it, and nothing ends the program.
    recorder.clear();
    // As with the read-only folder, the import is refused at once and said.
    ThreadParseGPX::of(shown())->queue(ImportRequest{home() + "/any.gpx", "any.gpx", {}, {}});
    EXPECT_FALSE(ThreadParseGPX::of(shown())->isBusy());
    EXPECT_EQ(recorder.texts(),
              QStringList{"The library \"Locked\" is open for reading only, so nothing can be imported into it."});
    EXPECT_FALSE(tvDatabase::DatabaseCleanup(shown(), true));
    // The refused clean-up never asks the program to quit.
    EXPECT_TRUE(recorder.events.filter("quitRequested").isEmpty());

    // Choosing another database instead: nothing is opened, the caller offers the chooser.
    testWorkspace().show(nullptr);
    recorder.clear();
    // Alternate declines the read-only open and asks for the chooser instead.
    recorder.answer(Notice::Answer::Alternate);
    EXPECT_FALSE(openTestLibrary());
    EXPECT_TRUE(testWorkspace().chooseAnotherRequested());
    EXPECT_EQ(testWorkspace().library(), nullptr);
    // The lock is said once, with the Alternate answer.
    EXPECT_EQ(recorder.texts().size(), 1);

    // Once the other program is done, it opens as always, without a word.
    writer.release();
    recorder.clear();
    ASSERT_TRUE(openTestLibrary());
    EXPECT_FALSE(shown().isReadOnly());
    // With the lock gone, it opens for writing and no notice is shown.
    EXPECT_TRUE(recorder.texts().isEmpty());
}

TEST_F(LibrarySafety, AWriteProtectedLibraryOpensForReadingWithTheDatabasesReason)
{
    makeLibrary("Protected", "GCRO");
    WriteProtected protect(fileOf("Protected"));
    // Where a file cannot be write-protected, the test is skipped rather than failed.
    if (!protect.active())
        GTEST_SKIP() << "no way to write-protect a file here";
    testSettings().name = "Protected";
    // Cancel takes the Read Only answer.
    recorder.answer(Notice::Answer::Cancel);
    ASSERT_TRUE(openTestLibrary());
    EXPECT_EQ(recorder.texts().size(), 1);
    EXPECT_TRUE(recorder.lastText().contains("cannot be written: attempt to write a readonly database"))
        << recorder.lastText().toStdString();
    EXPECT_TRUE(shown().isReadOnly());
    EXPECT_EQ(shown().connection().select("select gcid from waypoints")->field("gcid"), "GCRO");
    // Closed while the file is still protected, before the guard goes out of scope.
    testWorkspace().show(nullptr);
}

TEST_F(LibrarySafety, ALibraryInAReadOnlyFolderOrOnAReadOnlyMediumOpensForReading)
{
    // Each pass makes Shelf afresh and makes the library folder read-only or a read-only medium
    // for that pass only.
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
    // The first look finds a read-only folder and says so; the look after Try Again finds it
    // writable, so the library opens for writing.
    SqlDatabase::setSiteProbe([&looks](const QString &) {
        return ++looks == 1 ? SqlDatabase::Site::ReadOnlyFolder : SqlDatabase::Site::Writable;
    });
    testSettings().name = "Shelf";
    recorder.answer(Notice::Answer::Action);   // Try Again
    ASSERT_TRUE(openTestLibrary());
    ASSERT_EQ(recorder.texts().size(), 1) << recorder.texts().join(" / ").toStdString();
    EXPECT_TRUE(recorder.lastText().contains("cannot be written: it is in a read-only folder"));
    EXPECT_FALSE(shown().isReadOnly());
    shown().connection().execute("insert into waypoints (waypointid, gcid) values (2, 'GCNEW')");
    EXPECT_TRUE(tvDatabase::saveChanges(shown()));
    closeShown();
    // Read from the file after closing: the two rows were committed, not left in a log.
    EXPECT_EQ(committedIn(fileOf("Shelf"), "select count(*) from waypoints"), "2");
}

TEST_F(LibrarySafety, ALibraryOnAReadOnlyMountOpensForReading)
{
    makeLibrary("Shelf", "GCSHELF");
    ReadOnlyMount mount(libraryFolder());
    // A read-only mount needs what the test machine may lack; the reason is printed with the skip.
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
    // A new library on the read-only mount is said as one that cannot be made, not as a damaged
    // one.
    EXPECT_FALSE(openTestLibrary());
    ASSERT_EQ(recorder.texts().size(), 1);
    EXPECT_TRUE(recorder.lastText().startsWith("The library \"Missing\" cannot be made: it would be in a read-only folder"))
        << recorder.lastText().toStdString();
    EXPECT_FALSE(recorder.said("damaged"));
    EXPECT_TRUE(testWorkspace().chooseAnotherRequested());   // Return
}

TEST_F(LibrarySafety, AnotherProgramsDatabaseIsRefusedAndLeftByteForByte)
{
    const QString path = home() + "/places.sqlite";
    makeForeignDatabase(path);
    const QByteArray before = bytesOf(path);
    // Bytes 18 and 19 of an SQLite file are its write and read format versions: 1 for the rollback
    // journal, 2 for write-ahead logging; the later journal-mode and -wal checks prove the open
    // did not switch it.
    ASSERT_EQ(before.mid(18, 2), QByteArray("\x01\x01", 2));   // the rollback journal's header bytes

    testSettings().name = "places";
    recorder.answer(Notice::Answer::Cancel);
    // Opened by its path, outside the library folder.
    EXPECT_FALSE(Workspace::openAsking(path, testSettings()));
    ASSERT_EQ(recorder.texts().size(), 1);
    EXPECT_TRUE(recorder.lastText().startsWith("The library \"places\" cannot be opened: "))
        << recorder.lastText().toStdString();
    EXPECT_TRUE(recorder.lastText().contains("is not a Trovella library; it stays as it is."));
    EXPECT_EQ(bytesOf(path), before);
    // The foreign file keeps its rollback-journal mode after the refusal.
    EXPECT_EQ(journalModeOf(path), "delete");
    EXPECT_FALSE(QFileInfo::exists(path + "-wal"));
}

TEST_F(LibrarySafety, AHardLinkOfTheOpenLibraryIsTheSameFileAndMeetsItsLock)
{
    makeLibrary("Open", "GCOPEN");
    testSettings().name = "Open";
    ASSERT_TRUE(openTestLibrary());
    const QString path = fileOf("Open");
    QDir(home()).mkpath("elsewhere");
    const QString twin = home() + "/elsewhere/twin.rsd";
    // A POSIX hard link: a second name for the same file, for which ::link returns 0.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(twin).constData()), 0);
    EXPECT_TRUE(DatabaseFiles::sameFile(twin, path));
    // sameFile goes by the file, not by its path: the twin is the library, a folder is not.
    EXPECT_FALSE(DatabaseFiles::sameFile(twin, home() + "/elsewhere"));
    EXPECT_TRUE(DatabaseFiles::isOpen(shown(), "Open"));

    // Its lock is the library's, under every name: a second writer of the file is refused.
    LibrarySettings settings = testSettings();
    settings.name = "twin";
    // Open through the twin's name, it meets the library's lock and is refused as held elsewhere.
    const Library::Opened opened = Library::open(twin, settings);
    EXPECT_FALSE(opened.library);
    EXPECT_EQ(opened.problem, Library::Problem::HeldElsewhere);
    LibraryLock other(twin);
    EXPECT_EQ(other.take(), LibraryLock::State::HeldElsewhere);
    // The refused open leaves no write-ahead log under the twin's name.
    EXPECT_FALSE(QFileInfo::exists(twin + "-wal"));

    // Once the library is closed, the twin's mark can be taken.
    closeShown();
    LibraryLock after(twin);
    // Once the library is closed, the same lock taken under the twin's name succeeds.
    EXPECT_EQ(after.take(), LibraryLock::State::Taken);
}

TEST_F(LibrarySafety, ASwitchWhoseChangesCannotBeSavedKeepsTheOpenLibrary)
{
    makeLibrary("First", "GC1");
    makeLibrary("Second", "GC2");
    // In rollback-journal mode a commit needs an exclusive lock, which another program's read lock
    // keeps out, so the changes cannot be saved while it reads.
    ASSERT_TRUE(useRollbackJournal(fileOf("First")));   // an older library, read by another program
    OtherProgram reader(fileOf("First"));
    ASSERT_TRUE(reader.holdRead());
    testSettings().name = "First";
    ASSERT_TRUE(openTestLibrary());
    SqlDatabase *const first = &shown().connection();
    // A change left uncommitted, which switching libraries must save first.
    shown().connection().execute("insert into waypoints (waypointid, gcid) values (2, 'GCNEW')");

    testSettings().name = "Second";
    recorder.answer(Notice::Answer::Cancel);   // "Keep This Database"
    // The save fails with the lock, so the switch is refused.
    EXPECT_FALSE(openTestLibrary());
    EXPECT_TRUE(recorder.lastText().contains("database is locked"));
    // The first library stays shown with the same connection and its change still pending in the
    // open transaction.
    EXPECT_EQ(&shown().connection(), first);
    EXPECT_TRUE(shown().connection().inTransaction());

    // With the reader gone, the same switch saves the pending change into First and opens Second
    // without a word.
    reader.release();
    recorder.clear();
    ASSERT_TRUE(openTestLibrary());
    EXPECT_TRUE(recorder.texts().isEmpty());
    EXPECT_EQ(committedIn(fileOf("First"), "select count(*) from waypoints where gcid='GCNEW'"), "1");
}

} // namespace
