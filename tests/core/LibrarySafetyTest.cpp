// The library when another program holds its file, when SQLite refuses a
// commit, and while it is cleaned up.
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <memory>
#include <unistd.h>

#include "CoreTest.h"
#include "LockHolder.h"
#include "ReadOnlyMount.h"
#include "core/database/DatabaseFiles.h"
#include "core/database/LibraryLock.h"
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
        ASSERT_TRUE(TestLibrary::open());
        recorder.clear();
    }

    // A library with its tables and one committed cache.
    void makeLibrary(const QString &name, const QString &code)
    {
        testSettings().name = name;
        ASSERT_TRUE(TestLibrary::open());
        lib().connection().execute("insert into waypoints (waypointid, gcid) values (1, '" + code + "')");
        ASSERT_TRUE(lib().connection().commit());
        TestLibrary::release();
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
    const QString path = lib().connection().databaseFile();
    EXPECT_EQ(lib().connection().select("PRAGMA journal_mode")->idxField(1), "wal");
    EXPECT_EQ(lib().connection().select("PRAGMA synchronous")->idxField(1), "2") << "full";

    {   // A backup reading the file: the save goes through at once.
        OtherProgram reader(path);
        ASSERT_TRUE(reader.holdRead());
        waits.reset();
        lib().connection().execute("insert into waypoints (waypointid, gcid) values (7, 'GC7')");
        EXPECT_TRUE(tvDatabase::saveChanges(lib()));
        EXPECT_EQ(waits.waits(), 0);
        EXPECT_TRUE(recorder.texts().isEmpty());
        EXPECT_EQ(committedIn(path, "select gcid from waypoints where waypointid=7"), "GC7");
        reader.release();
    }
    {   // A second writer is waited for, then the write fails with SQLite's reason.
        OtherProgram writer(path);
        ASSERT_TRUE(writer.holdWrite());
        lib().connection().execute("insert into waypoints (waypointid, gcid) values (8, 'GC8')");
        EXPECT_TRUE(lib().connection().errorIsLock());
        EXPECT_EQ(waits.waitedMs(), SqlDatabase::defaultBusyWait());
        writer.release();
    }

    // The program's end leaves one file.
    TestLibrary::close();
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
    lib().connection().execute("insert into waypoints (waypointid, gcid) values (7, 'GC7')");

    // The user first waits, then tries again (without waiting): still locked,
    // which is said, then gives up.
    recorder.answer(Notice::Answer::Action);
    recorder.answer(Notice::Answer::Cancel);
    waits.reset();
    EXPECT_FALSE(tvDatabase::saveChanges(lib()));
    EXPECT_EQ(waits.waitedMs(), SqlDatabase::defaultBusyWait()) << "only the first try waited";
    const QStringList shown = recorder.texts();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].contains("could not be saved: database is locked")) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].contains("still could not be saved: database is locked")) << shown[1].toStdString();
    EXPECT_EQ(recorder.notices[0].message.defaultAnswer, Notice::Answer::Cancel) << "Return keeps them for now";
    EXPECT_TRUE(shown[0].contains("Another program is using the library file"));
    EXPECT_TRUE(lib().connection().inTransaction());   // nothing was thrown away
    EXPECT_EQ(lib().connection().select("select gcid from waypoints where waypointid=7")->field("gcid"), "GC7");

    // Without asking, a lock only defers the save.
    recorder.clear();
    EXPECT_FALSE(tvDatabase::saveChangesQuietly(lib()));
    EXPECT_TRUE(recorder.texts().isEmpty());
    EXPECT_TRUE(lib().connection().inTransaction());

    reader.release();
    EXPECT_TRUE(tvDatabase::saveChanges(lib()));
    EXPECT_TRUE(recorder.texts().isEmpty());
    EXPECT_EQ(committedIn(path, "select gcid from waypoints where waypointid=7"), "GC7");
}

