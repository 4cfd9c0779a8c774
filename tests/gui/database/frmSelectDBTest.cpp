/*
 * Tests the database chooser (frmSelectDB) through mouse and keyboard as a user drives it: how it
 * scans the library folder into rows, adds, renames and deletes library files, marks the default
 * and the open database, and what Select, Cancel and the ask-at-start-up box store. The Chooser
 * fixture makes library files with a marker table naming the file they were made as, so a test can
 * tell which file's contents a database holds after a rename or switch. Each check looks at the
 * rows and the window's dbNameList, the files in the library folder, and Preferences; ModalScript
 * records messages and supplies queued answers.
 */
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "ModalScript.h"
#include "gui/app/LibraryOpening.h"
#include "UserInput.h"
#include "DatabaseTestSupport.h"
#include "gui/controls/UtilityButton.h"
#include "gui/database/frmSelectDB.h"
#include "core/database/tvDatabase.h"
#include "gui/platform/Dialogs.h"
#include "settings/Preferences.h"
#include "gui/shown/ShownForms.h"

namespace {

// Columns of the chooser's list: the default check box, the library name, and the * mark of the
// open database.
enum { DefaultColumn = 1, NameColumn = 2, ActiveColumn = 3 };

struct Chooser : DatabaseTest {
    frmSelectDB *w = nullptr;

    // Deletes the chooser singleton before the base destructor clears the main window and
    // workspace.
    ~Chooser() override
    {
        if (frmSelectDB::exists())
            delete frmSelectDB::instance();
    }

    QString fileOf(const QString &name) const { return home.libraryFolder() + "/" + name + ".rsd"; }

    // A library file with a table of its own, so its contents can be recognised.
    void makeDatabase(const QString &fileName)
    {
        // A fresh home may have no library folder yet; mkpath makes it.
        QDir().mkpath(home.libraryFolder());
        SqlDatabase db;
        db.setDatabaseFile(home.libraryFolder() + "/" + fileName);
        ASSERT_TRUE(db.createDatabaseFile());
        ASSERT_TRUE(tvDatabase::createDBtables(db));   // a library (a file of another program is none)
        db.execute("create table marker (name text)");
        // The marker row holds the file name as made, quoted through escapeSQL, and tests read it
        // back after renames and switches.
        db.execute("insert into marker values ('" + tvDatabase::escapeSQL(fileName) + "')");
    }

    // Opens the chooser as the Tools menu does, and lets it become active.
    void openChooser()
    {
        w = frmSelectDB::instance();
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        w->Activate();   // the activation's step, whether or not the platform reported it
    }

    QTreeWidget *list() const { return w->lstDatabases; }
    int rows() const { return list()->topLevelItemCount(); }
    // Name, default check and active mark of a row, read from the tree widget itself rather than
    // from the chooser's own lists.
    QString name(int row) const { return list()->topLevelItem(row)->text(NameColumn); }
    bool isDefault(int row) const { return list()->topLevelItem(row)->checkState(DefaultColumn) == Qt::Checked; }
    QString active(int row) const { return list()->topLevelItem(row)->text(ActiveColumn); }
    // First row whose name equals n exactly, -1 when none does.
    int rowNamed(const QString &n) const
    {
        for (int r = 0; r < rows(); ++r)
            if (name(r) == n)
                return r;
        return -1;
    }
    QStringList names() const
    {
        QStringList all;
        for (int r = 0; r < rows(); ++r)
            all << name(r);
        return all;
    }

