/*
 * Exercises the column chooser against the main window fixture by driving its rows, buttons and
 * radio boxes, then checking the list's column widths, resize flags and preferences. The fixture
 * seeds two caches and a home point, keeps widths for "Name" and "Hint", shows "All", opens the
 * chooser instance, and deletes it after each test. The helpers find a heading's row by its place
 * in kHeadings and tick rows with Space, as a user would. They also send a WindowActivate event,
 * which the tests use to make the chooser reread the current state and drop edits not yet applied.
 */
#include "core/database/Columns.h"
#include "MainWindowFixture.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <cmath>
#include <limits>

#include "gui/mainwindow/ColumnSelect.h"

namespace {

// These are the headings of the first Columns::ListCount columns, in order. row() and setWidth()
// index into this list, so its order must match both the chooser rows and the comma-separated
// widths text.
const QStringList kHeadings = {"GC Code", "Latitude", "Longitude", "Elevation", "Name", "Short Description",
                               "Long Description", "URL", "Hint", "Difficulty", "Terrain", "Placed By", "Owner",
                               "State", "Country", "Size", "Type", "Status", "Symbol", "Distance"};

// The window shows "All" (two caches, home 45 N 9 E) with every column 100
// wide but "Name" (286) and "Hint" (hidden); the chooser is shown.
struct ColumnSelectTest : MainWindowTest {
    ColumnSelect *chooser = nullptr;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        Preferences::settings().prefHomeLat = 45.0;
        Preferences::settings().prefHomeLong = 9.0;
        addCache(QStringLiteral("GC100"), QStringLiteral("Bridge"), 45.1, 9.0);
        addCache(QStringLiteral("GC200"), QStringLiteral("Oak"), 46.0, 9.0);
        tvDatabase::db->commit();
        // The widths are kept before the list is shown, so both the list and the chooser start
        // from them. A width of 0 is how "Hint" starts hidden.
        setWidth("Name", 286);
        setWidth("Hint", 0);
        w->show();
        show(QStringLiteral("All"));
        chooser = ColumnSelect::instance();
        chooser->show();
    }
    // Deleting the chooser between tests stops state carrying over from one test to the next
    // through the single instance.
    void TearDown() override { delete WindowAccessor::existing<ColumnSelect>(); }

    // Edits the kept widths text and then applies it, so the kept and shown widths agree. For
    // example, setWidth("Hint", 0) replaces entry 8 with "0".
    void setWidth(const QString &heading, int width)
    {
        QStringList widths = Columns::widthsText(w->CoordList->keptWidths()).split(',');
        widths[kHeadings.indexOf(heading)] = QString::number(width);
        w->CoordList->keepWidths(widths.join(','));
        w->CoordList->setColumnWidths(w->CoordList->keptWidths());
    }
    // Reads the actual width through the fixture's column(), while row() uses the heading's index
    // in kHeadings.
    int width(const QString &heading) const { return w->CoordList->columnWidthActual(column(heading)); }
    int row(const QString &heading) const { return int(kHeadings.indexOf(heading)); }
    // Ticks or clears a row's box as the keyboard does (Space on the row).
    void toggle(const QString &heading)
    {
        QTreeWidgetItem *item = chooser->CoList->topLevelItem(row(heading));
        chooser->CoList->setCurrentItem(item);
        QTest::keyClick(chooser->CoList, Qt::Key_Space);
    }
    // Collects headings in row order, so comparisons against expected lists depend on that order
    // too.
    QStringList checkedHeadings() const
    {
        QStringList out;
        for (int r = 0; r < chooser->rowCount(); ++r)
            if (chooser->rowChecked(r))
                out.append(chooser->rowHeading(r));
        return out;
    }
    // Sends the activation event directly, so the check does not depend on the window system
    // giving the chooser focus.
    void activate()
    {
        QEvent activation(QEvent::WindowActivate);
        QApplication::sendEvent(chooser, &activation);
    }
    void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
};

} // namespace

