/*
 * Drives the main window's two context menus, the one over cache rows and the one over the library
 * pane, against a fixture that fills a fresh library with four caches and three lists before each
 * test. Dialogs are answered by scripts queued on ModalScript before a menu entry fires. The tests
 * then read back the texts and windows that were shown, the rows of both panes, the stored
 * preferences and counts taken straight from the database. Every test relies on the state the
 * setup leaves: home at 45, 9, and "All" shown with the four caches in code order.
 */
#include "ModalScript.h"
#include "OpenedUrls.h"
#include "MainWindowFixture.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "gui/controls/MacOSXSearchField.h"
#include "gui/platform/ModalShow.h"
#include "gui/platform/SystemOpen.h"
#include "gui/library/frmSelectPlaylist.h"
#include "gui/maps/MapTerms.h"
#include "gui/smartlists/SmartCacheListWindow.h"
#include "core/smartlists/SmartListManager.h"
#include "gui/tools/LogViewer.h"
#include "gui/tools/frmEditCoord.h"
#include "gui/shown/ShownForms.h"

namespace {

// Four caches around a home at 45 N, 9 E; the plain lists "Bob's" and "Mine"
// (which holds GC200) and the smart list "z". The window shows "All".
struct ContextMenuTest : MainWindowTest {
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Starts each test with ModalScript's recorded windows and the OpenedUrls list emptied, so
        // checks such as shownWindows() and OpenedUrls::list() only see what this test causes.
        ModalScript::clearWindows();
        OpenedUrls::clear();
        // Home is 45, 9, the exact spot of GC200. The set-home tests check these two values,
        // either to see them replaced or to see them left alone.
        Preferences::settings().prefHomeLat = 45.0;
        Preferences::settings().prefHomeLong = 9.0;
        addCache(QStringLiteral("GC100"), QStringLiteral("Bridge"), 45.1, 9.0);
        addCache(QStringLiteral("GC200"), QStringLiteral("Alpha Mill"), 45.0, 9.0);
        addCache(QStringLiteral("GC300"), QStringLiteral("Oak"), 46.0, 9.0);
        addCache(QStringLiteral("GC400"), QStringLiteral("Lake"), 44.8, 9.0);
        addList(QStringLiteral("Bob's"));
        addList(QStringLiteral("Mine"));
        // The third argument makes "z" a smart list. The library-menu tests depend on this to get
        // the extra "Edit Smart Cachelist" entry for that row.
        addList(QStringLiteral("z"), true);
        addToList(QStringLiteral("GC200"), QStringLiteral("Mine"));
        // Committed before the pane is refilled and "All" is shown, so both read the caches and
        // lists just added.
        tvDatabase::db->commit();
        w->refreshLibraryListBox();
        w->show();
        show(QStringLiteral("All"));
        // Every test starts from this order. Fixed row numbers such as selectRows({2, 0, 1})
        // depend on it.
        ASSERT_EQ(codes(), QStringList({"GC100", "GC200", "GC300", "GC400"}));
    }
    void TearDown() override
    {
        ModalScript::clearWindows();
        // Windows that some tests leave open are deleted here, so the next test's existing<...>()
        // lookups start from none.
        delete WindowAccessor::existing<frmEditCoord>();
        delete WindowAccessor::existing<LogViewer>();
        delete WindowAccessor::existing<SmartCacheListWindow>();
    }

