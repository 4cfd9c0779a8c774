/*
 * Drives the database chooser (frmSelectDB) with real mouse and key events against library files
 * left in awkward states: a crashed copy with its journal beside it, a file another connection
 * holds for writing, an import still running, and edits cut short by a refused name or by closing
 * the window. The ChooserSafety fixture builds libraries through LibraryOpening and
 * tvDatabase::db, then opens the chooser and finds its rows by the text in the name column.
 * ModalScript collects every message the chooser shows, so each test checks both the files on disk
 * and what was said.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "ModalScript.h"
#include "gui/app/LibraryOpening.h"
#include "UserInput.h"
#include "LockHolder.h"
#include "DatabaseTestSupport.h"
#include "gui/controls/UtilityButton.h"
#include "gui/database/frmSelectDB.h"
#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "settings/Preferences.h"
#include "gui/shown/ShownForms.h"

// The chooser's renames and choices when other programs hold a library file,
// when a crash left a journal beside one, and while an import runs. What the
// library itself does then is in tests/core/LibrarySafetyTest.cpp.

namespace {

// Column indexes of the chooser's tree widget; rows are found by the text in NameColumn and
// clicked at its centre.
enum { NameColumn = 2, ActiveColumn = 3 };

struct ChooserSafety : DatabaseTest {
    CountedWaits waits;   // waiting for a lock takes no time here
    frmSelectDB *w = nullptr;

    // Full path of a library by its shown name: the name plus the .rsd suffix, inside the test
    // home's library folder.
    QString fileOf(const QString &name) const { return home.libraryFolder() + "/" + name + ".rsd"; }

    // A library with its tables and one committed cache.
    void makeLibrary(const QString &name, const QString &code)
    {
        // Opening from preferences under a name with no file yet makes the file and its tables, so
        // the insert below has a waypoints table to go into; the commit puts the row on disk
        // before the next library is opened.
        Preferences::settings().prefCurrentDatabase = name;
        ASSERT_TRUE(LibraryOpening::openFromPreferences());
        tvDatabase::db->execute("insert into waypoints (waypointid, gcid) values (1, '" + code + "')");
        ASSERT_TRUE(tvDatabase::db->commit());
        // Hides whatever workspace the opening showed and drops its messages, so the test starts
        // from the chooser alone.
        shownWorkspace().show(nullptr);
        ModalScript::clear();
    }

    // Deletes the chooser singleton if the test made one; this runs before the base destructor
    // removes the main window.
    ~ChooserSafety() override
    {
        if (frmSelectDB::exists())
            delete frmSelectDB::instance();
    }
    // Shows the chooser singleton, waits until it is the active window, then calls Activate()
    // directly so the list is filled and marked before the test clicks.
    void openChooser()
    {
        w = frmSelectDB::instance();
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        w->Activate();
    }
    QTreeWidget *list() const { return w->lstDatabases; }
    // Index of the first row whose name cell equals n exactly, or -1 when none does; tests use -1
    // to show that a row is gone.
    int rowNamed(const QString &n) const
    {
        for (int r = 0; r < list()->topLevelItemCount(); ++r)
            if (list()->topLevelItem(r)->text(NameColumn) == n)
                return r;
        return -1;
    }
    // Centre of the row's name cell in viewport coordinates, the point clicks and double-clicks go
    // to.
    QPoint cellCenter(int row) const { return list()->visualRect(list()->model()->index(row, NameColumn)).center(); }
    void selectRow(int row) { QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cellCenter(row)); }
    // Replaces the text of the editor the chooser opened, presses Return, and lets the event queue
    // run so the add or rename has finished when this returns.
    void typeName(const QString &text)
    {
        QLineEdit *editor = w->nameEditor();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Selects the row first, as a user would, then double-clicks its name to open the editor.
    void renameRow(int row, const QString &text)
    {
        selectRow(row);
        UserInput::doubleClick(list()->viewport(), cellCenter(row));
        typeName(text);
    }
};

// The state a crash leaves: the file half changed, the journal that undoes it beside it.
void leaveCrashedCopy(const QString &source, const QString &copy)
{
    // A connection of its own beside tvDatabase::db, so the transaction below belongs to this
    // connection alone.
    sqlite3 *h = nullptr;
    ASSERT_EQ(sqlite3_open(source.toUtf8().constData(), &h), SQLITE_OK);
    // A ten-page cache inside an open transaction: changed pages that do not fit are written into
    // the file while the journal keeps their old contents.
    sqlite3_exec(h, "PRAGMA cache_size=10; BEGIN", nullptr, nullptr, nullptr);
    // More changed pages than the cache holds: SQLite writes some into the file before the commit.
    for (int i = 0; i < 400; ++i) {
        // hex(randomblob(600)) gives 1200 characters per row, so 400 updates change far more than
        // ten pages.
        const QByteArray sql = "update waypoints set longdesc=hex(randomblob(600)) where waypointid=" + QByteArray::number(i);
        sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr);
    }
    // Both copies are taken mid-transaction: the file copy holds the half-written pages, the
    // journal copy holds what undoes them.
    QFile::copy(source, copy);
    QFile::copy(source + "-journal", copy + "-journal");
    // Rolling back restores the source itself, so only the copy is left in the crashed state.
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
    Preferences::settings().prefCurrentDatabase = "Source";
    ASSERT_TRUE(LibraryOpening::openFromPreferences());
    // 400 rows of 500 letters with ids 0 to 399, so leaveCrashedCopy's updates touch every row.
    for (int i = 0; i < 400; ++i)
        tvDatabase::db->execute(QString("insert into waypoints (waypointid, gcid, longdesc) values (%1, 'GC%1', '%2')")
                                    .arg(i)
                                    .arg(QString(500, 'a')));
    ASSERT_TRUE(tvDatabase::db->commit());
    shownWorkspace().show(nullptr);
    // An older library's rollback journal, as a crash leaves it beside the file.
    ASSERT_TRUE(useRollbackJournal(fileOf("Source")));
    leaveCrashedCopy(fileOf("Source"), fileOf("Crashed"));
    ASSERT_TRUE(QFileInfo::exists(fileOf("Crashed") + "-journal"));
    {   // Without its journal the file is damaged: the fault the rename must not cause.
        // The copy sits outside the library folder with no journal beside it, to show what the
        // file alone holds.
        const QString bare = home.path() + "/bare.rsd";
        QFile::copy(fileOf("Crashed"), bare);
        ASSERT_NE(integrity(bare), "ok");
    }

    Preferences::settings().prefCurrentDatabase = "Source";
    Preferences::settings().prefDefaultDatabase = "Source";
    // Source is open and the default, so the rename acts on a library that is not open.
    ASSERT_TRUE(LibraryOpening::openFromPreferences());
    openChooser();
    renameRow(rowNamed("Crashed"), "Renamed");
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty()) << ModalScript::lastShown().toStdString();
    // The renamed file must come out in its rolled-back state: no journal beside either name,
    // integrity "ok", and all 400 rows with their original 500-letter text.
    EXPECT_FALSE(QFileInfo::exists(fileOf("Crashed")));
    EXPECT_FALSE(QFileInfo::exists(fileOf("Crashed") + "-journal"));
    EXPECT_EQ(integrity(fileOf("Renamed")), "ok");
    EXPECT_EQ(committedIn(fileOf("Renamed"), "select count(*) from waypoints where longdesc='" + QString(500, 'a') + "'"),
              "400");
}

TEST_F(ChooserSafety, AFileAnotherProgramIsWritingKeepsItsName)
{
    makeLibrary("Busy", "GCB");
    makeLibrary("Other", "GCO");
    Preferences::settings().prefCurrentDatabase = "Other";
    ASSERT_TRUE(LibraryOpening::openFromPreferences());
    // A second connection holding a write lock on Busy; the rename must fail rather than move the
    // file beneath it.
    OtherProgram writer(fileOf("Busy"));
    ASSERT_TRUE(writer.holdWrite());
    openChooser();
    renameRow(rowNamed("Busy"), "Moved");
    // The chooser's heading followed by SQLite's own text for a locked database.
    EXPECT_EQ(ModalScript::lastShown(), "Name Change Failed.\ndatabase is locked");
    EXPECT_TRUE(QFileInfo::exists(fileOf("Busy")));
    EXPECT_FALSE(QFileInfo::exists(fileOf("Moved")));
    EXPECT_NE(rowNamed("Busy"), -1);
}

TEST_F(ChooserSafety, NothingChangesDatabaseWhileAnImportRuns)
{
    makeLibrary("First", "GC1");
    makeLibrary("Second", "GC2");
    Preferences::settings().prefCurrentDatabase = "First";
    Preferences::settings().prefDefaultDatabase = "First";
    ASSERT_TRUE(LibraryOpening::openFromPreferences());
    // Kept to show below that no switch replaced the open database object while the import ran.
    SqlDatabase *const first = tvDatabase::db.get();

    QFile gpx(home.path() + "/some.gpx");
    ASSERT_TRUE(gpx.open(QIODevice::WriteOnly));
    gpx.write("<?xml version=\"1.0\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/0\">\n");
    for (int i = 0; i < 50; ++i)
        gpx.write(QString("<wpt lat=\"1\" lon=\"2\"><name>GCI%1</name><desc>Cache %1</desc></wpt>\n").arg(i).toUtf8());
    gpx.write("</gpx>\n");
    gpx.close();
    // With a zero slice and five turns of the event loop the import is still running, as the
    // ASSERT makes sure before the chooser is touched.
    ThreadParseGPX *job = LibraryManager::importThread();
    job->setSliceMs(0);
    job->queue(ImportRequest{gpx.fileName(), "some.gpx", {}, {}});
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    ASSERT_TRUE(job->isBusy());

    openChooser();
    ModalScript::clear();
    // Choosing, renaming and deleting are each tried once; each is refused with the same text, so
    // exactly three messages are shown.
    selectRow(rowNamed("Second"));
    QTest::mouseClick(w->btnSelect, Qt::LeftButton);   // choose
    UserInput::doubleClick(list()->viewport(), cellCenter(rowNamed("Second")));   // rename
    // The refused double-click opens no name editor.
    EXPECT_EQ(w->nameEditor(), nullptr);
    w->btnDeleteDB_Action();   // delete
    const QString refusal =
        "An import is running. Databases can be chosen, renamed or deleted once it has ended.";
    EXPECT_EQ(ModalScript::shownTexts(), QStringList({refusal, refusal, refusal}));
    EXPECT_EQ(tvDatabase::db.get(), first);
    EXPECT_EQ(Preferences::settings().prefCurrentDatabase, "First");
    EXPECT_TRUE(QFileInfo::exists(fileOf("Second")));

    // The import goes to First, open when it started: its one row plus 50 imported waypoints gives
    // 51, while Second keeps its one row and no list entries.
    job->runQueueToEnd();
    job->setSliceMs(15);
    EXPECT_EQ(committedIn(fileOf("First"), "select count(*) from waypoints"), "51");
    EXPECT_EQ(committedIn(fileOf("Second"), "select count(*) from waypoints"), "1");
    EXPECT_EQ(committedIn(fileOf("Second"), "select count(*) from cacheinlists"), "0");
}

TEST_F(ChooserSafety, ARefusedNewNameLeavesTheActiveDatabaseSelected)
{
    makeLibrary("Alpha", "GCA");
    makeLibrary("Beta", "GCB");
    makeLibrary("Gamma", "GCG");
    Preferences::settings().prefCurrentDatabase = "Beta";
    Preferences::settings().prefDefaultDatabase = "Beta";
    ASSERT_TRUE(LibraryOpening::openFromPreferences());
    openChooser();
    // Beta is the open database, so the chooser selects its row on activation.
    const int beta = rowNamed("Beta");
    ASSERT_EQ(w->selectedRow(), beta);

    // A name that clashes with Gamma except in case, and one of spaces only, passed to typeName as
    // an empty string; each refused add must show one message, leave three rows and put the
    // selection back on Beta.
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
    EXPECT_EQ(Preferences::settings().prefCurrentDatabase, "Beta");
    EXPECT_EQ(QFileInfo(tvDatabase::db->databaseFile()).fileName(), "Beta.rsd");
}

TEST_F(ChooserSafety, ClosingTheChooserWhileANameIsTypedEndsTheEditQuietly)
{
    makeLibrary("Alpha", "GCA");
    Preferences::settings().prefCurrentDatabase = "Alpha";
    ASSERT_TRUE(LibraryOpening::openFromPreferences());
    // Runs twice: once with the editor of a new row, once renaming the existing row.
    for (const bool newRow : {true, false}) {
        openChooser();
        if (newRow) {
            QTest::mouseClick(w->btnAddDB, Qt::LeftButton);
        } else {
            selectRow(0);
            UserInput::doubleClick(list()->viewport(), cellCenter(0));
        }
        ASSERT_NE(w->nameEditor(), nullptr);
        QTest::keyClicks(w->nameEditor(), "Half");
        ModalScript::clear();
        // Deleting the window while its editor holds "Half" must end the edit with no message and
        // no new or renamed file, so the folder holds Alpha.rsd alone.
        delete w;
        QCoreApplication::processEvents();
        EXPECT_FALSE(frmSelectDB::exists());
        EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
        const QStringList files = QDir(home.libraryFolder()).entryList({"*.rsd"}, QDir::Files);
        EXPECT_EQ(files, QStringList{"Alpha.rsd"}) << (newRow ? "new row" : "rename");
    }
}

} // namespace
