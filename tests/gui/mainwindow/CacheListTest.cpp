/*
 * Drives the main window's cache list and library pane end to end. The fixture adds five caches
 * around a home at 45 N, 9 E, two logs on GC100, the plain lists "b" and "A" and the smart list
 * "z", then fills the pane and shows the window. The tests click, type, emit header signals or
 * call window methods. They then check the shown codes, the status line, the details panes,
 * database counts and the dialogs ModalScript recorded or answered from its queue. Refreshes run
 * as jobs: the tests settle() after anything that starts one. Searches typed over an unfiltered
 * list are answered from held rows, and each such answer is checked against a full refresh.
 */
#include "gui/app/MenuBar1.h"
#include "ModalScript.h"
#include "UserInput.h"
#include "MainWindowFixture.h"
#include "core/database/Columns.h"

#include <QComboBox>
#include <QHeaderView>
#include <QMenuBar>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

#include "gui/controls/MacOSXSearchField.h"
#include "gui/controls/UtilityButton.h"
#include "gui/library/frmSelectPlaylist.h"
#include "gui/maps/MapView.h"
#include "gui/tools/frmEditCoord.h"
#include "workspace/CacheListModel.h"
#include "workspace/CacheListSearch.h"
#include "workspace/ShownList.h"

#include <functional>
#include <sqlite3.h>
#include "gui/shown/Shown.h"

namespace {

// Five caches around a home at 45 N, 9 E; two lists and a smart list.
struct CacheListTest : MainWindowTest {
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Preferences::settings().prefHomeLat = 45.0;
        Preferences::settings().prefHomeLong = 9.0;
        // Each cache is near the home point except GC500.
        addCache(QStringLiteral("GC100"), QStringLiteral("beta Bridge"), 45.1, 9.0);     // 6.9 mi
        addCache(QStringLiteral("GC200"), QStringLiteral("Alpha Mill"), 45.0, 9.0);      // 0
        addCache(QStringLiteral("GC300"), QStringLiteral("gamma 100% Oak"), 46.0, 9.0);  // 69.1 mi
        addCache(QStringLiteral("GC400"), QStringLiteral("delta_Lake"), 44.8, 9.0);      // 13.8 mi
        addCache(QStringLiteral("GC500"), QStringLiteral("Epsilon Church"), -12.5, 9.0); // far south
        addLog(QStringLiteral("GC100"), QStringLiteral("Found it"), QStringLiteral("Anna"),
               QStringLiteral("2024-04-01"), QStringLiteral("Nice walk."));
        addLog(QStringLiteral("GC100"), QStringLiteral("Didn't find it"), QStringLiteral("Ben"),
               QStringLiteral("2024-03-02"), QStringLiteral("Muggles."));
        // "A" gets GC300 and GC500 and "b" gets GC100; "z" is made with the flag the pane tests
        // show as the smart list.
        addList(QStringLiteral("b"));
        addList(QStringLiteral("A"));
        addList(QStringLiteral("z"), true);
        addToList(QStringLiteral("GC300"), QStringLiteral("A"));
        addToList(QStringLiteral("GC500"), QStringLiteral("A"));
        addToList(QStringLiteral("GC100"), QStringLiteral("b"));
        tvDatabase::db->commit();
        w->refreshLibraryListBox();
        w->show();
    }

    // The in-place editor of the library pane, once a rename has begun.
    QLineEdit *paneEditor()
    {
        // Deferred deletions are flushed first, so an editor left from an earlier rename is gone.
        // The first visible line edit in the pane's viewport is returned, or null when no rename
        // is open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QLineEdit *e : w->LibraryListBox->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
};

} // namespace

// ---------------------------------------------------------------- library pane

TEST_F(CacheListTest, PaneShowsAllThenSmartListsThenPlainLists)
{
    // "All" comes first, then the smart list, then the plain lists, "A" before "b".
    EXPECT_EQ(paneNames(), QStringList({"All", "z", "A", "b"}));
    EXPECT_TRUE(w->LibraryListBox->cellCheck(0, 2));
    EXPECT_TRUE(w->LibraryListBox->cellCheck(1, 2));
    EXPECT_FALSE(w->LibraryListBox->cellCheck(2, 2));
    EXPECT_EQ(w->LibraryListBox->listIndex(), -1);   // the refill selects nothing
    // The picker lists "All" and the plain lists but not the smart list "z".
    QComboBox *picker = frmSelectPlaylist::instance()->cboSelectList;
    QStringList offered;
    for (int i = 0; i < picker->count(); ++i)
        offered.append(picker->itemText(i));
    EXPECT_EQ(offered, QStringList({"All", "A", "b"}));

    // An empty database: "All" alone.
    tvDatabase::db->execute(QStringLiteral("delete from cachelistkeys"));
    w->refreshLibraryListBox();
    EXPECT_EQ(paneNames(), QStringList({"All"}));
    EXPECT_EQ(picker->count(), 1);
}

TEST_F(CacheListTest, ChoosingAListShowsItsCaches)
{
    show(QStringLiteral("All"));
    EXPECT_EQ(w->CoordList->rowCount(), 5);
    EXPECT_EQ(w->LastRefresh(), "All");

    // Choosing a pane row starts a refresh job; it is still running until settle().
    w->LibraryListBox->setListIndex(paneRow(QStringLiteral("A")));
    EXPECT_TRUE(w->isRefreshing());
    settle();
    EXPECT_EQ(w->LastRefresh(), "A");
    EXPECT_EQ(codes(), QStringList({"GC300", "GC500"}));
    EXPECT_EQ(w->txtStatusLine->text(), "A Contains 2 caches");

    // A click on the pane's row of the list already shown asks for nothing.
    w->LibraryListBox->setListIndex(-1);
    w->LibraryListBox->setListIndex(paneRow(QStringLiteral("A")));
    EXPECT_FALSE(w->isRefreshing());

    // A real mouse click on the centre of "b"'s row takes the same path as setListIndex.
    QTest::mouseClick(w->LibraryListBox->viewport(), Qt::LeftButton, {},
                      w->LibraryListBox->visualItemRect(w->LibraryListBox->topLevelItem(paneRow("b"))).center());
    settle();
    EXPECT_EQ(codes(), QStringList({"GC100"}));
    EXPECT_EQ(w->txtStatusLine->text(), "b Contains 1 cache");
}