    // Fires the named cache-row entry directly, without opening the menu, so the entry acts on
    // whatever row is current. ASSERT_NE inside a void helper only returns from the helper: a
    // missing entry is recorded as a failure, but the calling test goes on.
    void choose(const QString &caption)
    {
        QAction *a = entry(w->ContextualMenu1, caption);
        ASSERT_NE(a, nullptr) << caption.toStdString();
        a->trigger();
    }
    void chooseInPane(const QString &caption)
    {
        // The pane menu is rebuilt first because its entries depend on the pane's current row.
        // Without this call the entry could be missing, or left over from an earlier row.
        w->BuildCacheContext();
        QAction *a = entry(w->CacheContext, caption);
        ASSERT_NE(a, nullptr) << caption.toStdString();
        a->trigger();
    }
    // The next showing of the list picker chooses this entry and presses OK
    // (an empty name presses Cancel).
    static void pickerAnswers(const QString &listName)
    {
        // The script runs when a window of this class is next shown modally. It must therefore be
        // queued before the entry that opens the picker is triggered.
        ModalScript::queueScript(QStringLiteral("frmSelectPlaylist"), [listName](QWidget *window) {
            auto *picker = qobject_cast<frmSelectPlaylist *>(window);
            ASSERT_NE(picker, nullptr);
            if (listName.isEmpty()) {
                QTest::mouseClick(picker->btnCancel, Qt::LeftButton);
                return;
            }
            // findText gives -1 for a name the picker does not offer. The assert then stops the
            // script before any button is pressed.
            const int i = picker->cboSelectList->findText(listName);
            ASSERT_GE(i, 0) << listName.toStdString();
            picker->cboSelectList->setCurrentIndex(i);
            QTest::mouseClick(picker->btnOK, Qt::LeftButton);
        });
    }
    // Row of a code in the pane's current order, or -1 when that code is not shown. Unlike a fixed
    // row number, it follows re-sorting and filtering.
    int rowOf(const QString &code) const { return int(codes().indexOf(code)); }
    QStringList distances() const
    {
        QStringList out;
        // Reads the Distance column of each row in display order. A test compares two such
        // snapshots to show that no distance was worked out again.
        for (int r = 0; r < w->CoordList->rowCount(); ++r)
            out.append(w->CoordList->cell(r, column(QStringLiteral("Distance"))));
        return out;
    }
};

} // namespace

// ---------------------------------------------------------------- cache-row menu

TEST_F(ContextMenuTest, TheCacheRowMenuHasItsEntriesAndOpensOverASelectedRow)
{
    // The eleven entries of old, and Lock, Unlock and Ignore before Edit and Delete.
    const QStringList expected = {"Set Cache As Home Coordinates", "-", "View Logs...", "Show Cache in Google Maps",
                                  "Visit GC Webpage", "-", "Copy to Cachelist...", "Copy to Library...", "-", "Lock",
                                  "Unlock", "Ignore", "-", "Edit", "Delete"};
    // Captions are listed with "-" for separators. They are checked before the menu has ever
    // opened and again after it has, which shows the entries are fixed rather than rebuilt per
    // click.
    EXPECT_EQ(captions(w->ContextualMenu1), expected);

    // Row 1's first cell is the target of both right clicks, so the only thing that differs
    // between them is whether a row is current.
    const QRect cell = w->CoordList->visualRect(w->CoordList->model()->index(1, 0));
    w->CoordList->setListIndex(-1);
    // With no current row the right click opens nothing, which also shows that the click itself
    // does not select the row under it.
    QTest::mouseClick(w->CoordList->viewport(), Qt::RightButton, {}, cell.center());
    EXPECT_FALSE(w->ContextualMenu1->isVisible()) << "no menu while no row is selected";

    w->CoordList->setListIndex(1);
    QTest::mouseClick(w->CoordList->viewport(), Qt::RightButton, {}, cell.center());
    EXPECT_TRUE(w->ContextualMenu1->isVisible());
    w->ContextualMenu1->hide();
    EXPECT_EQ(captions(w->ContextualMenu1), expected) << "the same entries every time";

    // With no current row no entry does anything.
    w->CoordList->setListIndex(-1);
    // Fired directly with no current row, neither entry may ask a question, delete a cache or move
    // home.
    choose(QStringLiteral("Delete"));
    choose(QStringLiteral("Set Cache As Home Coordinates"));
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
    EXPECT_EQ(codes().size(), 4);
    EXPECT_EQ(Preferences::settings().prefHomeLat, 45.0);
}

