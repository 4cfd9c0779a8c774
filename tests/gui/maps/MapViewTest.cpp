// The map window on a real web view, against a map page served on 127.0.0.1.
#include <QAction>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "ModalScript.h"
#include "MapTestSupport.h"
#include "core/platform/MakerSite.h"
#include "gui/app/MenuBar1.h"
#include "core/database/tvDatabase.h"
#include "gui/mainwindow/CacheListBox.h"
#include "gui/mainwindow/DetailsBrowser.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/maps/MapView.h"
#include "gui/maps/MapWebView.h"
#include "gui/platform/Dialogs.h"
#include "core/platform/NumberText.h"
#include "gui/platform/WindowAccessor.h"
#include "settings/Preferences.h"
#include "core/tools/GPSConvert.h"
#include "gui/shown/ShownForms.h"

namespace {

QString coordsOf(const QString &target)
{
    // Fully decoded, so a code holding '&', '=' or '#' comes back literally; empty if there is no
    // coords item.
    return QUrlQuery(QUrl(target)).queryItemValue(QStringLiteral("coords"), QUrl::FullyDecoded);
}

QString pageText(MapView *m)
{
    QString text;
    bool done = false;
    // toPlainText answers through a callback later, so the text is waited for in a real event
    // loop, for up to 5 s.
    m->MapViewer->view()->page()->toPlainText([&](const QString &t) {
        text = t;
        done = true;
    });
    if (!waitUntil([&] { return done; }, 5000))
        return QStringLiteral("(no text)");
    return text;
}

} // namespace

// A row of caches north of GC1 at growing distances, and one far away.
struct MapLibraryTest : MapTest {
    // Inserted out of order (ids 1 to 6), so the nearest-first results cannot come from insertion
    // order. GC6, at latitude 50, is the far one.
    void SetUp() override
    {
        MapTest::SetUp();
        addCache("GC1", "Start", "45", "9");
        addCache("GC6", "Far", "50", "9");
        addCache("GC2", "Near", "45.01", "9");
        addCache("GC5", "Fourth", "45.2", "9");
        addCache("GC3", "Second", "45.03", "9");
        addCache("GC4", "Third", "45.1", "9");
        makeMainWindow();
    }
};

// Requests closer together than a second load only the last code, once, a second after it.
TEST_F(MapLibraryTest, RequestsWithinASecondLoadOnlyTheLast)
{
    MapView *m = map();
    m->show();
    ManualCountdown *throttle = manualThrottle(m);
    EXPECT_EQ(throttle->interval(), 1000);
    for (const char *code : {"GC4", "GC5", "GC2"}) {
        m->LoadCache(code);
        // Each request restarts the throttle at the full second and replaces ProcessGCID, so a 300
        // ms gap never lets it run out.
        EXPECT_EQ(throttle->remainingTime(), 1000);
        EXPECT_EQ(m->ProcessGCID, code);
        throttle->advance(300);
        EXPECT_TRUE(m->txtURL->text().isEmpty());
    }
    throttle->advance(699);
    EXPECT_TRUE(m->txtURL->text().isEmpty());
    // After the last request: 1000 - 300 - 699 - 1 = 0, and advance treats 0 as run out.
    throttle->advance(1);
    EXPECT_FALSE(throttle->isActive());
    ASSERT_TRUE(waitForPage(m));
    ASSERT_EQ(server.mapRequests().size(), 1);
    EXPECT_TRUE(coordsOf(server.mapRequests()[0]).startsWith("GC2,45.01,9,"));
}

