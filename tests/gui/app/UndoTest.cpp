// Edit > Undo and Redo through the real start-up: caches deleted on the real
// delete road come back with Ctrl+Z, in the list and in the details pane,
// and go again with Ctrl+Shift+Z; typing keeps its own undo.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <functional>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include "AppHarness.h"
#include "ModalScript.h"
#include "TestFiles.h"
#include "TestHome.h"
#include "UserInput.h"
#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "core/platform/SqlDatabase.h"
#include "gui/app/LongEdits.h"
#include "gui/app/MenuBar1.h"
#include "gui/controls/ProgressSheet.h"
#include "gui/app/Pellow1.h"
#include "gui/controls/UtilityButton.h"
#include "gui/mainwindow/CacheListBox.h"
#include "gui/mainwindow/DetailsBrowser.h"
#include "gui/mainwindow/LibraryPaneBox.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/platform/WindowAccessor.h"
#include "gui/tools/frmDistCalc.h"
#include "gui/shown/ShownForms.h"

namespace {

// Runs a query and gives the value read with idxField(1) from its first row as an int; a missing
// or empty result gives -1, so a failed query never passes for a count of zero.
int count(const QString &sql)
{
    auto rs = tvDatabase::db->select(sql);
    return rs && !rs->eof() ? rs->idxField(1).toInt() : -1;
}

// Gives the menu item's text with every '&' removed, so "&Undo" compares as "Undo"; an unknown
// item gives an empty string.
QString caption(const char *item)
{
    QAction *a = MenuBar1::item(QLatin1String(item));
    return a ? a->text().remove(QLatin1Char('&')) : QString();
}

// The program started on a library of five caches with a log each, GC2 and
// GC3 in the list "Weekend"; the window shows "All".
struct Undo : ::testing::Test {
    // Declared before app, so it is destroyed after the program that runs in it.
    TestHome home;
    // Held by pointer so that TearDown can end the program while home still exists.
    std::unique_ptr<TestApp> app;
    MainWindow *w = nullptr;

    // Starts the program twice: a first start inside the inner block writes the library and ends
    // with the block, then a second start opens that library as the tests see it.
    void SetUp() override
    {
        {
            // This program lives only until the closing brace of the block, so the second start
            // reads the committed rows afresh.
            TestApp first;
            first.start();
            ASSERT_TRUE(first->startupComplete());
            SqlDatabase &db = *tvDatabase::db;
            // Each i gives one cache and one log, e.g. i = 3 writes 'GC3' at 45.3, 9.3 with 'Under
            // stone 3', the text the details pane is later checked for.
            for (int i = 1; i <= 5; ++i) {
                db.execute(QString("insert into waypoints (waypointid, gcid, name, latitude, longitude, shortdesc) "
                                   "values (%1, 'GC%1', 'Cache %1', 45.%1, 9.%1, 'Under stone %1')")
                               .arg(i));
                db.execute(QString("insert into logs (logid, gcid, foundType, FoundBy, FoundDate, FoundNote) values "
                                   "(%1, 'GC%1', 'Found it', 'Ann', '2024-01-0%1', 'Log of %1')")
                               .arg(i));
            }
            // A failed ASSERT here returns from SetUp at once, and the test body is then skipped.
            ASSERT_TRUE(LibraryManager::createPlaylist(*shownLibrary(), "Weekend"));
            LibraryManager::AddWaypointToPlaylist(*shownLibrary(), "GC2", "Weekend");
            LibraryManager::AddWaypointToPlaylist(*shownLibrary(), "GC3", "Weekend");
            // Subclasses add their rows here, before the commit, so the same commit writes them.
            addRows(db);
            ASSERT_TRUE(db.commit());
        }
        app = std::make_unique<TestApp>();
        app->start();
        ASSERT_TRUE((*app)->startupComplete());
        w = MainWindow::instance();
        // Finishes the list's refresh and runs the events it posts before the rows are counted.
        w->finishRefresh();
        QCoreApplication::processEvents();
        // The window starts on "All", so the list must hold every waypoint: five here, 2005 in
        // LargeUndo.
        ASSERT_EQ(w->CoordList->rowCount(), count("select count(*) from waypoints"));
        // The window is made active so that key clicks reach its shortcuts.
        w->activateWindow();
        QApplication::setActiveWindow(w);
        // Drops what dialogs recorded during start-up, so each test sees only the texts of its own
        // dialogs.
        ModalScript::clear();
    }
    // Ends the program before the test home is removed.
    void TearDown() override { app.reset(); }
    // More of the library, written before the program starts on it.
    virtual void addRows(SqlDatabase &) {}