// File contents, or an empty array when the file cannot be opened.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(ContextMenuTest, SetHomeTakesTheStoredCoordinatesOfTheCurrentCache)
{
    // Snapshot of the preferences file, compared at the end to show that setting home does not
    // save it.
    const QByteArray prefsBefore = readAll(Preferences::preferencesFile());
    // GC300 is selected first and GC100 second. The expected 46, 9 are GC300's stored values, so
    // the entry uses that single row and not every selected one.
    selectRows({rowOf("GC300"), rowOf("GC100")});
    choose(QStringLiteral("Set Cache As Home Coordinates"));
    EXPECT_EQ(Preferences::settings().prefHomeLat, 46.0);
    EXPECT_EQ(Preferences::settings().prefHomeLong, 9.0);
    // Every distance is worked out again from the new home.
    EXPECT_EQ(w->CoordList->cell(rowOf("GC300"), column("Distance")), "0");
    // The expected texts come from the same distanceText the window uses, so the check is about
    // the new origin rather than the formatting. GC300, now the home itself, reads "0".
    EXPECT_EQ(w->CoordList->cell(rowOf("GC200"), column("Distance")), MainWindow::distanceText("45", "9", false));
    EXPECT_EQ(w->CoordList->cell(rowOf("GC400"), column("Distance")), MainWindow::distanceText("44.8", "9", false));
    // The preferences file is written at its next save, not now.
    EXPECT_EQ(readAll(Preferences::preferencesFile()), prefsBefore);
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
}

TEST_F(ContextMenuTest, SetHomeKeepsThePreviousHomeWhenTheStoredCoordinateIsUnusable)
{
    // Each case damages GC400's row, expects exactly one message and an unchanged home and
    // Distance column, then repairs the row so the next case starts from a whole library.
    struct Case {
        const char *what;
        const char *spoil;
        const char *mend;
        const char *message;
    } cases[] = {
        {"empty latitude", "update waypoints set latitude='' where gcid='GC400'",
         "update waypoints set latitude='44.8' where gcid='GC400'", "has no usable latitude"},
        {"longitude not a number", "update waypoints set longitude='abc' where gcid='GC400'",
         "update waypoints set longitude='9' where gcid='GC400'", "has no usable longitude"},
        {"latitude out of range", "update waypoints set latitude='123' where gcid='GC400'",
         "update waypoints set latitude='44.8' where gcid='GC400'", "has no usable latitude"},
        {"cache gone from the library", "update waypoints set gcid='GONE' where gcid='GC400'",
         "update waypoints set gcid='GC400' where gcid='GONE'", "has no usable latitude"},
        {"look-up fails", "alter table waypoints rename to waypoints_away",
         "alter table waypoints_away rename to waypoints", "Failed to get coords."},
    };
    // Taken once, before any case. Every case must leave the Distance column exactly like this.
    const QStringList before = distances();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case so that the size-1 check counts only this case's message.
        ModalScript::clearScript();
        // The last case renames the table away. That makes the look-up itself fail, which produces
        // a different message from a row whose values are bad.
        tvDatabase::db->execute(QString::fromLatin1(c.spoil));
        ASSERT_FALSE(tvDatabase::db->error()) << tvDatabase::db->errorMessage().toStdString();
        selectRows({rowOf("GC400")});
        choose(QStringLiteral("Set Cache As Home Coordinates"));
        EXPECT_EQ(Preferences::settings().prefHomeLat, 45.0);
        EXPECT_EQ(Preferences::settings().prefHomeLong, 9.0);
        EXPECT_EQ(distances(), before);
        ASSERT_EQ(ModalScript::shownTexts().size(), 1);
        EXPECT_TRUE(ModalScript::shownTexts().first().contains(QString::fromLatin1(c.message)))
            << ModalScript::shownTexts().first().toStdString();
        tvDatabase::db->execute(QString::fromLatin1(c.mend));
        ASSERT_FALSE(tvDatabase::db->error()) << tvDatabase::db->errorMessage().toStdString();
    }
}

