// The map of the list shown: served by the program, drawn from the core's
// clusters, following the list and its selection, over an offline map file.
#include <sqlite3.h>

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <cmath>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>

#include "MapTestSupport.h"
#include "ModalScript.h"
#include "ProgramRun.h"
#include "gui/app/Pellow1.h"
#include "core/database/OfflineTiles.h"
#include "core/database/tvDatabase.h"
#include "core/solver/SolverStore.h"
#include "settings/Preferences.h"
#include "gui/mainwindow/CacheListBox.h"
#include "gui/controls/MacOSXSearchField.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/maps/MapPage.h"
#include "gui/maps/MapPageHandler.h"
#include "gui/maps/MapView.h"
#include "gui/maps/MapWebView.h"
#include "gui/mainwindow/DetailsWaypointMenu.h"
#include "gui/tools/frmPlanTour.h"
#include "gui/tools/frmSolver.h"
#include "core/database/Columns.h"
#include "core/tools/GeoShapes.h"
#include "workspace/Commands.h"
#include <QHeaderView>
#include "gui/tools/frmWaypoint.h"
#include "gui/app/MenuBar1.h"
#include "gui/platform/WindowAccessor.h"
#include <QPlainTextEdit>
#include <QTreeWidget>
#include "gui/shown/ShownForms.h"

namespace {

QVariant js(MapView *m, const QString &script)
{
    QVariant result;
    bool done = false;
    m->MapViewer->view()->page()->runJavaScript(script, [&](const QVariant &r) {
        result = r;
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done; }, 5000)) << script.toStdString();
    return result;
}

// A column of the solver's candidates, row by row.
QStringList columnOf(const QTreeWidget *tree, int c)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out << tree->topLevelItem(i)->text(c);
    return out;
}

int count(const QString &sql)
{
    auto rs = tvDatabase::db->select(sql);
    return rs && !rs->eof() ? rs->idxField(1).toInt() : -1;
}

// A PNG tile of one colour.
QByteArray tilePng(QColor colour)
{
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    return png;
}