TEST_F(LibrarySafety, ASaveThatSQLiteRefusesIsShownOnceAndTheLibraryKeepsWhatWasSaved)
{
    openLibrary();
    const QString path = lib().connection().databaseFile();
    lib().connection().execute("insert into waypoints (waypointid, gcid) values (1, 'GC1');"
                            "create table guard (id integer primary key);"
                            "create table pending (g integer references guard(id) deferrable initially deferred)");
    ASSERT_TRUE(lib().connection().commit());
    lib().connection().execute("PRAGMA foreign_keys=ON");
    lib().connection().execute("insert into waypoints (waypointid, gcid) values (2, 'GC2');"
                            "insert into pending values (99)");   // refused only when committed

    EXPECT_FALSE(tvDatabase::saveChanges(lib(), "The import of x.gpx could not be finished."));
    ASSERT_EQ(recorder.texts().size(), 1);
    const QString text = recorder.lastText();
    EXPECT_TRUE(text.startsWith("The import of x.gpx could not be finished.\n"));
    EXPECT_TRUE(text.contains("could not be stored: FOREIGN KEY constraint failed")) << text.toStdString();
    EXPECT_TRUE(text.contains("The library holds what was saved before."));
    // Consistent: the connection holds what the file holds, and no lock stays.
    EXPECT_FALSE(lib().connection().inTransaction());
    EXPECT_EQ(lib().connection().select("select count(*) from waypoints")->idxField(1), "1");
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

// ---------------------------------------------------------------- what an open finds, asking nothing

namespace {

// A database of another program: a table of its own, no library table, in
// the rollback-journal mode SQLite starts with.
void makeForeignDatabase(const QString &path)
{
    sqlite3 *h = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(h, "create table moz_places (id integer primary key, url text);"
                              "insert into moz_places (url) values ('https://example.org/')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(h);
}

} // namespace

TEST_F(LibrarySafety, OpenAsksNothingAndSaysWhatItFound)
{
    using Problem = Library::Problem;
    struct Case {
        const char *what;
        Problem problem;
        SqlDatabase::Site site;   // of an unwritable library
        Library::OpenOptions options;
    };
    const Library::OpenOptions plain;
    Library::OpenOptions readOnly;
    readOnly.readOnly = true;
    Library::OpenOptions noCreate;
    noCreate.create = false;
    const Case cases[] = {
        {"read-only folder", Problem::Unwritable, SqlDatabase::Site::ReadOnlyFolder, plain},
        {"read-only medium", Problem::Unwritable, SqlDatabase::Site::ReadOnlyMedium, plain},
        {"another Trovella writing", Problem::HeldElsewhere, SqlDatabase::Site::Writable, plain},
        {"another program writing", Problem::Unwritable, SqlDatabase::Site::Writable, plain},
        {"damaged", Problem::Damaged, SqlDatabase::Site::Writable, plain},
        {"a text file", Problem::NotALibrary, SqlDatabase::Site::Writable, plain},
        {"another program's database", Problem::NotALibrary, SqlDatabase::Site::Writable, plain},
        {"another program's database, read only", Problem::NotALibrary, SqlDatabase::Site::Writable, readOnly},
        {"lacking, read only", Problem::Lacking, SqlDatabase::Site::Writable, readOnly},
        {"missing", Problem::Missing, SqlDatabase::Site::Writable, noCreate},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString what = QString::fromLatin1(c.what);
        const QString path = fileOf("Judged");
        QFile::remove(path);
        std::unique_ptr<ReadOnlySite> site;
        std::unique_ptr<LibraryLock> otherTrovella;
        std::unique_ptr<OtherProgram> otherProgram;
        if (what == "read-only folder" || what == "read-only medium" || what == "another Trovella writing"
            || what == "another program writing")
            makeLibrary("Judged", "GCJUDGE");
        if (what.startsWith("read-only"))
            site = std::make_unique<ReadOnlySite>(libraryFolder(), c.site);
        if (what == "another Trovella writing") {
            otherTrovella = std::make_unique<LibraryLock>(path);
            ASSERT_EQ(otherTrovella->take(), LibraryLock::State::Taken);
        }
        if (what == "another program writing") {
            otherProgram = std::make_unique<OtherProgram>(path);
            ASSERT_TRUE(otherProgram->holdWrite());
        }
        if (what == "damaged") {
            makeLibrary("Judged", "GCJUDGE");
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.seek(100);   // the table of tables' page, after the file's header
            f.write(QByteArray(4000, '\xff'));
        }
        if (what == "a text file") {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("Dear reader, this is no library at all.\n").repeated(200));
        }
        if (what.startsWith("another program's database"))
            makeForeignDatabase(path);
        if (what.startsWith("lacking")) {
            SqlDatabase old;
            old.setDatabaseFile(path);
            ASSERT_TRUE(old.createDatabaseFile());
            old.execute("create table waypoints (waypointid int, gcid text)");
            ASSERT_TRUE(old.commit());
            old.close();
            ASSERT_TRUE(useRollbackJournal(path));   // as an older Trovella left it
        }
        const QByteArray before = bytesOf(path);
        recorder.clear();

        LibrarySettings settings = testSettings();
        settings.name = "Judged";
        const Library::Opened opened = Library::open(path, settings, c.options);
        EXPECT_FALSE(opened.library);
        EXPECT_EQ(opened.problem, c.problem);
        EXPECT_TRUE(opened.text.startsWith("The library \"Judged\" ")) << opened.text.toStdString();
        if (c.problem == Problem::Unwritable) {
            EXPECT_EQ(opened.site, c.site);
        }
        if (c.problem == Problem::Lacking) {
            EXPECT_TRUE(opened.lacking.contains("the table logs")) << opened.lacking.join("; ").toStdString();
        }
        EXPECT_TRUE(recorder.notices.isEmpty()) << recorder.texts().join(" / ").toStdString();
        // Whatever was found, the file stays as it was, and nothing of this
        // program's is left beside it (the other program writing keeps its log).
        EXPECT_EQ(bytesOf(path), before);
        if (!otherProgram) {
            EXPECT_FALSE(QFileInfo::exists(path + "-wal"));
        }
        if (c.problem == Problem::Missing) {
            EXPECT_FALSE(QFileInfo::exists(path));
        }
        otherProgram.reset();
        QFile::remove(path + "-wal");
        QFile::remove(path + "-shm");
    }
}

TEST_F(LibrarySafety, OnlyAMissingOrEmptyFileIsMadeALibrary)
{
    for (const bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "missing" : "empty");
        QDir().mkpath(libraryFolder());
        const QString path = fileOf(missing ? "Missing" : "Empty");
        if (!missing) {
            QFile empty(path);
            ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        }
        recorder.clear();
        LibrarySettings settings = testSettings();
        settings.name = "New";
        Library::Opened opened = Library::open(path, settings);
        ASSERT_TRUE(opened.library) << opened.text.toStdString();
        EXPECT_EQ(opened.made, missing);
        EXPECT_TRUE(opened.prepared);
        EXPECT_FALSE(opened.library->isReadOnly());
        EXPECT_TRUE(recorder.notices.isEmpty());
        opened.library.reset();
        EXPECT_EQ(journalModeOf(path), "wal");
        EXPECT_EQ(committedIn(path, "select count(*) from waypoints"), "0");
    }
}

