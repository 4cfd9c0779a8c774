#include <QCoreApplication>
#include <QItemSelectionModel>
#include <gtest/gtest.h>

#include "CoreTest.h"
#include "core/database/CacheQueries.h"
#include "core/database/Columns.h"
#include "core/platform/NumberText.h"
#include "workspace/CacheListFill.h"
#include "workspace/CacheListModel.h"
#include "workspace/ShownList.h"

#include <algorithm>

namespace {

// A library of many caches (their keys are made and sorted on several
// threads) whose names begin alike far beyond the first characters a key
// compares at once, or differ only in case or accents, or only after the
// characters a key keeps, or are empty or missing.
struct CacheListSortTest : CoreLibraryTest {
    static constexpr int kCaches = 45000;

    void SetUp() override
    {
        CoreLibraryTest::SetUp();
        const QString longName = QString(70, QChar('x'));
        lib().connection().execute(
            QStringLiteral(
                "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                "insert into waypoints (waypointid, gcid, name, difficulty, latitude, longitude) "
                "select i, 'GC' || i, "
                "case i % 9 when 0 then null when 1 then '' "
                "when 2 then 'Cache by the old ' || (i * 7919 % 53) "
                "when 3 then 'CACHE BY THE OLD ' || (i * 7919 % 53) "
                "when 4 then '%2' || (i * 31 % 17) "
                "when 5 then 'Br' || char(252) || 'cke ' || (i % 13) "
                "when 6 then 'BR' || char(220) || 'CKE ' || (i % 11) "
                "when 7 then char(946) || 'eta ' || (i * 13 % 29) "
                "else 'Lake ' || (i * 104729 % 1000) end, "
                "1 + (i * 37 % 9) / 2.0, 45 + (i % 100) / 100.0, 9 + (i % 77) / 77.0 from n")
                .arg(kCaches)
                .arg(longName));
        ASSERT_FALSE(lib().connection().error()) << lib().connection().errorMessage().toStdString();
        ASSERT_TRUE(lib().connection().commit());
    }

    // Each row of "All" in the statement's order: its code and the column's cell.
    static std::vector<std::pair<QString, QString>> statementRows(Columns::Id id)
    {
        bool built = false;
        std::vector<std::pair<QString, QString>> rows;
        for (auto rs = CacheQueries::listRows(lib(), "All", QString(), built); rs && !rs->atEnd(); rs->next())
            rows.emplace_back(rs->text(Columns::Id::Code), rs->text(id));
        return rows;
    }

    // The codes in the order the list has always given: stably sorted by the
    // column's text ignoring case, or by its number.
    static QStringList sortedCodes(const std::vector<std::pair<QString, QString>> &rows, bool numeric, bool descending)
    {
        struct Row {
            QString code, folded;
            double number;
        };
        std::vector<Row> keyed;
        for (const auto &row : rows)
            keyed.push_back({row.first, row.second.toCaseFolded(), NumberText::val(row.second)});
        const auto less = [numeric](const Row &a, const Row &b) {
            return numeric ? a.number < b.number : a.folded < b.folded;
        };
        std::stable_sort(keyed.begin(), keyed.end(),
                         [&](const Row &a, const Row &b) { return descending ? less(b, a) : less(a, b); });
        QStringList out;
        for (const Row &row : keyed)
            out << row.code;
        return out;
    }

    static QStringList shownCodes(const CacheListModel &model)
    {
        QStringList out;
        for (int r = 0; r < model.rows(); ++r)
            out << QString::fromUtf8(model.codeAt(r));
        return out;
    }
};

// A sort as the list's first rows are shown (the store still being read) and
// after: the order of a stable sort of the texts, in either direction.
TEST_F(CacheListSortTest, ManyRowsSortAsOneStableSortOfTheirTexts)
{
    const struct {
        Columns::Id id;
        bool numeric;
    } columns[] = {{Columns::Id::Name, false}, {Columns::Id::Difficulty, true}};
    for (const auto &c : columns) {
        const auto rows = statementRows(c.id);
        ASSERT_EQ(int(rows.size()), kCaches);
        for (const bool descending : {false, true}) {
            SCOPED_TRACE(Columns::sql(c.id).toStdString() + (descending ? " descending" : ""));
            CacheListModel model;
            model.setColumnCount(Columns::AllListCount);
            for (int col = 0; col < Columns::AllListCount; ++col)
                model.setHeading(col, Columns::heading(Columns::idAt(col)));
            const int column = Columns::position(c.id);
            CacheListFill fill(lib(), &model);
            ASSERT_TRUE(fill.startReading("All", QString(), column));
            fill.fillAll();
            ASSERT_EQ(model.rows(), kCaches);
            model.sortRows(column, descending);
            const QStringList expected = sortedCodes(rows, c.numeric, descending);
            EXPECT_EQ(shownCodes(model), expected);
            // Once every column is read, the keys are made of the store's cells.
            model.waitForStore();
            model.sortRows(column, !descending);
            model.sortRows(column, descending);
            EXPECT_EQ(shownCodes(model), expected);
        }
    }
}

// A library whose list, sorted by any column, has ties that straddle the
// rows shown first: a few caches without a name, a crowd of long names
// alike in the characters a key keeps at either end of the order, and
// names, dates and coordinates shared by a few caches each.
struct FirstRowsShownTest : CoreLibraryTest {
    static constexpr int kCaches = 2000;

