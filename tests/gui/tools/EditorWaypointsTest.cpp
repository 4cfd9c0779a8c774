// The cache editor's waypoints: added through the waypoint form in its real
// modal loop (a projection typed and left to OK), listed, deleted and
// brought back by Undo.
#include "ModalScript.h"
#include "ToolsFixture.h"
#include "UserInput.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "core/tools/Projection.h"
#include "gui/app/MenuBar1.h"
#include "gui/tools/frmWaypoint.h"

namespace {

struct EditorWaypointsTest : ToolsTest {
    frmEditCoord *e = nullptr;
    void SetUp() override
    {
        ToolsTest::SetUp();
        addCache(QStringLiteral("GC1AB2"), QStringLiteral("Mill"), QStringLiteral("45"), QStringLiteral("9"));
        show();
        select(QStringLiteral("GC1AB2"));
        ModalScript::clearWindows();
        e = WindowAccessor::instance<frmEditCoord>();
        e->Mode = QStringLiteral("Edit");
        e->show();
    }
    void TearDown() override { ModalScript::clearWindows(); }
    QStringList listed() const
    {
        QStringList out;
        for (int i = 0; i < e->lstWaypoints->count(); ++i)
            out << e->lstWaypoints->item(i)->text();
        return out;
    }
    static double stored(const char *sql)
    {
        auto rs = tvDatabase::db->select(QLatin1String(sql));
        return rs && !rs->eof() ? rs->idxField(1).toDouble() : -999;
    }
};

} // namespace

TEST_F(EditorWaypointsTest, AProjectedWaypointIsAddedListedDeletedAndBroughtBackByUndo)
{
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_TRUE(e->btnAddWaypoint->isEnabled());
    EXPECT_FALSE(e->btnEditWaypoint->isEnabled());
    EXPECT_FALSE(e->btnDeleteWaypoint->isEnabled());

    // 1000 ft north of the cache: typed, and OK makes the projection.
    ModalScript::queueScript(QStringLiteral("frmWaypoint"), [](QWidget *window) {
        auto *form = qobject_cast<frmWaypoint *>(window);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->cboFrom->currentText(), "GC1AB2 (the cache)");
        QTest::keyClicks(form->txtBearing, "0");
        QTest::keyClicks(form->txtDistance, "1000");
        form->cboUnit->setCurrentIndex(form->cboUnit->findText("ft"));
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
    });
    ASSERT_TRUE(UserInput::click(e->btnAddWaypoint));
    EXPECT_EQ(ModalScript::shownWindows(), QStringList{"frmWaypoint"});
    EXPECT_EQ(listed(), QStringList{"P11AB2  Parking Area (Parking Area)"});
    const GeoShapes::Point north = Projection::project({45, 9}, 0, 1000, Projection::Unit::Feet);
    EXPECT_NEAR(stored("select latitude from childwaypoints where code='P11AB2'"), north.lat, 2e-5);
    EXPECT_NEAR(stored("select longitude from childwaypoints where code='P11AB2'"), 9, 1e-9);
    EXPECT_NEAR(north.lat - 45, 0.3048 / (GeoShapes::kEarthRadiusKm * M_PI / 180), 1e-9);

    e->lstWaypoints->setCurrentRow(0);
    EXPECT_TRUE(e->btnDeleteWaypoint->isEnabled());
    ASSERT_TRUE(UserInput::click(e->btnDeleteWaypoint));
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(stored("select count(*) from childwaypoints"), 0);

    MenuBar1::item(QStringLiteral("EditUndo"))->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(listed(), QStringList{"P11AB2  Parking Area (Parking Area)"});
    EXPECT_EQ(stored("select count(*) from childwaypoints"), 1);
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty()) << ModalScript::shownTexts().join(" / ").toStdString();
}