TEST_F(LibrarySafety, AnotherProgramsDatabaseIsRefusedAndLeftByteForByte)
{
    const QString path = home() + "/places.sqlite";
    makeForeignDatabase(path);
    const QByteArray before = bytesOf(path);
    ASSERT_EQ(before.mid(18, 2), QByteArray("\x01\x01", 2));   // the rollback journal's header bytes

    testSettings().name = "places";
    recorder.answer(Notice::Answer::Cancel);
    EXPECT_FALSE(tvDatabase::openAsking(path, testSettings()));
    ASSERT_EQ(recorder.texts().size(), 1);
    EXPECT_TRUE(recorder.lastText().startsWith("The library \"places\" cannot be opened: "))
        << recorder.lastText().toStdString();
    EXPECT_TRUE(recorder.lastText().contains("is not a Trovella library; it stays as it is."));
    EXPECT_EQ(bytesOf(path), before);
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
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(twin).constData()), 0);
    EXPECT_TRUE(DatabaseFiles::sameFile(twin, path));
    EXPECT_FALSE(DatabaseFiles::sameFile(twin, home() + "/elsewhere"));
    EXPECT_TRUE(DatabaseFiles::isOpen("Open"));

    // Its lock is the library's, under every name: a second writer of the file is refused.
    LibrarySettings settings = testSettings();
    settings.name = "twin";
    const Library::Opened opened = Library::open(twin, settings);
    EXPECT_FALSE(opened.library);
    EXPECT_EQ(opened.problem, Library::Problem::HeldElsewhere);
    LibraryLock other(twin);
    EXPECT_EQ(other.take(), LibraryLock::State::HeldElsewhere);
    EXPECT_FALSE(QFileInfo::exists(twin + "-wal"));

    // Once the library is closed, the twin's mark can be taken.
    tvDatabase::closeDB();
    LibraryLock after(twin);
    EXPECT_EQ(after.take(), LibraryLock::State::Taken);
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
    SqlDatabase &db = lib().connection();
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
    EXPECT_TRUE(tvDatabase::DatabaseCleanup(lib()));
    EXPECT_GT(freePages(), 0);
    EXPECT_LE(freePages(), few);

    // Optimize always compacts.
    EXPECT_TRUE(tvDatabase::DatabaseCleanup(lib(), true));
    EXPECT_EQ(freePages(), 0);

    // Pages freed by a real deletion are given back.
    db.execute("delete from waypoints where waypointid >= 1000");
    ASSERT_TRUE(db.commit());
    ASSERT_GT(freePages(), 100);
    EXPECT_TRUE(tvDatabase::DatabaseCleanup(lib()));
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
    EXPECT_FALSE(tvDatabase::DatabaseCleanup(lib()));
    EXPECT_TRUE(recorder.texts().isEmpty());
    EXPECT_EQ(waits.waits(), 0);
    EXPECT_FALSE(lib().connection().inTransaction());

    // Asked for by the user: said, with the reason.
    EXPECT_FALSE(tvDatabase::DatabaseCleanup(lib(), true));
    ASSERT_EQ(recorder.texts().size(), 1);
    EXPECT_EQ(recorder.lastText(), "The library could not be cleaned up: database is locked");
    EXPECT_FALSE(lib().connection().inTransaction());

    reader.release();
    EXPECT_EQ(committedIn(path, "select terrain from waypoints"), "");
}

TEST_F(LibrarySafety, ACleanupBesideAnOpenStatementReportsItsFailure)
{
    openLibrary();
    for (int i = 0; i < 300; ++i)
        lib().connection().execute(QString("insert into waypoints (waypointid, gcid) values (%1, 'GC%1')").arg(i));
    auto rows = lib().connection().select("select gcid from waypoints");   // someone reading, not finished
    ASSERT_FALSE(rows->eof());
    EXPECT_FALSE(tvDatabase::DatabaseCleanup(lib(), true));
    EXPECT_TRUE(recorder.lastText().contains("SQL statements in progress")) << recorder.lastText().toStdString();
    rows.reset();
    recorder.clear();
    EXPECT_TRUE(tvDatabase::DatabaseCleanup(lib(), true));
    EXPECT_TRUE(recorder.texts().isEmpty());
}

} // namespace