// The page receives the cache and its four nearest neighbours, nearest first, and the web view's size.
TEST_F(MapLibraryTest, PageAddressHoldsTheNearestCachesAndTheViewSize)
{
    MapView *m = map();
    m->show();
    // The web view is 40 narrower and 90 lower than the window, so 540 x 490 gives a 500 x 400
    // view.
    m->resize(540, 490);
    // A resize can be applied later by the window system, so the wait is for the view's new width.
    ASSERT_TRUE(waitUntil([&] { return m->MapViewer->width() == 500; }, 5000));
    ASSERT_EQ(m->MapViewer->height(), 400);
    // Given in lower case, the code still finds GC1, and the title keeps the text as it was asked.
    m->LoadCache("gc1");
    // Runs the throttle's work at once instead of waiting the second.
    m->ThrottleTimer_Action();
    ASSERT_TRUE(waitForPage(m));
    ASSERT_EQ(server.mapRequests().size(), 1);
    const QString target = server.mapRequests()[0];
    // coords holds code, latitude and longitude for the cache and its four nearest neighbours. GC6
    // is left out, x is the view width and y is 360 here.
    EXPECT_EQ(target, "/maps/view_near.php?coords=GC1,45,9,GC2,45.01,9,GC3,45.03,9,GC4,45.1,9,GC5,45.2,9&x=500&y=360");
    EXPECT_EQ(m->txtURL->text(), MakerSite::webUrl(target));
    // Column 3 of SortBox holds the distance, formatted by NumberText::str.
    EXPECT_EQ(m->SortBox.cell(0, 3), "0");
    EXPECT_EQ(m->SortBox.cell(1, 3), NumberText::str(GPSConvert::DistanceBetween(45, 9, 45.01, 9)));
    EXPECT_EQ(m->windowTitle(), "Map of gc1");
    EXPECT_TRUE(m->ProcessGCID.isEmpty());
    EXPECT_TRUE(m->MapProgress->isHidden());
    EXPECT_FALSE(m->MapViewer->isHidden());

    // From the far cache the order turns round.
    m->LoadCache("GC6");
    m->ThrottleTimer_Action();
    ASSERT_TRUE(waitUntil([&] { return server.mapRequests().size() == 2; }, 10000));
    // Seen from latitude 50, GC5 (45.2) is nearest and GC2 farthest of the five; GC1, at 45, is
    // the sixth and is left out.
    EXPECT_EQ(coordsOf(server.mapRequests()[1]), "GC6,50,9,GC5,45.2,9,GC4,45.1,9,GC3,45.03,9,GC2,45.01,9");
}

// A code from the library that holds query characters stays inside the coords value.
TEST_F(MapLibraryTest, OddCacheCodesCannotChangeTheAddress)
{
    // Added before map() creates the window, so the window's single read of the library includes
    // it.
    addCache("GC&x=1#", "Odd", "45.005", "9");
    MapView *m = map();
    m->LoadCache("GC&x=1#");
    m->ThrottleTimer_Action();
    ASSERT_TRUE(waitUntil([&] { return server.mapRequests().size() == 1; }, 10000));
    const QUrlQuery query{QUrl(server.mapRequests()[0])};
    // Only coords, x and y: the characters in the code added no item of their own.
    EXPECT_EQ(query.queryItems().size(), 3);
    EXPECT_TRUE(coordsOf(server.mapRequests()[0]).startsWith("GC&x=1#,45.005,9,"));
    EXPECT_EQ(query.queryItemValue("x"), QString::number(m->MapViewer->width()));
}

TEST_F(MapLibraryTest, EmptyCodeShowsNoCacheSelected)
{
    MapView *m = map();
    m->show();
    // With an empty code there is no request and no URL, and the title is "Map of " with nothing
    // after it.
    m->LoadCache(QString());
    ASSERT_TRUE(waitForPage(m));
    EXPECT_EQ(m->windowTitle(), "Map of ");
    EXPECT_EQ(pageText(m), "No Cache Selected");
    EXPECT_TRUE(m->txtURL->text().isEmpty());
    EXPECT_TRUE(server.mapRequests().isEmpty());
}

// After a page the keyboard focus goes back to the main window's cache list.
TEST_F(MapLibraryTest, FocusReturnsToTheCacheListAfterAPage)
{
    MapView *m = map();
    m->show();
    // Focus starts in the map's URL field and in the main window's description, away from the
    // cache list.
    m->txtURL->show();
    m->txtURL->setFocus();
    w->txtDescription->setFocus();
    // The focus timer's turn (20 ms) may pass while a loaded machine waits for the page: its firing is counted.
    QSignalSpy focusTurns(m->FocusTimer, &QTimer::timeout);
    m->LoadCache("GC3");
    m->ThrottleTimer_Action();
    ASSERT_TRUE(waitForPage(m));
    ASSERT_TRUE(waitUntil([&] { return focusTurns.count() > 0 && w->focusWidget() == w->CoordList; }, 2000));
}

