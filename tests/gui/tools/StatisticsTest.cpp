#include "ToolsFixture.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include "core/Library.h"
#include "core/edits/EditHistory.h"
#include "gui/app/MenuBar1.h"
#include "gui/maps/MapView.h"
#include "gui/maps/MapWebView.h"
#include "gui/shown/Shown.h"
#include "gui/tools/frmStatistics.h"

namespace {

// Where the link to `href` shows in the browser's viewport (scrolled into view); an invalid point when it is not there.
QPoint linkPoint(QTextBrowser *browser, const QString &href)
{
    QTextDocument *doc = browser->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorHref() == href) {
                QTextCursor c(doc);
                c.setPosition(it.fragment().position());
                browser->setTextCursor(c);
                browser->ensureCursorVisible();
                const QRect r = browser->cursorRect(c);
                return QPoint(r.left() + 3, r.center().y());
            }
    return QPoint();
}

// Runs the event loop (the web engine's work with it) until `done` holds or the time is up.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// What the map's page shows: [south, west, north, east]; empty before it can say.
QList<double> pageBox(MapView *m)
{
    if (!m->MapViewer->view())   // no page yet
        return {};
    QVariant result;
    bool done = false;
    m->MapViewer->view()->page()->runJavaScript(
        "window.trovellaMap ? (function(){var v=trovellaMap.view();return [v.south,v.west,v.north,v.east];})() : []",
        [&](const QVariant &r) {
            result = r;
            done = true;
        });
    if (!waitUntil([&] { return done; }, 5000))
        return {};
    QList<double> box;
    for (const QVariant &v : result.toList())
        box << v.toDouble();
    return box;
}

} // namespace

struct StatisticsTest : ToolsTest {
    StatisticsTest()
    {
        // The map of the list is the program's own page; no tile is ever asked of the network.
        qunsetenv("TROVELLA_WEB_HOST");
        qputenv("TROVELLA_MAP_TILES", "http://127.0.0.1:1/{z}/{x}/{y}.png");
    }
    void SetUp() override
    {
        ToolsTest::SetUp();
        Preferences::settings().prefAgreeMapTerms = true;
    }
    void TearDown() override
    {
        if (MapView::exists())
            MapView::instance()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(StatisticsTest, AnEmptyCellClickedMakesTheListOfTheCachesThatFillItAndShowsIt)
{
    LibrarySettings s = shownLibrary()->settings();
    s.owner = QStringLiteral("Tester");
    s.home = GeoShapes::Point{47.0, 8.0};
    shownLibrary()->setSettings(s);
    addCache("GC1", "Found one", "47.1", "8.0", {"difficulty=1", "terrain=1", "foundstatus=Found", "lastfound=2024-05-01 10:00:00"});
    addLog("GC1", "Found it", "Tester", "2024-05-01 10:00:00", "tftc");
    addCache("GC2", "Far", "47.5", "8.0", {"difficulty=5", "terrain=5", "foundstatus=Not Found"});
    addCache("GC3", "Near", "47.2", "8.0", {"difficulty=5", "terrain=5", "foundstatus=Not Found"});
    addCache("GC4", "Mine", "47.05", "8.0", {"difficulty=5", "terrain=5", "foundstatus=Owner"});
    show();

    ASSERT_TRUE(MenuBar1::dispatch(QStringLiteral("ToolsStatistics")));
    frmStatistics *f = WindowAccessor::existing<frmStatistics>();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    const QString text = f->txtPage->toPlainText();
    EXPECT_TRUE(text.contains("Finds")) << text.left(300).toStdString();
    EXPECT_TRUE(text.contains("2024-05-01 GC1 Found one"));

    const QPoint at = linkPoint(f->txtPage, "trovella-gap:dt:5:5");
    ASSERT_FALSE(at.isNull());
    QTest::mouseClick(f->txtPage->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(f->lastGapList(), "Gap dt:5:5");
    EXPECT_EQ(EditHistory::of(shownLibrary())->undoName(), "New List");   // one Undo takes the whole list away
    w->finishRefresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->listShown(), "Gap dt:5:5");
    EXPECT_EQ(paneSelection(), "Gap dt:5:5");   // the library pane follows the list shown
    QStringList shown = codes();
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"GC2", "GC3"}));   // not the found one, not the user's own
    // The list holds the nearest first.
    auto first = tvDatabase::db->select("select gcid from cacheinlists where cachekeyid=(select cachekeyid from "
                                        "cachelistkeys where cachelistname='Gap dt:5:5') order by cachelistid limit 1");
    ASSERT_FALSE(first->eof());
    EXPECT_EQ(first->idxField(1), "GC3");

    // The map of the list opens on it with the whole gap list in view: both of its caches and no other.
    ASSERT_TRUE(MapView::exists());
    MapView *m = MapView::instance();
    EXPECT_TRUE(m->isVisible());
    ASSERT_TRUE(waitUntil([&] {
        const QList<double> box = pageBox(m);
        return m->LastDrawn.total == 2 && box.size() == 4 && box[0] <= 47.2 && box[2] >= 47.5 && box[1] <= 8.0
               && box[3] >= 8.0;
    })) << m->LastDrawn.total;
    EXPECT_EQ(m->LastDrawn.caches, 2);
}

TEST_F(StatisticsTest, DatesTheGameCannotHoldAreSaidApartNotStretchedOver)
{
    LibrarySettings s = shownLibrary()->settings();
    s.owner = QStringLiteral("Tester");
    shownLibrary()->setSettings(s);
    // A cache placed in the year 9999, a find logged in 9999, and one whose date cannot be read.
    addCache("GC1", "Ordinary", "47.1", "8.0", {"date=2010-03-01", "foundstatus=Found"});
    addLog("GC1", "Found it", "Tester", "2024-05-01 10:00:00", "tftc");
    addCache("GC2", "Far ahead", "47.1", "8.0", {"date=9999-12-31", "foundstatus=Found"});
    addLog("GC2", "Found it", "Tester", "2024-05-02 10:00:00", "tftc");
    addCache("GC3", "Late log", "47.1", "8.0", {"date=2011-01-01", "foundstatus=Found"});
    addLog("GC3", "Found it", "Tester", "9999-01-01 10:00:00", "tftc");
    addCache("GC4", "Undated", "47.1", "8.0", {"date=2012-01-01", "foundstatus=Found"});
    addLog("GC4", "Found it", "Tester", "soon", "tftc");
    show();

    ASSERT_TRUE(MenuBar1::dispatch(QStringLiteral("ToolsStatistics")));
    frmStatistics *f = WindowAccessor::existing<frmStatistics>();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    const QString text = f->txtPage->toPlainText();
    const QString nextYear = QString::number(QDate::currentDate().year() + 1);
    EXPECT_TRUE(text.contains("Finds without a readable date (not counted)\n1")
                || text.contains("Finds without a readable date (not counted)\t1")) << text.left(600).toStdString();
    EXPECT_TRUE(text.contains("Finds dated outside May 2000 to " + nextYear)) << text.left(600).toStdString();
    EXPECT_TRUE(text.contains("Caches found that were placed outside May 2000 to " + nextYear + " (not in the grid): 1"));
    // The grid of months placed ends within the game's days; the longest gap is between days within them.
    EXPECT_FALSE(text.contains(QRegularExpression("(^|\\s)9999(\\s|$)"))) << text.toStdString().substr(0, 2000);
    EXPECT_FALSE(text.contains(QString::number(QDate::currentDate().year() + 2)));
    EXPECT_TRUE(text.contains("Longest gap\n0 days") || text.contains("Longest gap\t0 days")) << text.left(600).toStdString();
    f->close();
}