// An MBTiles file holding every tile of zooms `from` to `zooms` (rows counted
// from the south); no attribution in its metadata when `attribution` is null.
// `columns` above 0: only the tiles of the westernmost columns, as a file of a region has them.
void writeMbtiles(const QString &path, int zooms, const char *attribution, int from = 0, int columns = 0)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_exec(db, "create table metadata (name text, value text);"
                     "create table tiles (zoom_level integer, tile_column integer, tile_row integer, tile_data blob);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt *t = nullptr;
    sqlite3_prepare_v2(db, "insert into metadata values (?,?)", -1, &t, nullptr);
    const std::pair<const char *, const char *> meta[] = {{"name", "test"}, {"format", "png"}, {"attribution", attribution}};
    for (const auto &[name, value] : meta) {
        if (!value)
            continue;
        sqlite3_bind_text(t, 1, name, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(t, 2, value, -1, SQLITE_TRANSIENT);
        sqlite3_step(t);
        sqlite3_reset(t);
    }
    sqlite3_finalize(t);
    const QByteArray png = tilePng(QColor(120, 200, 120));
    sqlite3_prepare_v2(db, "insert into tiles values (?,?,?,?)", -1, &t, nullptr);
    for (int z = from; z <= zooms; ++z)
        for (int x = 0; x < (1 << z); ++x)
            for (int y = 0; y < (1 << z) && (columns <= 0 || x < columns); ++y) {
                sqlite3_bind_int(t, 1, z);
                sqlite3_bind_int(t, 2, x);
                sqlite3_bind_int(t, 3, y);
                sqlite3_bind_blob(t, 4, png.constData(), int(png.size()), SQLITE_TRANSIENT);
                sqlite3_step(t);
                sqlite3_reset(t);
            }
    sqlite3_finalize(t);
    sqlite3_close(db);
}

// An MBTiles file whose metadata or tiles are a view over a query that never ends.
void writeEndlessMbtiles(const QString &path, bool metadata)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    const char *endless = "with recursive r(n) as (select 1 union all select n+1 from r) ";
    const QByteArray script =
        metadata ? QByteArray("create table tiles (zoom_level integer, tile_column integer, tile_row integer, tile_data blob);"
                              "create view metadata as ") + endless + "select 'name' as name, n as value from r;"
                 : QByteArray("create table metadata (name text, value text); insert into metadata values ('format', 'png');"
                              "create view tiles as ") + endless
                       + "select 0 as zoom_level, 0 as tile_column, n as tile_row, x'89504e47' as tile_data from r;";
    EXPECT_EQ(sqlite3_exec(db, script.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// An MBTiles file as tools that share one picture among many places write it:
// every tile of zooms 0 to 5 is the one picture `image`.
void writeSharedImageMbtiles(const QString &path, const QByteArray &image)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    const char *script =
        "create table metadata (name text, value text); insert into metadata values ('format', 'png');"
        "create table images (tile_id integer primary key, tile_data blob);"
        "create table map (zoom_level integer, tile_column integer, tile_row integer, tile_id integer);"
        "create unique index map_index on map (zoom_level, tile_column, tile_row);"
        "create view tiles as select zoom_level, tile_column, tile_row, tile_data from map join images using (tile_id);"
        "insert into map with recursive z(n) as (select 0 union all select n+1 from z where n < 5),"
        " c(n) as (select 0 union all select n+1 from c where n < 31)"
        " select z.n, x.n, y.n, 1 from z, c as x, c as y where x.n < (1 << z.n) and y.n < (1 << z.n);";
    ASSERT_EQ(sqlite3_exec(db, script, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_stmt *t = nullptr;
    sqlite3_prepare_v2(db, "insert into images values (1, ?)", -1, &t, nullptr);
    sqlite3_bind_blob(t, 1, image.constData(), int(image.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(t), SQLITE_DONE);
    sqlite3_finalize(t);
    sqlite3_close(db);
}

} // namespace

// Thirty caches in a town, strewn over 0.03 degrees, and five far away; the
// map page served by the program itself.
struct MapOfTheList : MapTest {
    static constexpr int kTown = 30;

    void SetUp() override
    {
        MapTest::SetUp();
        qunsetenv("TROVELLA_WEB_HOST");
        for (int i = 0; i < kTown; ++i)
            addCache(QStringLiteral("GCT%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Town %1").arg(i),
                     QString::number(46.0 + 0.005 * (i / 6), 'f', 4), QString::number(7.0 + 0.006 * (i % 6), 'f', 4),
                     "type,foundstatus", i % 4 == 2 ? "'Multi-cache','Found'" : "'Traditional Cache','Not Found'");
        for (int i = 0; i < 5; ++i)
            addCache(QStringLiteral("GCF%1").arg(i), QStringLiteral("Far <b>%1</b>").arg(i),
                     QString::number(-30.0 + 10 * i), QString::number(-60.0 + 25 * i));
        // A companion waypoint beside GCT14.
        tvDatabase::db->execute("insert into childwaypoints (code, parent, latitude, longitude) "
                                "values ('PK14', 'GCT14', '46.0103', '7.0124')");
        addMore();
        ASSERT_TRUE(tvDatabase::db->commit());
        makeMainWindow();
        MapPageHandler::clearRequests();
    }
    // More caches of a fixture of its own, before the list is shown.
    virtual void addMore() {}
    void TearDown() override
    {
        qputenv("TROVELLA_MAP_TILES", kClosedTiles);
        Preferences::settings().prefOfflineMapFile.clear();
        MapPageHandler::useOfflineTiles(nullptr);
    }

    // Opens the map window with the main window's "Show Maps ..." button,
    // with the cache `code` selected in the list (none: the map shows the
    // whole list), and waits for its first drawn view.
    MapView *openMap(const QString &code = QString())
    {
        w->CoordList->setListIndex(code.isEmpty() ? -1 : rowOf(code));
        MapView *m = map();
        ManualCountdown *throttle = manualThrottle(m);
        m->resize(700, 600);
        QTest::mouseClick(w->btnMaps, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        EXPECT_TRUE(m->isVisible());
        throttle->advance(1000);
        EXPECT_TRUE(waitForPage(m));
        EXPECT_TRUE(waitUntil([m] { return m->LastDrawn.views > 0; }));
        return m;
    }
    // Chooses an item of the map window's Map button's menu, as the user does.
    static void chooseFromMapMenu(MapView *m, const char *item)
    {
        QTimer::singleShot(100, [item] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *a : menu->actions())
                if (a->objectName() == QLatin1String(item))
                    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(a).center());
        });
        QTest::mouseClick(m->btnMap, Qt::LeftButton, Qt::NoModifier, QPoint(10, 8));
    }
    // Waits for the page to draw a view after the views drawn so far.
    static bool nextDrawn(MapView *m, quint64 after)
    {
        return waitUntil([m, after] { return m->LastDrawn.views > after; });
    }
    // The counts drawn on the page: clusters' numbers and single caches.
    static int countedOnPage(MapView *m)
    {
        return js(m, "Array.from(document.querySelectorAll('.cluster')).reduce(function(s,e){return s+Number(e.textContent)},0)"
                     "+document.querySelectorAll('.leaflet-marker-icon.cache-icon').length")
            .toInt();
    }
    // The user clicks the cache's row in the list; the map's throttle runs out.
    void clickRow(MapView *m, const QString &code)
    {
        const int row = rowOf(code);
        ASSERT_GE(row, 0);
        ManualCountdown *throttle = manualThrottle(m);
        const QModelIndex cell = w->CoordList->model()->index(row, 0);
        w->CoordList->scrollTo(cell);
        QTest::mouseClick(w->CoordList->viewport(), Qt::LeftButton, {}, w->CoordList->visualRect(cell).center());
        ASSERT_EQ(w->CoordList->listIndex(), row);
        ASSERT_TRUE(throttle->isActive());
        throttle->advance(1000);
    }
    QString selectedCode() const { return w->CoordList->cell(w->CoordList->listIndex(), 0); }
    // What the page shows: its zoom and box.
    struct PageView {
        int zoom = -1;
        double south = 0, west = 0, north = 0, east = 0;
        bool holds(double lat, double lon) const { return lat >= south && lat <= north && lon >= west && lon <= east; }
    };
    static PageView pageView(MapView *m)
    {
        const QVariantMap v = js(m, "trovellaMap.view()").toMap();
        return {v.value("zoom").toInt(), v.value("south").toDouble(), v.value("west").toDouble(),
                v.value("north").toDouble(), v.value("east").toDouble()};
    }
    // The caches drawn on their own, each with where its marker lies in the web view.
    static QMap<QString, QPoint> singleMarkers(MapView *m)
    {
        QMap<QString, QPoint> out;
        const QVariantList r = js(m, "Array.from(document.querySelectorAll('.leaflet-marker-icon.cache-icon')).map(function(e){"
                                     "var b=e.getBoundingClientRect();return [e.title,b.left+b.width/2,b.top+b.height/2];})")
                                   .toList();
        for (const QVariant &e : r) {
            const QVariantList f = e.toList();
            out.insert(f.value(0).toString(), QPoint(int(f.value(1).toDouble()), int(f.value(2).toDouble())));
        }
        return out;
    }
    // The page's tile requests after the first `from`, served by the program.
    static QStringList tileRequests(int from = 0)
    {
        QStringList out;
        const QStringList all = MapPageHandler::requests();
        for (int i = from; i < all.size(); ++i)
            if (all[i].startsWith("/tiles/"))
                out << all[i];
        return out;
    }
    // Centre of a marker on the page, in the web view's coordinates.
    static QPoint markerAt(MapView *m, const QString &code)
    {
        const QVariantList r = js(m, "(function(){var e=document.querySelector('.leaflet-marker-icon[title=\"" + code +
                                         "\"]');if(!e)return [];var b=e.getBoundingClientRect();"
                                         "return [b.left+b.width/2,b.top+b.height/2];})()")
                                   .toList();
        return r.size() == 2 ? QPoint(int(r[0].toDouble()), int(r[1].toDouble())) : QPoint(-1, -1);
    }
};

// The whole list at first: every cache counted once in clusters and single
// caches; a search draws the map anew with only the caches it finds.
TEST_F(MapOfTheList, ShowsTheListsCachesAndRedrawsForASearch)
{
    MapView *m = openMap();
    EXPECT_EQ(m->LastDrawn.total, kTown + 5);
    EXPECT_GT(m->LastDrawn.clusters, 0);
    EXPECT_EQ(js(m, "document.querySelectorAll('.cluster').length").toInt(), m->LastDrawn.clusters);
    EXPECT_EQ(js(m, "document.querySelectorAll('.leaflet-marker-icon.cache-icon').length").toInt(), m->LastDrawn.caches);
    EXPECT_EQ(countedOnPage(m), kTown + 5);
    // Names are text on the page, never markup.
    EXPECT_EQ(js(m, "document.querySelectorAll('b').length").toInt(), 0);

    // A search for the far caches: only they are drawn.
    const quint64 before = m->LastDrawn.views;
    QTest::keyClicks(w->txtSearchField->Handle(), QStringLiteral("Far"));
    ASSERT_TRUE(waitUntil([&] { return w->CoordList->rowCount() == 5; }));
    ASSERT_TRUE(nextDrawn(m, before));
    ASSERT_TRUE(waitUntil([&] { return m->LastDrawn.total == 5; }));
    EXPECT_EQ(countedOnPage(m), 5);
}

// Selecting in the list centres the map on the cache, which stands out; a
// click on another cache's marker selects that one in the list and shows its details.
TEST_F(MapOfTheList, SelectionCentresTheMapAndAClickOnAMarkerSelects)
{
    MapView *m = openMap();
    const quint64 before = m->LastDrawn.views;
    clickRow(m, "GCT14");
    ASSERT_TRUE(nextDrawn(m, before));
    ASSERT_TRUE(waitUntil([&] { return js(m, "document.querySelectorAll('.cache-icon.selected').length").toInt() == 1; }));
    EXPECT_EQ(js(m, "document.querySelector('.cache-icon.selected').title").toString(), "GCT14");
    // Its kind's icon, its state, and close up its companion waypoint.
    EXPECT_TRUE(js(m, "document.querySelector('.cache-icon.selected').src").toString().endsWith("/cachetypes/multi.svg"));
    EXPECT_TRUE(js(m, "document.querySelector('.cache-icon.selected').classList.contains('state-found')").toBool());
    EXPECT_TRUE(js(m, "document.querySelector('.cache-icon[title=\"GCT15\"]').src").toString().endsWith("/cachetypes/traditional.svg"));
    EXPECT_EQ(js(m, "document.querySelectorAll('.waypoint').length").toInt(), 1);
    // The selected marker lies in the middle of the map.
    const QPoint mid = markerAt(m, "GCT14");
    const QSize view = m->MapViewer->view()->size();
    EXPECT_NEAR(mid.x(), view.width() / 2, 3);
    EXPECT_NEAR(mid.y(), view.height() / 2, 3);
    EXPECT_EQ(m->windowTitle(), "Map of GCT14");

    // A click where another cache's marker is.
    const QPoint other = markerAt(m, "GCT15");
    ASSERT_GE(other.x(), 0);
    QWidget *surface = m->MapViewer->view()->focusProxy();
    ASSERT_NE(surface, nullptr);
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, other);
    ASSERT_TRUE(waitUntil([&] { return selectedCode() == "GCT15"; }));
    EXPECT_EQ(m->txtCode->text(), "GCT15");
    EXPECT_FALSE(m->rectDetails->isHidden());
}

// Opened with a cache selected, the map is centred on it with its five
// nearest caches of the list in view, each drawn on its own.
TEST_F(MapOfTheList, OpensOnTheSelectedCacheWithItsFiveNearestInView)
{
    MapView *m = openMap("GCT14");
    EXPECT_EQ(m->windowTitle(), "Map of GCT14");
    ASSERT_TRUE(waitUntil([&] { return singleMarkers(m).contains("GCT14"); }));
    const QMap<QString, QPoint> drawn = singleMarkers(m);
    const QRect view(QPoint(0, 0), m->MapViewer->view()->size());
    EXPECT_NEAR(drawn["GCT14"].x(), view.width() / 2, 3);
    EXPECT_NEAR(drawn["GCT14"].y(), view.height() / 2, 3);
    // The town is a grid: four caches beside it, then four equally near on its diagonals.
    for (const char *code : {"GCT13", "GCT15", "GCT08", "GCT20"}) {
        ASSERT_TRUE(drawn.contains(code)) << code;
        EXPECT_TRUE(view.contains(drawn[code])) << code;
    }
    int diagonal = 0;
    for (const char *code : {"GCT07", "GCT09", "GCT19", "GCT21"})
        diagonal += drawn.contains(code) && view.contains(drawn[code]);
    EXPECT_GE(diagonal, 1);
}

// "Show Maps ..." puts the window on screen first, and only then starts the
// web engine, on the map's empty page, while the window waits its second: the
// window takes no document or title of that page, and the map of the list is
// asked for when the second is over, on the box found meanwhile.
TEST_F(MapOfTheList, TheWindowIsOnScreenBeforeTheWebEngineStartsAndThePageIsAskedForAfterItsSecond)
{
    ASSERT_TRUE(waitUntil([&] { return !w->isRefreshing() && !w->CoordList->isFilling(); }));
    MapView *m = map();
    EXPECT_EQ(m->MapViewer->view(), nullptr);   // the hidden window starts nothing
    ManualCountdown *throttle = manualThrottle(m);
    m->resize(700, 600);
    // Whether the web engine had started when the window was first drawn.
    struct FirstPaint : QObject {
        MapView *map = nullptr;
        int paints = 0;
        bool engineThen = false;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint && paints++ == 0)
                engineThen = map->MapViewer->view() != nullptr;
            return false;
        }
    } firstPaint;
    firstPaint.map = m;
    m->installEventFilter(&firstPaint);
    QTest::mouseClick(w->btnMaps, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(m->isVisible());
    ASSERT_TRUE(waitUntil([&] { return m->MapViewer->view() != nullptr; }));
    m->removeEventFilter(&firstPaint);
    EXPECT_GT(firstPaint.paints, 0);
    EXPECT_FALSE(firstPaint.engineThen);
    const auto served = [](const char *path) { return MapPageHandler::requests().contains(QLatin1String(path)); };
    ASSERT_TRUE(waitUntil([&] { return served("/maps/warm.html") && served("/leaflet/leaflet.js"); }, 15000));
    runEventLoop(300);
    EXPECT_TRUE(throttle->isActive());
    EXPECT_EQ(m->windowTitle(), "Plotvista");
    EXPECT_TRUE(m->MapProgress->isHidden());
    EXPECT_FALSE(m->MapViewer->isHidden());
    // Where the map will be, the window says what it waits for.
    EXPECT_TRUE(m->txtLoading->isVisible());
    EXPECT_EQ(m->txtLoading->text(), QString::fromUtf8("Loading map\u2026"));
    EXPECT_TRUE(m->MapViewer->geometry().contains(m->txtLoading->geometry().center()));
    EXPECT_TRUE(m->txtURL->text().isEmpty());
    for (const QString &r : MapPageHandler::requests())
        EXPECT_FALSE(r.startsWith(MapPage::kListPagePath)) << r.toStdString();

    const QString asked = m->ProcessGCID;
    ASSERT_FALSE(asked.isEmpty());
    // The box round the cache was found while the window waited: the page is
    // asked for the moment the second is over, opening on it.
    ASSERT_TRUE(waitUntil([m] { return m->firstPageFramed(); }));
    throttle->advance(1000);
    EXPECT_TRUE(m->txtURL->text().contains(MapPage::kListPagePath));
    EXPECT_TRUE(m->txtURL->text().contains("&view=")) << m->txtURL->text().toStdString();
    ASSERT_TRUE(waitForPage(m));
    ASSERT_TRUE(waitUntil([m] { return m->LastDrawn.views > 0; }));
    EXPECT_EQ(m->windowTitle(), "Map of " + asked);
    EXPECT_FALSE(m->txtLoading->isVisible());
    EXPECT_TRUE(waitUntil([&] { return singleMarkers(m).contains(asked); }));
}