TEST_F(CacheListTest, StatusLineCountsAndMarksAFilter)
{
    show(QStringLiteral("All"));
    // The library's name appears in quotes for "All" and the list's name otherwise, "(filtered)"
    // is added while a search is set, and "cache" is singular for a count of 1.
    EXPECT_EQ(w->txtStatusLine->text(), "Library: \"testlib\" Contains 5 caches");
    w->setSearch(QStringLiteral("GC1"));
    show(QStringLiteral("All"));
    EXPECT_EQ(w->txtStatusLine->text(), "Library: \"testlib\" (filtered) Contains 1 cache");
    w->setSearch(QStringLiteral("nothing like this"));
    show(QStringLiteral("b"));
    EXPECT_EQ(w->txtStatusLine->text(), "b (filtered) Contains 0 caches");

    // A message with its highlight, then the idle line again.
    w->StatusWindowUpdate(QStringLiteral("Writing GPX..."), 1);
    EXPECT_EQ(w->txtStatusLine->text(), "Writing GPX...");
    EXPECT_TRUE(w->txtStatusHighlight->isVisible());
    w->StatusWindowUpdate(QStringLiteral("ignored"), 0);
    EXPECT_EQ(w->txtStatusLine->text(), "b (filtered) Contains 0 caches");
    EXPECT_FALSE(w->txtStatusHighlight->isVisible());
}

TEST_F(CacheListTest, ARequestDuringARefreshIsKeptAndTheNewestRuns)
{
    // Three requests in a row: one job runs, "b" is replaced by the newer "A", and after settling
    // only "A" is shown.
    w->refreshCoordList(QStringLiteral("All"));
    w->refreshCoordList(QStringLiteral("b"));
    w->refreshCoordList(QStringLiteral("A"));
    EXPECT_TRUE(w->isRefreshing());
    settle();
    EXPECT_FALSE(w->isRefreshing());
    EXPECT_EQ(w->LastRefresh(), "A");
    EXPECT_EQ(codes(), QStringList({"GC300", "GC500"}));

    // The event loop alone runs the job and its remembered request too.
    w->refreshCoordList(QStringLiteral("All"));
    w->refreshCoordList(QStringLiteral("b"));
    for (int i = 0; i < 100 && w->isRefreshing(); ++i)
        QTest::qWait(5);
    EXPECT_EQ(w->LastRefresh(), "b");
    EXPECT_EQ(codes(), QStringList({"GC100"}));
}

TEST_F(CacheListTest, AfterARefreshTheControlsAreEnabledAndRowZeroIsShown)
{
    // These controls are disabled before the refresh, and the refresh enables them along with the
    // upload and add buttons. Row 0 becomes current, and its name is the first line of the
    // description.
    w->LibraryListBox->setEnabled(false);
    w->btnDownload->setEnabled(false);
    w->txtSearchField->setEnabled(false);
    show(QStringLiteral("All"));
    EXPECT_TRUE(w->LibraryListBox->isEnabled());
    EXPECT_TRUE(w->btnDownload->isEnabled());
    EXPECT_TRUE(w->btnUpload->isEnabled());
    EXPECT_TRUE(w->AddButton1->isEnabled());
    EXPECT_TRUE(w->txtSearchField->Enabled());
    EXPECT_EQ(w->CoordList->listIndex(), 0);
    EXPECT_TRUE(w->txtDescription->toPlainText().startsWith(w->CoordList->cell(0, column("Name")) + "\n"));

    // A search with no hits: nothing selected, and the details show what the
    // list shows (no cache), not the cache shown before.
    ASSERT_FALSE(w->txtDescription->toPlainText().isEmpty());
    w->setSearch(QStringLiteral("no such cache"));
    show(QStringLiteral("All"));
    EXPECT_EQ(w->CoordList->rowCount(), 0);
    EXPECT_EQ(w->CoordList->listIndex(), -1);
    EXPECT_EQ(w->txtDescription->toPlainText(), "");
    EXPECT_EQ(w->txtLogs->toPlainText(), "");
}

TEST_F(CacheListTest, ClosingTheWindowWhileARefreshRunsIsSafe)
{
    // Closing while a job runs and another request is kept, then flushing deletions and waiting 20
    // ms, must leave no main window and must not crash.
    w->refreshCoordList(QStringLiteral("All"));
    w->refreshCoordList(QStringLiteral("A"));
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(20);
    EXPECT_FALSE(MainWindow::exists());
}

// ---------------------------------------------------------------- cells, sort, distance

TEST_F(CacheListTest, CellsFollowTheRowFormat)
{
    // GC100's row: ratings in "#.0" form, the owner as stored and a distance of 6.909 with three
    // decimals.
    show(QStringLiteral("All"));
    const int r = int(codes().indexOf("GC100"));
    ASSERT_GE(r, 0);
    EXPECT_EQ(w->CoordList->cell(r, column("Name")), "beta Bridge");
    EXPECT_EQ(w->CoordList->cell(r, column("Difficulty")), "1.5");
    EXPECT_EQ(w->CoordList->cell(r, column("Terrain")), "2.0");
    EXPECT_EQ(w->CoordList->cell(r, column("Owner")), "Owner");
    EXPECT_EQ(w->CoordList->cell(r, column("Distance")), "6.909");
    // The twenty, the distance last, then the columns of today.
    EXPECT_EQ(w->CoordList->columnCount(), Columns::AllListCount);
    EXPECT_EQ(w->CoordList->headings().split('\t').first(), "GC Code");
    EXPECT_EQ(w->CoordList->headings().split('\t').at(Columns::ListCount - 1), "Distance");
}