TEST_F(ContextMenuTest, CopyToCachelistAddsEverySelectedCacheOnceInRowOrder)
{
    // Rows are selected as 2, 0, 1, yet the list receives them in row order: GC100, GC200, GC300.
    selectRows({2, 0, 1});
    pickerAnswers(QStringLiteral("Bob's"));
    choose(QStringLiteral("Copy to Cachelist..."));
    EXPECT_EQ(ModalScript::shownWindows(), QStringList({"frmSelectPlaylist"}));
    EXPECT_EQ(members(QStringLiteral("Bob's")), QStringList({"GC100", "GC200", "GC300"}));

    // A cache already in the list keeps its one membership.
    pickerAnswers(QStringLiteral("Mine"));
    choose(QStringLiteral("Copy to Cachelist..."));
    EXPECT_EQ(members(QStringLiteral("Mine")), QStringList({"GC200", "GC100", "GC300"}));

    // Cancel, or OK on "All", copies nothing.
    selectRows({3});
    pickerAnswers(QString());
    choose(QStringLiteral("Copy to Cachelist..."));
    // OK pressed on "All" copies nothing, just like Cancel.
    pickerAnswers(QStringLiteral("All"));
    choose(QStringLiteral("Copy to Cachelist..."));
    EXPECT_EQ(count("select count(*) from cacheinlists where gcid='GC400'"), 0);
    // Six memberships: three in the list with the apostrophe, plus GC200 and the two caches added
    // to "Mine".
    EXPECT_EQ(count("select count(*) from cacheinlists"), 6);
    // Neither the pane nor the cache list was refilled.
    EXPECT_EQ(codes(), QStringList({"GC100", "GC200", "GC300", "GC400"}));
}

TEST_F(ContextMenuTest, TheLogViewerListsTheRowsShownInTheirOrderWithTheCacheOfTheCurrentRow)
{
    // Sorted by name with a click on its heading, the user opens the logs of the row clicked.
    emit w->CoordList->header()->sectionClicked(column(QStringLiteral("Name")));
    settle();
    ASSERT_EQ(codes(), QStringList({"GC200", "GC100", "GC400", "GC300"}));
    selectRows({rowOf("GC400")});
    choose(QStringLiteral("View Logs..."));
    LogViewer *viewer = WindowAccessor::existing<LogViewer>();
    ASSERT_NE(viewer, nullptr);
    QStringList entries;
    for (int i = 0; i < viewer->popCaches->count(); ++i)
        entries << viewer->popCaches->itemText(i);
    // The viewer lists the caches in the pane's displayed order, not code order, and its current
    // entry is the selected row's cache.
    EXPECT_EQ(entries, QStringList({"GC200 - Alpha Mill", "GC100 - Bridge", "GC400 - Lake", "GC300 - Oak"}));
    EXPECT_EQ(viewer->popCaches->currentText(), "GC400 - Lake");
    EXPECT_EQ(viewer->windowTitle(), "Log Viewer: GC400");

    // Narrowed by a search, the list shows one row: the viewer, opened again, lists that one.
    QTest::keyClicks(w->txtSearchField->Handle(), QStringLiteral("mil"));
    settle();
    ASSERT_EQ(codes(), QStringList({"GC200"}));
    choose(QStringLiteral("View Logs..."));
    EXPECT_EQ(WindowAccessor::existing<LogViewer>(), viewer);
    EXPECT_EQ(viewer->popCaches->count(), 1);
    EXPECT_EQ(viewer->popCaches->currentText(), "GC200 - Alpha Mill");
    EXPECT_EQ(viewer->windowTitle(), "Log Viewer: GC200");
}

