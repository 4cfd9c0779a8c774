// The map page the program serves itself: its query, its text, its files, and
// the page in a real web view with no network.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "OpenedUrls.h"
#include "MapTestSupport.h"
#include "RealData.h"
#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "gui/mainwindow/CacheListBox.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/maps/MapPage.h"
#include "gui/maps/MapView.h"
#include "gui/maps/MapWebView.h"
#include "gui/shown/ShownForms.h"

namespace {

QString cachesText(const QList<MapPage::Cache> &caches)
{
    QStringList out;
    for (const MapPage::Cache &c : caches)
        out << c.code + QLatin1Char('@') + QString::number(c.latitude) + QLatin1Char('/') + QString::number(c.longitude);
    return out.join(QLatin1Char(' '));
}

// The JSON the page was given under the element id.
QJsonDocument pageJson(const QByteArray &page, const QByteArray &id)
{
    const QByteArray open = "<script id=\"" + id + "\" type=\"application/json\">";
    const int from = page.indexOf(open) + open.size();
    return QJsonDocument::fromJson(page.mid(from, page.indexOf("</script>", from) - from));
}

} // namespace

TEST(MapPage, CachesFromTheQuery)
{
    const struct {
        const char *query;
        const char *expected;
    } cases[] = {
        {"coords=GC1,45.5,9&x=500&y=360", "GC1@45.5/9"},
        {"coords=GC1,45,9,GC2,-33.25,-70.5", "GC1@45/9 GC2@-33.25/-70.5"},
        {"coords=&x=500&y=360", ""},
        {"x=500", ""},
        // Each item is percent-encoded on its own: an encoded "," or "&" stays in the code.
        {"coords=GC%2C1%26x%3D2,1,2&x=5", "GC,1&x=2@1/2"},
        {"coords=GC%C3%BC,1,2", "GC\xc3\xbc@1/2"},
        // No numbers, off the globe, or a broken last triple: left out.
        {"coords=GC1,north,9,GC2,91,9,GC3,45,181,GC4,1,1", "GC4@1/1"},
        {"coords=GC1,45,9,GC2,46", "GC1@45/9"},
        {"coords=GC1,nan,9,GC2,inf,9", ""},
    };
    for (const auto &c : cases) {
        const QUrl url(QStringLiteral("trovella://map/maps/view_near.php?") + QString::fromLatin1(c.query));
        EXPECT_EQ(cachesText(MapPage::cachesFromQuery(url)), QString::fromUtf8(c.expected)) << c.query;
    }
    const QUrl url("trovella://map/maps/view_near.php?coords=&x=571&y=-3");
    EXPECT_EQ(MapPage::sizeFromQuery(url, "x"), 571);
    EXPECT_EQ(MapPage::sizeFromQuery(url, "y"), 0);
    EXPECT_EQ(MapPage::sizeFromQuery(url, "z"), 0);
}

// Whatever a cache's code or name holds, it reaches the page as data and cannot end its script element.
TEST(MapPage, PageTextHoldsTheCachesAsData)
{
    const QByteArray pageTemplate = MapPage::pageTemplate();
    ASSERT_TRUE(pageTemplate.contains("{{CACHES}}"));
    MapPage::Cache hostile;
    hostile.code = "GC</script><script>alert(1)</script>";
    hostile.name = "Bridge & \"River\" <b>";
    hostile.latitude = 45.5;
    hostile.longitude = -9.25;
    hostile.chosen = true;
    MapPage::Cache plain;
    plain.code = "GC2";
    plain.latitude = 46;
    plain.longitude = 9;
    const QByteArray page = MapPage::pageHtml(pageTemplate, {hostile, plain}, 571, 284, kClosedTiles);

    EXPECT_EQ(page.count("<script"), pageTemplate.count("<script"));
    EXPECT_FALSE(page.contains("{{"));
    const QJsonArray caches = pageJson(page, "caches").array();
    ASSERT_EQ(caches.size(), 2);
    EXPECT_EQ(caches[0]["code"].toString(), hostile.code);
    EXPECT_EQ(caches[0]["name"].toString(), hostile.name);
    EXPECT_EQ(caches[0]["lat"].toDouble(), 45.5);
    EXPECT_EQ(caches[0]["lon"].toDouble(), -9.25);
    EXPECT_TRUE(caches[0]["chosen"].toBool());
    EXPECT_FALSE(caches[1]["chosen"].toBool());
    const QJsonObject settings = pageJson(page, "settings").object();
    EXPECT_EQ(settings["width"].toInt(), 571);
    EXPECT_EQ(settings["height"].toInt(), 284);
    EXPECT_EQ(settings["tiles"].toString(), kClosedTiles);
}

