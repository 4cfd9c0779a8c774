// Plan Tour as a user takes it: a list shown, Tools > Plan Tour..., Plan,
// the tour read in its table, its day sheet saved, Apply, and Edit > Undo.
#include "ToolsFixture.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTableWidgetItem>

#include "core/Library.h"
#include "core/database/Columns.h"
#include "gui/app/MenuBar1.h"
#include "gui/shown/Shown.h"
#include "gui/tools/frmPlanTour.h"
#include "workspace/Commands.h"

struct PlanTourWindowTest : ToolsTest {};

namespace {

void click(QPushButton *b)
{
    ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
}

QStringList tourColumn()
{
    QStringList out;
    auto rs = tvDatabase::db->select(QStringLiteral(
        "select i.gcid || '=' || ifnull(i.tour, '-') from cacheinlists i join cachelistkeys k on "
        "k.cachekeyid=i.cachekeyid where k.cachelistname='Day' order by i.gcid"));
    for (; rs && !rs->eof(); rs->moveNext())
        out << rs->idxField(1);
    return out;
}

} // namespace

TEST_F(PlanTourWindowTest, APlannedTourBecomesTheListsOrderAndUndoTakesItBack)
{
    LibrarySettings s = shownLibrary()->settings();
    s.home = GeoShapes::Point{50.7, 7.1};
    shownLibrary()->setSettings(s);
    addCache("GC3", "Third", "50.7", "7.13", {"difficulty=1", "terrain=1"});
    addCache("GC1", "First", "50.7", "7.11", {"difficulty=1", "terrain=1"});
    addCache("GC2", "Second", "50.7", "7.12", {"difficulty=1", "terrain=1"});
    ASSERT_TRUE(Commands::makeList(*shownLibrary(), "Day", {"GC3", "GC1", "GC2"}).done);
    show("Day");

    ASSERT_TRUE(MenuBar1::dispatch(QStringLiteral("ToolsPlanTour")));
    frmPlanTour *f = WindowAccessor::existing<frmPlanTour>();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    EXPECT_EQ(f->lblList->text(), "Day");
    EXPECT_FALSE(f->btnApply->isEnabled());

    click(f->btnPlan);
    ASSERT_EQ(f->tblTour->rowCount(), 3);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(f->tblTour->item(r, 1)->text(), QStringLiteral("GC%1").arg(r + 1));
    EXPECT_EQ(f->tblTour->item(0, 4)->text().left(1), "E");   // east from home
    EXPECT_TRUE(f->lblSummary->text().startsWith("3 caches, ")) << f->lblSummary->text().toStdString();
    EXPECT_EQ(f->lstLeftOut->count(), 0);

    // Save Day Sheet...: the plan shown, as a page where the user saves it.
    const QString sheet = home.path() + "/day.html";
    ModalScript::clear();
    ModalScript::queueFile(sheet);
    click(f->btnSheet);
    EXPECT_EQ(ModalScript::lastShown(), "The day sheet of 3 caches is in " + sheet + ".");
    QFile page(sheet);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray html = page.readAll();
    EXPECT_LT(html.indexOf("<td class=\"code\">GC1</td>"), html.indexOf("<td class=\"code\">GC2</td>"));
    EXPECT_LT(html.indexOf("<td class=\"code\">GC2</td>"), html.indexOf("<td class=\"code\">GC3</td>"));
    EXPECT_GT(html.indexOf("<td class=\"code\">GC1</td>"), 0);

    click(f->btnApply);
    EXPECT_EQ(tourColumn(), QStringList({"GC1=1", "GC2=2", "GC3=3"}));
    // The main list's "Tour" column shows the numbers, and none once undone.
    const auto shownNumbers = [this] {
        const int tour = Columns::position(Columns::Id::Tour);
        QStringList out;
        for (int r = 0; r < w->CoordList->rowCount(); ++r)
            out << w->CoordList->cell(r, 0) + '=' + w->CoordList->cell(r, tour);
        out.sort();
        return out;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownNumbers() == QStringList({"GC1=1", "GC2=2", "GC3=3"}); }))
        << shownNumbers().join(", ").toStdString();
    ASSERT_TRUE(MenuBar1::dispatch(QStringLiteral("EditUndo")));
    EXPECT_EQ(tourColumn(), QStringList({"GC1=-", "GC2=-", "GC3=-"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownNumbers() == QStringList({"GC1=", "GC2=", "GC3="}); }))
        << shownNumbers().join(", ").toStdString();

    // 36 minutes: the first cache only (two legs of 0.7 km, 21 minutes, and 10 minutes there).
    f->numHours->setValue(0.6);
    click(f->btnPlan);
    ASSERT_EQ(f->tblTour->rowCount(), 1);
    EXPECT_EQ(f->lstLeftOut->count(), 2);
    EXPECT_TRUE(f->lstLeftOut->item(0)->text().startsWith("GC2 Second: needs ")) << f->lstLeftOut->item(0)->text().toStdString();

    // A start that is no place: said in a message, nothing to apply.
    f->txtFrom->setText("nowhere at all");
    click(f->btnPlan);
    EXPECT_EQ(ModalScript::lastShown(), "\"nowhere at all\" is neither a position nor a cache of the library.");
    EXPECT_EQ(f->tblTour->rowCount(), 0);
    EXPECT_FALSE(f->btnApply->isEnabled());
}

