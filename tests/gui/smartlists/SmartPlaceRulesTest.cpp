// The place rules of the smart-list editor, made through the real window:
// the list shows the caches the index of positions finds.
#include <QPushButton>
#include <functional>

#include "gui/app/LibraryOpening.h"
#include "ModalScript.h"
#include "SmartListFixture.h"
#include "core/database/SpatialIndex.h"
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
    void setHome(double lat, double lon)
    {
        Preferences::prefHomeLat = lat;
        Preferences::prefHomeLong = lon;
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
        EXPECT_EQ(w->txtPlace(1)->text(), "italy.kml");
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

} // namespace
