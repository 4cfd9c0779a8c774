#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "ModalScript.h"
#include "../platform/LockHolder.h"
#include "DatabaseTestSupport.h"
#include "gui/controls/UtilityButton.h"
#include "gui/database/frmSelectDB.h"
#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "core/preferences/Preferences.h"

// The library when other programs hold its file, when SQLite refuses a
// commit, and while the chooser changes databases.

namespace {

enum { NameColumn = 2, ActiveColumn = 3 };

struct LibrarySafety : DatabaseTest {
    CountedWaits waits;   // waiting for a lock takes no time here

    QString fileOf(const QString &name) const { return home.libraryFolder() + "/" + name + ".rsd"; }

    // A library with its tables and one committed cache.
    void makeLibrary(const QString &name, const QString &code)
    {
        Preferences::prefCurrentDatabase = name;
        ASSERT_TRUE(tvDatabase::openDB(tvDatabase::db));
        tvDatabase::db->execute("insert into waypoints (waypointid, gcid) values (1, '" + code + "')");
        ASSERT_TRUE(tvDatabase::db->commit());
        tvDatabase::db.reset();
        ModalScript::clear();
    }

    // What another connection finds committed in a library file.
    static QString committed(const QString &path, const QString &sql)
    {
        SqlDatabase other;
        other.setDatabaseFile(path);
        if (!other.connect())
            return "<no connection: " + other.errorMessage() + ">";
        auto rs = other.select(sql);
        return other.error() ? "<" + other.errorMessage() + ">" : rs->idxField(1);
    }
};

// ---------------------------------------------------------------- saving

TEST_F(LibrarySafety, ASaveBlockedByAReaderSaysSoKeepsTheChangesAndCanBeTriedAgain)
{
    openLibrary();
    const QString path = tvDatabase::db->databaseFile();
    OtherProgram reader(path);
    ASSERT_TRUE(reader.holdRead());
    tvDatabase::db->execute("insert into waypoints (waypointid, gcid) values (7, 'GC7')");

    // The user first waits, then tries again: still locked, then gives up.
    ModalScript::queueAnswer(Dialogs::Answer::Action);
    ModalScript::queueAnswer(Dialogs::Answer::Cancel);
    EXPECT_FALSE(tvDatabase::saveChanges());
    const QStringList shown = ModalScript::shownTexts();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].contains("could not be saved: database is locked")) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains("Another program is using the library file"));
    EXPECT_TRUE(tvDatabase::db->inTransaction());   // nothing was thrown away
    EXPECT_EQ(tvDatabase::db->select("select gcid from waypoints")->field("gcid"), "GC7");

    // Without asking, a lock only defers the save.
    ModalScript::clear();
    EXPECT_FALSE(tvDatabase::saveChangesQuietly());
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
    EXPECT_TRUE(tvDatabase::db->inTransaction());

    reader.release();
    EXPECT_TRUE(tvDatabase::saveChanges());
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
    EXPECT_EQ(committed(path, "select gcid from waypoints"), "GC7");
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
    ASSERT_EQ(ModalScript::shownTexts().size(), 1);
    const QString text = ModalScript::lastShown();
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
    Preferences::prefCurrentDatabase = "Locked";

    // Try again (still locked), then read it.
    ModalScript::queueAnswer(Dialogs::Answer::Action);
    ModalScript::queueAnswer(Dialogs::Answer::Cancel);
    ASSERT_TRUE(tvDatabase::openDB(tvDatabase::db));
    QStringList shown = ModalScript::shownTexts();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].startsWith("The library \"Locked\" cannot be written: database is locked\n"))
        << shown[0].toStdString();
    EXPECT_TRUE(tvDatabase::isReadOnly());
    EXPECT_EQ(tvDatabase::db->select("select gcid from waypoints")->field("gcid"), "GCLOCK");

    // Nothing is imported into it, and nothing ends the program.
    ModalScript::clear();
    LibraryManager::importThread()->queue(ImportRequest{home.path() + "/any.gpx", "any.gpx", {}, {}});
    EXPECT_FALSE(LibraryManager::importThread()->isBusy());
    EXPECT_EQ(ModalScript::shownTexts(),
              QStringList{"The library \"Locked\" is open for reading only, so nothing can be imported into it."});
    EXPECT_FALSE(tvDatabase::DatabaseCleanup(true));

    // Choosing another database instead: nothing is opened, the caller offers the chooser.
    tvDatabase::db.reset();
    ModalScript::clear();
    ModalScript::queueAnswer(Dialogs::Answer::Alternate);
    EXPECT_FALSE(tvDatabase::openDB(tvDatabase::db));
    EXPECT_TRUE(tvDatabase::chooseAnotherRequested());
    EXPECT_EQ(tvDatabase::db, nullptr);
    EXPECT_EQ(ModalScript::shownTexts().size(), 1);

    // Once the other program is done, it opens as always, without a word.
    writer.release();
    ModalScript::clear();
    ASSERT_TRUE(tvDatabase::openDB(tvDatabase::db));
    EXPECT_FALSE(tvDatabase::isReadOnly());
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
}