TEST_F(CacheListTest, DistanceAndCoordinatesInBothUnitsAndFormats)
{
    struct Case {
        double units;
        int format;
        QString distance, latitude;
    };
    // A units factor of 1.609 turns 6.909 into 11.117, and coordinate format 2 writes the latitude
    // as "N 45º" followed by the rest.
    const Case cases[] = {
        {1.0, 0, "6.909", "45.1"},
        {1.609, 0, "11.117", "45.1"},
        {1.0, 2, "6.909", "N 45\u00BA"},
    };
    for (const Case &c : cases) {
        Preferences::settings().prefDisplayUnits = c.units;
        Preferences::settings().prefCoordFormat = c.format;
        show(QStringLiteral("b"));
        ASSERT_EQ(codes(), QStringList({"GC100"}));
        EXPECT_EQ(w->CoordList->cell(0, column("Distance")), c.distance) << c.units;
        EXPECT_TRUE(w->CoordList->cell(0, column("Latitude")).startsWith(c.latitude))
            << w->CoordList->cell(0, column("Latitude")).toStdString();
        EXPECT_EQ(w->CoordList->heading(column("Distance")), "Distance");
    }

    // New home coordinates: every distance again, in the plain text of the number.
    Preferences::settings().prefDisplayUnits = 1.0;
    Preferences::settings().prefHomeLat = 46.1;
    w->refreshDistances();
    const QString plain = w->CoordList->cell(0, column("Distance"));
    EXPECT_TRUE(plain.startsWith("69.09")) << plain.toStdString();
    EXPECT_GT(plain.size(), 6) << "not cut to three decimals";
}

TEST_F(CacheListTest, HeaderSortsByTextOrNumberAndTheSortOutlivesARefresh)
{
    show(QStringLiteral("All"));
    const int name = column("Name");
    const int distance = column("Distance");
    QHeaderView *header = w->CoordList->header();

    // Ascending and ignoring case: Alpha (GC200), beta (GC100), delta (GC400), Epsilon (GC500),
    // gamma (GC300). The clicked column is saved in prefLastSort.
    emit header->sectionClicked(name);
    EXPECT_EQ(codes(), QStringList({"GC200", "GC100", "GC400", "GC500", "GC300"}));   // ignoring case
    EXPECT_EQ(Preferences::settings().prefLastSort, name);
    emit header->sectionClicked(name);
    EXPECT_EQ(codes(), QStringList({"GC300", "GC500", "GC400", "GC100", "GC200"}));

    // By distance, GC200 at 0 comes first and GC500, far south, comes last.
    emit header->sectionClicked(distance);
    const QStringList nearFirst = codes();
    EXPECT_EQ(nearFirst.first(), "GC200");
    EXPECT_EQ(nearFirst.last(), "GC500");
    EXPECT_EQ(Preferences::settings().prefLastSort, distance);
    const int direction = Preferences::settings().prefSortDir;

    // The saved sort is applied again after a refresh, with its direction.
    show(QStringLiteral("All"));
    EXPECT_EQ(codes(), nearFirst);
    EXPECT_EQ(w->CoordList->sortedColumn(), distance);
    EXPECT_EQ(w->CoordList->columnSortDirection(distance), direction);

    // Latitude sorts as a number only for decimal coordinates.
    const int latitude = column("Latitude");
    Preferences::settings().prefCoordFormat = 0;
    show(QStringLiteral("All"));
    emit header->sectionClicked(latitude);
    EXPECT_EQ(codes().first(), "GC500");   // -12.5 before 30.1
    // After this refresh the saved latitude sort is applied again, now comparing the display text.
    Preferences::settings().prefCoordFormat = 2;
    show(QStringLiteral("All"));
    EXPECT_EQ(codes().last(), "GC500");    // "S ..." after every "N ..."

    // A sort by the code column is not re-applied.
    emit header->sectionClicked(0);
    EXPECT_EQ(Preferences::settings().prefLastSort, 0);
    w->CoordList->setSortedColumn(-1);
    show(QStringLiteral("All"));
    EXPECT_EQ(codes(), QStringList({"GC100", "GC200", "GC300", "GC400", "GC500"}));
}

TEST_F(CacheListTest, NextPreviousAndCurrentCode)
{
    show(QStringLiteral("All"));
    // The code is matched ignoring case. The neighbours of the last and first rows, and of a code
    // not shown, are empty. FindSelectWaypoint gives row 0's code, or empty when nothing is
    // selected.
    EXPECT_EQ(w->FindNextWaypoint(QStringLiteral("gc200")), "GC300");
    EXPECT_EQ(w->FindPrevWaypoint(QStringLiteral("GC200")), "GC100");
    EXPECT_EQ(w->FindNextWaypoint(QStringLiteral("GC500")), "");
    EXPECT_EQ(w->FindPrevWaypoint(QStringLiteral("GC100")), "");
    EXPECT_EQ(w->FindNextWaypoint(QStringLiteral("GC999")), "");
    EXPECT_EQ(w->FindSelectWaypoint(), "GC100");
    w->CoordList->setListIndex(-1);
    EXPECT_EQ(w->FindSelectWaypoint(), "");
}

TEST_F(CacheListTest, AWrittenCacheIsReadAgainInItsRow)
{
    show(QStringLiteral("All"));
    // The cache is changed in the database behind the window. After cachesWritten the row is read
    // again where it stands: the new name, and 69.092 for latitude 46.0 from a home at 45.0, with
    // no rows moving.
    tvDatabase::db->execute(QStringLiteral("update waypoints set name='Renamed', latitude=46.0 where gcid='GC200'"));
    ASSERT_FALSE(tvDatabase::db->error()) << tvDatabase::db->errorMessage().toStdString();
    ASSERT_EQ(codes().indexOf("GC200"), 1);
    emit shownLibrary()->cachesWritten({{QStringLiteral("GC200")}, false, QString()});
    EXPECT_EQ(w->CoordList->cell(1, column("Name")), "Renamed");
    EXPECT_EQ(w->CoordList->cell(1, column("Distance")), "69.092");
    EXPECT_EQ(codes(), QStringList({"GC100", "GC200", "GC300", "GC400", "GC500"}));

    // A cache the list does not show changes nothing; after a save it is said.
    emit shownLibrary()->cachesWritten({{QStringLiteral("GC999")}, false, QString()});
    EXPECT_EQ(codes(), QStringList({"GC100", "GC200", "GC300", "GC400", "GC500"}));
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
    w->UpdateRow(QStringLiteral("GC999"), w->CoordList);
    EXPECT_EQ(ModalScript::lastShown(), "Tried to update Cache, but couldn't find it in the table!");
}