// For a user who has accepted the map terms, the map's web engine starts on
// its empty page once the program is idle after start-up; the first map
// window takes that page, so "Show Maps ..." finds the engine up.
TEST_F(MapOfTheList, TheEngineStartsAheadOnceIdleAndTheFirstMapWindowTakesItsPage)
{
    ASSERT_FALSE(MapView::exists());
    ASSERT_TRUE(waitUntil([] { return MapWebView::startedAhead(); }));
    auto *started = w->findChild<QWebEnginePage *>();
    ASSERT_NE(started, nullptr);
    ASSERT_TRUE(waitUntil([] { return MapPageHandler::requests().contains(QLatin1String("/maps/warm.html")); }));

    MapView *m = openMap("GCT14");
    EXPECT_FALSE(MapWebView::startedAhead());
    EXPECT_EQ(m->MapViewer->view()->page(), started);
    EXPECT_EQ(MapPageHandler::requests().count(QLatin1String("/maps/warm.html")), 1);
    EXPECT_EQ(m->windowTitle(), "Map of GCT14");
    EXPECT_TRUE(waitUntil([&] { return singleMarkers(m).contains("GCT14"); }));
}

// The town with a cache two metres from GCT15: at the zoom the map opens on
// GCT14, the two lie in one cell of the map's grid.
struct MapOfTheListWithTwins : MapOfTheList {
    void addMore() override { addCache("GCTWIN", "Twin", "46.0100", "7.01802"); }
};

// Opened on a cache, the map draws it and each of its five nearest on its
// own, even the two that would share a cluster; the rest is counted once.
TEST_F(MapOfTheListWithTwins, OpensWithTheSelectedCacheAndItsFiveNearestEachDrawnOnItsOwn)
{
    MapView *m = openMap("GCT14");
    ASSERT_TRUE(waitUntil([&] { return singleMarkers(m).contains("GCT14"); }));
    const QMap<QString, QPoint> drawn = singleMarkers(m);
    const QRect view(QPoint(0, 0), m->MapViewer->view()->size());
    for (const char *code : {"GCT14", "GCT13", "GCT15", "GCTWIN", "GCT08", "GCT20"}) {
        ASSERT_TRUE(drawn.contains(code)) << code << " at zoom " << pageView(m).zoom;
        EXPECT_TRUE(view.contains(drawn[code])) << code;
    }
    EXPECT_EQ(countedOnPage(m), m->LastDrawn.total);
}

