// Drawing an area on the map of the list makes the smart list of the caches inside it.
#include "ShownLibrary.h"
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>

#include "MapTestSupport.h"
#include "core/database/SpatialIndex.h"
#include "core/database/tvDatabase.h"
#include "core/smartlists/SmartListManager.h"
#include "gui/mainwindow/CacheListBox.h"
#include "gui/mainwindow/DetailsBrowser.h"
#include "gui/mainwindow/LibraryPaneBox.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/maps/MapView.h"
#include "gui/maps/MapWebView.h"
#include "gui/shown/ShownForms.h"
#include "gui/smartlists/SmartListNameDialog.h"
#include "ModalScript.h"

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

// The centre of the first element the selector finds on the page, in the web view's coordinates.
QPoint centreOf(MapView *m, const QString &selector)
{
    const QVariantList r = js(m, "(function(){var e=document.querySelector('" + selector +
                                     "');if(!e)return [];var b=e.getBoundingClientRect();"
                                     "return [b.left+b.width/2,b.top+b.height/2];})()")
                               .toList();
    return r.size() == 2 ? QPoint(int(r[0].toDouble()), int(r[1].toDouble())) : QPoint(-1, -1);
}

// A double-click as the window system delivers one: two presses and releases
// close together in time (QTest keeps its clicks a double-click interval apart,
// so that two of them never make one).
void doubleClick(QWidget *target, QPoint at)
{
    static quint64 clock = 1000000000;
    clock += 10000;
    const QPointF local(at), global(target->mapToGlobal(at));
    const QEvent::Type types[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                                  QEvent::MouseButtonRelease};
    for (QEvent::Type type : types) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, local, local, global, Qt::LeftButton, held, Qt::NoModifier);
        e.setTimestamp(clock += 20);
        QApplication::sendEvent(target, &e);
    }
}

QStringList smartListNames()
{
    QStringList out;
    auto rs = tvDatabase::db->select("select cachelistname from cachelistkeys where smart order by cachekeyid");
    for (; rs && !rs->eof(); rs->moveNext())
        out << rs->idxField(1);
    return out;
}

} // namespace

// Thirty caches of a town on a grid of 6 by 5, 0.005 degrees of latitude and
// 0.006 of longitude apart; the map page served by the program itself.
struct MapDrawArea : MapTest {
    void SetUp() override
    {
        MapTest::SetUp();
        qunsetenv("TROVELLA_WEB_HOST");
        for (int i = 0; i < 30; ++i)
            addCache(QStringLiteral("GCT%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Town %1").arg(i),
                     QString::number(46.0 + 0.005 * (i / 6), 'f', 4), QString::number(7.0 + 0.006 * (i % 6), 'f', 4));
        ASSERT_TRUE(tvDatabase::db->commit());
        makeMainWindow();
    }