// ---------------------------------------------------------------- details, keys

TEST_F(CacheListTest, DetailsShowTheSelectedCacheWithItsLogs)
{
    show(QStringLiteral("All"));
    // The description is the name, short and long descriptions on three lines. Each log is "type
    // on date by finder", then its text and a blank line.
    EXPECT_EQ(w->txtDescription->toPlainText(), "beta Bridge\nshort beta Bridge\nlong beta Bridge");
    EXPECT_EQ(w->txtLogs->toPlainText(),
              "Found it on 2024-04-01 by Anna\nNice walk.\n\nDidn't find it on 2024-03-02 by Ben\nMuggles.\n\n");

    // A click on another row shows that cache; it has no logs.
    const QRect cell = w->CoordList->visualRect(w->CoordList->model()->index(2, 0));
    QTest::mouseClick(w->CoordList->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(w->txtDescription->toPlainText().startsWith("gamma 100% Oak\n"));
    EXPECT_EQ(w->txtLogs->toPlainText(), "");
    EXPECT_EQ(w->CoordList->listIndex(), 2);
}

TEST_F(CacheListTest, ArrowKeysMoveTheSelectionAndTheDetails)
{
    show(QStringLiteral("All"));
    w->CoordList->setFocus();
    // Down moves the current row and loads its details; Down and then Up lands back on row 1.
    QTest::keyClick(w->CoordList, Qt::Key_Down);
    EXPECT_EQ(w->CoordList->listIndex(), 1);
    EXPECT_TRUE(w->txtDescription->toPlainText().startsWith("Alpha Mill\n"));
    QTest::keyClick(w->CoordList, Qt::Key_Down);
    QTest::keyClick(w->CoordList, Qt::Key_Up);
    EXPECT_EQ(w->CoordList->listIndex(), 1);
    EXPECT_TRUE(w->txtDescription->toPlainText().startsWith("Alpha Mill\n"));

    // Up on the first row loads nothing; letters and Tab do nothing at all.
    QTest::keyClick(w->CoordList, Qt::Key_Up);
    EXPECT_EQ(w->CoordList->listIndex(), 0);
    w->txtDescription->setPlainText(QStringLiteral("marker"));
    QTest::keyClick(w->CoordList, Qt::Key_Up);
    EXPECT_EQ(w->txtDescription->toPlainText(), "marker");
    QTest::keyClicks(w->CoordList, QStringLiteral("gc"));
    QTest::keyClick(w->CoordList, Qt::Key_Tab);
    EXPECT_EQ(w->CoordList->listIndex(), 0);
    EXPECT_EQ(w->txtDescription->toPlainText(), "marker");
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
}

// The keys of every list, sent to the focused window: Home, End, the page
// keys and Shift extend or move the selection (the details follow the current
// row), Ctrl+A and Edit > Select All select every row, Return opens the cache.
TEST_F(CacheListTest, KeysSelectAsInEveryListAndReturnOpensTheCache)
{
    // Forty more caches, GC900 to GC939, make 45 rows, more than one page.
    for (int i = 0; i < 40; ++i)
        addCache(QStringLiteral("GC9%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Row %1").arg(i), 44.0, 9.0);
    tvDatabase::db->commit();
    show(QStringLiteral("All"));
    const int n = w->CoordList->rowCount();
    ASSERT_EQ(n, 45);
    // The window is activated and the list focused so that the key lambda, which sends to whatever
    // has focus, reaches the list.
    w->activateWindow();
    w->CoordList->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), w->CoordList);
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), k, m);
    };
    const auto shownName = [this] { return w->txtDescription->toPlainText().section('\n', 0, 0); };
    const auto nameOf = [this](int row) { return w->CoordList->cell(row, column("Name")); };

    key(Qt::Key_End);
    EXPECT_EQ(w->CoordList->listIndex(), n - 1);
    EXPECT_EQ(w->CoordList->selectedCount(), 1);
    EXPECT_EQ(shownName(), nameOf(n - 1));
    key(Qt::Key_Home);
    EXPECT_EQ(w->CoordList->listIndex(), 0);
    EXPECT_EQ(shownName(), nameOf(0));

    // PageDown lands strictly between row 1 and the last row. That row is saved as page and used
    // for the Shift+PageDown count below.
    key(Qt::Key_PageDown);
    const int page = w->CoordList->listIndex();
    EXPECT_GT(page, 1);
    EXPECT_LT(page, n - 1);
    EXPECT_EQ(shownName(), nameOf(page));
    key(Qt::Key_PageUp);
    EXPECT_EQ(w->CoordList->listIndex(), 0);

    // Shift extends the selection from the row the selection began on.
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(w->CoordList->selectedCount(), 3);
    EXPECT_EQ(shownName(), nameOf(2));
    key(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(w->CoordList->selectedCount(), n);
    EXPECT_EQ(shownName(), nameOf(n - 1));
    key(Qt::Key_Home);
    EXPECT_EQ(w->CoordList->selectedCount(), 1);
    // Shift+PageDown from row 0 selects rows 0 to page, which is page + 1 rows.
    key(Qt::Key_PageDown, Qt::ShiftModifier);
    EXPECT_EQ(w->CoordList->selectedCount(), page + 1);

    key(Qt::Key_Home);
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(w->CoordList->selectedCount(), n);

    // Edit > Select All, with the list in front.
    w->CoordList->setListIndex(3);
    ASSERT_EQ(w->CoordList->selectedCount(), 1);
    // The menu action is found by its object name among the menu bar's children.
    QAction *selectAll = nullptr;
    for (QAction *a : w->menuBar()->findChildren<QAction *>())
        if (a->objectName() == QLatin1String("EditSelectAll"))
            selectAll = a;
    ASSERT_NE(selectAll, nullptr);
    selectAll->trigger();
    EXPECT_EQ(w->CoordList->selectedCount(), n);
    // In the search field it selects the field's text, not the rows.
    w->CoordList->setListIndex(3);
    QLineEdit *box = w->txtSearchField->Handle();
    box->setText(QStringLiteral("abc"));
    box->setFocus();
    selectAll->trigger();
    EXPECT_EQ(box->selectedText(), "abc");
    EXPECT_EQ(w->CoordList->selectedCount(), 1);
    // Clearing the field may start a refresh, so the test settles before focusing the list again.
    box->clear();
    settle();
    w->CoordList->setFocus();

    // Return opens the selected cache in the editor, as a double click does.
    w->CoordList->setListIndex(3);
    // Return on row 3 opens frmEditCoord in "Edit" mode for that row's code. The window is deleted
    // so it does not remain for later checks.
    const QString code = w->CoordList->cell(3, 0);
    key(Qt::Key_Return);
    ASSERT_TRUE(WindowAccessor::exists<frmEditCoord>());
    EXPECT_EQ(WindowAccessor::existing<frmEditCoord>()->Wayname, code);
    EXPECT_EQ(WindowAccessor::existing<frmEditCoord>()->Mode, "Edit");
    delete WindowAccessor::existing<frmEditCoord>();
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
}

