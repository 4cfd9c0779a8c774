// The cache list's columns of today and its two layouts, through the real
// start-up: View > Today's Columns and the chooser's layout buttons, the
// layout kept by the preferences over a new start, the cells of the new
// columns, and sorting by "Dist." (and the other new columns) by clicking
// their headings.
#include "MainWindowFixture.h"

#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QAbstractItemDelegate>
#include <QTest>
#include <QTreeWidget>

#include "core/database/Columns.h"
#include "gui/app/MenuBar1.h"
#include "gui/app/Pellow1.h"
#include "workspace/CacheListModel.h"
#include "gui/mainwindow/ColumnSelect.h"
#include "gui/shown/Shown.h"

namespace {

const QStringList kToday = {"Type", "GC Code", "Name", "D", "T", "Size", "Dist.", "Bearing", "Placed",
                            "Last Found", "Favorites"};

// Home at 0 N 0 E; five caches around it at known distances and bearings.
struct TodaysColumnsTest : MainWindowTest {
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Preferences::settings().prefHomeLat = 0;
        Preferences::settings().prefHomeLong = 0;
        Preferences::settings().prefDisplayUnits = 1.609;   // km
        // code, name, lat, lon: GC3 nearest, then GC1, GC5, GC2, GC4.
        addCache("GC1", "North", 0.2, 0.0, "favpoints=9");
        addCache("GC2", "East", 0.0, 0.5, "favpoints=100");
        addCache("GC3", "South West", -0.1, -0.1, "favpoints=10");
        addCache("GC4", "West", 0.0, -0.9, "date=2001-02-03T08:00:00");
        addCache("GC5", "South East", -0.3, 0.3, "usernote=parking by the barn");
        exec("update waypoints set type='Multi-cache', size='Micro', date='2004-08-01T07:00:00Z' where gcid='GC1'");
        exec("update waypoints set type='Traditional Cache', size='Regular', lastfound='2020-05-05 10:00:00', "
             "addedon='2019-01-01 00:00:00' where gcid='GC2'");
        exec("update waypoints set lastdnf='2021-01-01 10:00:00' where gcid='GC4'");
        addLog("GC1", "Found it", "Ann", "2022-03-04 00:00:00", "tftc");
        addLog("GC1", "Write note", "Bob", "2023-06-07 00:00:00", "note");
        addLog("GC3", "Found it", "Cid", "2010-01-01 00:00:00", "ok");
        exec("insert into childwaypoints (code,parent,name) values ('PK1','GC1','Parking'),('S1','GC1','Stage 1')");
        tvDatabase::db->commit();
        w->show();
        QApplication::setActiveWindow(w);
    }
    void TearDown() override { delete WindowAccessor::existing<ColumnSelect>(); }

    void exec(const QString &sql)
    {
        tvDatabase::db->execute(sql);
        ASSERT_FALSE(tvDatabase::db->error()) << tvDatabase::db->errorMessage().toStdString();
    }
    // The headings shown, in the order they show.
    QStringList shownHeadings() const
    {
        QStringList out;
        const QHeaderView *h = w->CoordList->header();
        for (int v = 0; v < h->count(); ++v) {
            const int c = h->logicalIndex(v);
            if (w->CoordList->columnWidthActual(c) > 0)
                out << w->CoordList->heading(c);
        }
        return out;
    }
    // The column of today with this heading (the last of that heading: "Type" and "Size" are there twice).
    int todayColumn(const QString &heading) const
    {
        for (int c = w->CoordList->columnCount() - 1; c >= 0; --c)
            if (w->CoordList->heading(c) == heading)
                return c;
        return -1;
    }
    QStringList cellsOf(int column) const
    {
        QStringList out;
        for (int r = 0; r < w->CoordList->rowCount(); ++r)
            out << w->CoordList->cell(r, column);
        return out;
    }
    QString cellOf(const QString &code, const QString &heading) const
    {
        for (int r = 0; r < w->CoordList->rowCount(); ++r)
            if (w->CoordList->cell(r, 0) == code)
                return w->CoordList->cell(r, todayColumn(heading));
        return QStringLiteral("<no row>");
    }
    // A click on the heading, where it shows.
    void clickHeading(int column)
    {
        QHeaderView *h = w->CoordList->header();
        const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
        settle();
    }
    QPushButton *chooserButton(const char *name) { return ColumnSelect::instance()->findChild<QPushButton *>(name); }
};