// A new search keeps the view; "Zoom to List" brings every cache of the list into it.
TEST_F(MapOfTheList, ASearchKeepsTheViewAndZoomToListFitsTheList)
{
    MapView *m = openMap("GCT14");
    ASSERT_FALSE(m->btnZoomToList->isHidden());
    ASSERT_TRUE(waitUntil([&] { return singleMarkers(m).contains("GCT14"); }));
    const PageView town = pageView(m);

    // The far caches lie outside the town's view: none is drawn.
    quint64 before = m->LastDrawn.views;
    QTest::keyClicks(w->txtSearchField->Handle(), QStringLiteral("Far"));
    ASSERT_TRUE(waitUntil([&] { return w->CoordList->rowCount() == 5; }));
    ASSERT_TRUE(nextDrawn(m, before));
    ASSERT_TRUE(waitUntil([&] { return m->LastDrawn.total == 0; }));
    runEventLoop(300);
    const PageView kept = pageView(m);
    EXPECT_EQ(kept.zoom, town.zoom);
    EXPECT_NEAR(kept.south, town.south, 1e-9);
    EXPECT_NEAR(kept.west, town.west, 1e-9);

    before = m->LastDrawn.views;
    QTest::mouseClick(m->btnZoomToList, Qt::LeftButton);
    ASSERT_TRUE(nextDrawn(m, before));
    ASSERT_TRUE(waitUntil([&] { return m->LastDrawn.total == 5; }));
    EXPECT_EQ(countedOnPage(m), 5);
    const PageView all = pageView(m);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(all.holds(-30.0 + 10 * i, -60.0 + 25 * i)) << i;
}

// A click on a cluster zooms into it.
TEST_F(MapOfTheList, ClickOnAClusterZoomsIntoIt)
{
    MapView *m = openMap();
    const QVariantList r = js(m, "(function(){var e=Array.from(document.querySelectorAll('.cluster')).filter(function(e){"
                                 "return Number(e.textContent)>=10})[0];if(!e)return [];var b=e.getBoundingClientRect();"
                                 "return [b.left+b.width/2,b.top+b.height/2,Number(e.textContent)];})()")
                               .toList();
    ASSERT_EQ(r.size(), 3);
    const quint64 before = m->LastDrawn.views;
    const int clusters = m->LastDrawn.clusters;
    QTest::mouseClick(m->MapViewer->view()->focusProxy(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(int(r[0].toDouble()), int(r[1].toDouble())));
    ASSERT_TRUE(nextDrawn(m, before));
    // Closer in, the town's caches stand more on their own.
    ASSERT_TRUE(waitUntil([&] { return m->LastDrawn.caches > 0 || m->LastDrawn.clusters > clusters; }));
    EXPECT_LT(m->LastDrawn.total, kTown + 5);
}

// Map > Use Offline Map File...: its tiles are served through the program's
// scheme and nothing is asked of the network while it covers the view; its
// attribution is shown as text. A file that is not MBTiles is refused.
TEST_F(MapOfTheList, OfflineMapFileServesTheTiles)
{
    qputenv("TROVELLA_MAP_TILES", "http://127.0.0.1:" + QByteArray::number(server.port()) + "/tiles/{z}/{x}/{y}.png");
    const QString file = home.path() + "/world.mbtiles";
    writeMbtiles(file, 3, "<b>Test</b> Maps & Co");
    const QString bad = home.path() + "/notes.mbtiles";
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no database here\n");
    }
    MapView *m = openMap();

    // Chooses an item of the Map button's menu, as the user does.
    const auto choose = [&](const char *item) {
        QTimer::singleShot(100, [item] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *a : menu->actions())
                if (a->objectName() == QLatin1String(item))
                    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(a).center());
        });
        QTest::mouseClick(m->btnMap, Qt::LeftButton, Qt::NoModifier, QPoint(10, 8));
    };

    // Not MBTiles: a message, and the online map stays.
    ModalScript::queueFile(bad);
    choose("MapUseOfflineMapFile");
    ASSERT_TRUE(waitUntil([] { return !ModalScript::shownTexts().isEmpty() && ModalScript::lastShown().contains("MBTiles"); }));
    EXPECT_TRUE(ModalScript::lastShown().startsWith("This file cannot be used as an offline map.")) << ModalScript::lastShown().toStdString();
    EXPECT_TRUE(Preferences::settings().prefOfflineMapFile.isEmpty());

    // The MBTiles file: the page is served again with its tiles.
    ModalScript::queueFile(file);
    const quint64 before = m->LastDrawn.views;
    choose("MapUseOfflineMapFile");
    ASSERT_TRUE(waitUntil([&] { return Preferences::settings().prefOfflineMapFile == file; }));
    ASSERT_TRUE(nextDrawn(m, before));
    const int asked = server.targets().size();
    ASSERT_TRUE(waitUntil([&] { return js(m, "document.querySelectorAll('img.leaflet-tile-loaded').length").toInt() > 0; }));
    runEventLoop(300);
    QStringList served;
    for (const QString &r : MapPageHandler::requests())
        if (r.startsWith("/tiles/"))
            served << r;
    EXPECT_FALSE(served.isEmpty());
    EXPECT_EQ(server.targets().size(), asked) << server.targets().join(' ').toStdString();
    const QString attribution = js(m, "document.querySelector('.leaflet-control-attribution').textContent").toString();
    EXPECT_TRUE(attribution.contains("<b>Test</b> Maps & Co")) << attribution.toStdString();
    // Kept in the preferences.
    Preferences::settings().prefOfflineMapFile.clear();
    ASSERT_TRUE(Preferences::LoadPreferences());
    EXPECT_EQ(Preferences::settings().prefOfflineMapFile, file);

    // Closer in than the file reaches (zoom 3), its own tiles are drawn
    // enlarged: nothing is asked of the network and no note shows.
    const int servedBefore = MapPageHandler::requests().size();
    clickRow(m, "GCT00");
    ASSERT_TRUE(waitUntil([&] { return pageView(m).zoom > 3 && !tileRequests(servedBefore).isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] {
        return js(m, "document.querySelectorAll('img.leaflet-tile-loaded[src*=\"/tiles/3/\"]').length").toInt() > 0;
    }));
    runEventLoop(500);
    for (const QString &t : tileRequests(servedBefore))
        EXPECT_TRUE(t.startsWith("/tiles/3/")) << t.toStdString();
    EXPECT_EQ(server.targets().size(), asked) << server.targets().join(' ').toStdString();
    EXPECT_TRUE(js(m, "document.getElementById('note').hidden").toBool());
}