TEST_F(MapLibraryTest, ReloadAsksForTheSamePageAgain)
{
    MapView *m = map();
    m->show();
    m->LoadCache("GC4");
    m->ThrottleTimer_Action();
    // Waits for the first request before the page, so the reload's request is the second.
    ASSERT_TRUE(waitUntil([&] { return server.mapRequests().size() == 1; }));
    ASSERT_TRUE(waitForPage(m));
    // PushButton1 asks again for the same page.
    QTest::mouseClick(m->PushButton1, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return server.mapRequests().size() == 2; }));
    EXPECT_EQ(server.mapRequests()[1], server.mapRequests()[0]);
}

// A request made while a page still loads is kept and loaded after its own second.
TEST_F(MapLibraryTest, RequestDuringALoadIsNotLost)
{
    MapView *m = map();
    ManualCountdown *throttle = manualThrottle(m);
    // Held, so the GC1 page is still loading when GC6 is asked for.
    server.hold();
    m->LoadCache("GC1");
    // A full second runs the throttle, which asks for GC1.
    throttle->advance(1000);
    ASSERT_TRUE(waitUntil([&] { return server.mapRequests().size() == 1; }, 10000));
    m->LoadCache("GC6");
    server.release();
    ASSERT_TRUE(waitForPage(m));
    EXPECT_EQ(m->windowTitle(), "Map of GC1");
    // GC6 stays waiting in ProcessGCID, and no second request is made until the manual throttle
    // runs again.
    EXPECT_EQ(m->ProcessGCID, "GC6");
    EXPECT_EQ(server.mapRequests().size(), 1);
    throttle->advance(1000);
    ASSERT_TRUE(waitUntil([&] { return server.mapRequests().size() == 2; }, 10000));
    EXPECT_TRUE(coordsOf(server.mapRequests()[1]).startsWith("GC6,"));
}

TEST_F(MapLibraryTest, FailedLookupShowsItsMessageAndLoadsNothing)
{
    MapView *m = map();
    // With its table gone, the lookup fails when the throttle runs.
    tvDatabase::db->execute("drop table waypoints");
    tvDatabase::db->commit();
    m->LoadCache("GC1");
    m->ThrottleTimer_Action();
    EXPECT_EQ(ModalScript::lastShown(), "Failed to look up lat/lon for Google.");
    // Nothing is rescheduled, and the failed code stays in ProcessGCID.
    EXPECT_FALSE(m->ThrottleTimer->isActive());
    EXPECT_EQ(m->ProcessGCID, "GC1");
    EXPECT_TRUE(m->txtURL->text().isEmpty());
    // Gives any late request 200 ms to arrive.
    runEventLoop(200);
    EXPECT_TRUE(server.mapRequests().isEmpty());
}

TEST_F(MapTest, UnreadableLibraryLeavesTheWorkingListEmpty)
{
    // Dropped before the map window exists, so the window's reading of the library at creation
    // fails.
    tvDatabase::db->execute("drop table waypoints");
    tvDatabase::db->commit();
    MapView *m = map();
    EXPECT_EQ(m->SortBox.rowCount(), 0);
    EXPECT_TRUE(ModalScript::lastShown().contains("waypoints")) << ModalScript::lastShown().toStdString();
}

// ---------------------------------------------------------------- the page's title commands

TEST_F(MapLibraryTest, ShowCommandFromThePageSelectsTheCache)
{
    // The page's script sets its title 50 ms after loading. Text after a second colon does not
    // become part of the code.
    server.page = [](const QString &) {
        return QByteArray("<html><head><title>Map</title></head><body>"
                          "<script>setTimeout(function(){document.title='tvshow:GC4:extra'},50)</script></body></html>");
    };
    w->CoordList->setListIndex(rowOf("GC1"));
    MapView *m = map();
    m->LoadCache("GC1");
    m->ThrottleTimer_Action();
    ASSERT_TRUE(waitUntil([&] { return w->CoordList->listIndex() == rowOf("GC4"); }, 15000));
    EXPECT_FALSE(m->rectDetails->isHidden());
    EXPECT_EQ(m->txtCode->text(), "GC4");
    EXPECT_EQ(m->txtName->text(), "Third");
    // The command loads no page of its own.
    runEventLoop(100);
    EXPECT_EQ(server.mapRequests().size(), 1);
}