TEST_F(CacheListTest, ACodeWithAQuoteFindsItsDetails)
{
    // A code with an apostrophe: its description and log are both found, and no error dialog
    // appears.
    addCache(QStringLiteral("GC'Q"), QStringLiteral("Quoted"), 45.0, 9.0);
    addLog(QStringLiteral("GC'Q"), QStringLiteral("Found it"), QStringLiteral("Cleo"), QStringLiteral("2024-01-01"),
           QStringLiteral("It's here."));
    w->setSearch(QStringLiteral("Quoted"));
    show(QStringLiteral("All"));
    ASSERT_EQ(codes(), QStringList({"GC'Q"}));
    EXPECT_EQ(w->txtDescription->toPlainText(), "Quoted\nshort Quoted\nlong Quoted");
    EXPECT_EQ(w->txtLogs->toPlainText(), "Found it on 2024-01-01 by Cleo\nIt's here.\n\n");
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
}

// ---------------------------------------------------------------- search

TEST_F(CacheListTest, TypingNarrowsTheListAndClearingShowsItAll)
{
    show(QStringLiteral("All"));
    QLineEdit *box = w->txtSearchField->Handle();
    ASSERT_NE(box, nullptr);
    // The keystrokes start a refresh. "mil" matches only Alpha Mill, and the status line marks the
    // filter.
    QTest::keyClicks(box, QStringLiteral("mil"));
    EXPECT_TRUE(w->isRefreshing());
    settle();
    EXPECT_EQ(w->getSearch(), "mil");
    EXPECT_EQ(codes(), QStringList({"GC200"}));
    EXPECT_TRUE(w->txtStatusLine->text().contains(" (filtered) "));

    // Three backspaces empty the search, and all five rows come back without the filter mark.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(box, Qt::Key_Backspace);
    settle();
    EXPECT_EQ(w->getSearch(), "");
    EXPECT_EQ(w->CoordList->rowCount(), 5);
    EXPECT_FALSE(w->txtStatusLine->text().contains("filtered"));

    // Searching keeps to the list shown.
    show(QStringLiteral("A"));
    QTest::keyClicks(box, QStringLiteral("oak"));
    settle();
    EXPECT_EQ(w->LastRefresh(), "A");
    EXPECT_EQ(codes(), QStringList({"GC300"}));
}

TEST_F(CacheListTest, SearchCharactersMatchLiterally)
{
    // "%" and "_" match themselves, not as wildcards: "a_L" finds only delta_Lake and "%" only
    // "100%". A lone quote finds nothing and shows no error.
    const struct {
        QString text;
        QStringList codes;
    } cases[] = {
        {"100%", {"GC300"}},
        {"a_L", {"GC400"}},
        {"%", {"GC300"}},
        {"'", {}},
    };
    for (const auto &c : cases) {
        w->setSearch(c.text);
        show(QStringLiteral("All"));
        EXPECT_EQ(codes(), c.codes) << c.text.toStdString();
    }
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
}

// ---------------------------------------------------------------- delete

TEST_F(CacheListTest, DeleteFromAllRemovesTheCachesAfterTheQuestion)
{
    show(QStringLiteral("All"));
    // Rows 0 and 2, GC100 and GC300, are selected.
    w->CoordList->setListIndex(0);
    w->CoordList->setSelected(2, true);

    ModalScript::queueAnswer(7);   // No
    // Delete and Backspace both ask, and the question counts the selected caches.
    QTest::keyClick(w->CoordList, Qt::Key_Delete);
    EXPECT_EQ(ModalScript::lastShown(), "Are you sure you wish delete 2 caches?\n\nEdit > Undo brings them back.");
    EXPECT_EQ(w->CoordList->rowCount(), 5);

    ModalScript::queueAnswer(6);   // Yes
    QTest::keyClick(w->CoordList, Qt::Key_Backspace);
    // After Yes, the caches and their logs are gone from the database, no transaction is left open
    // and the status line counts 3.
    EXPECT_EQ(codes(), QStringList({"GC200", "GC400", "GC500"}));
    EXPECT_EQ(count("select count(*) from waypoints where gcid in ('GC100','GC300')"), 0);
    EXPECT_EQ(count("select count(*) from logs where gcid='GC100'"), 0);
    EXPECT_FALSE(tvDatabase::db->inTransaction());
    EXPECT_EQ(w->txtStatusLine->text(), "Library: \"testlib\" Contains 3 caches");

    // As the question says: Edit > Undo brings them back.
    ASSERT_TRUE(MenuBar1::dispatch(QStringLiteral("EditUndo")));
    settle();
    EXPECT_EQ(count("select count(*) from waypoints where gcid in ('GC100','GC300')"), 2);
    EXPECT_GT(count("select count(*) from logs where gcid='GC100'"), 0);
    EXPECT_EQ(codes(), QStringList({"GC100", "GC200", "GC300", "GC400", "GC500"}));
}