// Hint is the only unticked row because its kept width is 0. The move buttons stay hidden.
TEST_F(ColumnSelectTest, EveryColumnIsListedWithItsStateAndTheChooserIsOneWindow)
{
    EXPECT_EQ(chooser->windowTitle(), "Select Displayed Columns");
    EXPECT_EQ(chooser->size(), QSize(333, 403));
    EXPECT_FALSE(chooser->isModal());
    // The twenty first, then the columns of today.
    ASSERT_EQ(chooser->rowCount(), Columns::AllListCount);
    QStringList headings;
    for (int r = 0; r < chooser->rowCount(); ++r)
        headings.append(chooser->rowHeading(r));
    EXPECT_EQ(headings, Columns::allHeadings());
    EXPECT_EQ(headings.mid(0, Columns::ListCount), kHeadings);
    QStringList expected = kHeadings;
    expected.removeAll("Hint");
    EXPECT_EQ(checkedHeadings(), expected);
    EXPECT_FALSE(chooser->btnMoveUp->isVisible());
    EXPECT_FALSE(chooser->btnMoveDown->isVisible());
    EXPECT_EQ(ColumnSelect::instance(), chooser);

    // Changes not applied are dropped when the chooser is next activated.
    toggle("Hint");
    toggle("Name");
    EXPECT_TRUE(chooser->rowChecked(row("Hint")));
    EXPECT_FALSE(chooser->rowChecked(row("Name")));
    // Both unapplied toggles are dropped, and the ticks again follow the widths.
    activate();
    EXPECT_EQ(checkedHeadings(), expected);

    // The close box ends this chooser; the next one is new.
    chooser->close();
    // The chooser is only gone once deferred deletes are processed, so they are flushed before
    // exists() is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(WindowAccessor::exists<ColumnSelect>());
}

// Hint goes from 0 to 100 while Name keeps 286, so a column shown again takes 100 here.
TEST_F(ColumnSelectTest, ApplyShowsTheTickedColumnsAndHidesTheOthers)
{
    toggle("Hint");    // hidden -> shown
    toggle("Owner");   // shown -> hidden
    click(chooser->btnApply);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(width("Hint"), 100);
    EXPECT_EQ(width("Owner"), 0);
    EXPECT_EQ(width("Name"), 286) << "a shown column keeps its width";
    EXPECT_FALSE(w->CoordList->columnResizable(column("Owner")));
    EXPECT_TRUE(w->CoordList->columnResizable(column("Hint")));
    EXPECT_EQ(w->CoordList->headings().split('\t').mid(0, Columns::ListCount), kHeadings);
    const QStringList kept = w->CoordList->keptWidths().split(',');
    EXPECT_EQ(kept.value(row("Owner")), "0");
    EXPECT_EQ(kept.value(row("Hint")), "100");

    // The widths reach the preferences file at its next save.
    const QString widths = w->CoordList->keptWidths();
    // After Apply the kept widths equal the widths the list reports.
    EXPECT_EQ(widths, w->CoordList->columnWidths());
    ASSERT_TRUE(Preferences::SavePreferences());
    QFile file(Preferences::preferencesFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The twenty's widths, as the file has always kept them.
    const QString twenty = widths.split(',').mid(0, Columns::ListCount).join(',');
    // Only the first ListCount entries are searched for in the saved file.
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(twenty)) << twenty.toStdString();

    // OK applies as well, then hides the chooser; Cancel undoes nothing.
    toggle("Owner");
    // OK applies the pending Owner tick, so Owner returns to 100. Cancel, with nothing pending,
    // changes nothing.
    click(chooser->btnOk);
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(width("Owner"), 100);
    chooser->show();
    click(chooser->btnCancel);
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(width("Owner"), 100);
    EXPECT_EQ(width("Hint"), 100);
}

TEST_F(ColumnSelectTest, TheCacheCodeColumnCannotBeHiddenHere)
{
    // Each case gives GC Code's width before, whether its row is ticked at Apply, and the width
    // expected after. Clearing never hides the column: {100, false} stays 100. Ticking a hidden
    // column shows it at 100, while a visible one keeps its width, e.g. 140.
    struct Case {
        int before;
        bool tick;
        int after;
    } cases[] = {{100, false, 100}, {0, false, 0}, {0, true, 100}, {140, true, 140}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << (c.tick ? " ticked" : " cleared"));
        setWidth("GC Code", c.before);
        // Activation makes row 0 reflect the width just set.
        activate();
        if (chooser->rowChecked(0) != c.tick)
            toggle("GC Code");
        ASSERT_EQ(chooser->rowChecked(0), c.tick);
        click(chooser->btnApply);
        EXPECT_EQ(width("GC Code"), c.after);
        activate();
        // After reactivation the tick follows whether the width is above 0.
        EXPECT_EQ(chooser->rowChecked(0), c.after > 0);
    }
}