TEST_F(MapLibraryTest, TitleCommandsTable)
{
    MapView *m = map();
    // Only titles that start with "tvshow:", in any case, select a row and show the box. An
    // unknown code, or one carrying quotes, shows the box with an empty code and leaves GC1
    // selected.
    const struct {
        const char *title;
        const char *selected;   // code of the selected row afterwards
        bool boxShown;
        const char *boxCode;
    } cases[] = {
        {"Map of GC2", "GC1", false, ""},
        {"xtvshow:GC2", "GC1", false, ""},
        {"tvgoto:GC2", "GC1", false, ""},
        {"tvshow:GC3", "GC3", true, "GC3"},
        {"TVShow:GC2", "GC2", true, "GC2"},
        {"tvshow:GC9", "GC1", true, ""},
        {"tvshow", "GC1", true, ""},
        {"tvshow:GC1' or '1'='1", "GC1", true, ""},
        {"tvshow:GC2'; drop table waypoints; --", "GC1", true, ""},
    };
    for (const auto &c : cases) {
        // Each case starts with the box hidden and GC1 selected.
        m->rectDetails->hide();
        w->CoordList->setListIndex(rowOf("GC1"));
        m->MapViewer_TitleChanged(QString::fromUtf8(c.title));
        EXPECT_EQ(w->CoordList->cell(w->CoordList->listIndex(), 0), c.selected) << c.title;
        EXPECT_EQ(!m->rectDetails->isHidden(), c.boxShown) << c.title;
        if (c.boxShown) {
            EXPECT_EQ(m->txtCode->text(), c.boxCode) << c.title;
        }
    }
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty()) << ModalScript::shownTexts().join("|").toStdString();
    // Still the six rows from SetUp: the quoted titles changed nothing in the table.
    EXPECT_EQ(tvDatabase::db->select("select count(*) from waypoints")->idxField(1), "6");
}

TEST_F(MapTest, ShowCommandWithACodeInTwoRowsSelectsTheLater)
{
    makeMainWindow();
    // The match ignores case, and when two rows match, the later one (row 2, "gc1") is chosen.
    w->CoordList->setRows({{"GC1"}, {"GC2"}, {"gc1"}, {"GC3"}});
    MapView *m = map();
    m->MapViewer_TitleChanged("tvshow:Gc1");
    EXPECT_EQ(w->CoordList->listIndex(), 2);
}

// The details box shows the record: code and name trimmed, coordinates in the chosen format, the rest as stored.
TEST_F(MapTest, DetailsBoxShowsTheCache)
{
    // Numbers go in raw and text in quotes. The leading space of " Micro" is kept in the library
    // and in the box.
    addCache("GC77", "  Spaced name ", "45.5", "-9.25", "terrain,difficulty,size,type,foundstatus",
             "2.5,1.5,' Micro','Traditional Cache','Not Found'");
    // The stored code is padded with spaces, and the title's padded code still finds it.
    tvDatabase::db->execute("update waypoints set gcid=' GC77 ' where gcid='GC77'");
    tvDatabase::db->commit();
    makeMainWindow();
    // Changed after the main window is made; the box's coordinates follow the format set here. A
    // negative longitude comes out with "W ".
    Preferences::settings().prefCoordFormat = 2;
    MapView *m = map();
    m->MapViewer_TitleChanged("tvshow: GC77 ");
    EXPECT_EQ(m->txtCode->text(), "GC77");
    EXPECT_EQ(m->txtName->text(), "Spaced name");
    EXPECT_EQ(m->txtLatitude->text(), tvDatabase::convertStrFormat("45.5", "latitude", Preferences::settings().prefCoordFormat));
    EXPECT_EQ(m->txtLongitude->text(), tvDatabase::convertStrFormat("-9.25", "longitude", Preferences::settings().prefCoordFormat));
    EXPECT_TRUE(m->txtLongitude->text().startsWith("W "));
    EXPECT_EQ(m->txtTerrain->text(), "2.5");
    EXPECT_EQ(m->txtDifficulty->text(), "1.5");
    EXPECT_EQ(m->txtSize->text(), " Micro");
    EXPECT_EQ(m->txtType->text(), "Traditional Cache");
    EXPECT_EQ(m->txtStatus->text(), "Not Found");

    // Once shown, the box follows every page request.
    addCache("GC78", "Other", "45.6", "9");
    m->LoadCache("GC78");
    // With the box already shown, running the throttle updates it before the call returns.
    m->ThrottleTimer_Action();
    EXPECT_EQ(m->txtName->text(), "Other");
}