TEST_F(TodaysColumnsTest, AFirstStartShowsTheOriginalColumnsAndTheViewMenuSwitchesLayouts)
{
    show("All");
    // The test's start gives each of the twenty a width: no column of today shows.
    EXPECT_EQ(shownHeadings(), Columns::headings());
    const QStringList original = {"GC Code", "Name", "Owner", "Country", "Status", "Symbol", "Distance"};

    ASSERT_TRUE(MenuBar1::dispatch(QStringLiteral("ViewTodaysColumns")));
    settle();
    EXPECT_EQ(shownHeadings(), kToday);
    ASSERT_TRUE(MenuBar1::dispatch(QStringLiteral("ViewOriginalColumns")));
    settle();
    EXPECT_EQ(shownHeadings(), original);
    EXPECT_TRUE(w->CoordList->columnOrder().isEmpty());
}

TEST_F(TodaysColumnsTest, TheChoosersLayoutButtonsSwitchAndTheLayoutIsKeptForTheNextStart)
{
    show("All");
    ColumnSelect *chooser = ColumnSelect::instance();
    chooser->show();
    QPushButton *today = chooserButton("btnTodayLayout");
    ASSERT_NE(today, nullptr);
    EXPECT_EQ(today->text(), "Today's Columns");
    EXPECT_EQ(chooser->rowCount(), Columns::AllListCount);
    QTest::mouseClick(today, Qt::LeftButton);
    settle();
    EXPECT_EQ(shownHeadings(), kToday);
    // The chooser shows the layout's columns ticked (the rows of today after the twenty).
    QStringList ticked;
    for (int r = 0; r < chooser->rowCount(); ++r)
        if (chooser->rowChecked(r))
            ticked << chooser->rowHeading(r) + (r >= Columns::ListCount ? "*" : "");
    EXPECT_EQ(ticked, QStringList({"GC Code", "Name", "Type*", "D*", "T*", "Size*", "Dist.*", "Bearing*", "Placed*",
                                   "Last Found*", "Favorites*"}));
    // A column chosen beside the layout is kept with it.
    chooser->setRowChecked(Columns::position(Columns::Id::Note), true);
    QTest::mouseClick(chooser->btnOk, Qt::LeftButton);
    settle();
    EXPECT_EQ(shownHeadings(), kToday + QStringList({"Note"}));

    // The next start shows the same.
    startAgain();
    EXPECT_EQ(shownHeadings(), kToday + QStringList({"Note"}));

    // And back: the original layout, as a first start shows it.
    chooser = ColumnSelect::instance();
    chooser->show();
    QTest::mouseClick(chooserButton("btnOriginalLayout"), Qt::LeftButton);
    settle();
    EXPECT_EQ(shownHeadings(), QStringList({"GC Code", "Name", "Owner", "Country", "Status", "Symbol", "Distance"}));
}