TEST_F(CacheListTest, DeleteFromAListTakesTheCachesOutOfThatListOnly)
{
    w->LibraryListBox->setListIndex(paneRow(QStringLiteral("A")));
    settle();
    // In "A" (GC300, GC500), row 1 is GC500. Deleting it takes it out of the list's membership and
    // keeps it in the library, and the question names the list.
    w->CoordList->setListIndex(1);
    ModalScript::queueAnswer(6);
    w->DeleteCoordFromList();
    EXPECT_EQ(ModalScript::lastShown(), "Are you sure you wish delete this cache?\n\nEdit > Undo brings it back."
                                    "\n\n(Only Deleting from A, not the library.)");
    EXPECT_EQ(codes(), QStringList({"GC300"}));
    EXPECT_EQ(count("select count(*) from waypoints where gcid='GC500'"), 1);
    EXPECT_EQ(count("select count(*) from cacheinlists where gcid='GC500'"), 0);

    // Nothing selected in the list: nothing asked.
    ModalScript::clearScript();
    w->CoordList->setListIndex(-1);
    w->DeleteCoordFromList();
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
}

TEST_F(CacheListTest, NothingIsDeletedFromASmartList)
{
    show(QStringLiteral("All"));
    // With the pane's signals blocked, choosing "z" starts no refresh. The shown list is set to
    // "z" directly while the rows are still All's five, and the delete asks nothing and removes
    // nothing.
    w->LibraryListBox->blockSignals(true);
    w->LibraryListBox->setListIndex(paneRow(QStringLiteral("z")));
    w->LibraryListBox->blockSignals(false);
    w->shownList().setShown(QStringLiteral("z"), QString());
    w->CoordList->setListIndex(0);
    w->DeleteCoordFromList();
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
    EXPECT_EQ(w->CoordList->rowCount(), 5);
}

// ---------------------------------------------------------------- rename and delete of lists

TEST_F(CacheListTest, RenameByReturnAndTheShownListFollows)
{
    w->LibraryListBox->setListIndex(paneRow(QStringLiteral("b")));
    settle();
    ASSERT_EQ(w->LastRefresh(), "b");
    // Return on the pane starts a rename and Return in its editor commits it. The pane, the list
    // key, LastRefresh and the status line all take the new name.
    QTest::keyClick(w->LibraryListBox, Qt::Key_Return);
    ASSERT_TRUE(w->EditingListName);
    QLineEdit *editor = paneEditor();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Bridges"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->EditingListName);
    EXPECT_EQ(paneNames(), QStringList({"All", "z", "A", "Bridges"}));
    EXPECT_EQ(count("select count(*) from cachelistkeys where cachelistname='Bridges'"), 1);
    EXPECT_EQ(w->LastRefresh(), "Bridges");
    EXPECT_EQ(w->txtStatusLine->text(), "Bridges Contains 1 cache");

    // Searching and deleting now work on the renamed list.
    w->CoordList->setListIndex(0);
    ModalScript::queueAnswer(6);
    w->DeleteCoordFromList();
    EXPECT_EQ(count("select count(*) from cacheinlists"), 2);
}

TEST_F(CacheListTest, RenameRefusesEmptyAllAndTakenNames)
{
    const int row = paneRow(QStringLiteral("b"));
    // The refused names are the empty name, "all", which differs from "All" only in case, "a",
    // which differs from the existing "A" only in case, and a lone quote. Each shows one dialog
    // and leaves "b" unchanged in the pane and the database.
    for (const QString &bad : {QString(), QStringLiteral("all"), QStringLiteral("a"), QStringLiteral("'")}) {
        ModalScript::clearScript();
        w->LibraryListBox->setListIndex(row);
        // GetOldPlaylistName opens the rename editor on the selected pane row without a key press.
        w->GetOldPlaylistName();
        QLineEdit *editor = paneEditor();
        ASSERT_NE(editor, nullptr);
        editor->setText(bad);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(ModalScript::shownTexts().size(), 1) << bad.toStdString();
        EXPECT_EQ(w->LibraryListBox->cell(row, 1), "b") << bad.toStdString();
        EXPECT_EQ(count("select count(*) from cachelistkeys where cachelistname='b'"), 1);
    }
    // "All" opens no editor.
    w->LibraryListBox->setListIndex(0);
    w->GetOldPlaylistName();
    EXPECT_FALSE(w->EditingListName);
    EXPECT_FALSE(w->LibraryListBox->isEditing());
}

TEST_F(CacheListTest, AListNamedWithAnApostropheWorksLikeAnyOther)
{
    // A list name with an apostrophe; the SQL count below doubles the quote inside its literal.
    addList(QStringLiteral("Kim's caches"));
    addToList(QStringLiteral("GC400"), QStringLiteral("Kim's caches"));
    tvDatabase::db->commit();
    w->refreshLibraryListBox();
    const int row = paneRow(QStringLiteral("Kim's caches"));
    ASSERT_GT(row, 0);
    w->LibraryListBox->setListIndex(row);
    settle();
    EXPECT_EQ(codes(), QStringList({"GC400"}));
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty()) << ModalScript::lastShown().toStdString();

    // Deleting it with the key (the question answered Yes) removes the list, not
    // its caches, and selects the row that moved up.
    ModalScript::queueAnswer(6);
    QTest::keyClick(w->LibraryListBox, Qt::Key_Delete);
    EXPECT_EQ(ModalScript::lastShown(),
              "Delete the cache list \"Kim's caches\"?\n\nIt holds 1 cache; it stays in the library.");
    EXPECT_EQ(count("select count(*) from cachelistkeys where cachelistname='Kim''s caches'"), 0);
    EXPECT_EQ(count("select count(*) from waypoints where gcid='GC400'"), 1);
    EXPECT_FALSE(paneNames().contains("Kim's caches"));
    EXPECT_EQ(w->LibraryListBox->listIndex(), std::min(row, w->LibraryListBox->rowCount() - 1));
}