// Every label of the details box shows its text whole, inside the box and
// clear of the others, and the box lies in the window, at every width.
TEST_F(MapTest, DetailsBoxLabelsAreWholeAtEveryWidth)
{
    addCache("GC77", "Old mill", "45.5", "-9.25", "terrain,difficulty,size,type,foundstatus",
             "4.5,3.5,'Regular','Traditional Cache','Not Found'");
    makeMainWindow();
    MapView *m = map();
    m->show();
    m->MapViewer_TitleChanged("tvshow:GC77");
    ASSERT_FALSE(m->rectDetails->isHidden());
    ASSERT_EQ(m->txtStatus->text(), "Not Found");
    for (const int width : {400, 611, 1200}) {
        SCOPED_TRACE(width);
        m->resize(width, 414);
        // Each width must be applied before the labels are measured.
        ASSERT_TRUE(waitUntil([&] { return m->width() == width; }, 5000));
        QCoreApplication::processEvents();
        EXPECT_TRUE(m->rect().contains(m->rectDetails->geometry()));
        const QList<QLabel *> labels = m->rectDetails->findChildren<QLabel *>();
        for (QLabel *label : labels) {
            const std::string name = label->objectName().toStdString();
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << name;
            EXPECT_GE(label->height(), label->fontMetrics().height()) << name;
            EXPECT_TRUE(m->rectDetails->rect().contains(label->geometry())) << name;
            for (QLabel *other : labels) {
                if (other == label)
                    continue;
                // Every pair is checked in both orders.
                EXPECT_FALSE(label->geometry().intersects(other->geometry())) << name << " " << other->objectName().toStdString();
            }
        }
    }
}

// ---------------------------------------------------------------- the window

TEST_F(MapTest, ControlsAreLaidOutForTheWindowSize)
{
    makeMainWindow();
    MapView *m = map();
    m->show();
    const struct {
        int w, h;
        // View size, then the progress wheel's position, then the details box's position. In every
        // case the view is at (20, 23), 40 narrower and 90 lower than the window, and the box's
        // top is 107 above the window's bottom.
        int viewW, viewH, wheelLeft, wheelTop, boxLeft, boxTop;
    } cases[] = {
        {611, 414, 571, 324, 266, 144, 135, 307},
        {400, 366, 360, 276, 161, 120, 29, 259},
        {900, 700, 860, 610, 411, 287, 279, 593},
    };
    for (const auto &c : cases) {
        m->resize(c.w, c.h);
        ASSERT_TRUE(waitUntil([&] { return m->width() == c.w && m->height() == c.h; }, 5000)) << c.w;
        QCoreApplication::processEvents();
        EXPECT_EQ(m->MapViewer->geometry(), QRect(20, 23, c.viewW, c.viewH)) << c.w;
        EXPECT_EQ(m->MapProgress->pos(), QPoint(c.wheelLeft, c.wheelTop)) << c.w;
        EXPECT_EQ(m->rectDetails->pos(), QPoint(c.boxLeft, c.boxTop)) << c.w;
    }
    // The window cannot be made smaller than 400 x 366.
    EXPECT_EQ(m->minimumSize(), QSize(400, 366));
}