TEST_F(ContextMenuTest, EditLogsMapAndWebPageActOnTheCurrentCache)
{
    // Gives GC200 a page address so the web-page entry has something to open. OpenedUrls then
    // records that address.
    tvDatabase::db->execute("update waypoints set URL='http://www.example.com/seek?wp=GC200' where gcid='GC200'");
    // Two rows are selected with GC200 first. Each entry below acts on GC200 alone.
    selectRows({rowOf("GC200"), rowOf("GC400")});

    choose(QStringLiteral("Edit"));
    ASSERT_TRUE(WindowAccessor::exists<frmEditCoord>());
    EXPECT_EQ(WindowAccessor::existing<frmEditCoord>()->Wayname, "GC200");
    EXPECT_EQ(WindowAccessor::existing<frmEditCoord>()->Mode, "Edit");

    choose(QStringLiteral("View Logs..."));
    ASSERT_TRUE(WindowAccessor::exists<LogViewer>());
    EXPECT_EQ(WindowAccessor::existing<LogViewer>()->windowTitle(), "Log Viewer: GC200");

    choose(QStringLiteral("Visit GC Webpage"));
    EXPECT_EQ(OpenedUrls::list(), QStringList({"http://www.example.com/seek?wp=GC200"}));

    // The map asks for the terms first; closing them without agreeing shows no map.
    ModalScript::queueScript(QStringLiteral("MapTerms"), [](QWidget *terms) { terms->close(); });
    choose(QStringLiteral("Show Cache in Google Maps"));
    EXPECT_EQ(ModalScript::shownWindows(), QStringList({"MapTerms"}));
    EXPECT_FALSE(MapView::exists());

    // Once the preference records agreement, no terms window is queued and the map opens on GC200.
    Preferences::settings().prefAgreeMapTerms = true;
    choose(QStringLiteral("Show Cache in Google Maps"));
    ASSERT_TRUE(MapView::exists());
    EXPECT_TRUE(MapView::instance()->isVisible());
    EXPECT_EQ(MapView::instance()->ProcessGCID, "GC200");
}

TEST_F(ContextMenuTest, DeleteRemovesEverySelectedCacheAfterOneQuestion)
{
    selectRows({0, 2, 3});
    // The queued answer lets the single question through. Its text counts all three selected
    // caches, and only GC200 survives.
    ModalScript::queueAnswer(6);
    choose(QStringLiteral("Delete"));
    ASSERT_EQ(ModalScript::shownTexts().size(), 1);
    EXPECT_TRUE(ModalScript::shownTexts().first().contains("delete 3 caches")) << ModalScript::shownTexts().first().toStdString();
    EXPECT_EQ(codes(), QStringList({"GC200"}));
    EXPECT_EQ(count("select count(*) from waypoints"), 1);
}

// ---------------------------------------------------------------- library-row menu

TEST_F(ContextMenuTest, TheLibraryMenuOpensOnlyStrictlyInsideThePaneOverAListRow)
{
    // Points are in window coordinates relative to the pane's rectangle, and the menu opens only
    // strictly inside it. For a pane at x 10 and width 100, x 10 and x 110 are refused while x 11
    // opens the menu.
    const QRect pane = w->winRect(w->LibraryListBox);
    const int cx = pane.left() + pane.width() / 2, cy = pane.top() + pane.height() / 2;
    struct Point {
        const char *where;
        int x, y;
        bool opens;
    } points[] = {
        {"middle", cx, cy, true},
        {"just inside the corner", pane.left() + 1, pane.top() + 1, true},
        {"on the left border", pane.left(), cy, false},
        {"on the top border", cx, pane.top(), false},
        {"at left + width", pane.left() + pane.width(), cy, false},
        {"at top + height", cx, pane.top() + pane.height(), false},
        {"over the cache list", w->winRect(w->CoordList).center().x(), cy, false},
    };
    // A plain list is current, so each refusal below comes from the point alone.
    w->LibraryListBox->setListIndex(paneRow("Mine"));
    for (const Point &p : points) {
        SCOPED_TRACE(p.where);
        w->CacheContext->hide();
        // The handler returns true for every point, inside the pane or not, so the click is always
        // claimed.
        EXPECT_TRUE(w->Event_ConstructContextualMenu(nullptr, p.x, p.y));
        EXPECT_EQ(w->CacheContext->isVisible(), p.opens);
    }
    // "All", or no row, current: no menu, and the click is still claimed.
    for (int row : {0, -1}) {
        w->CacheContext->hide();
        w->LibraryListBox->setListIndex(row);
        EXPECT_TRUE(w->Event_ConstructContextualMenu(nullptr, cx, cy));
        EXPECT_FALSE(w->CacheContext->isVisible()) << row;
    }

    // A contextual click delivered to the pane reaches the window's handler.
    w->CacheContext->hide();
    w->LibraryListBox->setListIndex(paneRow("z"));
    // The event reaches the viewport over the first row while "z" is current. The menu still
    // offers the smart-list entry, because it is built for the current row.
    const QPoint at = w->LibraryListBox->visualItemRect(w->LibraryListBox->topLevelItem(0)).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, w->LibraryListBox->viewport()->mapToGlobal(at));
    QApplication::sendEvent(w->LibraryListBox->viewport(), &click);
    EXPECT_TRUE(w->CacheContext->isVisible());
    EXPECT_NE(entry(w->CacheContext, QStringLiteral("Edit Smart Cachelist")), nullptr)
        << "the menu concerns the current row, not the row under the pointer";
    w->CacheContext->hide();
}