TEST_F(PlanTourWindowTest, TheSelectionOrACircleIsPlannedAndMinutesEditedChangeTheDayUntilUndone)
{
    LibrarySettings s = shownLibrary()->settings();
    s.home = GeoShapes::Point{50.7, 7.1};
    shownLibrary()->setSettings(s);
    addCache("GC1", "First", "50.7", "7.11", {"difficulty=1", "terrain=1"});
    addCache("GC2", "Second", "50.7", "7.12", {"difficulty=1", "terrain=1"});
    addCache("GC3", "Third", "50.7", "7.13", {"difficulty=1", "terrain=1"});
    ASSERT_TRUE(Commands::makeList(*shownLibrary(), "Day", {"GC1", "GC2", "GC3"}).done);
    show("Day");
    select("GC1");
    w->CoordList->setSelected(int(codes().indexOf("GC2")), true);

    ASSERT_TRUE(MenuBar1::dispatch(QStringLiteral("ToolsPlanTour")));
    frmPlanTour *f = WindowAccessor::existing<frmPlanTour>();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    const auto planned = [&] {
        QStringList out;
        for (int r = 0; r < f->tblTour->rowCount(); ++r)
            out << f->tblTour->item(r, 1)->text();
        return out;
    };
    f->cboCaches->setCurrentIndex(1);
    click(f->btnPlan);
    EXPECT_EQ(planned(), QStringList({"GC1", "GC2"}));

    // 54 minutes: out to GC2 and back is 42 minutes walking and 20 at the caches; GC1 alone fits.
    f->numHours->setValue(0.9);
    click(f->btnPlan);
    EXPECT_EQ(planned(), QStringList({"GC1"}));
    // No time at GC1: both fit, planned again as the edit is made.
    const QRect cell = f->tblTour->visualItemRect(f->tblTour->item(0, 6));
    QTest::mouseDClick(f->tblTour->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // The keys go where the focus is: the cell's editor once it opens.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "0");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The day is planned again once the table has left its editor.
    for (int i = 0; i < 100 && f->tblTour->rowCount() != 2; ++i)
        QTest::qWait(20);
    EXPECT_EQ(planned(), QStringList({"GC1", "GC2"})) << ModalScript::lastShown().toStdString();
    EXPECT_EQ(f->tblTour->item(0, 6)->text(), "0");
    ASSERT_TRUE(MenuBar1::dispatch(QStringLiteral("EditUndo")));
    click(f->btnPlan);
    EXPECT_EQ(planned(), QStringList({"GC1"}));
    EXPECT_EQ(f->tblTour->item(0, 6)->text(), "10");

    // A circle of half a kilometre round GC3.
    f->numHours->setValue(0);
    f->cboCaches->setCurrentIndex(2);
    f->txtCentre->setText("N 50 42.000 E 007 07.800");
    f->numRadius->setValue(0.5);
    click(f->btnPlan);
    EXPECT_EQ(planned(), QStringList({"GC3"}));
    // After the plan, the parking of GC3 is offered as the start.
    EXPECT_EQ(f->cboParking->count(), 1);
    tvDatabase::db->execute("insert into childwaypoints (code, parent, name, type, symbol, latitude, longitude) values "
                            "('PK3', 'GC3', 'Parking Area', 'Waypoint|Parking Area', 'Parking Area', 50.71, 7.13)");
    tvDatabase::db->commit();
    click(f->btnPlan);
    ASSERT_EQ(f->cboParking->count(), 2);
    f->cboParking->setFocus();
    QTest::keyClick(f->cboParking, Qt::Key_Down);
    EXPECT_EQ(f->txtFrom->text(), "PK3");
    click(f->btnPlan);
    EXPECT_EQ(planned(), QStringList({"GC3"}));
    EXPECT_EQ(f->tblTour->item(0, 4)->text().left(1), "S");   // south from the parking
}