    void SetUp() override
    {
        CoreLibraryTest::SetUp();
        lib().connection().execute(
            QStringLiteral(
                "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                "insert into waypoints (waypointid, gcid, name, type, size, difficulty, terrain, owner, placer, "
                "state, country, date, latitude, longitude, elevation) "
                "select i, 'GC' || (i * 7 % %1), "
                "case when i % 97 = 0 then null when i % 5 = 0 then '%2' || (i * 7 % 40) "
                "when i % 5 = 1 then '%3' || (i * 11 % 40) else 'Cache ' || (i * 7919 % 300) end, "
                "case i % 3 when 0 then 'Traditional Cache' when 1 then 'Unknown Cache' else 'Multi-cache' end, "
                "case i % 4 when 0 then 'Small' when 1 then 'Micro' when 2 then 'Regular' else 'Other' end, "
                "1 + (i * 37 % 9) / 2.0, 1 + (i * 17 % 9) / 2.0, 'owner ' || (i % 150), 'by ' || (i * 3 % 200), "
                "'State ' || (i % 30), 'Land ' || (i % 7), "
                "'20' || (10 + i % 15) || '-0' || (1 + i % 9) || '-1' || (i % 9) || 'T00:00:00', "
                "45 + (i * 7 % 1000) / 1000.0, 9 + (i * 13 % 997) / 997.0, i % 400 from n")
                .arg(kCaches)
                .arg(QString(70, QChar('a')), QString(70, QChar('z'))));
        ASSERT_FALSE(lib().connection().error()) << lib().connection().errorMessage().toStdString();
        ASSERT_TRUE(lib().connection().commit());
    }

    static QStringList codesOf(const CacheListModel &model, int rows)
    {
        QStringList out;
        for (int r = 0; r < rows; ++r)
            out << QString::fromUtf8(model.codeAt(r));
        return out;
    }
};

// "All" filled and sorted as the window shows it, by each column the list
// offers, either way: the rows shown first are those of the whole sort,
// before it is in; then every row is where the whole sort puts it, and the
// row selected meanwhile stays on its cache.
TEST_F(FirstRowsShownTest, TheRowsShownFirstAreThoseOfTheWholeSort)
{
    CacheListModel whole;
    whole.showEveryColumn();
    ShownList wholeShown(&whole);
    wholeShown.setLibrary(&lib());
    const QList<Columns::Id> sortedBehind = {Columns::Id::Name, Columns::Id::Latitude, Columns::Id::Owner,
                                             Columns::Id::Coordinates, Columns::Id::PlacedOn};
    for (int column = 1; column < Columns::AllListCount; ++column) {
        for (const bool descending : {false, true}) {
            SCOPED_TRACE((Columns::heading(Columns::idAt(column)) + (descending ? " descending" : "")).toStdString());
            ASSERT_TRUE(wholeShown.show("All"));
            whole.sortRows(column, descending);
            const QStringList expected = codesOf(whole, whole.rows());
            ASSERT_EQ(expected.size(), kCaches);

            CacheListModel model;
            model.showEveryColumn();
            model.setSortBehindFrom(0);
            QItemSelectionModel selection(&model);
            ShownList shown(&model);
            shown.setLibrary(&lib());
            shown.setSelectionModel(&selection);
            shown.setSortSource([=] { return ShownList::Sort{column, descending}; });
            shown.request("All", QString());
            shown.finishRefresh();
            ASSERT_EQ(model.rows(), kCaches);
            if (sortedBehind.contains(Columns::idAt(column))) {
                EXPECT_TRUE(model.sortPending());
            }
            const int first = CacheListModel::kFirstShownRows;
            EXPECT_EQ(codesOf(model, first), expected.mid(0, first));
            selection.setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            model.waitForSort();
            EXPECT_EQ(codesOf(model, model.rows()), expected);
            EXPECT_EQ(selection.currentIndex().row(), 0);
            EXPECT_EQ(shown.selectedCodes(), QStringList{expected.first()});
        }
    }
}

// A list filled again while the last one is still being sorted behind its
// rows: the new rows keep their own order, the old sort comes to nothing.
TEST_F(FirstRowsShownTest, AFillWhileTheSortRunsBehindKeepsItsOwnOrder)
{
    CacheListModel model;
    model.showEveryColumn();
    model.setSortBehindFrom(0);
    ShownList shown(&model);
    shown.setLibrary(&lib());
    ShownList::Sort sort{Columns::position(Columns::Id::Name), true};
    shown.setSortSource([&sort] { return sort; });
    shown.request("All", QString());
    shown.finishRefresh();
    ASSERT_TRUE(model.sortPending());
    sort = ShownList::Sort();   // the statement's order
    shown.request("All", QString());
    shown.finishRefresh();
    QCoreApplication::processEvents();   // what the old sort left to be done at the next turn
    EXPECT_FALSE(model.sortPending());
    QStringList statementOrder;
    bool built = false;
    for (auto rs = CacheQueries::listRows(lib(), "All", QString(), built); rs && !rs->atEnd(); rs->next())
        statementOrder << rs->text(Columns::Id::Code);
    EXPECT_EQ(codesOf(model, model.rows()), statementOrder);
}

} // namespace