TEST_F(CacheListTest, AllCannotBeDeletedAndAddMakesANewList)
{
    // Backspace on "All" leaves all four names. AddButton1's Action adds a list named "New
    // Cachelist".
    w->LibraryListBox->setListIndex(0);
    QTest::keyClick(w->LibraryListBox, Qt::Key_Backspace);
    EXPECT_EQ(paneNames().first(), "All");
    EXPECT_EQ(paneNames().size(), 4);

    emit w->AddButton1->Action();
    EXPECT_TRUE(paneNames().contains("New Cachelist"));
}

TEST_F(CacheListTest, ARowWhoseCacheIsGoneShowsEmptyDetails)
{
    show(QStringLiteral("All"));
    // The cache is deleted behind the list. Clicking its row still shown gives empty details and
    // no error dialog.
    tvDatabase::db->execute(QStringLiteral("delete from waypoints where gcid='GC200'"));
    const QRect cell = w->CoordList->visualRect(w->CoordList->model()->index(1, 0));
    QTest::mouseClick(w->CoordList->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(w->txtDescription->toPlainText(), "");
    EXPECT_EQ(w->txtLogs->toPlainText(), "");
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
}

TEST_F(CacheListTest, TypingOnFindsTheSameRowsInTheSameOrderAsAFullQuery)
{
    // Two more names containing "al" make the narrowing visible. Each keystroke's answer is
    // compared with a full refresh for the same text, in "All" and in "A".
    addCache(QStringLiteral("GC600"), QStringLiteral("Alpine Hut"), 45.3, 9.0);
    addCache(QStringLiteral("GC700"), QStringLiteral("Palm Alley"), 45.4, 9.0);
    tvDatabase::db->commit();
    QLineEdit *box = w->txtSearchField->Handle();
    for (const QString &list : {QStringLiteral("All"), QStringLiteral("A")}) {
        box->clear();
        show(list);
        QString typed;
        for (const QChar ch : QStringLiteral("al")) {
            QTest::keyClick(box, ch.toLatin1());
            settle();
            typed += ch;
            const QStringList narrowed = codes();
            w->refreshCoordList(list);   // a full query with the same text
            settle();
            EXPECT_EQ(narrowed, codes()) << list.toStdString() << " " << typed.toStdString();
        }
    }
    // The keystrokes were answered from the rows held in memory.
    ASSERT_NE(w->CoordList->listModel()->heldRows(), nullptr);
    EXPECT_EQ(w->CoordList->listModel()->heldRows()->search, "al");

    // Deleting a shown row, then typing on, keeps it out.
    box->clear();
    show(QStringLiteral("All"));
    QTest::keyClicks(box, QStringLiteral("al"));
    settle();
    ASSERT_TRUE(codes().contains("GC600"));
    w->CoordList->setListIndex(int(codes().indexOf("GC600")));
    ModalScript::queueAnswer(6);
    w->DeleteCoordFromList();
    QTest::keyClick(box, 'p');
    settle();
    EXPECT_EQ(codes(), QStringList({"GC200"}));   // "Alpha Mill"; "Alpine Hut" is gone
}

// A keystroke, narrowing or widening, is answered from the unfiltered rows
// held in memory, and gives the rows the list statement gives, in its order.
TEST_F(CacheListTest, SearchAmongHeldRowsEqualsTheStatementRowForRow)
{
    // The new caches carry German and Cyrillic text in both cases, "ß" and "SS", percent and
    // underscore signs, a doubled quote, a slash between spaces and a rating of 3.5. GC620 and
    // GC640 join "A".
    addCache(QStringLiteral("GC610"), QStringLiteral("\u00c4rger am Br\u00fcckle"), 47.25, 8.5,
             QStringLiteral("hint=stra\u00dfe STRASSE"));
    addCache(QStringLiteral("GC620"), QStringLiteral("\u00e4rger \u041c\u043e\u0441\u043a\u0432\u0430"), -33.9, 151.2,
             QStringLiteral("placer=O''Brien / 50% _x_"));
    addCache(QStringLiteral("GC630"), QStringLiteral("\u043c\u043e\u0441\u043a\u0432\u0430 river"), 0.5, -0.25,
             QStringLiteral("state=100 percent"));
    addCache(QStringLiteral("GC640"), QStringLiteral("Plain Cache"), 45.2, 9.1, QStringLiteral("country=ITALIA"));
    addToList(QStringLiteral("GC620"), QStringLiteral("A"));
    addToList(QStringLiteral("GC640"), QStringLiteral("A"));
    tvDatabase::db->execute(QStringLiteral("update waypoints set difficulty=3.5 where gcid='GC630'"));
    // A smart list of two rules joined by "or".
    const QString rules = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SmartList>"
        "<Branch id=\"1\"><noun>Name</noun><operation>contains</operation><adj>r</adj><Limit>0</Limit>"
        "<LiveUpdate>False</LiveUpdate><booleanOperation>or</booleanOperation></Branch>"
        "<Branch id=\"2\"><noun>GC Code</noun><operation>contains</operation><adj>GC6</adj><Limit>0</Limit>"
        "<LiveUpdate>False</LiveUpdate><booleanOperation>or</booleanOperation></Branch></SmartList>");
    tvDatabase::db->execute(QStringLiteral("insert into cachelistkeys (cachelistname,smart,liveupdate,XMLdescription) "
                                           "values ('rules',1,0,'%1')")
                                .arg(tvDatabase::escapeSQL(rules)));
    tvDatabase::db->commit();
    Preferences::settings().prefLastSort = 0;   // rows in the statement's order
    // The texts cover case in and beyond ASCII, "ß" against "SS", SQL wildcards, quotes, a slash
    // with and without spaces, numbers as coordinates and ratings show them, a code prefix, a lone
    // space and a text that matches nothing.
    const QStringList texts = {"a",    "A",       "rger",  "\u00c4rger", "\u00e4RGER", "\u041c\u043e\u0441",
                               "\u043c\u043e\u0441",  "stra\u00dfe", "STRASSE",  "%",    "50%",     "_",
                               "_x_",  "'",       "O'b",   "/",       " / ",     "45.2",  "N 45",
                               "3.5",  "1.5",     "-33.9", "long",    "GC6",     " ",     "zzz"};
    QLineEdit *box = w->txtSearchField->Handle();
    ASSERT_NE(box, nullptr);
    for (const QString &list : {QStringLiteral("All"), QStringLiteral("A"), QStringLiteral("rules")}) {
        for (const QString &text : texts) {
            SCOPED_TRACE((list + " / " + text).toStdString());
            w->setSearch(QString());
            show(list);   // unfiltered: its rows are held
            // Narrowing from the whole list, on to a longer text, then widening back.
            const auto keys = [&](const QString &typed) {
                if (typed.size() < box->text().size()) {
                    QTest::keyClick(box, Qt::Key_Backspace);
                    return;
                }
                // Key by key, letters beyond ASCII as the text of their key.
                for (const QChar ch : typed.mid(box->text().size()))
                    QTest::sendKeyEvent(QTest::Click, box, Qt::Key(ch.toUpper().unicode()), QString(ch), Qt::NoModifier);
            };
            // The steps are text, then text + "q", then text again: narrow, narrow further, then
            // widen. After each one the held rows must record that text, showing the answer came
            // from memory before it is checked against the statement.
            for (const QString &typed : {text, text + "q", text}) {
                keys(typed);
                settle();
                ASSERT_EQ(w->getSearch(), typed);
                const QStringList inMemory = codes();
                const HeldCacheRows *held = w->CoordList->listModel()->heldRows();
                ASSERT_NE(held, nullptr);
                EXPECT_EQ(held->search, typed);
                w->refreshCoordList(list);   // the list statement with the same text
                settle();
                EXPECT_EQ(inMemory, codes()) << typed.toStdString();
            }
        }
    }
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
}