TEST_F(TodaysColumnsTest, TheNewColumnsShowTheirValues)
{
    ASSERT_TRUE(MenuBar1::dispatch(QStringLiteral("ViewTodaysColumns")));
    show("All");
    EXPECT_EQ(cellOf("GC1", "Type"), "Multi-cache");
    EXPECT_EQ(cellOf("GC1", "Size"), "Micro");
    EXPECT_EQ(cellOf("GC1", "D"), "1.5");
    EXPECT_EQ(cellOf("GC1", "T"), "2.0");
    EXPECT_EQ(cellOf("GC1", "Coordinates"), QString::fromUtf8("N 00° 12.000 E 000° 00.000"));
    EXPECT_EQ(cellOf("GC1", "Bearing"), QString::fromUtf8("N ↑"));
    EXPECT_EQ(cellOf("GC4", "Bearing"), QString::fromUtf8("W ←"));
    EXPECT_EQ(cellOf("GC5", "Bearing"), QString::fromUtf8("SE ↘"));
    EXPECT_EQ(cellOf("GC1", "Placed"), "2004-08-01");
    // Last Found: the newest find of anyone, from the logs (a note is no find), or the user's own when it is
    // newer (a find without a log is a find all the same); Found by me: the user's own.
    EXPECT_EQ(cellOf("GC1", "Last Found"), "2022-03-04");
    EXPECT_EQ(cellOf("GC2", "Last Found"), "2020-05-05");
    EXPECT_EQ(cellOf("GC2", "Found by me"), "2020-05-05");
    EXPECT_EQ(cellOf("GC1", "Found by me"), "");
    EXPECT_EQ(cellOf("GC1", "Last Log"), "2023-06-07");
    EXPECT_EQ(cellOf("GC2", "Last Log"), "");
    EXPECT_EQ(cellOf("GC2", "Favorites"), "100");
    EXPECT_EQ(cellOf("GC1", "Waypoints"), "2");
    EXPECT_EQ(cellOf("GC5", "Note"), QString::fromUtf8("✎"));
    EXPECT_EQ(cellOf("GC1", "Note"), "");
    EXPECT_EQ(cellOf("GC2", "Added"), "2019-01-01");
    // 0.2 degrees of latitude on the program's sphere, in km with one decimal.
    EXPECT_EQ(cellOf("GC1", "Dist."), "22.2 km");
    // The type and size cells carry their pictures.
    CacheListModel *model = w->CoordList->listModel();
    EXPECT_FALSE(model->data(model->index(0, todayColumn("Type")), Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_FALSE(model->data(model->index(0, todayColumn("Size")), Qt::DecorationRole).value<QIcon>().isNull());
    // A cache searched for and not found carries the mark of that beside found and own: GC4 and GC3 are of one kind.
    const auto typePicture = [&](const QString &code) {
        for (int r = 0; r < w->CoordList->rowCount(); ++r)
            if (w->CoordList->cell(r, 0) == code)
                return model->data(model->index(r, todayColumn("Type")), Qt::DecorationRole).value<QIcon>().pixmap(16).toImage();
        return QImage();
    };
    ASSERT_EQ(cellOf("GC4", "Type"), cellOf("GC3", "Type"));
    EXPECT_FALSE(typePicture("GC3").isNull());
    EXPECT_NE(typePicture("GC4"), typePicture("GC3"));
    exec("update waypoints set lastdnf=null where gcid='GC4'");
    tvDatabase::db->commit();
    show("All");
    EXPECT_EQ(typePicture("GC4"), typePicture("GC3"));

    // A log written since: the next showing counts it (the counts are kept only while the library reads the same).
    addLog("GC2", "Found it", "Dee", "2024-01-02 00:00:00", "found");
    exec("insert into childwaypoints (code,parent,name) values ('FN1','GC1','Final')");
    tvDatabase::db->commit();
    show("All");
    EXPECT_EQ(cellOf("GC2", "Last Log"), "2024-01-02");
    EXPECT_EQ(cellOf("GC2", "Last Found"), "2024-01-02");
    EXPECT_EQ(cellOf("GC1", "Waypoints"), "3");

    // Miles when the preferences say so.
    Preferences::settings().prefDisplayUnits = 1.0;
    show("All");
    EXPECT_EQ(cellOf("GC1", "Dist."), "13.8 mi");
}

TEST_F(TodaysColumnsTest, ClickingAHeadingSortsByDistanceBearingNumberAndDate)
{
    ASSERT_TRUE(MenuBar1::dispatch(QStringLiteral("ViewTodaysColumns")));
    show("All");
    const int dist = todayColumn("Dist.");
    clickHeading(dist);
    EXPECT_EQ(codes(), QStringList({"GC3", "GC1", "GC5", "GC2", "GC4"}));
    clickHeading(dist);
    EXPECT_EQ(codes(), QStringList({"GC4", "GC2", "GC5", "GC1", "GC3"}));

    // Shown only through the chooser, each sorts by what it shows.
    ColumnSelect *chooser = ColumnSelect::instance();
    chooser->show();
    for (const Columns::Id id : {Columns::Id::Bearing, Columns::Id::LastLog, Columns::Id::Waypoints})
        chooser->setRowChecked(Columns::position(id), true);
    QTest::mouseClick(chooser->btnOk, Qt::LeftButton);
    settle();

    // Favorites as numbers: 9 before 10 before 100 (no value: 0 first).
    clickHeading(todayColumn("Favorites"));
    EXPECT_EQ(codes().mid(2), QStringList({"GC1", "GC3", "GC2"}));
    // Bearing by degrees: N (0), E (90), SE (135), SW (225), W (270).
    clickHeading(todayColumn("Bearing"));
    EXPECT_EQ(codes(), QStringList({"GC1", "GC2", "GC5", "GC3", "GC4"}));
    // Dates as dates: none first, then the oldest.
    clickHeading(todayColumn("Placed"));
    EXPECT_EQ(codes().mid(3), QStringList({"GC4", "GC1"}));
    clickHeading(todayColumn("Last Log"));
    EXPECT_EQ(codes().mid(3), QStringList({"GC3", "GC1"}));
    clickHeading(todayColumn("Waypoints"));
    EXPECT_EQ(codes().last(), "GC1");
}

} // namespace

namespace {

TEST_F(TodaysColumnsTest, ARowRewrittenAfterAnEditShowsItsNewValuesAndSortsByThem)
{
    ASSERT_TRUE(MenuBar1::dispatch(QStringLiteral("ViewTodaysColumns")));
    show("All");
    clickHeading(todayColumn("Dist."));
    ASSERT_EQ(codes().first(), "GC3");
    // GC4 moves next to home, gets another type, a note and a placed date.
    exec("update waypoints set latitude=0.01, longitude=0.0, type='Letterbox Hybrid', usernote='bring a stamp', "
         "date='2015-05-05T00:00:00' where gcid='GC4'");
    emit shownLibrary()->cachesWritten({{QStringLiteral("GC4")}, false, QString()});
    EXPECT_EQ(cellOf("GC4", "Type"), "Letterbox Hybrid");
    EXPECT_EQ(cellOf("GC4", "Dist."), "1.1 km");
    EXPECT_EQ(cellOf("GC4", "Bearing"), QString::fromUtf8("N ↑"));
    EXPECT_EQ(cellOf("GC4", "Placed"), "2015-05-05");
    EXPECT_EQ(cellOf("GC4", "Note"), QString::fromUtf8("✎"));
    // Sorted again, the rewritten cells count.
    clickHeading(todayColumn("Dist."));   // descending
    clickHeading(todayColumn("Dist."));   // ascending
    EXPECT_EQ(codes().first(), "GC4");
    clickHeading(todayColumn("Placed"));
    EXPECT_EQ(codes().last(), "GC4");
}

} // namespace

// An eight-character code with its icon is shown whole in the code cell of today's layout.
TEST_F(TodaysColumnsTest, TheCodeCellFitsAnEightCharacterCodeWithItsIcon)
{
    addCache("GCMWMWMW", "Widest", 0.1, 0.1);
    exec("update waypoints set type='Multi-cache', foundstatus='Found' where gcid='GCMWMWMW'");
    tvDatabase::db->commit();
    show("All");
    ASSERT_TRUE(MenuBar1::dispatch(QStringLiteral("ViewTodaysColumns")));
    settle();
    const int code = column("GC Code");
    ASSERT_GE(code, 0);
    ASSERT_TRUE(codes().contains("GCMWMWMW"));
    // What each row's cell asks for: its icon, its text and the margins around them.
    QStyleOptionViewItem option;
    option.initFrom(w->CoordList->viewport());
    option.font = w->CoordList->font();
    const QSize iconSize = w->CoordList->iconSize();
    option.decorationSize = iconSize.isValid() ? iconSize : QSize(16, 16);
    for (int r = 0; r < w->CoordList->rowCount(); ++r) {
        const QModelIndex cell = w->CoordList->model()->index(r, code);
        const int wanted = w->CoordList->itemDelegateForIndex(cell)->sizeHint(option, cell).width();
        EXPECT_GE(w->CoordList->columnWidth(code), wanted) << w->CoordList->cell(r, code).toStdString();
    }
}