TEST_F(LibrarySafety, AWriteProtectedLibraryOpensForReadingWithTheDatabasesReason)
{
    makeLibrary("Protected", "GCRO");
    WriteProtected protect(fileOf("Protected"));
    if (!protect.active())
        GTEST_SKIP() << "no way to write-protect a file here";
    Preferences::prefCurrentDatabase = "Protected";
    ModalScript::queueAnswer(Dialogs::Answer::Cancel);
    ASSERT_TRUE(tvDatabase::openDB(tvDatabase::db));
    EXPECT_EQ(ModalScript::shownTexts().size(), 1);
    EXPECT_TRUE(ModalScript::lastShown().contains("cannot be written: attempt to write a readonly database"))
        << ModalScript::lastShown().toStdString();
    EXPECT_TRUE(tvDatabase::isReadOnly());
    EXPECT_EQ(tvDatabase::db->select("select gcid from waypoints")->field("gcid"), "GCRO");
    tvDatabase::db.reset();
}

TEST_F(LibrarySafety, ASwitchWhoseChangesCannotBeSavedKeepsTheOpenLibrary)
{
    makeLibrary("First", "GC1");
    makeLibrary("Second", "GC2");
    Preferences::prefCurrentDatabase = "First";
    ASSERT_TRUE(tvDatabase::openDB(tvDatabase::db));
    SqlDatabase *const first = tvDatabase::db.get();
    tvDatabase::db->execute("insert into waypoints (waypointid, gcid) values (2, 'GCNEW')");
    OtherProgram reader(fileOf("First"));
    ASSERT_TRUE(reader.holdRead());

    Preferences::prefCurrentDatabase = "Second";
    ModalScript::queueAnswer(Dialogs::Answer::Cancel);   // "Keep This Database"
    EXPECT_FALSE(tvDatabase::openDB(tvDatabase::db));
    EXPECT_TRUE(ModalScript::lastShown().contains("database is locked"));
    EXPECT_EQ(tvDatabase::db.get(), first);
    EXPECT_TRUE(tvDatabase::db->inTransaction());

    reader.release();
    ModalScript::clear();
    ASSERT_TRUE(tvDatabase::openDB(tvDatabase::db));
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
    EXPECT_EQ(committed(fileOf("First"), "select count(*) from waypoints where gcid='GCNEW'"), "1");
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
    for (int i = 0; i < 2000; ++i)
        db.execute(QString("insert into waypoints (waypointid, gcid, longdesc) values (%1, 'GC%1', '%2')")
                       .arg(i)
                       .arg(QString(3000, 'x')));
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
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
}

