/*
 * Checks CacheListBox on its own, without the main window. makeList builds a three-column list
 * with headings, marks the "Distance" column as numeric and bulk-fills it with setRows, and
 * column() reads one column top to bottom. The tests compare the bulk fill with the row-by-row
 * fill and check the headings and widths as single texts. They also check that sorts go by number
 * or by case-ignoring text and keep equal rows in place, that the selection follows its rows, that
 * a header click reports before it sorts, and that the row tint depends only on the row index.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QSignalSpy>

#include "gui/mainwindow/CacheListBox.h"
#include "workspace/CacheListModel.h"

namespace {

// Three columns: a code, a name and a number.
std::unique_ptr<CacheListBox> makeList(const std::vector<QStringList> &rows)
{
    auto list = std::make_unique<CacheListBox>();
    list->setColumnCount(3);
    list->setHeadings(QStringLiteral("GC Code\tName\tDistance"));
    // The predicate holds the list by reference and asks for the heading at call time, so the
    // column that sorts as a number follows the headings rather than a fixed index; the lambda
    // must not outlive the list.
    list->setNumericColumn([&l = *list](int c) { return l.heading(c) == QLatin1String("Distance"); });
    // setRows takes the vector by move, so the const input is copied first and the copy is handed
    // over.
    std::vector<QStringList> copy = rows;
    list->setRows(std::move(copy));
    return list;
}

// Reads column c of every row in the current display order; the sort tests compare orders of codes
// with it.
QStringList column(const CacheListBox &list, int c)
{
    QStringList out;
    for (int r = 0; r < list.rowCount(); ++r)
        out.append(list.cell(r, c));
    return out;
}

} // namespace

TEST(CacheListBox, BulkFillAndOldStyleFillHoldTheSameCells)
{
    // Non-ASCII text, an empty cell, a 3000-character cell and an empty last cell, each expected
    // back unchanged from both kinds of fill.
    const std::vector<QStringList> rows = {
        {"GC1", "Café am Fluß", "1.5"},
        {"GC2", "", "22"},
        {"GC3", QString(3000, QChar('x')), ""},
    };
    auto bulk = makeList(rows);

    // The row-by-row fill: addRow takes the code, then setCell fills the other two columns of the
    // row lastIndex points at.
    CacheListBox old;
    old.setColumnCount(3);
    for (const QStringList &r : rows) {
        old.addRow(r.at(0));
        for (int c = 1; c < 3; ++c)
            old.setCell(old.lastIndex(), c, r.at(c));
    }
    ASSERT_EQ(bulk->rowCount(), 3);
    ASSERT_EQ(old.rowCount(), 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(bulk->cell(r, c), rows[size_t(r)].at(c));
            EXPECT_EQ(old.cell(r, c), rows[size_t(r)].at(c));
        }
    // Outside the list every cell reads empty.
    EXPECT_EQ(bulk->cell(3, 0), QString());
    EXPECT_EQ(bulk->cell(0, 7), QString());
    EXPECT_EQ(bulk->cell(-1, 0), QString());

    // A row given fewer cells than columns reads the missing ones as empty.
    bulk->beginFill();
    bulk->appendRow({"GC9"});
    bulk->endFill();
    EXPECT_EQ(bulk->rowCount(), 1);
    EXPECT_EQ(bulk->cell(0, 0), "GC9");
    EXPECT_EQ(bulk->cell(0, 2), "");

    bulk->deleteAllRows();
    EXPECT_EQ(bulk->rowCount(), 0);
    EXPECT_EQ(bulk->lastIndex(), -1);
}

TEST(CacheListBox, HeadingsAndWidthsAsOneText)
{
    auto list = makeList({});
    QSignalSpy byUser(list.get(), &CacheListBox::columnResizedByUser);
    EXPECT_EQ(list->headings(), "GC Code\tName\tDistance");
    EXPECT_EQ(list->heading(1), "Name");

    // The widths text may contain spaces and reads back without them; a width of 0 hides column 1,
    // and a later non-zero width shows it again.
    list->setColumnWidths(QStringLiteral("94, 0,120"));
    EXPECT_EQ(list->columnWidths(), "94,0,120");
    EXPECT_TRUE(list->isColumnHidden(1));
    EXPECT_EQ(list->columnWidthActual(1), 0);
    list->setColumnWidths(QStringLiteral("94,50,120"));
    EXPECT_FALSE(list->isColumnHidden(1));
    EXPECT_EQ(list->columnWidths(), "94,50,120");
    EXPECT_EQ(byUser.count(), 0);   // widths set from code are not the user's
    // A resize made through the header counts as the user's, unlike the two setColumnWidths calls
    // above, so the spy sees exactly one.
    list->header()->resizeSection(2, 140);
    EXPECT_EQ(byUser.count(), 1);

    // Headings of more columns than the list has widen it.
    list->setHeadings(QStringLiteral("a\tb\tc\td"));
    EXPECT_EQ(list->columnCount(), 4);
}

TEST(CacheListBox, SortsNumbersAsNumbersAndTextIgnoringCase)
{
    auto list = makeList({
        {"GC1", "beta", "10.5"},
        {"GC2", "Alpha", "9.25"},
        {"GC3", "gamma", "abc"},     // no number: sorts as 0
        {"GC4", "alpha", "-3"},
    });
    struct Case {
        int column;
        int direction;
        QStringList codes;
    };
    // Traced on column 2 ascending: -3 (GC4), "abc" read as 0 (GC3), 9.25 (GC2), 10.5 (GC1);
    // descending is the reverse, which leaves GC1, GC2, GC3, GC4.
    const Case cases[] = {
        {2, 1, {"GC4", "GC3", "GC2", "GC1"}},
        {2, -1, {"GC1", "GC2", "GC3", "GC4"}},
        // Equal texts keep their present order (GC2 before GC4 after the sort above reversed them).
        {1, 1, {"GC2", "GC4", "GC1", "GC3"}},
        {1, -1, {"GC3", "GC1", "GC2", "GC4"}},
    };
    // The cases run in order on the same list, each starting from the order the previous sort
    // left, so the stable-order cases depend on this sequence.
    for (const Case &c : cases) {
        list->setSortedColumn(c.column);
        list->setColumnSortDirection(c.column, c.direction);
        list->sort();
        EXPECT_EQ(column(*list, 0), c.codes) << "column " << c.column << " direction " << c.direction;
    }
}

TEST(CacheListBox, SortKeysFollowChangedCellsAndSelectionFollowsRows)
{
    auto list = makeList({{"GC1", "a", "3"}, {"GC2", "b", "2"}, {"GC3", "c", "1"}});
    list->setSortedColumn(2);
    list->setColumnSortDirection(2, 1);
    // Ascending by distance: 1 (GC3), 2 (GC2), 3 (GC1).
    list->sort();
    EXPECT_EQ(column(*list, 0), QStringList({"GC3", "GC2", "GC1"}));

    // A rewritten cell sorts by its new value.
    list->setCell(0, 2, QStringLiteral("9"));
    list->setSelected(0, true);   // GC3
    list->sort();
    EXPECT_EQ(column(*list, 0), QStringList({"GC2", "GC1", "GC3"}));
    // The selection moved with GC3 from row 0 to row 2, and it is also the current index.
    EXPECT_TRUE(list->selected(2));
    EXPECT_FALSE(list->selected(0));
    EXPECT_EQ(list->listIndex(), 2);
    EXPECT_EQ(list->selectedCount(), 1);

    // Removing GC2 at row 0 shifts the selected GC3 up to row 1.
    list->removeRow(0);
    EXPECT_EQ(column(*list, 0), QStringList({"GC1", "GC3"}));
    EXPECT_TRUE(list->selected(1));
    list->setListIndex(-1);
    EXPECT_EQ(list->listIndex(), -1);
}

TEST(CacheListBox, HeaderClickTogglesDirectionAndReportsItFirst)
{
    auto list = makeList({{"GC1", "b", "1"}, {"GC2", "a", "2"}});
    QList<int> seen;
    // headerPressed fires before the sort. The handler records the direction already set for the
    // click and checks that row 0 still holds the order from before the click: GC1 first, then
    // GC2, which the first sort left there.
    QObject::connect(list.get(), &CacheListBox::headerPressed, [&](int c) {
        seen.append(list->columnSortDirection(c));
        EXPECT_EQ(list->cell(0, 0), seen.size() == 1 ? "GC1" : "GC2");   // not sorted yet
    });
    // The first click sorts column 1 ascending, so "a" (GC2) comes before "b" (GC1); the second
    // click on the same column reverses it.
    emit list->header()->sectionClicked(1);
    EXPECT_EQ(column(*list, 0), QStringList({"GC2", "GC1"}));
    emit list->header()->sectionClicked(1);
    EXPECT_EQ(column(*list, 0), QStringList({"GC1", "GC2"}));
    EXPECT_EQ(seen, QList<int>({1, -1}));
    EXPECT_EQ(list->sortedColumn(), 1);
}

TEST(CacheListBox, RowsAreTintedByIndexAlone)
{
    auto list = makeList({{"GC1", "", ""}, {"GC2", "", ""}, {"GC3", "", ""}});
    const CacheListModel *m = list->listModel();
    // Even rows get (239, 242, 246) and odd rows white, whatever the column and the cell text.
    EXPECT_EQ(m->data(m->index(0, 1), Qt::BackgroundRole).value<QColor>(), QColor(239, 242, 246));
    EXPECT_EQ(m->data(m->index(1, 1), Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 255));
    EXPECT_EQ(m->data(m->index(2, 0), Qt::BackgroundRole).value<QColor>(), QColor(239, 242, 246));
}
