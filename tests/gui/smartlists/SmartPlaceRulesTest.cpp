// The place rules of the smart-list editor, made through the real window:
// the list shows the caches the index of positions finds.
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "gui/app/LibraryOpening.h"
#include "ModalScript.h"
#include "SmartListFixture.h"
#include "core/database/SmartListEvaluation.h"
#include "core/database/SpatialIndex.h"
#include "core/tools/ShapeFile.h"
#include "gui/controls/UtilityButton.h"

namespace {

using SL = SmartCacheListWindow;

const QString kBase = "New Smart Cachelist";

struct SmartPlaceTest : SmartListTest {
    void nextRun(std::function<void(SL *)> script)
    {
        ModalScript::queueScript("SmartCacheListWindow", [script](QWidget *window) {
            auto *w = qobject_cast<SL *>(window);
            ASSERT_NE(w, nullptr);
            script(w);
        });
    }
    // The codes of the caches the index finds within `km` of a point.
    static QStringList indexed(GeoShapes::Point centre, double km)
    {
        QStringList out;
        for (const SpatialIndex::Hit &h : SpatialIndex::withinRadius(*tvDatabase::db, centre, km).hits)
            if (h.km < km)
                out << h.code;
        out.sort();
        return out;
    }
    static bool writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }
    void setHome(double lat, double lon)
    {
        Preferences::settings().prefHomeLat = lat;
        Preferences::settings().prefHomeLong = lon;
        // As the preferences sheet hands the library its new settings.
        LibraryOpening::preferencesChanged();
    }
};

TEST_F(SmartPlaceTest, ADistanceFromHomeRuleListsTheCachesTheIndexFindsAroundHome)
{
    setHome(45.15, 9.05);
    nextRun([](SL *w) {
        ui::pick(w->popLabel(1), "Distance from Home");
        EXPECT_EQ(w->popOperation(1)->currentText(), "is less than");
        EXPECT_TRUE(w->txtData(1)->isVisible());
        EXPECT_TRUE(w->popUnit(1)->isVisible());
        EXPECT_FALSE(w->txtPlace(1)->isVisible());
        ui::type(w->txtData(1), "20");
        ui::pick(w->popUnit(1), "km");
        ui::click(w->btnOK);
    });
    SmartCacheListWindow::AddSmartPlaylist();
    ASSERT_EQ(smartListNames(), QStringList({kBase}));
    choose(kBase);
    EXPECT_EQ(codes(), indexed({45.15, 9.05}, 20));
    EXPECT_EQ(codes(), QStringList({"GC5A1", "GC5A2"}));

    // The editor shows the rule as it was made; miles are taken as miles.
    nextRun([](SL *w) {
        EXPECT_EQ(w->popLabel(1)->currentText(), "Distance from Home");
        EXPECT_EQ(w->txtData(1)->text(), "20");
        EXPECT_EQ(w->popUnit(1)->currentText(), "km");
        ui::type(w->txtData(1), "500");
        ui::pick(w->popUnit(1), "mi");
        ui::click(w->btnOK);
    });
    SmartCacheListWindow::EditSmartCachelist(kBase);
    settle();
    EXPECT_EQ(codes(), indexed({45.15, 9.05}, 500 * 1.609344));
    EXPECT_EQ(codes(), QStringList({"GC5A1", "GC5A2", "GC5A6"}));

    // Home moves: the list follows it at its next showing.
    setHome(40.45, -3.65);
    main->refreshCoordList(kBase);
    settle();
    EXPECT_EQ(codes(), QStringList({"GC5A4", "GC5A5"}));
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty()) << ModalScript::shownTexts().join("|").toStdString();
}

TEST_F(SmartPlaceTest, APolygonComesFromItsFileAndAPointMustBeReadable)
{
    const QString zone = home.path() + "/italy.kml";
    {
        QFile f(zone);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<kml><Placemark><Polygon><outerBoundaryIs><LinearRing><coordinates>8,44 10,44 10,46 8,46 8,44"
                "</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark></kml>");
    }
    nextRun([zone](SL *w) {
        ui::pick(w->popLabel(1), "Inside the polygon");
        EXPECT_TRUE(w->btnPlace(1)->isVisible());
        // OK without a file says what is missing and keeps the editor open.
        ui::click(w->btnOK);
        EXPECT_TRUE(w->isVisible());
        ModalScript::queueFile(zone);
        ui::click(w->btnPlace(1));
        EXPECT_TRUE(QTest::qWaitFor([w] { return w->txtPlace(1)->text() == "italy.kml"; }, 60000))
            << w->txtPlace(1)->text().toStdString();
        ui::click(w->AddButton11);
        ui::pick(w->popLabel(2), "Distance from a point");
        ui::type(w->txtPlace(2), "N 45 somewhere");
        ui::type(w->txtData(2), "50");
        ui::click(w->btnOK);   // refused: the point cannot be read
        EXPECT_TRUE(w->isVisible());
        ui::type(w->txtPlace(2), "N 45 12.000 E 9 06.000");
        ui::click(w->btnOK);
    });
    SmartCacheListWindow::AddSmartPlaylist();
    ASSERT_EQ(smartListNames(), QStringList({kBase}));
    const QStringList shown = ModalScript::shownTexts();
    ASSERT_EQ(shown.size(), 3) << shown.join("|").toStdString();
    EXPECT_TRUE(shown[0].startsWith("Choose the file of the polygon")) << shown[0].toStdString();
    EXPECT_TRUE(shown[2].contains("N 45")) << shown[2].toStdString();
    choose(kBase);
    EXPECT_EQ(codes(), QStringList({"GC5A1", "GC5A2"}));
}