// The box the map of the list opens on: four numbers in order, or nothing.
TEST(MapPage, ViewFromTheQuery)
{
    const struct {
        const char *query;
        const char *expected;
    } cases[] = {
        {"view=45.5,7,46,7.25", "45.5 7 46 7.25"},
        {"x=5&view=-10,179.5,10,180.5&code=GC1", "-10 179.5 10 180.5"},   // past the antimeridian
        {"view=46,7,45.5,7.25", ""},                                       // south of its south
        {"view=45,8,46,7", ""},
        {"view=45,7,91,8", ""},
        {"view=45,7,46,541", ""},
        {"view=45,7,46", ""},
        {"view=45,7,46,8,9", ""},
        {"view=45,nan,46,8", ""},
        {"view=45,east,46,8", ""},
        {"x=5", ""},
    };
    for (const auto &c : cases) {
        const QJsonArray view = MapPage::viewFromQuery(QUrl(QStringLiteral("trovella://map/maps/list.html?") + c.query));
        QStringList got;
        for (const QJsonValue &v : view)
            got << QString::number(v.toDouble());
        EXPECT_EQ(got.join(' '), QString::fromLatin1(c.expected)) << c.query;
    }
}

TEST(MapPage, OnlyLeafletsOwnFilesAreServed)
{
    const QString dir = QString::fromLatin1(MapPage::kLeafletDir);
    ASSERT_TRUE(QFile::exists(dir + "/leaflet.js")) << "the libjs-leaflet package is missing";
    const struct {
        const char *path;
        bool served;
    } cases[] = {
        {"leaflet.js", true},
        {"leaflet.css", true},
        {"images/marker-icon.png", true},
        {"images/missing.png", false},
        {"../leaflet/leaflet.js", false},
        {"images/../leaflet.js", false},
        {"../../../../etc/passwd", false},
        {"/etc/passwd", false},
        {"leaflet.js.map", false},
        {"leaflet.css.gz", false},
        {"", false},
        {"images/", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(!MapPage::leafletFile(dir, QString::fromLatin1(c.path)).isEmpty(), c.served) << c.path;
    EXPECT_EQ(MapPage::leafletFile(dir, "images/marker-icon.png"), dir + "/images/marker-icon.png");
}

TEST(MapPage, TilesAndUserAgent)
{
    EXPECT_EQ(MapPage::tileUrl(), kClosedTiles);
    qunsetenv("TROVELLA_MAP_TILES");
    EXPECT_EQ(MapPage::tileUrl(), "https://tile.openstreetmap.org/{z}/{x}/{y}.png");
    qputenv("TROVELLA_MAP_TILES", kClosedTiles);
    EXPECT_TRUE(MapPage::userAgent().startsWith("Trovella")) << MapPage::userAgent().toStdString();
    EXPECT_TRUE(MapPage::schemeRegistered());
}

// ---------------------------------------------------------------- the page in the map window

// A library imported from a real pocket query, the main window on it, and the
// map page served by the program (no page server).
struct MapPageServed : MapTest {
    void SetUp() override
    {
        MapTest::SetUp();
        SKIP_WITHOUT_REAL_DATA("tc2012.gpx");
        qunsetenv("TROVELLA_WEB_HOST");
        const QString copy = home.path() + "/tc2012.gpx";
        ASSERT_TRUE(QFile::copy(realDataPath("tc2012.gpx"), copy));
        LibraryManager::importFile(copy);
        LibraryManager::importThread()->runQueueToEnd();
        makeMainWindow();
        ASSERT_GE(w->CoordList->rowCount(), 6);
    }

    // Asks for the map of a cache and waits for its page.
    MapView *mapOf(const QString &code)
    {
        MapView *m = map();
        m->show();
        ManualCountdown *throttle = manualThrottle(m);
        m->LoadCache(code);
        throttle->advance(1000);
        EXPECT_TRUE(waitForPage(m));
        return m;
    }

    // Runs a script on the page and gives its result.
    static QVariant js(MapView *m, const QString &script)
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
    static int markerCount(MapView *m)
    {
        return js(m, "document.querySelectorAll('.leaflet-marker-icon').length").toInt();
    }
    QString nameOf(const QString &code) const
    {
        return tvDatabase::db->select("select name from waypoints where gcid='" + tvDatabase::escapeSQL(code) + "'")
            ->idxField(1);
    }
};

// The window shows the map of the list, centred on the chosen cache, which
// is marked; a click on another cache's marker selects it in the main window.
TEST_F(MapPageServed, PageShowsTheListAroundTheChosenCacheAndAClickSelectsOne)
{
    const QString chosen = w->CoordList->cell(3, 0);
    w->CoordList->setListIndex(0);
    MapView *m = mapOf(chosen);
    const QUrl address(m->txtURL->text());
    EXPECT_EQ(address.scheme(), "trovella");
    EXPECT_EQ(address.path(), "/maps/list.html");
    EXPECT_EQ(m->MapViewer->view()->url().scheme(), "trovella");
    EXPECT_EQ(m->windowTitle(), "Map of " + chosen);

    // The chosen cache alone and marked; every marker drawn is a cluster or a cache of the list.
    ASSERT_TRUE(waitUntil([&] { return m->LastDrawn.views > 0; }, 10000));
    const bool marked = waitUntil([&] { return js(m, "Array.from(document.querySelectorAll('.leaflet-marker-icon.selected')).map(e => e.title).join('|')").toString() == chosen; }, 10000);
    ASSERT_TRUE(marked) << chosen.toStdString() << " " << js(m, "Array.from(document.querySelectorAll('.leaflet-marker-icon')).map(e => e.title + ':' + e.className).join('|')").toString().toStdString() << m->LastDrawn.total;
    EXPECT_EQ(markerCount(m), m->LastDrawn.clusters + m->LastDrawn.caches);
    QStringList listed;
    for (int r = 0; r < w->CoordList->rowCount(); ++r)
        listed << w->CoordList->cell(r, 0);
    const QStringList drawn = js(m, "Array.from(document.querySelectorAll('.cache-icon')).map(e => e.title).join('|')")
                                  .toString().split('|');
    for (const QString &code : drawn)
        EXPECT_TRUE(listed.contains(code)) << code.toStdString();

    // A click on another cache's marker selects it in the main window through the page's title.
    const QString other = js(m, "Array.from(document.querySelectorAll('.cache-icon:not(.selected)')).map(e => e.title)[0] || ''").toString();
    ASSERT_FALSE(other.isEmpty());
    js(m, "document.querySelector('.leaflet-marker-icon[title=\"" + other + "\"]').click()");
    ASSERT_TRUE(waitUntil([&] { return w->CoordList->cell(w->CoordList->listIndex(), 0) == other; }, 10000));
    EXPECT_EQ(m->txtCode->text(), other);
    EXPECT_FALSE(m->rectDetails->isHidden());
    // The page goes back to its own title, so the same cache can be picked again.
    ASSERT_TRUE(waitUntil([&] { return m->MapViewer->view()->title() == "Plotvista"; }, 5000));
    w->CoordList->setListIndex(0);
    js(m, "document.querySelector('.leaflet-marker-icon[title=\"" + other + "\"]').click()");
    ASSERT_TRUE(waitUntil([&] { return w->CoordList->cell(w->CoordList->listIndex(), 0) == other; }, 10000));
}

// With every tile failing the page still shows the markers, a scale, the
// attribution and the note about the network.
TEST_F(MapPageServed, FailingTilesLeaveTheMarkersAndANote)
{
    MapView *m = mapOf(w->CoordList->cell(0, 0));
    ASSERT_TRUE(waitUntil([&] { return js(m, "!document.getElementById('note').hidden").toBool(); }, 10000));
    EXPECT_EQ(js(m, "document.getElementById('note').textContent").toString(),
              "The map background needs a network connection.");
    ASSERT_TRUE(waitUntil([&] { return m->LastDrawn.views > 0; }, 10000));
    EXPECT_GT(markerCount(m), 0);
    EXPECT_EQ(markerCount(m), m->LastDrawn.clusters + m->LastDrawn.caches);
    EXPECT_TRUE(js(m, "document.querySelector('.leaflet-control-scale') !== null").toBool());
    EXPECT_TRUE(js(m, "document.querySelector('.leaflet-control-attribution').textContent").toString().contains(
        "OpenStreetMap contributors"));
    EXPECT_TRUE(js(m, "document.getElementById('noleaflet').hidden").toBool());
    EXPECT_FALSE(m->MapViewer->isHidden());
    EXPECT_TRUE(m->MapProgress->isHidden());
}

// The attribution's links open in the user's browser; the map keeps its page.
TEST_F(MapPageServed, AttributionLinksOpenInTheBrowser)
{
    MapView *m = mapOf(w->CoordList->cell(0, 0));
    OpenedUrls::clear();
    js(m, "document.querySelector('.leaflet-control-attribution a[href$=\"/copyright\"]').click()");
    ASSERT_TRUE(waitUntil([&] { return !OpenedUrls::list().isEmpty(); }, 5000));
    EXPECT_EQ(OpenedUrls::list(), QStringList{"https://www.openstreetmap.org/copyright"});
    runEventLoop(100);
    EXPECT_EQ(m->MapViewer->view()->url().scheme(), "trovella");
    ASSERT_TRUE(waitUntil([&] { return m->LastDrawn.views > 0; }, 10000));
    EXPECT_GT(markerCount(m), 0);
}

// Tiles that come hide the note; every tile request names the program.
TEST_F(MapPageServed, TilesNameTheProgram)
{
    qputenv("TROVELLA_MAP_TILES", "http://127.0.0.1:" + QByteArray::number(server.port()) + "/tiles/{z}/{x}/{y}.png");
    MapView *m = mapOf(w->CoordList->cell(0, 0));
    qputenv("TROVELLA_MAP_TILES", kClosedTiles);
    ASSERT_TRUE(waitUntil([&] { return js(m, "document.querySelectorAll('img.leaflet-tile-loaded').length").toInt() > 0; },
                          10000));
    EXPECT_TRUE(js(m, "document.getElementById('note').hidden").toBool());
    ASSERT_FALSE(server.targets().isEmpty());
    for (int i = 0; i < server.targets().size(); ++i) {
        EXPECT_TRUE(server.targets()[i].startsWith("/tiles/")) << server.targets()[i].toStdString();
        EXPECT_TRUE(server.userAgents()[i].startsWith("Trovella")) << server.userAgents()[i].toStdString();
    }
}

// Only the page, its own files and Leaflet's are served; other paths are not found.
TEST_F(MapPageServed, UnknownPathsAreNotFound)
{
    MapView *m = mapOf(w->CoordList->cell(0, 0));
    js(m, "window.loads = {}");
    const struct {
        const char *path;
        const char *result;
    } cases[] = {
        {"/leaflet/images/marker-icon.png", "load"},
        {"/leaflet/images/marker-icon.png.gz", "error"},
        {"/leaflet/images/other.png", "error"},
        {"/maps/marker-icon.png", "error"},
        {"/images/marker-icon.png", "error"},
        {"//other/leaflet/images/marker-icon.png", "error"},
    };
    for (const auto &c : cases) {
        const QString path = QString::fromLatin1(c.path);
        js(m, "(function(p){var i=new Image();i.onload=function(){loads[p]='load'};i.onerror=function(){loads[p]='error'};"
              "i.src=p})('" + path + "')");
        ASSERT_TRUE(waitUntil([&] { return !js(m, "loads['" + path + "'] || ''").toString().isEmpty(); }, 5000)) << c.path;
        EXPECT_EQ(js(m, "loads['" + path + "']").toString(), c.result) << c.path;
    }
}
