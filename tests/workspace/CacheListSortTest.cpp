#include <gtest/gtest.h>

#include "CoreTest.h"
#include "core/database/CacheQueries.h"
#include "core/database/Columns.h"
#include "core/platform/NumberText.h"
#include "workspace/CacheListFill.h"
#include "workspace/CacheListModel.h"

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

} // namespace