    // The map of the list centred on GCT14, one zoom out from where a
    // selection puts it, so that its neighbours stand alone.
    MapView *openMapAtTown()
    {
        const int row = rowOf("GCT14");
        EXPECT_GE(row, 0);
        w->CoordList->setListIndex(row);
        MapView *m = map();
        ManualCountdown *throttle = manualThrottle(m);
        m->resize(700, 600);
        QTest::mouseClick(w->btnMaps, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        throttle->advance(1000);
        EXPECT_TRUE(waitForPage(m));
        EXPECT_TRUE(waitUntil([m] { return m->LastDrawn.views > 0; }));
        const quint64 before = m->LastDrawn.views;
        const QPoint zoomOut = centreOf(m, ".leaflet-control-zoom-out");
        EXPECT_GE(zoomOut.x(), 0);
        QTest::mouseClick(surface(m), Qt::LeftButton, Qt::NoModifier, zoomOut);
        EXPECT_TRUE(waitUntil([m, before] { return m->LastDrawn.views > before; }));
        return m;
    }
    static QWidget *surface(MapView *m) { return m->MapViewer->view()->focusProxy(); }
    static QPoint markerAt(MapView *m, const QString &code)
    {
        return centreOf(m, ".leaflet-marker-icon[title=\"" + code + "\"]");
    }
    static void clickPage(MapView *m, QPoint at)
    {
        QTest::mouseClick(surface(m), Qt::LeftButton, Qt::NoModifier, at);
        runEventLoop(150);
    }
    static bool drawing(MapView *m) { return js(m, "!document.getElementById('drawnote').hidden").toBool(); }
};

// A click on a marker selects its cache in the main list, and the details
// pane shows that cache (the hint the user reads is that cache's).
TEST_F(MapDrawArea, AClickOnAMarkerShowsThatCacheInTheDetailsPane)
{
    MapView *m = openMapAtTown();
    ASSERT_FALSE(w->txtDescription->toPlainText().startsWith("Town 15"));
    const QPoint marker = markerAt(m, "GCT15");
    ASSERT_GE(marker.x(), 0);
    clickPage(m, marker);
    ASSERT_TRUE(waitUntil([&] { return w->FindSelectWaypoint() == "GCT15"; }));
    EXPECT_TRUE(w->txtDescription->toPlainText().startsWith("Town 15")) << w->txtDescription->toPlainText().toStdString();
}

// Draw Area, four corners around four caches, a click on the first corner:
// a new smart list appears in the library pane, holding exactly the caches
// the index finds inside the polygon drawn; those are the four.
TEST_F(MapDrawArea, ClickedCornersMakeASmartListOfTheCachesInside)
{
    MapView *m = openMapAtTown();
    ASSERT_TRUE(m->btnDrawArea->isVisible());
    const QPoint a = markerAt(m, "GCT14"), b = markerAt(m, "GCT15"), c = markerAt(m, "GCT09"), d = markerAt(m, "GCT08");
    for (const QPoint &p : {a, b, c, d})
        ASSERT_GE(p.x(), 0);
    const QSize view = m->MapViewer->view()->size();
    const QPoint corners[] = {a + QPoint(-40, -40), b + QPoint(40, -40), c + QPoint(40, 40), d + QPoint(-40, 40)};
    for (const QPoint &p : corners)
        ASSERT_TRUE(QRect(QPoint(50, 60), view - QSize(100, 90)).contains(p)) << p.x() << "," << p.y();
    const QStringList before = smartListNames();

    QTest::mouseClick(m->btnDrawArea, Qt::LeftButton, Qt::NoModifier, QPoint(10, 8));
    ASSERT_TRUE(waitUntil([&] { return drawing(m); }));
    for (const QPoint &p : corners)
        clickPage(m, p);
    EXPECT_EQ(js(m, "document.querySelectorAll('.area-corner').length").toInt(), 4);
    // Clicking the corners selected no cache.
    EXPECT_EQ(w->CoordList->cell(w->CoordList->listIndex(), 0), "GCT14");
    // The list's name is asked, the one proposed selected for typing over.
    ModalScript::queueScript("SmartListNameDialog", [](QWidget *window) {
        auto *d = qobject_cast<SmartListNameDialog *>(window);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->txtName->selectedText(), "New Smart Cachelist");
        QTest::keyClicks(d->txtName, "Old town");
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
    });
    clickPage(m, corners[0]);

    ASSERT_TRUE(waitUntil([&] { return smartListNames().size() == before.size() + 1; }));
    const QString name = smartListNames().last();
    EXPECT_EQ(name, "Old town");
    // The new list is selected in the library pane and its caches shown.
    ASSERT_TRUE(waitUntil([&] { return w->LastRefresh() == name; }));
    EXPECT_EQ(w->LibraryListBox->cell(w->LibraryListBox->listIndex(), 1), name);
    // The area stays drawn on the map while its list is shown.
    EXPECT_TRUE(waitUntil([&] { return js(m, "document.querySelectorAll('path.list-shape').length").toInt() == 1; }));
    EXPECT_FALSE(drawing(m));
    EXPECT_EQ(js(m, "document.querySelectorAll('.area-corner').length").toInt(), 0);
    ASSERT_TRUE(waitUntil([&] {
        for (int r = 0; r < w->LibraryListBox->rowCount(); ++r)
            if (w->LibraryListBox->cell(r, 1) == name)
                return true;
        return false;
    }));