TEST_F(ContextMenuTest, TheLibraryMenuEntriesFollowTheCurrentRow)
{
    w->LibraryListBox->setListIndex(paneRow("z"));
    // Only the smart list gets "Edit Smart Cachelist". A plain list has one entry fewer between
    // the separators.
    w->BuildCacheContext();
    EXPECT_EQ(captions(w->CacheContext),
              QStringList({"New Cache List", "New Smart Cache List", "-", "Rename Cachelist", "Edit Smart Cachelist", "-",
                           "Delete Cache List"}));
    w->LibraryListBox->setListIndex(paneRow("Mine"));
    w->BuildCacheContext();
    EXPECT_EQ(captions(w->CacheContext), QStringList({"New Cache List", "New Smart Cache List", "-", "Rename Cachelist",
                                                      "-", "Delete Cache List"}));
    // The list shown keeps its row: the pane never loses its current row while a
    // list is shown (a Ctrl-click on it would otherwise let a delete reach the library).
    settle();
    ASSERT_EQ(w->LastRefresh(), "Mine");
    w->LibraryListBox->setListIndex(-1);
    EXPECT_EQ(w->LibraryListBox->listIndex(), paneRow("Mine"));
}

TEST_F(ContextMenuTest, NewListsAndRenameFromTheLibraryMenu)
{
    w->LibraryListBox->setListIndex(paneRow("Mine"));
    chooseInPane(QStringLiteral("New Cache List"));
    // The current row is set again before the second creation, which then gives the name with 1
    // appended.
    w->LibraryListBox->setListIndex(paneRow("Mine"));
    chooseInPane(QStringLiteral("New Cache List"));
    EXPECT_TRUE(paneNames().contains("New Cachelist"));
    EXPECT_TRUE(paneNames().contains("New Cachelist1"));

    // Nothing is done for "All".
    w->LibraryListBox->setListIndex(0);
    // Called directly while row 0, "All", is current, the action makes no list, so no third name
    // appears.
    w->CacheContext_Action(QStringLiteral("New Cache List"));
    EXPECT_FALSE(paneNames().contains("New Cachelist2"));

    w->LibraryListBox->setListIndex(paneRow("Bob's"));
    // Rename starts in-place editing of the current row and stores the old name in OldPlayName.
    chooseInPane(QStringLiteral("Rename Cachelist"));
    EXPECT_TRUE(w->LibraryListBox->isEditing());
    EXPECT_EQ(w->LibraryListBox->editedRow(), paneRow("Bob's"));
    EXPECT_EQ(w->OldPlayName, "Bob's");
}