    // Centre of a cell in viewport coordinates, where QTest sends clicks.
    QPoint cellCenter(int row, int column) const
    {
        return list()->visualRect(list()->model()->index(row, column)).center();
    }
    void clickCell(int row, int column)
    {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cellCenter(row, column));
    }
    void selectRow(int row) { clickCell(row, NameColumn); }
    // The centre of the check box the Default cell draws, where a user clicks it.
    QPoint checkBoxCenter(int row) const
    {
        // Builds a style option like the one the view draws the cell with and asks the style where
        // it puts the check indicator, so the click lands on the box itself and not merely in the
        // cell.
        QStyleOptionViewItem option;
        option.initFrom(list()->viewport());
        option.rect = list()->visualRect(list()->model()->index(row, DefaultColumn));
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        option.state |= QStyle::State_Enabled;
        const QWidget *view = list();
        return view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view).center();
    }

    // Types into the name field that an add or a double-click opened, then ends the edit.
    void typeName(const QString &text, int endKey = Qt::Key_Return)
    {
        QLineEdit *editor = w->nameEditor();
        ASSERT_NE(editor, nullptr);
        // selectAll makes the typed text replace whatever the editor started with.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        // endKey is Return to commit the name or Escape to drop it.
        QTest::keyClick(editor, Qt::Key(endKey));
        QCoreApplication::processEvents();   // the list ends an edit through its event queue
    }
    // Clicking Add opens the name editor on a new row, which typeName then fills.
    void addDatabase(const QString &text, int endKey = Qt::Key_Return)
    {
        QTest::mouseClick(w->btnAddDB, Qt::LeftButton);
        typeName(text, endKey);
    }
    void renameRow(int row, const QString &text)
    {
        selectRow(row);
        UserInput::doubleClick(list()->viewport(), cellCenter(row, NameColumn));
        typeName(text);
    }
};

TEST_F(Chooser, ScanListsDatabaseFilesWithTheirMarks)
{
    makeDatabase("Alpha.rsd");
    makeDatabase("beta.RSD");
    makeDatabase("x.rsd.bak");
    makeDatabase("x.y.rsd");
    makeDatabase(".rsd");
    QFile notes(home.libraryFolder() + "/notes.txt");
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    // A folder whose name ends in .rsd, beside a text file and files with other or odd endings.
    QDir().mkpath(home.libraryFolder() + "/old.rsd");

    Preferences::settings().prefDefaultDatabase = "BETA";   // names compare ignoring case
    openChooser();
    const QStringList found = names();
    // Only three names show, with x once; neither the old.rsd folder nor notes.txt gives a row.
    EXPECT_EQ(QSet<QString>(found.begin(), found.end()), QSet<QString>({"Alpha", "beta", "x"}));
    ASSERT_EQ(w->dbNameList.count(), 3);
    for (int r = 0; r < 3; ++r) {
        // dbNameList holds the names in the same order as the rows.
        EXPECT_EQ(w->dbNameList.valueAt(r), name(r));
        EXPECT_EQ(isDefault(r), name(r) == "beta");
        EXPECT_EQ(active(r), "");   // nothing opened yet
    }
    // With nothing open, the default row is selected and Cancel stays hidden.
    EXPECT_EQ(w->selectedRow(), rowNamed("beta"));
    EXPECT_FALSE(w->btnCancel->isVisible());
    EXPECT_EQ(w->windowTitle(), "Select Database");
    EXPECT_EQ(w->size(), QSize(356, 269));

    // With a database open, it is marked and selected, and Cancel shows.
    Preferences::settings().prefCurrentDatabase = "Alpha";
    // Activate() again after the setting changes, as a new showing would, to recompute the marks
    // and the selection.
    w->Activate();
    EXPECT_EQ(active(rowNamed("Alpha")), "*");
    EXPECT_EQ(active(rowNamed("beta")), "");
    EXPECT_EQ(w->selectedRow(), rowNamed("Alpha"));
    EXPECT_TRUE(w->btnCancel->isVisible());

    // The selected row is drawn in white, the others in black.
    QImage img(10, 10, QImage::Format_ARGB32);
    QPainter g(&img);
    for (int r = 0; r < rows(); ++r) {
        for (int c = 1; c <= 3; ++c) {
            // The paint hook returns false in each text column, having set the pen colour the
            // EXPECT below reads.
            EXPECT_FALSE(w->lstDatabases_CellTextPaint(g, r, c, 0, 0));
            EXPECT_EQ(g.pen().color(), r == w->selectedRow() ? QColor(Qt::white) : QColor(Qt::black));
        }
    }
}

TEST_F(Chooser, EmptyFolderFallsBackToTheDefaultLibraryAndHides)
{
    QDir().mkpath(home.libraryFolder());
    // Only instance() is called, never show(): with no library files the chooser puts the default
    // library's name in both settings and stays hidden.
    w = frmSelectDB::instance();
    EXPECT_EQ(w->dbNameList.count(), 0);
    EXPECT_EQ(Preferences::settings().prefCurrentDatabase, "Default Trovella Library");
    EXPECT_EQ(Preferences::settings().prefDefaultDatabase, "Default Trovella Library");
    EXPECT_FALSE(w->isVisible());
    // Opening from those settings then makes the library file.
    ASSERT_TRUE(LibraryOpening::openFromPreferences());
    EXPECT_TRUE(QFileInfo::exists(fileOf("Default Trovella Library")));
}