// Beside the main window: right edges 10 apart and the top 10 lower, never left
// of 0; then moved, and shrunk no smaller than the minimum, onto the screen.
TEST(MapPlacement, BesideTheMainWindowAndWhollyOnTheScreen)
{
    // "room enough": the main window's right edge is 899, so the map's right edge is 909, giving x
    // = 909 - 611 + 1 = 299 and top 50 + 10 = 60. "tiny screen" keeps the minimum size even though
    // it overflows. On the second screen, x is clamped to that screen's left, 1920.
    const QSize size(611, 414), minimum(400, 366);
    const struct {
        const char *what;
        QRect screen, main;
        QMargins frame;
        QRect expected;
    } cases[] = {
        {"room enough", {0, 0, 1920, 1080}, {100, 50, 800, 600}, {}, {299, 60, 611, 414}},
        {"left of 0", {0, 0, 1920, 1080}, {0, 0, 500, 600}, {}, {0, 10, 611, 414}},
        {"past the right", {0, 0, 800, 600}, {100, 50, 800, 600}, {}, {189, 60, 611, 414}},
        {"with a frame", {0, 0, 800, 600}, {100, 50, 800, 600}, {4, 24, 4, 4}, {185, 60, 611, 414}},
        {"past the bottom", {0, 0, 1920, 500}, {100, 300, 800, 150}, {}, {299, 86, 611, 414}},
        {"low screen", {0, 0, 1024, 400}, {0, 300, 1000, 100}, {}, {399, 0, 611, 400}},
        {"tiny screen", {0, 0, 380, 300}, {0, 0, 300, 200}, {}, {0, 0, 400, 366}},
        {"second screen", {1920, 0, 1280, 1024}, {1950, 100, 500, 400}, {}, {1920, 110, 611, 414}},
    };
    // placeBeside is static, so no window is made for these cases.
    for (const auto &c : cases)
        EXPECT_EQ(MapView::placeBeside(c.main, size, c.screen, minimum, c.frame), c.expected) << c.what;
}

TEST_F(MapTest, OpensBesideTheMainWindowOnItsScreen)
{
    makeMainWindow();
    const QRect screen = w->screen()->availableGeometry();
    // The screen must have room for the main window and for the map beside it.
    ASSERT_GE(screen.width(), 740);
    ASSERT_GE(screen.height(), 450);
    w->setGeometry(screen.x() + 100, screen.y() + 20, 620, 300);
    // (The shown main window keeps its least size, so its width is read back.)
    const QRect main = w->geometry();
    MapView *m = map();
    EXPECT_EQ(m->size(), QSize(611, 414));
    EXPECT_EQ(m->geometry().top(), main.top() + 10);
    EXPECT_NEAR(m->geometry().right(), main.right() + 10, 2);   // its right edge just past the main window's
    // Deleted and flushed so that map() makes a new window and places it again.
    delete m;
    flushDeletes();
    // A main window near the screen's lower right corner: the map comes back onto the screen.
    w->setGeometry(screen.right() - 100, screen.bottom() - 50, 400, 300);
    m = map();
    EXPECT_TRUE(screen.contains(m->geometry())) << m->geometry().x() << "," << m->geometry().y();
    EXPECT_EQ(m->size(), QSize(611, 414));
}

// Created, the window reads the library once and asks for the map of the main window's selection.
TEST_F(MapLibraryTest, NewWindowFollowsTheMainWindowSelection)
{
    w->CoordList->setListIndex(rowOf("GC3"));
    MapView *m = map();
    // Six rows, read at creation; ProcessGCID comes from the main window's selection and waits on
    // the running throttle.
    EXPECT_EQ(m->SortBox.rowCount(), 6);
    EXPECT_EQ(m->ProcessGCID, "GC3");
    EXPECT_TRUE(m->ThrottleTimer->isActive());
    EXPECT_EQ(m->FocusTimer->interval(), 20);
    EXPECT_FALSE(m->FocusTimer->isActive());
    EXPECT_TRUE(m->rectDetails->isHidden());
    EXPECT_TRUE(m->MapProgress->isHidden());
    EXPECT_TRUE(m->txtURL->isHidden());
    EXPECT_EQ(m->windowTitle(), "Plotvista");
    // The web engine starts with the first page, not with the window.
    EXPECT_EQ(m->MapViewer->view(), nullptr);

    // A cache added later is not in this window's list.
    addCache("GC99", "Late", "45", "9");
    m->LoadCache("GC99");
    m->ThrottleTimer_Action();
    // Still six rows: GC99 was added after the window read the library.
    EXPECT_EQ(m->SortBox.rowCount(), 6);
}

