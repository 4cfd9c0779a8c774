// The bar between the cache list and the details pane: a drag shares the
// height anew, and the share is there again after a restart.
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "AppHarness.h"
#include "TestHome.h"
#include "UserInput.h"
#include "gui/app/MenuBar1.h"
#include "gui/app/Pellow1.h"
#include "gui/mainwindow/CacheListBox.h"
#include "gui/mainwindow/DetailsSplitter.h"
#include "gui/mainwindow/MainWindow.h"
#include "settings/Preferences.h"

namespace {

// Drags the bar from a point of it by `dy` pixels, as a user's pointer does.
void dragBar(DetailsSplitter *bar, int dy)
{
    const QPoint from(bar->width() - 120, bar->height() / 2);
    ASSERT_EQ(UserInput::widgetAt(bar, from), bar) << "the bar is what the pointer meets there";
    const QPoint to = bar->mapToGlobal(from) + QPoint(0, dy);
    QTest::mousePress(bar, Qt::LeftButton, {}, from);
    QTest::mouseMove(bar, bar->mapFromGlobal(to - QPoint(0, dy / 2)));
    QTest::mouseMove(bar, bar->mapFromGlobal(to));
    // The bar moved with the pointer: the release is where the pointer is now.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->mapFromGlobal(to));
}

void quit(TestApp &app)
{
    QTimer::singleShot(0, [] { MenuBar1::item("FileQuit")->trigger(); });
    app->exec();
}

} // namespace

TEST(DetailsSplitter, TheDraggedShareOfListAndPaneIsKeptOverARestart)
{
    TestHome home;
    int listHeight = 0, paneHeight = 0;
    {
        TestApp app;
        app.start();
        ASSERT_TRUE(app->startupComplete());
        MainWindow *w = MainWindow::instance();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        const int listBefore = w->CoordList->height();
        const int paneBefore = w->detailsArea->height();

        dragBar(w->detailsSplitter, -80);
        EXPECT_EQ(w->CoordList->height(), listBefore - 80);
        EXPECT_EQ(w->detailsArea->height(), paneBefore + 80);
        // The triangle on the bar still opens and closes the pane; closed, the bar moves nothing.
        EXPECT_TRUE(UserInput::click(w->popUpDetails));
        EXPECT_FALSE(w->detailsArea->isVisible());
        const int closedList = w->CoordList->height();
        dragBar(w->detailsSplitter, 50);
        EXPECT_EQ(w->CoordList->height(), closedList);
        EXPECT_TRUE(UserInput::click(w->popUpDetails));
        EXPECT_EQ(w->detailsArea->height(), paneBefore + 80);

        // Dragged beyond the list's least height, the bar stops there.
        dragBar(w->detailsSplitter, -2000);
        EXPECT_EQ(w->CoordList->height(), 60);
        dragBar(w->detailsSplitter, listBefore - 80 - 60);
        listHeight = w->CoordList->height();
        paneHeight = w->detailsArea->height();
        EXPECT_EQ(listHeight, listBefore - 80);
        quit(app);
    }
    TestApp app;
    app.start();
    ASSERT_TRUE(app->startupComplete());
    MainWindow *w = MainWindow::instance();
    EXPECT_EQ(w->CoordList->height(), listHeight);
    EXPECT_EQ(w->detailsArea->height(), paneHeight);
}