// A file that names no attribution is called "Offline map"; a little below
// its lowest zoom its tiles are drawn smaller, and further out the online
// map draws, with its own attribution.
TEST_F(MapOfTheList, AnOfflineFileDrawsBelowItsLowestZoomAndTheOnlineMapFurtherOut)
{
    qputenv("TROVELLA_MAP_TILES", "http://127.0.0.1:" + QByteArray::number(server.port()) + "/tiles/{z}/{x}/{y}.png");
    const QString file = home.path() + "/region.mbtiles";
    writeMbtiles(file, 5, nullptr, 4);
    Preferences::settings().prefOfflineMapFile = file;
    MapView *m = openMap();
    const auto attribution = [&] {
        return js(m, "document.querySelector('.leaflet-control-attribution').textContent").toString();
    };
    // A zoom below the file's lowest (3 for 4): its tiles of zoom 4, from the file alone.
    const quint64 before = m->LastDrawn.views;
    js(m, "trovellaMap.fit(20, -40, 50, 40)");
    ASSERT_TRUE(nextDrawn(m, before));
    ASSERT_EQ(pageView(m).zoom, 3);
    const int asked = server.targets().size();
    ASSERT_TRUE(waitUntil([&] { return js(m, "document.querySelectorAll('img.leaflet-tile-loaded[src*=\"/tiles/4/\"]').length").toInt() > 0; }));
    runEventLoop(300);
    EXPECT_EQ(server.targets().size(), 0) << server.targets().join(' ').toStdString();
    for (const QString &t : tileRequests())
        EXPECT_TRUE(t.startsWith("/tiles/4/")) << t.toStdString();
    EXPECT_TRUE(attribution().contains("Offline map")) << attribution().toStdString();
    EXPECT_FALSE(attribution().contains("OpenStreetMap")) << attribution().toStdString();
    EXPECT_TRUE(js(m, "document.getElementById('note').hidden").toBool());

    // The whole world: the online map's tiles.
    js(m, "trovellaMap.fit(-60, -180, 60, 180)");
    ASSERT_TRUE(waitUntil([&] { return pageView(m).zoom < 2; }));
    ASSERT_TRUE(waitUntil([&] { return server.targets().size() > asked; }));
    ASSERT_TRUE(waitUntil([&] { return attribution().contains("OpenStreetMap"); }));
    EXPECT_TRUE(attribution().contains("Offline map"));

    // Back where the file draws the view: the online map's attribution goes with its tiles, and no note shows.
    js(m, "trovellaMap.fit(20, -40, 50, 40)");
    ASSERT_TRUE(waitUntil([&] { return pageView(m).zoom == 3; }));
    EXPECT_TRUE(waitUntil([&] { return !attribution().contains("OpenStreetMap"); })) << attribution().toStdString();
    EXPECT_TRUE(attribution().contains("Offline map"));
    EXPECT_TRUE(js(m, "document.getElementById('note').hidden").toBool());
}

// Without a network, an offline file that covers part of the view draws it:
// the tiles beside it that nobody has bring no "needs a network connection"
// note and no online attribution.
TEST_F(MapOfTheList, AnOfflineFileDrawsWithoutANetworkAndNoNoteSaysOtherwise)
{
    qputenv("TROVELLA_MAP_TILES", "http://127.0.0.1:1/{z}/{x}/{y}.png");
    const QString file = home.path() + "/corner.mbtiles";
    writeMbtiles(file, 3, nullptr, 3, 4);   // the western half of the world
    Preferences::settings().prefOfflineMapFile = file;
    MapView *m = openMap();
    const quint64 before = m->LastDrawn.views;
    js(m, "trovellaMap.fit(20, -40, 50, 40)");
    ASSERT_TRUE(nextDrawn(m, before));
    ASSERT_EQ(pageView(m).zoom, 3);
    ASSERT_TRUE(waitUntil([&] { return js(m, "document.querySelectorAll('img.leaflet-tile-loaded[src*=\"/tiles/\"]').length").toInt() > 0; }));
    runEventLoop(1500);
    EXPECT_TRUE(js(m, "document.getElementById('note').hidden").toBool());
    const QString attribution = js(m, "document.querySelector('.leaflet-control-attribution').textContent").toString();
    EXPECT_FALSE(attribution.contains("OpenStreetMap")) << attribution.toStdString();
}

// A waypoint the user adds to the selected cache (from the details pane) is
// on the map at once, and goes from it when it is deleted.
TEST_F(MapOfTheList, TheUsersWaypointsOfTheSelectedCacheAreDrawnAsTheyChange)
{
    MapView *m = openMap();
    quint64 before = m->LastDrawn.views;
    clickRow(m, "GCT14");
    ASSERT_TRUE(nextDrawn(m, before));
    ASSERT_TRUE(waitUntil([&] { return js(m, "document.querySelectorAll('.waypoint').length").toInt() == 1; }));

    ModalScript::queueScript(QStringLiteral("frmWaypoint"), [](QWidget *window) {
        auto *form = qobject_cast<frmWaypoint *>(window);
        ASSERT_NE(form, nullptr);
        QTest::keyClicks(form->txtBearing, "180");
        QTest::keyClicks(form->txtDistance, "60");
        form->cboUnit->setCurrentIndex(form->cboUnit->findText("m"));
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
    });
    before = m->LastDrawn.views;
    w->waypointMenu->WaypointContext_Action(QStringLiteral("Add Waypoint..."));
    ASSERT_EQ(ModalScript::shownWindows().count("frmWaypoint"), 1);
    ASSERT_TRUE(nextDrawn(m, before));
    ASSERT_TRUE(waitUntil([&] { return js(m, "document.querySelectorAll('.waypoint').length").toInt() == 2; }));

    before = m->LastDrawn.views;
    auto rs = tvDatabase::db->select("select rowid from childwaypoints where usermade=1");
    ASSERT_TRUE(rs && !rs->eof());
    ASSERT_TRUE(frmWaypoint::deleteWaypoint("GCT14", rs->idxField(1).toLongLong()));
    rs.reset();
    ASSERT_TRUE(nextDrawn(m, before));
    ASSERT_TRUE(waitUntil([&] { return js(m, "document.querySelectorAll('.waypoint').length").toInt() == 1; }));
}

// Files whose metadata or tiles are a query that never ends: "Use Offline Map
// File..." refuses them after a bounded amount of work, and the earlier choice
// stays. A kept file that has come to misbehave since it was chosen is
// dropped, with a word, at the next start that shows the map, and the map
// shows the online background.
TEST_F(MapOfTheList, OfflineMapFilesThatNeverEndAreRefusedAndDroppedWhenKept)
{
    qputenv("TROVELLA_MAP_TILES", "http://127.0.0.1:" + QByteArray::number(server.port()) + "/tiles/{z}/{x}/{y}.png");
    const QString file = home.path() + "/world.mbtiles";
    writeMbtiles(file, 2, "Test Maps");
    const QString endlessMetadata = home.path() + "/endless-metadata.mbtiles";
    const QString endlessTiles = home.path() + "/endless-tiles.mbtiles";
    writeEndlessMbtiles(endlessMetadata, true);
    writeEndlessMbtiles(endlessTiles, false);
    MapView *m = openMap();

    ModalScript::queueFile(file);
    chooseFromMapMenu(m, "MapUseOfflineMapFile");
    ASSERT_TRUE(waitUntil([&] { return Preferences::settings().prefOfflineMapFile == file; }));
    for (const QString &endless : {endlessMetadata, endlessTiles}) {
        SCOPED_TRACE(endless.toStdString());
        const int shown = ModalScript::shownTexts().size();
        ModalScript::queueFile(endless);
        chooseFromMapMenu(m, "MapUseOfflineMapFile");
        ASSERT_TRUE(waitUntil([&] { return ModalScript::shownTexts().size() > shown
                                           && ModalScript::lastShown().contains("offline map"); }, 60000));
        const QString said = ModalScript::lastShown();
        EXPECT_TRUE(said.startsWith("This file cannot be used as an offline map.")) << said.toStdString();
        EXPECT_TRUE(said.contains("does not come to an end")) << said.toStdString();
        EXPECT_EQ(Preferences::settings().prefOfflineMapFile, file);
        Preferences::settings().prefOfflineMapFile.clear();
        ASSERT_TRUE(Preferences::LoadPreferences());
        EXPECT_EQ(Preferences::settings().prefOfflineMapFile, file);
    }

    // The chosen file is replaced by one whose tiles never end; the program ends and starts again.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::copy(endlessTiles, file));
    ProgramRun::end();
    // What a new process starts with: the start values, and no offline map file open.
    Preferences::resetToStartValues();
    MapPageHandler::useOfflineTiles(nullptr);
    MainWindow::instance();
    App()->Open();
    ASSERT_TRUE(App()->startupComplete());
    ASSERT_EQ(Preferences::settings().prefOfflineMapFile, file);
    makeMainWindow();
    const int asked = server.targets().size();
    m = openMap();
    ASSERT_TRUE(waitUntil([&] { return ModalScript::lastShown().contains("no longer used"); }, 60000));
    const QString said = ModalScript::lastShown();
    EXPECT_TRUE(said.contains("The offline map file \"" + file + "\" is no longer used.")) << said.toStdString();
    EXPECT_TRUE(said.contains("does not come to an end")) << said.toStdString();
    EXPECT_TRUE(Preferences::settings().prefOfflineMapFile.isEmpty());
    ASSERT_TRUE(Preferences::LoadPreferences());
    EXPECT_TRUE(Preferences::settings().prefOfflineMapFile.isEmpty());
    // The page draws its view over the online map.
    ASSERT_TRUE(waitUntil([&] { return server.targets().size() > asked; }));
    EXPECT_GT(m->LastDrawn.views, 0u);
}

