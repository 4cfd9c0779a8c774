/*
 * Imports tests/data/mainwindow/four-caches.gpx through the library manager, runs the import queue
 * to its end and settles, so each test starts from a pane holding "All" and the imported list. The
 * tests then check, in turn, what the window shows after the import, choosing that list and
 * filtering it with the search field, a distance sort that survives a refresh and drives the arrow
 * keys, and deletion that differs between a list and "All". The home position set in Preferences
 * before the import is what every Distance cell is measured from.
 */
#include "ModalScript.h"
#include "MainWindowFixture.h"
#include "core/database/Columns.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

#include "gui/controls/MacOSXSearchField.h"
#include "core/library/ThreadParseGPX.h"

namespace {

// The window after a real import of four caches (tests/data/mainwindow/four-caches.gpx),
// with home at 45 N 9 E and the window shown.
struct ImportedLibraryTest : MainWindowTest {
    // Name of the imported list, read from the pane's second row; tests compare LastRefresh() and
    // the status line against it.
    QString listName;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Set before the import so the Distance column is measured from 45 N 9 E.
        Preferences::settings().prefHomeLat = 45.0;
        Preferences::settings().prefHomeLong = 9.0;
        w->show();
        LibraryManager::importFile(home.copyFixture(QStringLiteral("mainwindow/four-caches.gpx")));
        // The import only runs when its queue is drained; without this the pane would still hold
        // just "All" when the assertion below runs.
        LibraryManager::importThread()->runQueueToEnd();
        settle();
        // On failure, prints the pane names, any shown message texts and the waypoint count, which
        // tells a failed parse apart from a pane that was not refilled.
        ASSERT_EQ(w->LibraryListBox->rowCount(), 2)
            << paneNames().join(",").toStdString() << ModalScript::shownTexts().join("|").toStdString()
            << count("select count(*) from waypoints");
        // Row 0 is "All", as the first test checks, so row 1 is the imported list.
        listName = w->LibraryListBox->cell(1, 1);
    }
};

} // namespace

TEST_F(ImportedLibraryTest, TheImportShowsAllWithTheFirstCacheAndItsLogs)
{
    EXPECT_EQ(w->LastRefresh(), "All");
    EXPECT_EQ(paneNames().first(), "All");
    EXPECT_TRUE(listName.startsWith("four-caches")) << listName.toStdString();
    EXPECT_EQ(codes(), QStringList({"GC1A1", "GC1A2", "GC1A3", "GC1A4"}));
    // The import's word stays over the list it shows.
    EXPECT_EQ(w->txtStatusLine->text(), "4 caches (4 new) from four-caches.gpx");
    EXPECT_EQ(w->CoordList->listIndex(), 0);
    EXPECT_EQ(w->txtDescription->toPlainText(),
              "Old Mill Bridge\nShort text of Old Mill Bridge.\nLong text of Old Mill Bridge.");
    const QString logs = w->txtLogs->toPlainText();
    EXPECT_TRUE(logs.startsWith("Found it on 2024-04-01")) << logs.toStdString();
    EXPECT_TRUE(logs.contains(" by Bert\nEasy find at the bridge.\n\n")) << logs.toStdString();
    EXPECT_TRUE(logs.contains(" by Cleo\nMuggles everywhere.\n\n")) << logs.toStdString();

    // The columns, in order.
    const QStringList headings = w->CoordList->headings().split('\t').mid(0, Columns::ListCount);   // the twenty
    EXPECT_EQ(headings, QStringList({"GC Code", "Latitude", "Longitude", "Elevation", "Name", "Short Description",
                                     "Long Description", "URL", "Hint", "Difficulty", "Terrain", "Placed By",
                                     "Owner", "State", "Country", "Size", "Type", "Status", "Symbol", "Distance"}));
    EXPECT_EQ(w->CoordList->cell(0, column("Name")), "Old Mill Bridge");
    EXPECT_EQ(w->CoordList->cell(0, column("Difficulty")), "2.0");
    EXPECT_EQ(w->CoordList->cell(0, column("Terrain")), "1.5");
    EXPECT_EQ(w->CoordList->cell(0, column("Country")), "Italy");
    EXPECT_EQ(w->CoordList->cell(0, column("Distance")), "6.909");
    EXPECT_EQ(w->CoordList->cell(2, column("Distance")), "69.092");
}

