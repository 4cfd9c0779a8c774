#include <gtest/gtest.h>

#include "CoreTest.h"
#include "TestLibrary.h"
#include "core/database/Columns.h"
#include "core/edits/CacheEdits.h"
#include "workspace/CacheListModel.h"
#include "workspace/Commands.h"
#include "workspace/ShownList.h"

namespace {

// A cache as a row of the window's list: its code, name, stored coordinates and every cell.
QString rowText(const QString &code, const QString &name, const QString &latitude, const QString &longitude,
                const QStringList &cells)
{
    return QStringList{code, name, latitude, longitude, cells.join('|')}.join('#');
}

// The rows the window's list shows for the list and search: a model of every
// column filled by the shown list, as the window fills it.
QStringList windowRows(const QString &list, const QString &search)
{
    CacheListModel model;
    model.showEveryColumn();
    ShownList shown(&model);
    shown.setLibrary(&lib());
    EXPECT_TRUE(shown.show(list, search));
    QStringList rows;
    for (int r = 0; r < model.rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < model.columns(); ++c)
            cells << model.cell(r, c);
        rows << rowText(QString::fromUtf8(model.codeAt(r)), model.cell(r, int(Columns::Id::Name)),
                        QString::fromUtf8(model.storeValue(r, QLatin1String("latitude"))),
                        QString::fromUtf8(model.storeValue(r, QLatin1String("longitude"))), cells);
    }
    return rows;
}

// More caches than one slice of the command's fill holds, with the values
// the list counts per cache on some of them (logs, finds, companion
// waypoints, attributes, a list a refresh left them out of, a challenge).
struct ListCachesTest : CoreLibraryTest {
    void SetUp() override
    {
        CoreLibraryTest::SetUp();
        const char *const rows[] = {
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 5000) "
            "insert into waypoints (waypointid, gcid, name, type, size, latitude, longitude, difficulty, terrain, "
            "foundstatus, symbol, owner, date, favpoints, usernote) "
            "select i, 'GC' || i, 'Cache ' || i, case i % 3 when 0 then 'Traditional Cache' when 1 then "
            "'Unknown Cache' else 'Multi-cache' end, 'Small', 45 + i / 1000.0, 9 - i / 2000.0, 1 + i % 9 / 2.0, "
            "1 + i % 5, 'Not Found', 'Geocache', 'o' || i % 7, '2020-01-' || (10 + i % 20), i % 50, "
            "case when i % 11 = 0 then 'bring a torch' end from n",
            "insert into logs (logid, gcid, foundType, FoundBy, FoundDate, FoundNote) select waypointid, gcid, "
            "case when waypointid % 2 = 0 then 'Found it' else 'Write note' end, 'bob', "
            "'2024-0' || (1 + waypointid % 9) || '-1' || (waypointid % 10), 'x' from waypoints where waypointid % 3 <> 1",
            "insert into childwaypoints (code, parent, usermade) select 'PK' || waypointid, gcid, 0 from waypoints "
            "where waypointid % 4 = 0",
            "insert into cacheattributes (gcid, attrid, inc) select gcid, 24, waypointid % 2 from waypoints "
            "where waypointid % 5 = 0",
            "insert into cacheListKeys (cachekeyid, cachelistname, smart, liveupdate) values (1, 'Query', 0, 0)",
            "insert into cacheInLists (gcid, cachekeyid, notinrefresh) select gcid, 1, waypointid % 2 from waypoints "
            "where waypointid % 6 = 0",
        };
        for (const char *sql : rows) {
            lib().connection().execute(sql);
            ASSERT_FALSE(lib().connection().error()) << sql << lib().connection().errorMessage().toStdString();
        }
        ASSERT_TRUE(lib().connection().commit());
        ASSERT_TRUE(CacheEdits::setCorrectedCoordinates(lib(), "GC4321", 45.6, 9.3));
    }
};

// The command gives the rows of the window's list, cell for cell, in its
// order, for a whole library read slice after slice, a list and a search.
TEST_F(ListCachesTest, TheCommandGivesTheWindowsRowsCellForCell)
{
    const struct {
        const char *list, *search;
    } cases[] = {{"All", ""}, {"Query", ""}, {"All", "Cache 12"}, {"Query", "o3"}, {"All", "no cache says this"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.list) + " / " + c.search);
        QStringList given;
        QStringList codes;
        const Outcome withCells = Commands::listCaches(lib(), c.list, c.search, true, [&](const Commands::ListedCache &l) {
            given << rowText(l.code, l.name, l.latitude, l.longitude, l.cells);
        });
        EXPECT_TRUE(withCells.done);
        EXPECT_EQ(given, windowRows(c.list, c.search));
        // Without the cells (only the values the plain listing prints are
        // read), the same caches with the same code, name and coordinates.
        const Outcome plain = Commands::listCaches(lib(), c.list, c.search, false, [&](const Commands::ListedCache &l) {
            EXPECT_TRUE(l.cells.isEmpty());
            codes << rowText(l.code, l.name, l.latitude, l.longitude, {});
        });
        EXPECT_TRUE(plain.done);
        EXPECT_EQ(codes.size(), given.size());
        for (int i = 0; i < codes.size() && i < given.size(); ++i)
            EXPECT_TRUE(given[i].startsWith(codes[i])) << codes[i].toStdString() << " / " << given[i].toStdString();
    }
    EXPECT_EQ(count("select count(*) from waypoints"), 5000);
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join(" | ").toStdString();

    // A list the library does not hold gives nothing and says so.
    int given = 0;
    const Outcome none = Commands::listCaches(lib(), "Nowhere", "", true, [&](const Commands::ListedCache &) { ++given; });
    EXPECT_FALSE(none.done);
    EXPECT_EQ(given, 0);
    EXPECT_TRUE(none.messages.value(0).contains("There is no list named \"Nowhere\""));
}

} // namespace