TEST_F(SmartPlaceTest, ALongRouteIsReadWhileTheEditorAnswers)
{
    // Zigzag roads 40 m wide through GC5A1 (45.1, 9.0) and GC5A2 (45.2, 9.1).
    const QString path = home.path() + "/zigzag.gpx";
    // A file of too many (empty) track segments, refused once read.
    const QString parts = home.path() + "/parts.gpx";
    {
        QFile f(parts);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<gpx><trk>" + QByteArray("<trkseg/>").repeated(ShapeFile::kMaxFileParts + 1) + "</trk></gpx>");
    }
    QStringList made;
    for (int points : {100000, 1000000}) {
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QByteArray gpx = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\"><rte>\n";
            gpx.reserve(points * 42 + 100);
            char line[80];
            for (int i = 0; i < points; ++i) {
                const double t = double(i) / (points - 1);
                gpx.append(line, std::snprintf(line, sizeof line, "<rtept lat=\"%.7f\" lon=\"%.7f\"/>\n", 45 + 0.3 * t,
                                               8.9 + 0.3 * t + (i % 2) * 0.0005));
            }
            ASSERT_GT(f.write(gpx + "</rte></gpx>\n"), 0);
        }
        ModalScript::clearScript();
        nextRun([path, parts](SL *w) {
            ui::pick(w->popLabel(1), "Along the route");
            ui::type(w->txtData(1), "2");
            ui::pick(w->popUnit(1), "km");
            ModalScript::queueFile(path);
            ui::click(w->btnPlace(1));
            // The file dialog has closed; the editor is back with the file still being read.
            EXPECT_EQ(w->txtPlace(1)->text(), "Reading \"zigzag.gpx\"...");
            ui::click(w->btnOK);   // refused while the route is read
            EXPECT_TRUE(w->isVisible());
            ui::type(w->txtData(1), "1");
            EXPECT_EQ(w->txtData(1)->text(), "1");
            ASSERT_TRUE(QTest::qWaitFor([w] { return w->txtPlace(1)->text() == "zigzag.gpx"; }, 120000))
                << w->txtPlace(1)->text().toStdString();
            // A file refused once read leaves the route taken before.
            ModalScript::queueFile(parts);
            ui::click(w->btnPlace(1));
            EXPECT_EQ(w->txtPlace(1)->text(), "Reading \"parts.gpx\"...");
            EXPECT_TRUE(QTest::qWaitFor([] { return ModalScript::shownTexts().size() == 4; }, 60000));
            EXPECT_EQ(w->txtPlace(1)->text(), "zigzag.gpx");
            ui::click(w->btnOK);
        });
        SmartCacheListWindow::AddSmartPlaylist();
        const QStringList shown = ModalScript::shownTexts();
        ASSERT_EQ(shown.size(), 4) << shown.join("|").toStdString();   // each file dialog and each message
        EXPECT_EQ(shown[1], "The file of the route is still being read.");
        EXPECT_EQ(shown[3], "The file \"parts.gpx\" cannot be used. It holds more than 100000 track segments, routes and lines.");
        const QStringList names = smartListNames();
        ASSERT_EQ(names.size(), made.size() + 1);
        for (const QString &name : names)
            if (!made.contains(name))
                made << name;
        choose(made.last());
        EXPECT_EQ(codes(), QStringList({"GC5A1", "GC5A2"})) << points;
    }
}