TEST_F(LibrarySafety, ACleanupBlockedByAReaderUndoesItsOwnChangesAndKeepsTheUsers)
{
    openLibrary();
    const QString path = tvDatabase::db->databaseFile();
    tvDatabase::db->execute("insert into waypoints (waypointid, gcid, terrain) values (1, 'GC1', '')");
    ASSERT_TRUE(tvDatabase::db->commit());
    OtherProgram reader(path);
    ASSERT_TRUE(reader.holdRead());

    // At start-up or after an import: silent, no waiting, nothing pending afterwards.
    waits.reset();
    EXPECT_FALSE(tvDatabase::DatabaseCleanup());
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
    EXPECT_EQ(waits.waits(), 0);
    EXPECT_FALSE(tvDatabase::db->inTransaction());

    // Asked for by the user: said, with the reason.
    EXPECT_FALSE(tvDatabase::DatabaseCleanup(true));
    ASSERT_EQ(ModalScript::shownTexts().size(), 1);
    EXPECT_EQ(ModalScript::lastShown(), "The library could not be cleaned up: database is locked");
    EXPECT_FALSE(tvDatabase::db->inTransaction());

    reader.release();
    EXPECT_EQ(committed(path, "select terrain from waypoints"), "");
}

TEST_F(LibrarySafety, ACleanupBesideAnOpenStatementReportsItsFailure)
{
    openLibrary();
    for (int i = 0; i < 300; ++i)
        tvDatabase::db->execute(QString("insert into waypoints (waypointid, gcid) values (%1, 'GC%1')").arg(i));
    auto rows = tvDatabase::db->select("select gcid from waypoints");   // someone reading, not finished
    ASSERT_FALSE(rows->eof());
    EXPECT_FALSE(tvDatabase::DatabaseCleanup(true));
    EXPECT_TRUE(ModalScript::lastShown().contains("SQL statements in progress")) << ModalScript::lastShown().toStdString();
    rows.reset();
    ModalScript::clear();
    EXPECT_TRUE(tvDatabase::DatabaseCleanup(true));
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
}

// ---------------------------------------------------------------- the chooser

struct ChooserSafety : LibrarySafety {
    frmSelectDB *w = nullptr;
    ~ChooserSafety() override
    {
        if (frmSelectDB::exists())
            delete frmSelectDB::instance();
    }
    void openChooser()
    {
        w = frmSelectDB::instance();
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        w->Activate();
    }
    QTreeWidget *list() const { return w->lstDatabases; }
    int rowNamed(const QString &n) const
    {
        for (int r = 0; r < list()->topLevelItemCount(); ++r)
            if (list()->topLevelItem(r)->text(NameColumn) == n)
                return r;
        return -1;
    }
    QPoint cellCenter(int row) const { return list()->visualRect(list()->model()->index(row, NameColumn)).center(); }
    void selectRow(int row) { QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cellCenter(row)); }
    void typeName(const QString &text)
    {
        QLineEdit *editor = w->nameEditor();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    void renameRow(int row, const QString &text)
    {
        selectRow(row);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, cellCenter(row));
        typeName(text);
    }
};

// The state a crash leaves: the file half changed, the journal that undoes it beside it.
void leaveCrashedCopy(const QString &source, const QString &copy)
{
    sqlite3 *h = nullptr;
    ASSERT_EQ(sqlite3_open(source.toUtf8().constData(), &h), SQLITE_OK);
    sqlite3_exec(h, "PRAGMA cache_size=10; BEGIN", nullptr, nullptr, nullptr);
    // More changed pages than the cache holds: SQLite writes some into the file before the commit.
    for (int i = 0; i < 400; ++i) {
        const QByteArray sql = "update waypoints set longdesc=hex(randomblob(600)) where waypointid=" + QByteArray::number(i);
        sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr);
    }
    QFile::copy(source, copy);
    QFile::copy(source + "-journal", copy + "-journal");
    sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(h);
}

