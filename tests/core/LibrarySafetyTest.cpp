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

namespace {

struct LibrarySafety : LibrarySafetyFixture {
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
        {"a text file, read only", Problem::NotALibrary, SqlDatabase::Site::Writable, readOnly},
        {"a text file that begins as a library in the log's mode", Problem::NotALibrary, SqlDatabase::Site::Writable, plain},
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
        if (what.startsWith("a text file")) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            if (what.contains("begins as a library"))
                f.write(QByteArray("SQLite format 3\0\x10\0\x02\x02", 20));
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
            EXPECT_FALSE(QFileInfo::exists(path + "-shm"));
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
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join("|").toStdString();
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