TEST_F(Chooser, NewDatabaseGetsAFileAndRefusedNamesLeaveNothing)
{
    makeDatabase("Alpha.rsd");
    Preferences::settings().prefDefaultDatabase = "Alpha";
    openChooser();

    addDatabase("Tr.i'p:/s");   // the four refused keys do not reach the name
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
    EXPECT_TRUE(QFileInfo(fileOf("Trips")).isFile());
    EXPECT_EQ(names().last(), "Trips");
    EXPECT_EQ(w->dbNameList.count(), 2);
    EXPECT_EQ(w->dbNameList.valueAt(1), "Trips");
    EXPECT_FALSE(isDefault(1));
    EXPECT_EQ(active(1), "");
    EXPECT_EQ(Preferences::settings().prefDefaultDatabase, "Alpha");   // no setting changes
    EXPECT_EQ(tvDatabase::db, nullptr);                     // nothing is opened

    // At most 50 characters are taken.
    addDatabase(QString(60, 'n'));
    EXPECT_TRUE(QFileInfo(fileOf(QString(50, 'n'))).isFile());

    // The file set before the refused names, compared at the end to show no refusal or Escape left
    // a file behind.
    const QSet<QString> filesBefore = [&] {
        const QStringList l = QDir(home.libraryFolder()).entryList(QDir::Files);
        return QSet<QString>(l.begin(), l.end());
    }();
    const int rowsBefore = rows();
    // A case-only clash with Alpha, an empty name, and three names pasted with characters the key
    // filter would have stopped.
    const struct {
        QString typed;
        bool paste;
        const char *message;
    } refused[] = {
        {"alpha", false, "File already seems to exist."},
        {"", false, "can not be used as a database name"},
        {"a/b", true, "can not be used as a database name"},
        {"x.y", true, "can not be used as a database name"},
        {QString("tab\there"), true, "can not be used as a database name"},
    };
    for (const auto &r : refused) {
        ModalScript::clearScript();
        QTest::mouseClick(w->btnAddDB, Qt::LeftButton);
        QLineEdit *editor = w->nameEditor();
        ASSERT_NE(editor, nullptr);
        if (r.paste)
            editor->insert(r.typed);   // a paste passes the key check
        else
            QTest::keyClicks(editor, r.typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        // One message per refusal, and neither the rows nor dbNameList grow.
        ASSERT_EQ(ModalScript::shownTexts().size(), 1) << r.typed.toStdString();
        EXPECT_TRUE(ModalScript::lastShown().contains(r.message)) << ModalScript::lastShown().toStdString();
        EXPECT_EQ(rows(), rowsBefore);
        EXPECT_EQ(w->dbNameList.count(), rowsBefore);
    }
    // Escape drops the new row without a word.
    ModalScript::clearScript();
    addDatabase("Later", Qt::Key_Escape);
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
    EXPECT_EQ(rows(), rowsBefore);

    const QStringList after = QDir(home.libraryFolder()).entryList(QDir::Files);
    EXPECT_EQ(QSet<QString>(after.begin(), after.end()), filesBefore);
}

TEST_F(Chooser, NewEntryTakesAKeyNoOtherEntryHolds)
{
    for (const char *n : {"a.rsd", "b.rsd", "c.rsd", "d.rsd"})
        makeDatabase(n);
    openChooser();
    ASSERT_EQ(rows(), 4);
    // The entry under key 3 before the deletes; deleting leaves gaps among the keys, and the new
    // entry must not overwrite the one still under key 3.
    const QString keep3 = w->dbNameList.value(3);
    for (int i = 0; i < 2; ++i) {
        selectRow(0);
        // Queued before each click so the confirmation is answered and the first row goes each
        // time, as the two rows left show.
        ModalScript::queueAnswer(6);
        QTest::mouseClick(w->btnDeleteDB, Qt::LeftButton);
    }
    ASSERT_EQ(rows(), 2);
    addDatabase("e");
    ASSERT_EQ(w->dbNameList.count(), 3);
    EXPECT_EQ(w->dbNameList.value(3), keep3);
    QStringList entries;
    for (int i = 0; i < w->dbNameList.count(); ++i)
        entries << w->dbNameList.valueAt(i);
    // No two entries share a name.
    EXPECT_EQ(entries.size(), QSet<QString>(entries.begin(), entries.end()).size());
    EXPECT_TRUE(entries.contains("e"));
}

TEST_F(Chooser, RenameMovesTheFileAndTheSettingsFollow)
{
    makeDatabase("Alpha.rsd");
    makeDatabase("Beta.rsd");
    makeDatabase("Gamma.rsd");
    Preferences::settings().prefDefaultDatabase = "Beta";
    openChooser();
    const int row = rowNamed("Beta");

    // Beta is the default, so renaming it moves the setting along and the row keeps its check.
    renameRow(row, "Home Area");
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(fileOf("Beta")));
    EXPECT_TRUE(QFileInfo(fileOf("Home Area")).isFile());
    EXPECT_EQ(Preferences::settings().prefDefaultDatabase, "Home Area");
    EXPECT_EQ(name(row), "Home Area");
    EXPECT_TRUE(isDefault(row));
    EXPECT_EQ(w->dbNameList.valueAt(row), "Home Area");

    // The renamed row is selected again at the next drawing of the window.
    const int other = rowNamed("Gamma");
    // changeDbName refills the list, which selects the default row; chgName keeps the renamed row
    // until the next paint selects it and sets chgName to -1, and a second paint leaves the
    // selection where it is.
    w->changeDbName(other, "Club");
    EXPECT_TRUE(QFileInfo(fileOf("Club")).isFile());
    EXPECT_EQ(w->chgName, other);
    EXPECT_EQ(w->selectedRow(), row);   // the refill selected the default row
    w->repaint();
    EXPECT_EQ(w->selectedRow(), other);
    EXPECT_EQ(w->chgName, -1);
    w->repaint();
    EXPECT_EQ(w->selectedRow(), other);

    // The same name touches no file and says nothing.
    const QDateTime before = QFileInfo(fileOf("Club")).lastModified();
    renameRow(other, "Club");
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
    EXPECT_EQ(QFileInfo(fileOf("Club")).lastModified(), before);
    EXPECT_EQ(name(other), "Club");
}