QString integrity(const QString &path)
{
    sqlite3 *h = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    QString result;
    if (sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            result += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    else
        result = QString::fromUtf8(sqlite3_errmsg(h));
    sqlite3_finalize(st);
    sqlite3_close(h);
    return result;
}

TEST_F(ChooserSafety, ALibraryLeftWithAJournalByACrashIsWholeUnderItsNewName)
{
    Preferences::prefCurrentDatabase = "Source";
    ASSERT_TRUE(tvDatabase::openDB(tvDatabase::db));
    for (int i = 0; i < 400; ++i)
        tvDatabase::db->execute(QString("insert into waypoints (waypointid, gcid, longdesc) values (%1, 'GC%1', '%2')")
                                    .arg(i)
                                    .arg(QString(500, 'a')));
    ASSERT_TRUE(tvDatabase::db->commit());
    tvDatabase::db.reset();
    leaveCrashedCopy(fileOf("Source"), fileOf("Crashed"));
    ASSERT_TRUE(QFileInfo::exists(fileOf("Crashed") + "-journal"));
    {   // Without its journal the file is damaged: the fault the rename must not cause.
        const QString bare = home.path() + "/bare.rsd";
        QFile::copy(fileOf("Crashed"), bare);
        ASSERT_NE(integrity(bare), "ok");
    }

    Preferences::prefCurrentDatabase = "Source";
    Preferences::prefDefaultDatabase = "Source";
    ASSERT_TRUE(tvDatabase::openDB(tvDatabase::db));
    openChooser();
    renameRow(rowNamed("Crashed"), "Renamed");
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty()) << ModalScript::lastShown().toStdString();
    EXPECT_FALSE(QFileInfo::exists(fileOf("Crashed")));
    EXPECT_FALSE(QFileInfo::exists(fileOf("Crashed") + "-journal"));
    EXPECT_EQ(integrity(fileOf("Renamed")), "ok");
    EXPECT_EQ(committed(fileOf("Renamed"), "select count(*) from waypoints where longdesc='" + QString(500, 'a') + "'"),
              "400");
}

TEST_F(ChooserSafety, AFileAnotherProgramIsWritingKeepsItsName)
{
    makeLibrary("Busy", "GCB");
    makeLibrary("Other", "GCO");
    Preferences::prefCurrentDatabase = "Other";
    ASSERT_TRUE(tvDatabase::openDB(tvDatabase::db));
    OtherProgram writer(fileOf("Busy"));
    ASSERT_TRUE(writer.holdWrite());
    openChooser();
    renameRow(rowNamed("Busy"), "Moved");
    EXPECT_EQ(ModalScript::lastShown(), "Name Change Failed.\ndatabase is locked");
    EXPECT_TRUE(QFileInfo::exists(fileOf("Busy")));
    EXPECT_FALSE(QFileInfo::exists(fileOf("Moved")));
    EXPECT_NE(rowNamed("Busy"), -1);
}