TEST_F(MapLibraryTest, ActivationSetsTheMenuMarkAndAsksForDetails)
{
    // Made first so that ViewPlotvistas exists.
    MenuBar1::instance();
    MenuBar1::ViewPlotvistas()->setChecked(false);
    MapView *m = map();
    QEvent activate(QEvent::WindowActivate);
    // The activation event is sent directly to the window, not through the window system.
    QCoreApplication::sendEvent(m, &activate);
    EXPECT_TRUE(MenuBar1::ViewPlotvistas()->isChecked());
    // With no page asked for yet the main window shows its first row's details.
    EXPECT_TRUE(w->txtDescription->toPlainText().startsWith(w->CoordList->cell(0, 4)))
        << w->txtDescription->toPlainText().toStdString();
}

TEST_F(MapLibraryTest, ResizingAsksForTheSelectedCacheAgain)
{
    w->CoordList->setListIndex(rowOf("GC2"));
    MapView *m = map();
    m->show();
    // Once shown at 611 wide, the window has a 571-wide view.
    ASSERT_TRUE(waitUntil([&] { return m->MapViewer->width() == 571; }, 5000));
    // Throttle and code are cleared, so only the resize can set them again.
    m->ThrottleTimer->stop();
    m->ProcessGCID.clear();
    m->resize(700, 500);
    ASSERT_TRUE(waitUntil([&] { return m->ThrottleTimer->isActive(); }, 5000));
    EXPECT_EQ(m->ProcessGCID, "GC2");
    // 700 - 40 = 660.
    EXPECT_EQ(m->MapViewer->width(), 660);
}

TEST_F(MapLibraryTest, ClosingClearsShowMapAndTheMenuMark)
{
    MenuBar1::instance();
    Preferences::settings().prefShowMap = true;
    MapView *m = map();
    m->show();
    MenuBar1::ViewPlotvistas()->setChecked(true);
    m->close();
    // The closed window is only destroyed when deferred deletes run, and exists() is checked after
    // that.
    flushDeletes();
    EXPECT_FALSE(Preferences::settings().prefShowMap);
    EXPECT_FALSE(MenuBar1::ViewPlotvistas()->isChecked());
    EXPECT_FALSE(MapView::exists());
}

TEST_F(MapLibraryTest, ClickOnTheWindowShowsTheWebView)
{
    MapView *m = map();
    m->show();
    m->MapViewer->hide();
    // The point (5, 400) lies left of the view, which starts at x = 20, so the click lands on the
    // window itself.
    QTest::mouseClick(m, Qt::LeftButton, Qt::NoModifier, QPoint(5, 400));
    EXPECT_FALSE(m->MapViewer->isHidden());
}

// ---------------------------------------------------------------- the commands that open the map

TEST_F(MapLibraryTest, MenuItemTogglesTheWindow)
{
    MenuBar1::instance();
    // The first toggle creates and shows the window; the second hides it but keeps it.
    MapView::menuToggle();
    EXPECT_TRUE(Preferences::settings().prefShowMap);
    EXPECT_TRUE(MenuBar1::ViewPlotvistas()->isChecked());
    ASSERT_TRUE(MapView::exists());
    EXPECT_TRUE(MapView::instance()->isVisible());
    MapView::menuToggle();
    EXPECT_FALSE(Preferences::settings().prefShowMap);
    EXPECT_FALSE(MenuBar1::ViewPlotvistas()->isChecked());
    EXPECT_TRUE(MapView::exists());
    EXPECT_FALSE(MapView::instance()->isVisible());
}

TEST_F(MapLibraryTest, ShowCacheShowsTheWindowAndAsksForTheCache)
{
    MapView::showCache("GC5");
    MapView *m = MapView::instance();
    EXPECT_TRUE(m->isVisible());
    EXPECT_EQ(m->ProcessGCID, "GC5");
    EXPECT_TRUE(m->ThrottleTimer->isActive());

    // showMaps also sets the show-map preference.
    MapView::showMaps();
    EXPECT_TRUE(Preferences::settings().prefShowMap);
}