TEST_F(Chooser, RenameOntoAnotherDatabaseIsRefused)
{
    makeDatabase("Alpha.rsd");
    makeDatabase("Beta.rsd");
    openChooser();
    const int row = rowNamed("Alpha");
    // beta differs from Beta only in case, so it counts as a clash with another database.
    renameRow(row, "beta");
    ASSERT_EQ(ModalScript::shownTexts().size(), 1);
    EXPECT_TRUE(ModalScript::lastShown().startsWith("Name Change Failed."));
    EXPECT_TRUE(QFileInfo(fileOf("Alpha")).isFile());
    EXPECT_TRUE(QFileInfo(fileOf("Beta")).isFile());
    EXPECT_EQ(name(row), "Alpha");
    EXPECT_EQ(w->dbNameList.valueAt(row), "Alpha");

    // A refused name is reported and the old one stays.
    ModalScript::clearScript();
    selectRow(row);
    UserInput::doubleClick(list()->viewport(), cellCenter(row, NameColumn));
    ASSERT_NE(w->nameEditor(), nullptr);
    w->nameEditor()->selectAll();
    // Pasted with insert(), so the colon gets past the key filter and the chooser's own check must
    // refuse it.
    w->nameEditor()->insert("a:b");
    QTest::keyClick(w->nameEditor(), Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(ModalScript::shownTexts().size(), 1);
    EXPECT_EQ(name(row), "Alpha");
    EXPECT_TRUE(QFileInfo(fileOf("Alpha")).isFile());

    // Only the case changes: the database's own file takes the new name.
    ModalScript::clearScript();
    renameRow(row, "ALPHA");
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
    // Listing the folder checks the stored spelling, which an exists() check on a case-insensitive
    // file system could not tell apart.
    EXPECT_TRUE(QDir(home.libraryFolder()).entryList(QDir::Files).contains("ALPHA.rsd"));
    EXPECT_FALSE(QDir(home.libraryFolder()).entryList(QDir::Files).contains("Alpha.rsd"));
}

TEST_F(Chooser, RenamingTheOpenDatabaseReopensItUnderTheNewName)
{
    makeDatabase("Alpha.rsd");
    Preferences::settings().prefCurrentDatabase = "Alpha";
    Preferences::settings().prefDefaultDatabase = "Alpha";
    // Saved first, so the reload at the end shows that the rename itself wrote the new name.
    ASSERT_TRUE(Preferences::SavePreferences());
    ASSERT_TRUE(LibraryOpening::openFromPreferences());
    tvDatabase::db->execute("insert into waypoints (waypointid, gcid) values (1, 'GC1')");   // not yet committed
    openChooser();
    const int row = rowNamed("Alpha");
    // Renaming the open database reopens it as Renamed.rsd: the setting follows, the row keeps its
    // * mark, the old file is gone, and both the uncommitted GC1 row and the marker written as
    // Alpha.rsd are still there.
    renameRow(row, "Renamed");
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
    EXPECT_EQ(Preferences::settings().prefCurrentDatabase, "Renamed");
    EXPECT_EQ(active(row), "*");
    ASSERT_TRUE(tvDatabase::db && tvDatabase::db->isConnected());
    EXPECT_EQ(QFileInfo(tvDatabase::db->databaseFile()).fileName(), "Renamed.rsd");
    EXPECT_FALSE(QFileInfo::exists(fileOf("Alpha")));
    EXPECT_EQ(tvDatabase::db->select("select gcid from waypoints")->field("gcid"), "GC1");
    EXPECT_EQ(tvDatabase::db->select("select name from marker")->field("name"), "Alpha.rsd");

    // The preferences file names it by its new name at once: a crash now
    // (no quit, no save of the preferences) starts on the renamed library.
    Preferences::resetToStartValues();
    ASSERT_TRUE(Preferences::LoadPreferences());
    EXPECT_EQ(Preferences::settings().prefDefaultDatabase, "Renamed");
}

TEST_F(Chooser, DeleteAsksAndRefusesTheOpenDatabase)
{
    makeDatabase("Alpha.rsd");
    makeDatabase("Beta.rsd");
    makeDatabase("Gamma.rsd");
    Preferences::settings().prefCurrentDatabase = "Alpha";
    Preferences::settings().prefDefaultDatabase = "Gamma";
    ASSERT_TRUE(LibraryOpening::openFromPreferences());
    ModalScript::clearScript();
    openChooser();

    // No: nothing changes.
    selectRow(rowNamed("Beta"));
    ModalScript::queueAnswer(7);
    QTest::mouseClick(w->btnDeleteDB, Qt::LeftButton);
    // lastShown is the confirmation text; with the queued answer Beta's file and all three rows
    // stay.
    EXPECT_EQ(ModalScript::lastShown(), "Delete can not be undone.");
    EXPECT_TRUE(QFileInfo::exists(fileOf("Beta")));
    EXPECT_EQ(rows(), 3);

    // Yes: the file and its row go.
    selectRow(rowNamed("Beta"));
    ModalScript::queueAnswer(6);
    QTest::mouseClick(w->btnDeleteDB, Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists(fileOf("Beta")));
    EXPECT_EQ(rowNamed("Beta"), -1);
    EXPECT_EQ(w->dbNameList.count(), 2);

    // The open database is refused; its file stays.
    ModalScript::clearScript();
    selectRow(rowNamed("Alpha"));
    // No answer is queued: the open database is refused before any question, with a single
    // message.
    QTest::mouseClick(w->btnDeleteDB, Qt::LeftButton);
    ASSERT_EQ(ModalScript::shownTexts().size(), 1);
    EXPECT_TRUE(ModalScript::lastShown().contains("open database"));
    EXPECT_TRUE(QFileInfo::exists(fileOf("Alpha")));
    EXPECT_EQ(rows(), 2);

    // The default one may go; the setting keeps its name.
    ModalScript::clearScript();
    selectRow(rowNamed("Gamma"));
    ModalScript::queueAnswer(6);
    QTest::mouseClick(w->btnDeleteDB, Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists(fileOf("Gamma")));
    // Deleting the default leaves prefDefaultDatabase naming a file that is gone.
    EXPECT_EQ(Preferences::settings().prefDefaultDatabase, "Gamma");

    // A file that went away meanwhile.
    makeDatabase("Delta.rsd");
    // Rescan and refill so Delta has a row, then remove its file behind the chooser's back.
    w->initTheseDBNames();
    w->fillDbListBox();
    QFile::remove(fileOf("Delta"));
    ModalScript::clearScript();
    selectRow(rowNamed("Delta"));
    QTest::mouseClick(w->btnDeleteDB, Qt::LeftButton);
    // Only the missing-file message shows, with no question first, and the row stays.
    EXPECT_EQ(ModalScript::shownTexts(), QStringList({"Unable to locate library file."}));
    EXPECT_NE(rowNamed("Delta"), -1);
}

TEST_F(Chooser, FailedDeleteIsReportedAndTheEntryStays)
{
    makeDatabase("Alpha.rsd");
    openChooser();
    // The file was replaced by a folder with contents after the scan: it cannot be removed.
    QFile::remove(fileOf("Alpha"));
    // A folder holding a file now sits at the library's path, so removing it as a file fails.
    QDir().mkpath(fileOf("Alpha") + "/inside");
    selectRow(0);
    ModalScript::queueAnswer(6);
    QTest::mouseClick(w->btnDeleteDB, Qt::LeftButton);
    // After the confirmation, the failure message is the last one shown, and both the row and its
    // dbNameList entry remain.
    EXPECT_EQ(ModalScript::lastShown(), "Unable to delete the library file.");
    EXPECT_TRUE(QFileInfo::exists(fileOf("Alpha") + "/inside"));
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(w->dbNameList.count(), 1);
}

TEST_F(Chooser, DefaultColumnChangesOnlyThroughItsCheckBoxAndSelectStoresIt)
{
    makeDatabase("Alpha.rsd");
    makeDatabase("Beta.rsd");
    Preferences::settings().prefDefaultDatabase = "Alpha";
    openChooser();
    const int alpha = rowNamed("Alpha"), beta = rowNamed("Beta");
    // The label names the start-up library in quotes and changes as soon as another box is
    // checked.
    EXPECT_EQ(w->lblStartup->text(), "Opens at start-up: \"Alpha\"");
    EXPECT_TRUE(list()->topLevelItem(beta)->flags() & Qt::ItemIsUserCheckable) << "drawn as a box to click";

    // A click in the column beside the box selects the row, as anywhere in it.
    const QRect cell = list()->visualRect(list()->model()->index(beta, DefaultColumn));
    // Four pixels in from the cell's right edge, off the check box.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
    EXPECT_TRUE(isDefault(alpha));
    EXPECT_FALSE(isDefault(beta));
    EXPECT_EQ(w->selectedRow(), beta);

    // The box itself: one check, and the window says which library opens at start-up.
    selectRow(alpha);
    // Alpha is selected first, to show the check follows the box clicked and not the selected row.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, checkBoxCenter(beta));
    EXPECT_TRUE(isDefault(beta));
    EXPECT_FALSE(isDefault(alpha));
    EXPECT_EQ(w->lblStartup->text(), "Opens at start-up: \"Beta\"");
    // A second click on the checked box leaves it checked, so the default cannot be cleared this
    // way.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, checkBoxCenter(beta));
    EXPECT_TRUE(isDefault(beta)) << "the checked box cannot be cleared";

    // Cancel: the default setting stays as it was.
    w->btnCancel_Action();
    EXPECT_EQ(Preferences::settings().prefDefaultDatabase, "Alpha");
    EXPECT_FALSE(w->isVisible());

    // Select at start-up: both settings, nothing opened, the window hides.
    openChooser();
    EXPECT_EQ(w->lblStartup->text(), "Opens at start-up: \"Alpha\"");
    // Beta is checked as the default while Alpha is the row chosen; Select stores each in its own
    // setting.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, checkBoxCenter(beta));
    selectRow(alpha);
    QTest::mouseClick(w->btnSelect, Qt::LeftButton);
    EXPECT_EQ(Preferences::settings().prefCurrentDatabase, "Alpha");
    EXPECT_EQ(Preferences::settings().prefDefaultDatabase, "Beta");
    // Nothing was open before, so Select only stores the choice and hides the window; the chooser
    // object stays for later.
    EXPECT_EQ(tvDatabase::db, nullptr);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(frmSelectDB::exists());

    // The preferences file keeps the new default; the open database is not stored.
    ASSERT_TRUE(Preferences::SavePreferences());
    Preferences::resetToStartValues();
    ASSERT_TRUE(Preferences::LoadPreferences());
    EXPECT_EQ(Preferences::settings().prefDefaultDatabase, "Beta");
    EXPECT_EQ(Preferences::settings().prefCurrentDatabase, "");
}

TEST_F(Chooser, SelectWithoutDefaultMakesTheChoiceTheDefault)
{
    makeDatabase("Alpha.rsd");
    makeDatabase("Beta.rsd");
    // A default that names no file selects no row.
    Preferences::settings().prefDefaultDatabase = "Nowhere";
    openChooser();
    EXPECT_EQ(w->selectedRow(), -1);
    QTest::mouseClick(w->btnSelect, Qt::LeftButton);
    // Select with no row selected shows only a message and keeps the window open.
    EXPECT_EQ(ModalScript::shownTexts(), QStringList({"No Database has been selected."}));
    EXPECT_TRUE(w->isVisible());

    selectRow(rowNamed("Beta"));
    QTest::mouseClick(w->btnSelect, Qt::LeftButton);
    EXPECT_EQ(Preferences::settings().prefCurrentDatabase, "Beta");
    EXPECT_EQ(Preferences::settings().prefDefaultDatabase, "Beta");
    // checkForDefaultDbCheckBox gives the row whose box is checked, here Beta's.
    EXPECT_EQ(w->checkForDefaultDbCheckBox(), rowNamed("Beta"));
}

TEST_F(Chooser, SelectWhileRunningOpensTheChosenDatabase)
{
    makeDatabase("Alpha.rsd");
    makeDatabase("Beta.rsd");
    Preferences::settings().prefCurrentDatabase = "Alpha";
    Preferences::settings().prefDefaultDatabase = "Alpha";
    ASSERT_TRUE(LibraryOpening::openFromPreferences());
    tvDatabase::db->execute("insert into waypoints (waypointid, gcid) values (1, 'GC1')");
    openChooser();
    ASSERT_TRUE(w->btnCancel->isVisible());
    selectRow(rowNamed("Beta"));
    QTest::mouseClick(w->btnSelect, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(Preferences::settings().prefCurrentDatabase, "Beta");
    // Choosing while a database is open changes the open database but not the default.
    EXPECT_EQ(Preferences::settings().prefDefaultDatabase, "Alpha");
    ASSERT_TRUE(tvDatabase::db->isConnected());
    EXPECT_EQ(QFileInfo(tvDatabase::db->databaseFile()).fileName(), "Beta.rsd");
    EXPECT_EQ(tvDatabase::db->select("select name from marker")->field("name"), "Beta.rsd");
    // The switch committed what was pending in the old database.
    SqlDatabase alpha;
    // A separate connection sees only committed rows, so finding GC1 in Alpha's file shows the
    // commit took place.
    alpha.setDatabaseFile(fileOf("Alpha"));
    ASSERT_TRUE(alpha.connect());
    EXPECT_EQ(alpha.select("select gcid from waypoints")->field("gcid"), "GC1");

    // Shown again, the list marks the new active database.
    openChooser();
    EXPECT_EQ(active(rowNamed("Beta")), "*");
    EXPECT_EQ(active(rowNamed("Alpha")), "");
}

TEST_F(Chooser, AskAtStartupFollowsTheSettingAndIsStoredAtOnce)
{
    makeDatabase("Alpha.rsd");
    Preferences::settings().prefAskDbAtStart = false;
    openChooser();
    EXPECT_FALSE(w->chkAskStartup->isChecked());
    // The click writes prefAskDbAtStart at once, and Cancel afterwards does not undo it.
    QTest::mouseClick(w->chkAskStartup, Qt::LeftButton);
    EXPECT_TRUE(Preferences::settings().prefAskDbAtStart);
    w->btnCancel_Action();
    EXPECT_TRUE(Preferences::settings().prefAskDbAtStart);
    openChooser();
    // Shown again, the box reads the stored setting.
    EXPECT_TRUE(w->chkAskStartup->isChecked());

    // Saved, reset and loaded back, the setting comes from the preferences file.
    ASSERT_TRUE(Preferences::SavePreferences());
    Preferences::resetToStartValues();
    ASSERT_TRUE(Preferences::LoadPreferences());
    EXPECT_TRUE(Preferences::settings().prefAskDbAtStart);
}

} // namespace