TEST_F(ChooserSafety, NothingChangesDatabaseWhileAnImportRuns)
{
    makeLibrary("First", "GC1");
    makeLibrary("Second", "GC2");
    Preferences::prefCurrentDatabase = "First";
    Preferences::prefDefaultDatabase = "First";
    ASSERT_TRUE(tvDatabase::openDB(tvDatabase::db));
    SqlDatabase *const first = tvDatabase::db.get();

    QFile gpx(home.path() + "/some.gpx");
    ASSERT_TRUE(gpx.open(QIODevice::WriteOnly));
    gpx.write("<?xml version=\"1.0\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/0\">\n");
    for (int i = 0; i < 50; ++i)
        gpx.write(QString("<wpt lat=\"1\" lon=\"2\"><name>GCI%1</name><desc>Cache %1</desc></wpt>\n").arg(i).toUtf8());
    gpx.write("</gpx>\n");
    gpx.close();
    ThreadParseGPX *job = LibraryManager::importThread();
    job->setSliceMs(0);
    job->queue(ImportRequest{gpx.fileName(), "some.gpx", {}, {}});
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    ASSERT_TRUE(job->isBusy());

    openChooser();
    ModalScript::clear();
    selectRow(rowNamed("Second"));
    QTest::mouseClick(w->btnSelect, Qt::LeftButton);   // choose
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, cellCenter(rowNamed("Second")));   // rename
    EXPECT_EQ(w->nameEditor(), nullptr);
    w->btnDeleteDB_Action();   // delete
    const QString refusal =
        "An import is running. Databases can be chosen, renamed or deleted once it has ended.";
    EXPECT_EQ(ModalScript::shownTexts(), QStringList({refusal, refusal, refusal}));
    EXPECT_EQ(tvDatabase::db.get(), first);
    EXPECT_EQ(Preferences::prefCurrentDatabase, "First");
    EXPECT_TRUE(QFileInfo::exists(fileOf("Second")));

    job->runQueueToEnd();
    job->setSliceMs(15);
    EXPECT_EQ(committed(fileOf("First"), "select count(*) from waypoints"), "51");
    EXPECT_EQ(committed(fileOf("Second"), "select count(*) from waypoints"), "1");
    EXPECT_EQ(committed(fileOf("Second"), "select count(*) from cacheinlists"), "0");
}

TEST_F(ChooserSafety, ARefusedNewNameLeavesTheActiveDatabaseSelected)
{
    makeLibrary("Alpha", "GCA");
    makeLibrary("Beta", "GCB");
    makeLibrary("Gamma", "GCG");
    Preferences::prefCurrentDatabase = "Beta";
    Preferences::prefDefaultDatabase = "Beta";
    ASSERT_TRUE(tvDatabase::openDB(tvDatabase::db));
    openChooser();
    const int beta = rowNamed("Beta");
    ASSERT_EQ(w->selectedRow(), beta);

    for (const QString &refused : {QString("gamma"), QString("   ")}) {
        ModalScript::clear();
        QTest::mouseClick(w->btnAddDB, Qt::LeftButton);
        typeName(refused == "   " ? QString() : refused);
        EXPECT_EQ(ModalScript::shownTexts().size(), 1) << refused.toStdString();
        EXPECT_EQ(list()->topLevelItemCount(), 3);
        EXPECT_EQ(w->selectedRow(), beta) << refused.toStdString();
    }
    // Select then opens the database that was open, not a neighbour.
    QTest::mouseClick(w->btnSelect, Qt::LeftButton);
    EXPECT_EQ(Preferences::prefCurrentDatabase, "Beta");
    EXPECT_EQ(QFileInfo(tvDatabase::db->databaseFile()).fileName(), "Beta.rsd");
}

TEST_F(ChooserSafety, ClosingTheChooserWhileANameIsTypedEndsTheEditQuietly)
{
    makeLibrary("Alpha", "GCA");
    Preferences::prefCurrentDatabase = "Alpha";
    ASSERT_TRUE(tvDatabase::openDB(tvDatabase::db));
    for (const bool newRow : {true, false}) {
        openChooser();
        if (newRow) {
            QTest::mouseClick(w->btnAddDB, Qt::LeftButton);
        } else {
            selectRow(0);
            QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, cellCenter(0));
        }
        ASSERT_NE(w->nameEditor(), nullptr);
        QTest::keyClicks(w->nameEditor(), "Half");
        ModalScript::clear();
        delete w;
        QCoreApplication::processEvents();
        EXPECT_FALSE(frmSelectDB::exists());
        EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
        const QStringList files = QDir(home.libraryFolder()).entryList({"*.rsd"}, QDir::Files);
        EXPECT_EQ(files, QStringList{"Alpha.rsd"}) << (newRow ? "new row" : "rename");
    }
}

} // namespace