TEST_F(ContextMenuTest, DeleteCacheListAsksThenRemovesTheRowButNeverAll)
{
    addToList(QStringLiteral("GC300"), QStringLiteral("Bob's"));
    addToList(QStringLiteral("GC100"), QStringLiteral("Bob's"));
    // A stored list named "all" sits at a row above 0. With no answer queued, choosing delete on
    // it must leave both its row and its key in place.
    addList(QStringLiteral("all"));
    tvDatabase::db->commit();
    w->refreshLibraryListBox();

    // The question names the list and what it holds; Return keeps it.
    w->LibraryListBox->setListIndex(paneRow("Bob's"));
    // Return answers the question and keeps the list along with its memberships.
    ModalScript::queueKey(Qt::Key_Return);
    chooseInPane(QStringLiteral("Delete Cache List"));
    EXPECT_EQ(ModalScript::shownTexts(),
              QStringList{"Delete the cache list \"Bob's\"?\n\nIt holds 2 caches; they stay in the library."});
    EXPECT_TRUE(paneNames().contains("Bob's"));
    EXPECT_EQ(count("select count(*) from cacheinlists where gcid='GC300'"), 1);

    // With this queued answer the list and its memberships are removed, while the caches
    // themselves stay.
    ModalScript::queueAnswer(6);
    chooseInPane(QStringLiteral("Delete Cache List"));
    EXPECT_FALSE(paneNames().contains("Bob's"));
    // The apostrophe is doubled inside the SQL literal.
    EXPECT_EQ(count("select count(*) from cachelistkeys where cachelistname='Bob''s'"), 0);
    EXPECT_EQ(count("select count(*) from cacheinlists where gcid='GC300'"), 0);
    EXPECT_EQ(count("select count(*) from waypoints where gcid='GC300'"), 1) << "the caches stay";

    const int stored = paneRow("all");
    ASSERT_GT(stored, 0);
    w->LibraryListBox->setListIndex(stored);
    chooseInPane(QStringLiteral("Delete Cache List"));
    EXPECT_EQ(paneRow("all"), stored);
    EXPECT_EQ(count("select count(*) from cachelistkeys where cachelistname='all'"), 1);
}

TEST_F(ContextMenuTest, SmartListsAreMadeAndEditedFromTheLibraryMenu)
{
    // Queues a script for the smart-list editor. When ok is true it sets rule 1 to Name contains
    // value and presses OK; otherwise it presses Cancel.
    auto editorRun = [](const QString &value, bool ok) {
        ModalScript::queueScript(QStringLiteral("SmartCacheListWindow"), [value, ok](QWidget *window) {
            auto *editor = qobject_cast<SmartCacheListWindow *>(window);
            ASSERT_NE(editor, nullptr);
            if (!ok) {
                QTest::mouseClick(editor->btnCancel, Qt::LeftButton);
                return;
            }
            editor->popLabel(1)->setCurrentIndex(editor->popLabel(1)->findText("Name"));
            editor->popOperation(1)->setCurrentIndex(editor->popOperation(1)->findText("contains"));
            editor->txtData(1)->setText(value);
            QTest::mouseClick(editor->btnOK, Qt::LeftButton);
        });
    };
    // A plain list is current, and the new smart list gets the default name checked below.
    w->LibraryListBox->setListIndex(paneRow("Mine"));
    editorRun(QStringLiteral("Mill"), true);
    chooseInPane(QStringLiteral("New Smart Cache List"));
    const QString name = QStringLiteral("New Smart Cachelist");
    ASSERT_GT(paneRow(name), 0) << paneNames().join(",").toStdString();
    // Column 2's check box is set on the new row.
    EXPECT_TRUE(w->LibraryListBox->cellCheck(paneRow(name), 2));

    w->LibraryListBox->setListIndex(paneRow(name));
    settle();
    EXPECT_EQ(w->LastRefresh(), name);
    EXPECT_EQ(codes(), QStringList({"GC200"}));
    // The stored rule description is kept so it can be compared after both Cancel and OK.
    const QString stored = SmartListManager::GetXMLDesc(name);

    // Cancel: the rules stay, no editor is left.
    editorRun(QString(), false);
    chooseInPane(QStringLiteral("Edit Smart Cachelist"));
    EXPECT_EQ(SmartListManager::GetXMLDesc(name), stored);
    EXPECT_FALSE(WindowAccessor::exists<SmartCacheListWindow>());

    // OK: the new rules are stored under the same name and the shown list follows them.
    editorRun(QStringLiteral("Oak"), true);
    chooseInPane(QStringLiteral("Edit Smart Cachelist"));
    // After OK the shown list refills under the new rule, leaving only the cache named Oak.
    settle();
    EXPECT_NE(SmartListManager::GetXMLDesc(name), stored);
    EXPECT_TRUE(SmartListManager::GetXMLDesc(name).contains("Oak"));
    EXPECT_TRUE(paneNames().contains(name));
    EXPECT_EQ(codes(), QStringList({"GC300"}));
    EXPECT_FALSE(WindowAccessor::exists<SmartCacheListWindow>());
}