TEST_F(ColumnSelectTest, ClearAllSelectAllAndDefault)
{
    click(chooser->btnClearAll);
    EXPECT_TRUE(checkedHeadings().isEmpty());
    click(chooser->btnApply);
    // The loop starts at column 1 because GC Code stays at 100, as the previous test shows.
    for (int c = 1; c < w->CoordList->columnCount(); ++c) {
        EXPECT_EQ(w->CoordList->columnWidthActual(c), 0) << c;
        EXPECT_FALSE(w->CoordList->columnResizable(c)) << c;
    }
    EXPECT_EQ(width("GC Code"), 100);

    // Default only ticks the boxes; Cancel leaves the list as it was.
    click(chooser->btnDefaultSetup);
    EXPECT_EQ(checkedHeadings(), QStringList({"GC Code", "Name", "Difficulty", "Terrain", "Placed By", "Country", "Type",
                                              "Status", "Symbol"}));
    click(chooser->btnCancel);
    EXPECT_EQ(width("Name"), 0);

    chooser->show();
    // Select All ticks every heading, including those past the first twenty. Apply then shows each
    // column at 100, Name included, since its width was 0 after Clear All.
    click(chooser->btnSelectAll);
    EXPECT_EQ(checkedHeadings(), Columns::allHeadings());
    click(chooser->btnApply);
    for (int c = 0; c < w->CoordList->columnCount(); ++c)
        EXPECT_EQ(w->CoordList->columnWidthActual(c), 100) << c;
}

TEST_F(ColumnSelectTest, TheUnitFollowsTheFactorAndApplyWritesExactlyOneOfTwo)
{
    // Factors 2.0 and 1.609 select kilometres and are written back as 1.609. Factors 1.05, 1.1 and
    // NaN select miles and are written back as 1.0.
    struct Case {
        double factor;
        bool km;
        double written;
    } cases[] = {{2.0, true, 1.609},
                 {1.609, true, 1.609},
                 {1.05, false, 1.0},
                 {1.1, false, 1.0},
                 {std::numeric_limits<double>::quiet_NaN(), false, 1.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.factor);
        // The factor is set before activation so that the radio boxes are read from it.
        Preferences::settings().prefDisplayUnits = c.factor;
        activate();
        EXPECT_EQ(chooser->rdoKilo->isChecked(), c.km);
        EXPECT_EQ(chooser->rdoMiles->isChecked(), !c.km);
        click(chooser->btnApply);
        EXPECT_EQ(Preferences::settings().prefDisplayUnits, c.written);
    }

    // Kilometres: the shown list is rebuilt with its distances in the new unit.
    Preferences::settings().prefDisplayUnits = 1.0;
    activate();
    // Distance is made visible so that its cell can be read.
    setWidth("Distance", 100);
    const int oak = int(codes().indexOf("GC200"));
    const QString miles = w->CoordList->cell(oak, column("Distance"));
    // Picking the radio box alone leaves the factor at 1.0.
    click(chooser->rdoKilo);
    EXPECT_FALSE(chooser->rdoMiles->isChecked());
    EXPECT_EQ(Preferences::settings().prefDisplayUnits, 1.0) << "written by Apply only";
    click(chooser->btnOk);
    // The list is rebuilt with the new unit only after OK, so the test waits before reading the
    // cell.
    settle();
    EXPECT_EQ(Preferences::settings().prefDisplayUnits, 1.609);
    const QString km = w->CoordList->cell(int(codes().indexOf("GC200")), column("Distance"));
    EXPECT_EQ(km, MainWindow::distanceText("46", "9", true));
    // The new text should be the miles value times 1.609, to within 0.01.
    EXPECT_NEAR(km.toDouble(), miles.toDouble() * 1.609, 0.01);
}

// Unlike the column ticks, the description box writes prefSepDesc as soon as it is clicked, and
// Cancel does not undo it.
TEST_F(ColumnSelectTest, TheDescriptionBoxIsSetAtOnce)
{
    Preferences::settings().prefSepDesc = false;
    activate();
    EXPECT_FALSE(chooser->chkSepDesc->isChecked());
    chooser->chkSepDesc->click();
    EXPECT_TRUE(Preferences::settings().prefSepDesc);
    click(chooser->btnCancel);
    EXPECT_TRUE(Preferences::settings().prefSepDesc);
}