TEST_F(SmartPlaceTest, ARouteZigzaggingFarFromSideToSideIsRefusedAndTheEditorGoesOn)
{
    // 10,000 points from side to side of a band 300 km wide: some 3,000,000 km of legs.
    const QString wide = home.path() + "/wide.gpx";
    const QString road = home.path() + "/road.gpx";
    const auto write = [](const QString &path, const QByteArray &points) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("<?xml version=\"1.0\"?>\n<gpx version=\"1.1\"><rte>\n" + points + "</rte></gpx>\n");
    };
    QByteArray zigzag;
    char line[80];
    for (int i = 0; i < 10000; ++i)
        zigzag.append(line, std::snprintf(line, sizeof line, "<rtept lat=\"%.7f\" lon=\"%.7f\"/>\n", 45 + i * 1e-4,
                                          i % 2 ? 10.0 : 6.0));
    write(wide, zigzag);
    // A road through GC5A1 (45.1, 9.0) and GC5A2 (45.2, 9.1).
    write(road, "<rtept lat=\"45.1\" lon=\"9.0\"/><rtept lat=\"45.2\" lon=\"9.1\"/>\n");
    nextRun([wide, road](SL *w) {
        ui::pick(w->popLabel(1), "Along the route");
        ui::type(w->txtData(1), "1");
        ui::pick(w->popUnit(1), "km");
        ModalScript::queueFile(wide);
        ui::click(w->btnPlace(1));
        EXPECT_TRUE(QTest::qWaitFor([] { return ModalScript::shownTexts().size() == 2; }, 60000));
        EXPECT_NE(w->txtPlace(1)->text(), "wide.gpx");
        ModalScript::queueFile(road);
        ui::click(w->btnPlace(1));
        ASSERT_TRUE(QTest::qWaitFor([w] { return w->txtPlace(1)->text() == "road.gpx"; }, 60000))
            << w->txtPlace(1)->text().toStdString();
        ui::click(w->btnOK);
    });
    SmartCacheListWindow::AddSmartPlaylist();
    const QStringList shown = ModalScript::shownTexts();
    ASSERT_EQ(shown.size(), 3) << shown.join("|").toStdString();   // each file dialog and the refusal
    EXPECT_EQ(shown[1], "The file \"wide.gpx\" cannot be used. Its route is longer than 40000 km.");
    ASSERT_EQ(smartListNames(), QStringList({kBase}));
    choose(kBase);
    EXPECT_EQ(codes(), QStringList({"GC5A1", "GC5A2"}));
}

// OK on a route rule: the window's event loop goes on turning while the
// list's rules are made (held on their thread until a probe timer has ticked
// on the window's thread many times), and the list appears afterwards.
TEST_F(SmartPlaceTest, TheWindowAnswersWhileARouteListIsMadeAndShowsItAfterwards)
{
    // A road through GC5A1 (45.1, 9.0) and GC5A2 (45.2, 9.1).
    const QString road = home.path() + "/road.gpx";
    ASSERT_TRUE(writeFile(road, "<gpx version=\"1.1\"><rte><rtept lat=\"45.1\" lon=\"9.0\"/>"
                                "<rtept lat=\"45.2\" lon=\"9.1\"/></rte></gpx>\n"));
    const int kTicks = 50;
    std::atomic<int> ticks{0};
    std::atomic<int> ticksWhenMade{-1};
    std::atomic<bool> onTheWindowsThread{true};
    const std::thread::id windowThread = std::this_thread::get_id();
    struct HookGone {
        ~HookGone() { SmartListEvaluation::setWorkerHook(nullptr); }
    } hookGone;
    SmartListEvaluation::setWorkerHook([&](const std::atomic<bool> &stop) {
        onTheWindowsThread = std::this_thread::get_id() == windowThread;
        // (a window that stopped turning would hold it here for a minute, not for ever)
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (ticks < kTicks && !stop && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ticksWhenMade = ticks.load();
    });
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&ticks] { ++ticks; });
    nextRun([road](SL *w) {
        ui::pick(w->popLabel(1), "Along the route");
        ui::type(w->txtData(1), "1");
        ui::pick(w->popUnit(1), "km");
        ModalScript::queueFile(road);
        ui::click(w->btnPlace(1));
        ASSERT_TRUE(QTest::qWaitFor([w] { return w->txtPlace(1)->text() == "road.gpx"; }, 60000))
            << w->txtPlace(1)->text().toStdString();
        ui::click(w->btnOK);
    });
    SmartCacheListWindow::AddSmartPlaylist();
    // The list is asked for; its rows come once its rules are made.
    probe.start();
    const bool shown = QTest::qWaitFor([this] { return !main->isRefreshing() && main->LastRefresh() == kBase; }, 60000);
    probe.stop();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(onTheWindowsThread);
    EXPECT_GE(ticksWhenMade.load(), kTicks);
    EXPECT_EQ(codes(), QStringList({"GC5A1", "GC5A2"}));
    EXPECT_EQ(ModalScript::shownTexts().size(), 1) << ModalScript::shownTexts().join("|").toStdString();
}

} // namespace