    const QString description = SmartListManager::GetXMLDesc(name);
    const auto rules = SmartListManager::readSmartXML(description);
    ASSERT_TRUE(rules.has_value());
    ASSERT_EQ(rules->rules.size(), 1u);
    EXPECT_EQ(rules->rules[0].noun, "Inside the polygon");
    ASSERT_EQ(rules->rules[0].shape.size(), 1u);
    EXPECT_EQ(rules->rules[0].shape[0].size(), 4u);
    QStringList listed;
    for (auto rs = tvDatabase::db->select(SmartListManager::CreateSmartSQL(lib(), description)); !rs->eof(); rs->moveNext())
        listed << rs->field("gcid");
    listed.sort();
    const SpatialIndex::Answer inside = SpatialIndex::inPolygon(*tvDatabase::db, rules->rules[0].shape);
    ASSERT_TRUE(inside.ok());
    QStringList indexed;
    for (const SpatialIndex::Hit &h : inside.hits)
        indexed << h.code;
    indexed.sort();
    EXPECT_EQ(listed, indexed);
    EXPECT_EQ(listed, QStringList({"GCT08", "GCT09", "GCT14", "GCT15"}));

    // Another list shown: the area goes.
    w->LibraryListBox->setListIndex(0);
    EXPECT_TRUE(waitUntil([&] { return js(m, "document.querySelectorAll('path.list-shape').length").toInt() == 0; }));
}

// The button again, or Escape, cancels: no list is made; a double-click
// finishes an area of three corners.
TEST_F(MapDrawArea, CancelledAreaMakesNoListAndADoubleClickFinishes)
{
    MapView *m = openMapAtTown();
    const QPoint a = markerAt(m, "GCT14"), b = markerAt(m, "GCT15"), d = markerAt(m, "GCT08");
    const QPoint corners[] = {a + QPoint(-40, -40), b + QPoint(40, -40), d + QPoint(-40, 40)};
    const QStringList before = smartListNames();

    QTest::mouseClick(m->btnDrawArea, Qt::LeftButton, Qt::NoModifier, QPoint(10, 8));
    ASSERT_TRUE(waitUntil([&] { return drawing(m); }));
    for (const QPoint &p : corners)
        clickPage(m, p);
    QTest::mouseClick(m->btnDrawArea, Qt::LeftButton, Qt::NoModifier, QPoint(10, 8));
    ASSERT_TRUE(waitUntil([&] { return !drawing(m); }));
    clickPage(m, corners[0]);

    QTest::mouseClick(m->btnDrawArea, Qt::LeftButton, Qt::NoModifier, QPoint(10, 8));
    ASSERT_TRUE(waitUntil([&] { return drawing(m); }));
    for (const QPoint &p : corners)
        clickPage(m, p);
    QTest::keyClick(surface(m), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !drawing(m); }));
    clickPage(m, corners[0]);
    runEventLoop(400);
    EXPECT_EQ(smartListNames(), before);

    // Three corners, the last with a double-click.
    QTest::mouseClick(m->btnDrawArea, Qt::LeftButton, Qt::NoModifier, QPoint(10, 8));
    ASSERT_TRUE(waitUntil([&] { return drawing(m); }));
    clickPage(m, corners[0]);
    clickPage(m, corners[1]);
    ModalScript::queueScript("SmartListNameDialog", [](QWidget *window) {
        QTest::mouseClick(qobject_cast<SmartListNameDialog *>(window)->btnOK, Qt::LeftButton);
    });
    doubleClick(surface(m), corners[2]);
    ASSERT_TRUE(waitUntil([&] { return smartListNames().size() == before.size() + 1; }));
    const auto rules = SmartListManager::readSmartXML(SmartListManager::GetXMLDesc(smartListNames().last()));
    ASSERT_TRUE(rules.has_value());
    ASSERT_EQ(rules->rules.size(), 1u);
    ASSERT_EQ(rules->rules[0].shape.size(), 1u);
    EXPECT_EQ(rules->rules[0].shape[0].size(), 3u);
}