TEST_F(ImportedLibraryTest, ChoosingTheImportedListAndSearchingInIt)
{
    w->LibraryListBox->setListIndex(1);
    settle();
    EXPECT_EQ(w->LastRefresh(), listName);
    EXPECT_EQ(w->CoordList->rowCount(), 4);
    EXPECT_EQ(w->txtStatusLine->text(), listName + " Contains 4 caches");

    QTest::keyClicks(w->txtSearchField->Handle(), QStringLiteral("gate"));
    settle();
    EXPECT_EQ(codes(), QStringList({"GC1A4"}));
    EXPECT_EQ(w->txtStatusLine->text(), listName + " (filtered) Contains 1 cache");
    EXPECT_TRUE(w->txtLogs->toPlainText().contains("Container replaced."));
    w->txtSearchField->Handle()->clear();
    emit w->txtSearchField->SearchCleared();
    settle();
    EXPECT_EQ(w->CoordList->rowCount(), 4);
    EXPECT_EQ(w->LastRefresh(), listName);
}

TEST_F(ImportedLibraryTest, SortByDistanceKeptAcrossRefreshesAndArrowKeysFollow)
{
    // Emitting the header signal sorts as a click on "Distance" would; the nearest cache, GC1A2,
    // comes first.
    emit w->CoordList->header()->sectionClicked(column("Distance"));
    EXPECT_EQ(codes(), QStringList({"GC1A2", "GC1A1", "GC1A4", "GC1A3"}));
    show(QStringLiteral("All"));
    EXPECT_EQ(codes(), QStringList({"GC1A2", "GC1A1", "GC1A4", "GC1A3"}));
    EXPECT_TRUE(w->txtDescription->toPlainText().startsWith("Church Tower\n"));

    // Moves the selection from row 0 (GC1A2) to row 1 (GC1A1); the description follows the
    // selection.
    QTest::keyClick(w->CoordList, Qt::Key_Down);
    EXPECT_EQ(w->FindSelectWaypoint(), "GC1A1");
    EXPECT_TRUE(w->txtDescription->toPlainText().startsWith("Old Mill Bridge\n"));
    // The next code follows the shown sorted order: GC1A1 is followed by GC1A4, not GC1A2.
    EXPECT_EQ(w->FindNextWaypoint(QStringLiteral("GC1A1")), "GC1A4");

    // Kilometres: the same order, longer distances.
    Preferences::settings().prefDisplayUnits = 1.609;
    show(QStringLiteral("All"));
    EXPECT_EQ(w->CoordList->cell(1, column("Distance")), "11.117");
}

TEST_F(ImportedLibraryTest, DeleteFromTheListKeepsTheCacheAndFromAllRemovesIt)
{
    w->LibraryListBox->setListIndex(1);
    settle();
    w->CoordList->setListIndex(0);
    // Queues the reply to the confirmation message that the Delete key brings up.
    ModalScript::queueAnswer(6);
    QTest::keyClick(w->CoordList, Qt::Key_Delete);
    // In a list's view, the message says only that list's membership goes, and the waypoint row
    // stays in the database.
    EXPECT_TRUE(ModalScript::lastShown().endsWith("(Only Deleting from " + listName + ", not the library.)"));
    EXPECT_EQ(codes(), QStringList({"GC1A2", "GC1A3", "GC1A4"}));
    EXPECT_EQ(count("select count(*) from waypoints where gcid='GC1A1'"), 1);

    w->LibraryListBox->setListIndex(0);
    settle();
    EXPECT_EQ(w->CoordList->rowCount(), 4);
    w->CoordList->setListIndex(0);
    ModalScript::queueAnswer(6);
    // In "All", the same deletion removes the waypoint and its logs from the library.
    w->DeleteCoordFromList();
    EXPECT_EQ(codes(), QStringList({"GC1A2", "GC1A3", "GC1A4"}));
    EXPECT_EQ(count("select count(*) from waypoints where gcid='GC1A1'"), 0);
    EXPECT_EQ(count("select count(*) from logs where gcid='GC1A1'"), 0);
    EXPECT_EQ(w->txtStatusLine->text(), "Library: \"testlib\" Contains 3 caches");
}