// A change of the library, of the display settings or of the list's
// definition is never answered from rows read before it.
TEST_F(CacheListTest, HeldRowsAreNotUsedOnceWhatTheyWereReadFromChanged)
{
    QLineEdit *box = w->txtSearchField->Handle();
    ASSERT_NE(box, nullptr);
    // The changes add up from case to case. GC900 is added and stays. GC200, renamed "Omega" with
    // empty descriptions, stops matching. A new home changes no match. Another connection's rename
    // of GC500 to "Alpha far" makes it match.
    const struct {
        const char *what;
        std::function<void()> change;
        QStringList rows;   // for "alpha" afterwards (the changes add up)
    } cases[] = {
        {"a new cache", [this] { addCache(QStringLiteral("GC900"), QStringLiteral("Alpha Two"), 45.5, 9.0); },
         {"GC200", "GC900"}},
        {"a changed cache",
         [] {
             tvDatabase::db->execute(
                 QStringLiteral("update waypoints set name='Omega',shortdesc='',longdesc='' where gcid='GC200'"));
         },
         {"GC900"}},
        {"a new home", [] { Preferences::settings().prefHomeLat = 10.0; }, {"GC900"}},
        {"a change committed by another program",
         [] {
             // A separate SQLite connection to the same file, so the change reaches the window
             // only through the database file.
             sqlite3 *other = nullptr;
             sqlite3_open(tvDatabase::db->databaseFile().toUtf8().constData(), &other);
             sqlite3_exec(other, "update waypoints set name='Alpha far' where gcid='GC500'", nullptr, nullptr, nullptr);
             sqlite3_close(other);
         },
         {"GC500", "GC900"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        w->setSearch(QString());
        show(QStringLiteral("All"));
        // After each change, typing "alpha" must not be answered from rows held before it: the
        // held rows are either absent or not filtered.
        c.change();
        QTest::keyClicks(box, QStringLiteral("alpha"));
        settle();
        EXPECT_EQ(codes(), c.rows);
        const HeldCacheRows *held = w->CoordList->listModel()->heldRows();
        EXPECT_TRUE(!held || held->search.isEmpty()) << "answered from rows read before the change";
    }
}

TEST_F(CacheListTest, DoubleClickOpensTheEditorOnThatCacheAndTheMapFollowsWhenOn)
{
    show(QStringLiteral("All"));
    // Row 2 is GC300. The double click opens the editor in "Edit" mode on that cache, and it is
    // deleted after the checks.
    const QRect cell = w->CoordList->visualRect(w->CoordList->model()->index(2, 0));
    UserInput::doubleClick(w->CoordList->viewport(), cell.center());
    ASSERT_TRUE(WindowAccessor::exists<frmEditCoord>());
    frmEditCoord *editor = WindowAccessor::existing<frmEditCoord>();
    EXPECT_EQ(editor->Mode, "Edit");
    EXPECT_EQ(editor->Wayname, "GC300");
    EXPECT_TRUE(editor->isVisible());
    delete editor;

    // The map window is asked for the cache shown only while the map is on
    // (and made for it when it does not exist yet).
    const QRect other = w->CoordList->visualRect(w->CoordList->model()->index(3, 0));
    // A click with the map off creates no map window. With prefShowMap on, clicking GC300's row
    // creates the map window and sends it that code.
    QTest::mouseClick(w->CoordList->viewport(), Qt::LeftButton, {}, other.center());
    EXPECT_FALSE(MapView::exists());
    Preferences::settings().prefShowMap = true;
    QTest::mouseClick(w->CoordList->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(MapView::exists());
    EXPECT_EQ(MapView::instance()->ProcessGCID, "GC300");
}