// A tile past the cap (4 MB) is not read nor handed to the page: the page's
// requests for it are answered as not found and the map goes on, where a tile
// just at the cap is drawn. (The page keeps pictures it was given by their
// addresses, so the file past the cap comes first.)
TEST_F(MapOfTheList, OfflineTilesPastTheCapAreNotServed)
{
    const int cap = OfflineTiles::Limits().tileBytes;
    QByteArray atCap = tilePng(QColor(200, 120, 120));
    atCap.append(QByteArray(cap - atCap.size(), '\0'));   // bytes after a PNG's end are not read
    const QString file = home.path() + "/shared.mbtiles";
    MapView *m = openMap();
    const auto offlineWords = [] {
        int n = 0;
        for (const QString &text : ModalScript::shownTexts())
            n += text.contains("offline map");
        return n;
    };
    for (const QByteArray &image : {atCap + '\0', atCap}) {
        SCOPED_TRACE(image.size());
        QFile::remove(file);
        writeSharedImageMbtiles(file, image);
        MapPageHandler::clearRequests();
        const int shown = offlineWords();
        const quint64 before = m->LastDrawn.views;
        ModalScript::queueFile(file);
        chooseFromMapMenu(m, "MapUseOfflineMapFile");
        ASSERT_TRUE(waitUntil([&] { return Preferences::settings().prefOfflineMapFile == file; }));
        ASSERT_TRUE(nextDrawn(m, before));
        const auto tilesAsked = [] {
            int n = 0;
            for (const QString &r : MapPageHandler::requests())
                n += r.startsWith("/tiles/");
            return n;
        };
        ASSERT_TRUE(waitUntil([&] { return tilesAsked() > 0; }));
        if (image.size() <= cap) {
            EXPECT_TRUE(waitUntil([&] { return js(m, "document.querySelectorAll('img.leaflet-tile-loaded').length").toInt() > 0; }));
        } else {
            runEventLoop(1000);
            EXPECT_EQ(js(m, "document.querySelectorAll('img.leaflet-tile-loaded').length").toInt(), 0);
            EXPECT_EQ(Preferences::settings().prefOfflineMapFile, file);
        }
        EXPECT_EQ(offlineWords(), shown) << ModalScript::lastShown().toStdString();
        // The user goes back to the online map before the next file.
        chooseFromMapMenu(m, "MapUseOnlineMap");
        ASSERT_TRUE(waitUntil([&] { return Preferences::settings().prefOfflineMapFile.isEmpty(); }));
        MapPageHandler::useOfflineTiles(nullptr);
    }
}

