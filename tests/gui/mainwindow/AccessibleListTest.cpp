// The cache list with an accessibility client attached, as a screen reader
// attaches: it reads the list's cells through the table's accessible
// interface and keeps what it read. Sorting stays fluid and keeps the
// selection and the current row on their caches.
#include "MainWindowFixture.h"

#include <QAccessible>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTest>

namespace {

// Rows of the list; the client reads every cell of each.
constexpr int kCaches = 6000;

struct AccessibleListTest : MainWindowTest {
    void SetUp() override
    {
        MainWindowTest::SetUp();
        auto insert = tvDatabase::db->prepare(QStringLiteral(
            "insert into waypoints (waypointid,gcid,name,latitude,longitude) values (?,?,?,?,?)"));
        for (int i = 1; i <= kCaches; ++i) {
            insert->bindInt(1, i);
            insert->bindText(2, QStringLiteral("GC%1").arg(i, 5, 10, QLatin1Char('0')));
            // Names in another order than the codes: "Cache 0007", "Cache 1006", ...
            insert->bindText(3, QStringLiteral("Cache %1").arg((i * 7919) % kCaches, 4, 10, QLatin1Char('0')));
            insert->bind(4, 45.0 + i / 10000.0);
            insert->bind(5, 9.0);
            ASSERT_TRUE(insert->exec()) << tvDatabase::db->errorMessage().toStdString();
        }
        insert.reset();
        ASSERT_TRUE(tvDatabase::db->commit());
        w->show();
        show(QStringLiteral("All"));
        ASSERT_EQ(w->CoordList->rowCount(), kCaches);
        QAccessible::setActive(true);
    }
    void TearDown() override { QAccessible::setActive(false); }

    QAccessibleTableInterface *table() const
    {
        QAccessibleInterface *view = QAccessible::queryAccessibleInterface(w->CoordList);
        return view ? view->tableInterface() : nullptr;
    }
    // The client reads the cells of these rows and keeps them.
    QStringList read(int fromRow, int toRow, int column) const
    {
        QStringList column0;
        QAccessibleTableInterface *t = table();
        for (int r = fromRow; t && r <= toRow; ++r)
            for (int c = 0; c < t->columnCount(); ++c)
                if (QAccessibleInterface *cell = t->cellAt(r, c)) {
                    const QString text = cell->text(QAccessible::Name);
                    if (c == column)
                        column0 << text;
                }
        return column0;
    }
    QString codeAt(int row) const { return w->CoordList->cell(row, 0); }
    void clickHeading(int column)
    {
        QHeaderView *header = w->CoordList->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 4, header->height() / 2));
        QCoreApplication::processEvents();
    }
};

TEST_F(AccessibleListTest, ASortKeepsTheSelectionAndTheClientReadsTheNewOrder)
{
    const int name = column("Name");
    ASSERT_GE(name, 0);
    // Three caches selected, the current one among them.
    CacheListBox *list = w->CoordList;
    list->setListIndex(10);
    list->setSelected(4000, true);
    list->setSelected(20, true);
    const QStringList selected{codeAt(10), codeAt(20), codeAt(4000)};
    ASSERT_EQ(list->selectedCount(), 3);
    // The client has read the whole table.
    ASSERT_EQ(read(0, kCaches - 1, 0).size(), kCaches);

    clickHeading(name);
    ASSERT_EQ(list->sortedColumn(), name);
    QStringList names;
    for (int r = 0; r < 5; ++r)
        names << list->cell(r, name);
    EXPECT_EQ(names, QStringList({"Cache 0000", "Cache 0001", "Cache 0002", "Cache 0003", "Cache 0004"}));
    // The selection and the current row went with their caches.
    QStringList selectedNow;
    for (int r = 0; r < list->rowCount(); ++r)
        if (list->selected(r))
            selectedNow << codeAt(r);
    selectedNow.sort();
    EXPECT_EQ(selectedNow, selected);
    EXPECT_EQ(codeAt(list->currentIndex().row()), selected.first());
    EXPECT_EQ(codeAt(list->listIndex()), selected.first());
    EXPECT_TRUE(w->txtDescription->toPlainText().startsWith(list->cell(list->listIndex(), name)));
    // The client reads the rows as they are now.
    EXPECT_EQ(read(0, 4, name), names);

    // Sorted back the other way, read again, then once more.
    clickHeading(name);
    EXPECT_EQ(list->cell(0, name), QStringLiteral("Cache %1").arg(kCaches - 1, 4, 10, QLatin1Char('0')));
    EXPECT_EQ(codeAt(list->listIndex()), selected.first());
    EXPECT_EQ(list->selectedCount(), 3);
    EXPECT_EQ(read(0, 0, name), QStringList({list->cell(0, name)}));
}

} // namespace