    // Scans column 0 from the top; gives -1 when the code is not in the list.
    int rowOf(const QString &code)
    {
        for (int r = 0; r < w->CoordList->rowCount(); ++r)
            if (w->CoordList->cell(r, 0) == code)
                return r;
        return -1;
    }
    // Sorted, so comparisons do not depend on the list's own sort order.
    QStringList shownCodes()
    {
        QStringList codes;
        for (int r = 0; r < w->CoordList->rowCount(); ++r)
            codes << w->CoordList->cell(r, 0);
        codes.sort();
        return codes;
    }
    // Clicks the centre of the code's first cell in viewport coordinates; with Ctrl held the row
    // is added to the selection. A failed ASSERT_GE returns only from this helper, not from the
    // test.
    void clickRow(const QString &code, Qt::KeyboardModifiers modifiers = {})
    {
        const int row = rowOf(code);
        ASSERT_GE(row, 0) << code.toStdString();
        const QRect cell = w->CoordList->visualRect(w->CoordList->model()->index(row, 0));
        QTest::mouseClick(w->CoordList->viewport(), Qt::LeftButton, modifiers, cell.center());
    }
    // Events first, so edits post their refresh; finishRefresh completes it; the second pass runs
    // whatever the refresh posted.
    void settle()
    {
        QCoreApplication::processEvents();
        w->finishRefresh();
        QCoreApplication::processEvents();
    }
};

TEST_F(Undo, DeletedCachesComeBackWithCtrlZAndGoAgainWithCtrlShiftZ)
{
    // Before any edit both items are disabled and carry their bare captions.
    EXPECT_EQ(caption("EditUndo"), "Undo");
    EXPECT_FALSE(MenuBar1::item("EditUndo")->isEnabled());
    EXPECT_EQ(caption("EditRedo"), "Redo");
    EXPECT_FALSE(MenuBar1::item("EditRedo")->isEnabled());

    // A plain click selects GC2 alone, and the two Ctrl-clicks add GC3 and GC4, giving three.
    clickRow("GC2");
    clickRow("GC3", Qt::ControlModifier);
    clickRow("GC4", Qt::ControlModifier);
    ASSERT_EQ(w->CoordList->selectedCount(), 3);
    // The Delete key must reach the list, not another widget.
    w->CoordList->setFocus();
    ModalScript::queueAnswer(6);   // Yes
    QTest::keyClick(w->CoordList, Qt::Key_Delete);
    // The confirmation names the number of selected caches.
    EXPECT_TRUE(ModalScript::lastShown().startsWith("Are you sure you wish delete 3 caches?"));
    settle();
    // Each deleted cache takes its one log along, so five logs become two.
    EXPECT_EQ(shownCodes(), QStringList({"GC1", "GC5"}));
    EXPECT_EQ(count("select count(*) from logs"), 2);
    // The undo caption names the edit and its count.
    EXPECT_EQ(caption("EditUndo"), "Undo Delete 3 Caches");
    EXPECT_TRUE(MenuBar1::item("EditUndo")->isEnabled());

    // Ctrl+Z with the list in front: the caches, their logs and memberships are back.
    QApplication::setActiveWindow(w);
    // Focus again, so the shortcut is taken with the list in front.
    w->CoordList->setFocus();
    QTest::keyClick(w->CoordList, Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_EQ(shownCodes(), QStringList({"GC1", "GC2", "GC3", "GC4", "GC5"}));
    EXPECT_EQ(count("select count(*) from logs"), 5);
    // Two memberships: GC2 and GC3 in "Weekend".
    EXPECT_EQ(count("select count(*) from cacheinlists"), 2);
    // The undo stack is empty again and the redo carries the delete's name.
    EXPECT_EQ(caption("EditUndo"), "Undo");
    EXPECT_EQ(caption("EditRedo"), "Redo Delete 3 Caches");
    clickRow("GC3");
    // The restored description comes from the shortdesc written in SetUp.
    EXPECT_TRUE(w->txtDescription->toPlainText().contains("Under stone 3")) << w->txtDescription->toPlainText().toStdString();
    // The only dialog is the delete question; undo shows none.
    EXPECT_TRUE(ModalScript::shownTexts().size() == 1) << ModalScript::shownTexts().join(" / ").toStdString();

    // Ctrl+Shift+Z deletes them again.
    QTest::keyClick(w->CoordList, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    settle();
    EXPECT_EQ(shownCodes(), QStringList({"GC1", "GC5"}));
    // The table itself, not just the list, is back to two caches.
    EXPECT_EQ(count("select count(*) from waypoints"), 2);
    EXPECT_EQ(caption("EditUndo"), "Undo Delete 3 Caches");
    EXPECT_EQ(caption("EditRedo"), "Redo");
    // After the redo nothing is left to redo.
    EXPECT_FALSE(MenuBar1::item("EditRedo")->isEnabled());
}

TEST_F(Undo, TypingInAFieldIsUndoneThereFirst)
{
    // One cache deleted, so the library has an edit to undo later.
    clickRow("GC5");
    ModalScript::queueAnswer(6);
    // Answers the delete question with the same answer as the first test.
    QTest::keyClick(w->CoordList, Qt::Key_Delete);
    settle();
    ASSERT_EQ(count("select count(*) from waypoints"), 4);

    // A field of another window: its typing is undone there.
    MenuBar1::dispatch("ToolsGPSDistanceCalculator");
    // Held by QPointer, which becomes null if the window is deleted.
    QPointer<frmDistCalc> calc = WindowAccessor::existing<frmDistCalc>();
    ASSERT_NE(calc, nullptr);
    QApplication::setActiveWindow(calc);
    QLineEdit *field = nullptr;
    // Takes the first line edit that can be typed into.
    for (QLineEdit *e : calc->findChildren<QLineEdit *>())
        if (e->isVisible() && e->isEnabled() && !e->isReadOnly() && !field)
            field = e;
    ASSERT_NE(field, nullptr);
    field->setFocus();
    // Moves the cursor to the end without selecting, so the typed characters append.
    field->end(false);
    const QString before = field->text();
    QTest::keyClicks(field, "12");
    ASSERT_EQ(field->text(), before + "12");
    // The menu, opened now, offers the field's own undo.
    QMenu *edit = MenuBar1::menu("EditMenu");
    // Opening the menu over the calculator makes its Undo item speak for the focused field.
    edit->popup(calc->mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(caption("EditUndo"), "Undo");
    edit->hide();
    // Still enabled after the menu closes, since the field has typing to undo.
    EXPECT_TRUE(MenuBar1::item("EditUndo")->isEnabled());
    // One Ctrl+Z is expected to take back both typed characters.
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), before);
    // The field's undo must not touch the library.
    EXPECT_EQ(count("select count(*) from waypoints"), 4) << "the delete stays";

    // Nothing left to undo in the field: Ctrl+Z undoes the library's last edit, whichever window is in front.
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    // The library undo changes the list, so its refresh is finished before checking.
    settle();
    EXPECT_EQ(field->text(), before);
    EXPECT_EQ(count("select count(*) from waypoints"), 5);
}

TEST_F(Undo, UndoImportTakesBackTheLastImportAndIsNotDoneAgain)
{
    // The fixture is copied into the test home and queued as the file dialog's answer.
    ModalScript::queueFile(TestFiles::copyFixture(home.path(), "library/caches.gpx"));
    MenuBar1::dispatch("FileOpenOpenGPX");
    // The import runs on a thread; this waits until it is idle.
    ASSERT_TRUE(TestApp::runUntil([] { return !LibraryManager::importThread()->isBusy(); }));
    settle();
    ASSERT_GT(count("select count(*) from waypoints"), 5);
    // The import adds one list to "Weekend", the one written in SetUp.
    ASSERT_EQ(count("select count(*) from cachelistkeys"), 2);
    EXPECT_EQ(caption("EditUndo"), "Undo Import");
    // Clears what is still queued for dialogs, so an unexpected dialog has no scripted answer.
    ModalScript::clearScript();

    QApplication::setActiveWindow(w);
    w->CoordList->setFocus();
    QTest::keyClick(w->CoordList, Qt::Key_Z, Qt::ControlModifier);
    settle();
    // Waypoints, lists and logs are each back to their counts before the import.
    EXPECT_EQ(count("select count(*) from waypoints"), 5);
    EXPECT_EQ(count("select count(*) from cachelistkeys"), 1);
    EXPECT_EQ(count("select count(*) from logs"), 5);
    EXPECT_EQ(shownCodes(), QStringList({"GC1", "GC2", "GC3", "GC4", "GC5"}));
    EXPECT_EQ(caption("EditUndo"), "Undo");
    EXPECT_EQ(caption("EditRedo"), "Redo");
    // The undone import leaves Redo disabled.
    EXPECT_FALSE(MenuBar1::item("EditRedo")->isEnabled());
    // The undo shows no dialog.
    EXPECT_EQ(ModalScript::shownTexts(), QStringList());
}

// The import's word stands on the status line over the list it filled; once
// the import is undone the line says what the list holds, with no highlight.
TEST_F(Undo, AfterUndoImportTheStatusLineSaysWhatTheListHolds)
{
    ModalScript::queueFile(TestFiles::copyFixture(home.path(), "library/caches.gpx"));
    MenuBar1::dispatch("FileOpenOpenGPX");
    ASSERT_TRUE(TestApp::runUntil([] { return !LibraryManager::importThread()->isBusy(); }));
    settle();
    // The status line names the imported file and the highlight beside it is shown.
    const QString word = w->txtStatusLine->text();
    ASSERT_TRUE(word.contains("caches.gpx")) << word.toStdString();
    ASSERT_FALSE(w->txtStatusHighlight->isHidden());
    ModalScript::clearScript();

    QApplication::setActiveWindow(w);
    w->CoordList->setFocus();
    QTest::keyClick(w->CoordList, Qt::Key_Z, Qt::ControlModifier);
    settle();
    ASSERT_EQ(w->CoordList->rowCount(), 5);
    // After the undo the line shows the library's own text and the highlight is gone.
    EXPECT_TRUE(w->txtStatusLine->text().endsWith("Contains 5 caches")) << w->txtStatusLine->text().toStdString();
    EXPECT_EQ(w->txtStatusLine->text(), w->LibraryLine);
    EXPECT_TRUE(w->txtStatusHighlight->isHidden());
}

TEST_F(Undo, UndoOfTheListShownShowsTheLibrary)
{
    // The add button creates a list named "New Cachelist".
    ASSERT_TRUE(UserInput::click(w->AddButton1));
    settle();
    ASSERT_EQ(count("select count(*) from cachelistkeys where cachelistname='New Cachelist'"), 1);
    int row = -1;
    // List names are read from column 1; the last matching row wins.
    for (int r = 0; r < w->LibraryListBox->rowCount(); ++r)
        if (w->LibraryListBox->cell(r, 1) == "New Cachelist")
            row = r;
    // The new list must not be in the first row.
    ASSERT_GT(row, 0);
    // Showing the new list makes it the window's last refresh.
    w->LibraryListBox->setListIndex(row);
    settle();
    ASSERT_EQ(w->LastRefresh(), "New Cachelist");
    EXPECT_EQ(caption("EditUndo"), "Undo New List");
    ModalScript::clearScript();

    QApplication::setActiveWindow(w);
    w->CoordList->setFocus();
    // Undoing the new list removes the list on display, so the window has to fall back.
    QTest::keyClick(w->CoordList, Qt::Key_Z, Qt::ControlModifier);
    settle();
    // Only "Weekend" is left.
    EXPECT_EQ(count("select count(*) from cachelistkeys"), 1);
    EXPECT_EQ(ModalScript::shownTexts(), QStringList());
    // The window shows "All" again, with all five caches.
    EXPECT_EQ(w->LastRefresh(), "All");
    EXPECT_EQ(shownCodes(), QStringList({"GC1", "GC2", "GC3", "GC4", "GC5"}));
}

} // namespace

// ---------------------------------------------------------------- a large undo

namespace {

// Two thousand more caches with logs: their delete's undo puts back
// thousands of rows and runs under the progress sheet.
struct LargeUndo : Undo {
    // The recursive query counts i from 1 to 2000, giving waypoint ids 101 to 2100 with codes
    // 'GCL1' to 'GCL2000'.
    void addRows(SqlDatabase &db) override
    {
        db.execute("with recursive n(i) as (select 1 union all select i+1 from n where i < 2000) "
                   "insert into waypoints (waypointid, gcid, name, latitude, longitude, shortdesc) "
                   "select 100+i, 'GCL'||i, 'Large '||i, 46.5, 9.5, 'Under log '||i from n");
        // Joins each GCL cache with k = 0, 1, 2, giving three logs each; waypoint 101 gets logids
        // 10303, 10304 and 10305, and 102 starts at 10306, so the ids never collide. GC1 to GC5
        // get no extra logs.
        db.execute("insert into logs (logid, gcid, foundType, FoundBy, FoundNote) select 10000+waypointid*3+k, gcid, "
                   "'Found it', 'Finder', 'Log '||k from waypoints, (select 0 k union all select 1 union all select 2) "
                   "where gcid like 'GCL%'");
    }
    // Every row of the tables a delete touches, to compare the library before and after.
    static QString rows()
    {
        // One line per query; a query that yields nothing gives "?" on its line.
        QString out;
        for (const char *sql : {"select group_concat(waypointid||gcid||name||latitude||shortdesc, ';') from (select * "
                                "from waypoints order by waypointid)",
                                "select group_concat(logid||gcid||FoundNote, ';') from (select * from logs order by logid)",
                                "select group_concat(gcid||cachekeyid, ';') from (select * from cacheinlists order by rowid)",
                                "select count(*) from spatial_caches"}) {
            // cacheinlists is read in rowid order, so the text depends on that order as well as
            // the values; spatial_caches is compared only by its count.
            auto rs = tvDatabase::db->select(QString::fromLatin1(sql));
            out += (rs && !rs->eof() ? rs->idxField(1) : QStringLiteral("?")) + QLatin1Char('\n');
        }
        return out;
    }
    // Waits, with the event loop running, until `done` holds (at most 30 s).
    static bool waitUntil(const std::function<bool()> &done)
    {
        // Events run in slices of at most 10 ms until `done` holds or 30000 ms have passed.
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Delivers pending deleteLater calls, so windows closed by the long edit are gone before
        // `done` is checked a last time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return done();
    }
    void pressUndo()
    {
        // Makes the window active and focuses the list before the shortcut, as the short tests do.
        QApplication::setActiveWindow(w);
        w->CoordList->setFocus();
        QTest::keyClick(w->CoordList, Qt::Key_Z, Qt::ControlModifier);
    }
};

} // namespace

TEST_F(LargeUndo, TheUndoOfALargeDeleteShowsItsProgressAndCancelLeavesTheCachesDeletedAndTheUndoOffered)
{
    // The library as written in SetUp, to compare once the undo has run to its end.
    const QString before = rows();
    QApplication::setActiveWindow(w);
    w->CoordList->setFocus();
    // Ctrl+A selects every row: the five caches plus the 2000 added, giving 2005.
    QTest::keyClick(w->CoordList, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(w->CoordList->selectedCount(), 2005);
    w->CoordList->setFocus();
    ModalScript::queueAnswer(6);   // Yes
    QTest::keyClick(w->CoordList, Qt::Key_Delete);
    settle();
    EXPECT_EQ(w->CoordList->rowCount(), 0);
    // The library right after the delete, to compare after the cancel and after the redo.
    const QString deleted = rows();
    EXPECT_EQ(caption("EditUndo"), "Undo Delete 2005 Caches");

    // Ctrl+Z: the undo runs under the progress sheet, which moves on while the window stays alive.
    pressUndo();
    // The key click returns while the undo is still running.
    ASSERT_TRUE(LongEdits::running());
    ProgressSheet *sheet = WindowAccessor::existing<ProgressSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    // The sheet belongs to the undo history's long edit.
    EXPECT_EQ(sheet->owner, LongEdits::HistoryOwner);
    EXPECT_EQ(sheet->txtProcess->text(), "Undo Delete 2005 Caches");
    EXPECT_FALSE(MenuBar1::item("EditUndo")->isEnabled()) << "nothing else is undone meanwhile";
    // Waits until the bar reaches 40 or the undo ends, whichever comes first.
    EXPECT_TRUE(waitUntil([sheet] { return sheet->MainBar->value() >= 40 || !LongEdits::running(); }));
    // The undo must still be running, otherwise the cancel below tests nothing.
    ASSERT_TRUE(LongEdits::running()) << "the undo ended before it could be cancelled";
    EXPECT_GE(sheet->MainBar->value(), 40);
    // Cancel is clicked in its centre, as a user would.
    QTest::mouseClick(sheet->Cancel, Qt::LeftButton, {}, sheet->Cancel->rect().center());
    EXPECT_TRUE(waitUntil([] { return !LongEdits::running(); }));
    settle();

    // The caches stay deleted, and the undo is offered as before.
    EXPECT_FALSE(sheet->isVisible());
    // Cancel leaves every row as it was after the delete, not partly restored.
    EXPECT_EQ(rows(), deleted);
    EXPECT_EQ(w->CoordList->rowCount(), 0);
    // No transaction may be left open after the cancel.
    EXPECT_FALSE(tvDatabase::db->inTransaction());
    EXPECT_EQ(caption("EditUndo"), "Undo Delete 2005 Caches");
    EXPECT_TRUE(MenuBar1::item("EditUndo")->isEnabled());
    EXPECT_EQ(caption("EditRedo"), "Redo");
    // Still only the delete question; the cancel adds no dialog.
    EXPECT_EQ(ModalScript::shownTexts().size(), 1) << ModalScript::shownTexts().join(" / ").toStdString();

    // Tried again and left to its end, it gives the library before the delete.
    pressUndo();
    ASSERT_TRUE(LongEdits::running());
    EXPECT_TRUE(waitUntil([] { return !LongEdits::running(); }));
    settle();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(w->CoordList->rowCount(), 2005);
    EXPECT_EQ(caption("EditUndo"), "Undo");
    EXPECT_EQ(caption("EditRedo"), "Redo Delete 2005 Caches");

    // Its redo the same way: the caches go again.
    QTest::keyClick(w->CoordList, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(LongEdits::running());
    EXPECT_TRUE(waitUntil([] { return !LongEdits::running(); }));
    settle();
    EXPECT_EQ(rows(), deleted);
    EXPECT_EQ(w->CoordList->rowCount(), 0);
    EXPECT_EQ(caption("EditUndo"), "Undo Delete 2005 Caches");
    // The undo, the cancel and the redo together show no dialog beyond the delete question.
    EXPECT_EQ(ModalScript::shownTexts().size(), 1) << ModalScript::shownTexts().join(" / ").toStdString();
}