// A file whose first tile reads well, so it is taken, but whose tiles of
// every further zoom never end: the first such tile the page asks for is
// stopped, the file is dropped from the preferences with a word, and the page
// is served again over the online map.
TEST_F(MapOfTheList, AnOfflineFileWhoseTilesNeverEndIsDroppedWhileTheMapIsShown)
{
    qputenv("TROVELLA_MAP_TILES", "http://127.0.0.1:" + QByteArray::number(server.port()) + "/tiles/{z}/{x}/{y}.png");
    const QString file = home.path() + "/endless-zooms.mbtiles";
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
        QByteArray script = "create table metadata (name text, value text); insert into metadata values ('format', 'png');"
                            "create table t (zoom_level integer, tile_column integer, tile_row integer, tile_data blob);"
                            "create view tiles as select * from t";
        for (int z = 1; z <= 18; ++z)
            script += " union all select * from (with recursive r(n) as (select 1 union all select n+1 from r) select "
                      + QByteArray::number(z) + " as zoom_level, n - n as tile_column, -n as tile_row, x'00' as tile_data from r)";
        script += ';';
        ASSERT_EQ(sqlite3_exec(db, script.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_stmt *t = nullptr;
        sqlite3_prepare_v2(db, "insert into t values (0, 0, 0, ?)", -1, &t, nullptr);
        const QByteArray png = tilePng(QColor(120, 120, 200));
        sqlite3_bind_blob(t, 1, png.constData(), int(png.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(t), SQLITE_DONE);
        sqlite3_finalize(t);
        sqlite3_close(db);
    }
    MapView *m = openMap();
    ModalScript::queueFile(file);
    chooseFromMapMenu(m, "MapUseOfflineMapFile");
    ASSERT_TRUE(waitUntil([&] { return ModalScript::lastShown().contains("no longer used"); }, 60000));
    const QString said = ModalScript::lastShown();
    EXPECT_TRUE(said.contains("The offline map file \"" + file + "\" is no longer used.")) << said.toStdString();
    EXPECT_TRUE(said.contains("Reading a tile of the file does not come to an end.")) << said.toStdString();
    EXPECT_TRUE(Preferences::settings().prefOfflineMapFile.isEmpty());
    ASSERT_TRUE(Preferences::LoadPreferences());
    EXPECT_TRUE(Preferences::settings().prefOfflineMapFile.isEmpty());
    EXPECT_EQ(MapPageHandler::offlineTiles(), nullptr);
    // The page, served again, asks the online map for its tiles.
    const int asked = server.targets().size();
    ASSERT_TRUE(waitUntil([&] { return server.targets().size() > asked; }));
}

// A page the web engine still asks for while the program ends, after the
// settings are gone, is not served, and the program ends in order.
TEST_F(MapOfTheList, APageAskedForAfterTheSettingsAreGoneIsNotServed)
{
    MapView *m = openMap();
    QWebEnginePage late(m->MapViewer->view()->page()->profile());
    bool finished = false, served = true;
    QObject::connect(&late, &QWebEnginePage::loadFinished, [&](bool ok) {
        finished = true;
        served = ok;
    });
    Preferences::Settings &settings = Preferences::settings();
    Preferences::install(nullptr);
    late.load(QUrl(QStringLiteral("%1://%2%3?x=200&y=200").arg(MapPage::kScheme, MapPage::kHost, MapPage::kListPagePath)));
    const bool ended = waitUntil([&] { return finished; });
    Preferences::install(&settings);
    ASSERT_TRUE(ended);
    EXPECT_FALSE(served);
}

// The Solver's candidates of a cache on the map of the list: On Map draws the
// plausible ones as points and the rest greyed, all in view; they follow the
// sheet as it is typed, and leave the map with the window.
TEST_F(MapOfTheList, TheSolversCandidatesAreDrawnPlausibleOnesAsPointsTheRestGreyed)
{
    MapView *m = openMap();
    clickRow(m, "GCT14");   // a multi at N 46° 00.600 E 007° 00.720
    ASSERT_TRUE(MenuBar1::dispatch("ToolsSolver"));
    frmSolver *s = WindowAccessor::existing<frmSolver>();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->code(), "GCT14");
    // A=0 and A=1 lie within 2 miles and 161 m from every other cache; A=2 ... 9 are too far.
    QTest::keyClicks(s->txtVariables, "A = 0..9");
    QTest::keyClicks(s->txtCoordinates, QString::fromUtf8("N 46° 0A.600 E 007° 00.900"));
    ASSERT_EQ(s->lstCandidates->topLevelItemCount(), 10);
    EXPECT_EQ(m->LastCandidates.times, 0u);   // not on the map before the user asks

    QTest::mouseClick(s->btnMap, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(waitUntil([m] { return m->LastCandidates.times > 0; }));
    EXPECT_EQ(m->LastCandidates.plausible, 2);
    EXPECT_EQ(m->LastCandidates.rest, 8);
    EXPECT_EQ(js(m, "document.querySelectorAll('path.candidate.plausible').length").toInt(), 2);
    EXPECT_EQ(js(m, "document.querySelectorAll('path.candidate.implausible').length").toInt(), 8);
    // The greyed ones are drawn grey, the plausible ones not.
    EXPECT_EQ(js(m, "document.querySelector('path.candidate.implausible').getAttribute('fill')").toString(), "#bbb");
    EXPECT_NE(js(m, "document.querySelector('path.candidate.plausible').getAttribute('fill')").toString(), "#bbb");
    // The map shows them all: the farthest, A=9, lies 9' north.
    ASSERT_TRUE(waitUntil([m] { return pageView(m).holds(46.16, 7.015) && pageView(m).holds(46.01, 7.015); }))
        << "the view: zoom " << pageView(m).zoom << ", " << pageView(m).south << " to " << pageView(m).north << " N, "
        << pageView(m).west << " to " << pageView(m).east << " E; candidates drawn " << m->LastCandidates.times
        << " times, views drawn " << m->LastDrawn.views;
    // Views drawn later keep them.
    const quint64 views = m->LastDrawn.views;
    QTest::mouseClick(m->btnZoomToList, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(nextDrawn(m, views));
    EXPECT_EQ(js(m, "document.querySelectorAll('path.candidate').length").toInt(), 10);

    // Narrowed as the user types, the map follows.
    const quint64 times = m->LastCandidates.times;
    s->txtVariables->selectAll();
    QTest::keyClicks(s->txtVariables, "A = 0,5");
    ASSERT_TRUE(waitUntil([&] { return m->LastCandidates.times > times && m->LastCandidates.rest == 1; }));
    EXPECT_EQ(m->LastCandidates.plausible, 1);
    EXPECT_EQ(js(m, "document.querySelectorAll('path.candidate').length").toInt(), 2);

    // Closed, the window takes its candidates away.
    QTest::mouseClick(s->btnClose, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    flushDeletes();
    ASSERT_TRUE(waitUntil([m] { return m->LastCandidates.plausible == 0 && m->LastCandidates.rest == 0; }));
    EXPECT_EQ(js(m, "document.querySelectorAll('path.candidate').length").toInt(), 0);
}

// Draw on Map in the Solver: the user clicks the corners of the area on the
// map of the list; the area becomes the solver's (candidates outside it are
// no longer plausible), it is drawn with the candidates, no smart list is
// made of it, and Save keeps it with the cache's sheet.
TEST_F(MapOfTheList, AnAreaDrawnFromTheSolverJudgesItsCandidatesAndIsDrawnWithThem)
{
    MapView *m = openMap();
    clickRow(m, "GCF0");   // at S 30° W 60°, alone
    // The map centres on it (with its nearest caches, far away, in sight) before the solver is opened.
    ASSERT_TRUE(waitUntil([m] { return pageView(m).holds(-30.0, -60.0) && m->LastDrawn.views > 1; }));
    runEventLoop(500);
    ASSERT_TRUE(MenuBar1::dispatch("ToolsSolver"));
    frmSolver *s = WindowAccessor::existing<frmSolver>();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->code(), "GCF0");
    // Four candidates a minute of latitude apart, all plausible without an area.
    QTest::keyClicks(s->txtVariables, "A = 0..3");
    QTest::keyClicks(s->txtCoordinates, QString::fromUtf8("S 30° 0A.000 W 060° 00.500"));
    ASSERT_EQ(s->lstCandidates->topLevelItemCount(), 4);
    ASSERT_EQ(columnOf(s->lstCandidates, 2), QStringList({"yes", "yes", "yes", "yes"}));
    const int lists = count("select count(*) from cachelistkeys");

    QTest::mouseClick(s->btnDrawArea, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(waitUntil([m] { return m->LastCandidates.times > 0; }));
    EXPECT_EQ(m->LastCandidates.plausible, 4);
    EXPECT_EQ(m->LastCandidates.areas, 0);
    ASSERT_TRUE(waitUntil([&] { return js(m, "!document.getElementById('drawnote').hidden").toBool(); }));
    // The map shows the candidates, close up.
    ASSERT_TRUE(waitUntil([m] {
        const PageView v = pageView(m);
        return v.holds(-30.0, -60.0083) && v.holds(-30.05, -60.0083) && v.north - v.south < 0.3;
    }));
    runEventLoop(300);
    // Where the candidates A=0 and A=1 lie in the web view, from the box the map shows.
    const QVariantList box = js(m, "(function(){var v=trovellaMap.view(),e=document.getElementById('map').getBoundingClientRect();"
                                   "return [v.south,v.west,v.north,v.east,e.left,e.top,e.width,e.height];})()")
                                 .toList();
    ASSERT_EQ(box.size(), 8);
    const auto pixel = [&](double lat, double lon) {
        const double south = box[0].toDouble(), west = box[1].toDouble(), north = box[2].toDouble(), east = box[3].toDouble();
        return QPoint(int(box[4].toDouble() + (lon - west) / (east - west) * box[6].toDouble()),
                      int(box[5].toDouble() + (north - lat) / (north - south) * box[7].toDouble()));
    };
    const QPoint points[] = {pixel(-30.0, -60.008333), pixel(-30.016667, -60.008333)};
    ASSERT_GT(points[1].y() - points[0].y(), 60) << points[0].y() << " " << points[1].y();
    // Around A=0 and A=1.
    const QPoint corners[] = {points[0] + QPoint(-25, -30), points[0] + QPoint(25, -30), points[1] + QPoint(25, 30),
                              points[1] + QPoint(-25, 30)};
    QWidget *surface = m->MapViewer->view()->focusProxy();
    const quint64 times = m->LastCandidates.times;
    for (const QPoint &p : corners) {
        QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, p);
        runEventLoop(150);
    }
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, corners[0]);

    ASSERT_TRUE(waitUntil([&] { return m->LastCandidates.times > times && m->LastCandidates.areas == 1; }));
    EXPECT_EQ(m->LastCandidates.plausible, 2);
    EXPECT_EQ(m->LastCandidates.rest, 2);
    EXPECT_EQ(js(m, "document.querySelectorAll('path.solver-area').length").toInt(), 1);
    EXPECT_EQ(js(m, "document.querySelectorAll('path.candidate.implausible').length").toInt(), 2);
    EXPECT_EQ(columnOf(s->lstCandidates, 2),
              QStringList({"yes", "yes", "outside the area drawn", "outside the area drawn"}));
    EXPECT_EQ(s->lblArea->text(), "Inside the area drawn on the map.");
    EXPECT_EQ(count("select count(*) from cachelistkeys"), lists);   // no list is made of it

    // Saved with the sheet, the area comes back with it, and is drawn again.
    QTest::mouseClick(s->btnSave, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    const auto stored = SolverStore::load(*tvDatabase::db, "GCF0");
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->area.polygon.size(), 1u);
    EXPECT_EQ(stored->area.polygon[0].size(), 4u);
    QTest::mouseClick(s->btnClose, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    flushDeletes();
    ASSERT_TRUE(waitUntil([m] { return m->LastCandidates.rest == 0 && m->LastCandidates.areas == 0; }));
    ASSERT_TRUE(MenuBar1::dispatch("ToolsSolver"));
    s = WindowAccessor::existing<frmSolver>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(columnOf(s->lstCandidates, 2),
              QStringList({"yes", "yes", "outside the area drawn", "outside the area drawn"}));
    QTest::mouseClick(s->btnMap, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(waitUntil([m] { return m->LastCandidates.areas == 1 && m->LastCandidates.rest == 2; }));
    QTest::mouseClick(s->btnClose, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    flushDeletes();
}

// A tour planned and applied as a user does it (Tools > Plan Tour..., Plan,
// Apply): the list's "Tour" column numbers the caches and the list sorts by
// it, the details pane says the leg to the cache selected, and the map draws
// the tour as a numbered line through the caches in that order; Edit > Undo
// takes the line away.
// Plan Tour's "The caches the map shows": the caches of the list in the view
// the map of the list shows now, and no others.
TEST_F(MapOfTheList, PlanTourTakesTheCachesTheMapShows)
{
    QStringList town;
    for (int i = 0; i < kTown; ++i)
        town << QStringLiteral("GCT%1").arg(i, 2, 10, QLatin1Char('0'));
    ASSERT_TRUE(Commands::makeList(*shownLibrary(), "Town", town).done);
    w->refreshCoordList(QStringLiteral("Town"));
    w->finishRefresh();
    MapView *m = openMap();
    // A part of the town in view: the page reports it and the window keeps it.
    js(m, "trovellaMap.fit(46.0045, 7.0045, 46.0105, 7.0190)");
    const auto sameView = [&] {
        const auto a = m->shownArea();
        const PageView v = pageView(m);
        return a && std::abs(a->south - v.south) < 1e-5 && std::abs(a->west - v.west) < 1e-5
               && std::abs(a->north - v.north) < 1e-5 && std::abs(a->east - v.east) < 1e-5
               && v.north < 46.02 && v.east < 7.03;
    };
    ASSERT_TRUE(waitUntil(sameView));
    const PageView view = pageView(m);
    QStringList inView;
    for (int i = 0; i < kTown; ++i)
        if (view.holds(46.0 + 0.005 * (i / 6), 7.0 + 0.006 * (i % 6)))
            inView << town[i];
    ASSERT_FALSE(inView.isEmpty());
    ASSERT_LT(inView.size(), kTown);

    ASSERT_TRUE(MenuBar1::dispatch("ToolsPlanTour"));
    frmPlanTour *f = WindowAccessor::existing<frmPlanTour>();
    ASSERT_NE(f, nullptr);
    f->cboCaches->setCurrentIndex(3);
    EXPECT_EQ(f->cboCaches->currentText(), "The caches the map shows");
    QTest::mouseClick(f->btnPlan, Qt::LeftButton, Qt::NoModifier, f->btnPlan->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([f] { return !f->planning(); }, 30000));   // planned on its own thread
    ASSERT_TRUE(f->plan());
    QStringList planned = f->plan()->codes();
    planned.sort();
    EXPECT_EQ(planned, inView);

    // The map closed: nothing is planned, and the user is told how to open it.
    m->close();
    ModalScript::clearScript();
    QTest::mouseClick(f->btnPlan, Qt::LeftButton, Qt::NoModifier, f->btnPlan->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([f] { return !f->planning(); }, 30000));   // planned on its own thread
    EXPECT_FALSE(f->plan());
    EXPECT_EQ(ModalScript::lastShown(), "The map of the list is not open: Window > Plotvistas... shows it.");
}

TEST_F(MapOfTheList, APlannedTourIsTheListsTourColumnTheDetailsLegAndTheMapsNumberedLine)
{
    // Six caches along a street, listed out of order.
    ASSERT_TRUE(Commands::makeList(*shownLibrary(), "Day", {"GCT05", "GCT00", "GCT03", "GCT01", "GCT04", "GCT02"}).done);
    // Every column the list can show, as the program starts with them.
    w->CoordList->setColumnCount(Columns::AllListCount);
    w->CoordList->setHeadings(Columns::allHeadingsText());
    w->refreshCoordList(QStringLiteral("Day"));
    w->finishRefresh();
    MapView *m = openMap();
    const auto shownTour = [&] {
        return js(m, "trovellaMap.tourDrawn ? trovellaMap.tourDrawn.codes || [] : []").toStringList();
    };
    EXPECT_TRUE(shownTour().isEmpty());

    ASSERT_TRUE(MenuBar1::dispatch("ToolsPlanTour"));
    frmPlanTour *f = WindowAccessor::existing<frmPlanTour>();
    ASSERT_NE(f, nullptr);
    const auto click = [f](QPushButton *b) {
        ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([f] { return !f->planning(); }, 30000));   // planned on its own thread
    };
    f->txtFrom->setText("GCT00");
    f->txtTo->setText("free");
    click(f->btnPlan);
    ASSERT_TRUE(f->plan());
    const QStringList planned = f->plan()->codes();
    ASSERT_EQ(planned, QStringList({"GCT00", "GCT01", "GCT02", "GCT03", "GCT04", "GCT05"}));
    click(f->btnApply);

    // The list sorted by its "Tour" column, as a click on its heading sorts it.
    const int tour = Columns::position(Columns::Id::Tour);
    ASSERT_EQ(w->CoordList->model()->headerData(tour, Qt::Horizontal).toString(), "Tour");
    emit w->CoordList->header()->sectionClicked(tour);
    QStringList rows;
    ASSERT_TRUE(waitUntil([&] {
        rows.clear();
        for (int r = 0; r < w->CoordList->rowCount(); ++r)
            rows << w->CoordList->cell(r, 0) + '=' + w->CoordList->cell(r, tour);
        return rows.size() == 6 && rows.first().startsWith("GCT00");
    }));
    EXPECT_EQ(rows, QStringList({"GCT00=1", "GCT01=2", "GCT02=3", "GCT03=4", "GCT04=5", "GCT05=6"}));

    // The details pane: the leg to the cache selected.
    clickRow(m, "GCT02");
    const double km = GeoShapes::distanceKm({46.0, 7.006}, {46.0, 7.012});
    const QString leg = QString("Leg 3 of 6: %1 km from GCT01, bearing 90° E").arg(km, 0, 'f', 2);
    EXPECT_TRUE(waitUntil([&] { return w->lblFoundState->text().endsWith(leg); })) << w->lblFoundState->text().toStdString();

    // The map's line: through the caches where they are, in the tour's order, each numbered.
    ASSERT_TRUE(waitUntil([&] { return shownTour() == planned; })) << shownTour().join(",").toStdString();
    const QVariantList points = js(m, "trovellaMap.tourDrawn.points").toList();
    ASSERT_EQ(points.size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(points[i].toList().value(0).toDouble(), 46.0, 1e-9);
        EXPECT_NEAR(points[i].toList().value(1).toDouble(), 7.0 + 0.006 * i, 1e-9);
    }
    EXPECT_EQ(js(m, "Array.from(document.querySelectorAll('.tour-number')).map(function(e){return e.textContent}).join(',')")
                  .toString(),
              "1,2,3,4,5,6");
    EXPECT_EQ(js(m, "document.querySelectorAll('.tour-line').length").toInt(), 1);

    // Undo: no tour, no line, no numbers.
    ASSERT_TRUE(MenuBar1::dispatch("EditUndo"));
    EXPECT_TRUE(waitUntil([&] { return shownTour().isEmpty(); }));
    EXPECT_EQ(js(m, "document.querySelectorAll('.tour-line').length").toInt(), 0);
    EXPECT_TRUE(waitUntil([&] { return w->CoordList->cell(0, tour).isEmpty(); }));
}
