// The bounded reads of the details pane: each attribute number once (its
// first row), every known one and a few unknown ones; the first rows of the
// trackables and waypoints with the count of the rest.
#include "CoreTest.h"
#include "core/database/Attributes.h"
#include "core/database/DetailsRows.h"
#include "core/database/tvDatabase.h"

namespace {

struct DetailsRowsTest : CoreLibraryTest {
    void run(const QString &sql)
    {
        lib().connection().execute(sql);
        ASSERT_FALSE(lib().connection().error()) << sql.toStdString() << lib().connection().errorMessage().toStdString();
    }
};

QString shown(const std::vector<CacheQueries::CacheAttribute> &rows)
{
    QStringList out;
    for (const CacheQueries::CacheAttribute &a : rows)
        out << QString::number(a.id) + (a.has ? "+" : "-");
    return out.join(' ');
}

} // namespace

TEST_F(DetailsRowsTest, EachAttributeOnceEveryKnownOneAndAFewUnknownOnes)
{
    const int dogs = Attributes::ids().front();
    const int last = Attributes::ids().back();
    ASSERT_FALSE(Attributes::known(9000));
    // A known number repeated with other values, 25 unknown numbers (one of
    // them twice), then a known one after them all.
    QString values = QStringLiteral("('GC1', %1, 0), ('GC1', %1, 1), ('GC1', %1, 1)").arg(dogs);
    for (int i = 0; i < 25; ++i)
        values += QStringLiteral(", ('GC1', %1, 1)").arg(9000 + i);
    values += QStringLiteral(", ('GC1', 9000, 0), ('GC1', %1, 1), ('GC2', 9100, 1)").arg(last);
    run("insert into cacheattributes (gcid, attrid, inc) values " + values);
    ASSERT_TRUE(lib().connection().commit());

    const auto got = DetailsRows::attributes(lib().connection(), "GC1");
    ASSERT_TRUE(got);
    QString expected = QString::number(dogs) + "-";
    for (int i = 0; i < DetailsRows::kMostUnknownAttributes; ++i)
        expected += QStringLiteral(" %1+").arg(9000 + i);
    expected += QStringLiteral(" %1+").arg(last);
    EXPECT_EQ(shown(got->rows), expected);
    EXPECT_EQ(got->more, 25 - DetailsRows::kMostUnknownAttributes);

    const auto none = DetailsRows::attributes(lib().connection(), "GC3");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->rows.empty());
    EXPECT_EQ(none->more, 0);
}

TEST_F(DetailsRowsTest, TheFirstRowsOfTrackablesAndWaypointsAndTheCountOfTheRest)
{
    run("with recursive n(i) as (select 0 union all select i+1 from n where i<4) "
        "insert into travelbugs (gcid, tbid, ref, name) select 'GC1', i, 'TB' || i, 'Bug ' || i from n");
    // The user's own waypoint comes after the imported ones, whenever it was made.
    run("insert into childwaypoints (code, parent, name, usermade) values ('OWN', 'GC1', 'Mine', 1), "
        "('S1', 'GC1', 'One', 0), ('S2', 'GC1', 'Two', 0), ('X1', 'GC2', 'Other', 0)");
    ASSERT_TRUE(lib().connection().commit());
    const struct {
        int most;
        const char *bugs;
        qint64 bugsMore;
        const char *waypoints;
        qint64 waypointsMore;
    } cases[] = {
        {2, "TB0 TB1", 3, "S1 S2", 1},
        {3, "TB0 TB1 TB2", 2, "S1 S2 OWN", 0},
        {5, "TB0 TB1 TB2 TB3 TB4", 0, "S1 S2 OWN", 0},
        {300, "TB0 TB1 TB2 TB3 TB4", 0, "S1 S2 OWN", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.most);
        const auto bugs = DetailsRows::travelBugs(lib().connection(), "GC1", c.most);
        ASSERT_TRUE(bugs);
        QStringList refs;
        for (const CacheQueries::TravelBug &b : bugs->rows)
            refs << b.ref;
        EXPECT_EQ(refs.join(' '), c.bugs);
        EXPECT_EQ(bugs->more, c.bugsMore);
        const auto waypoints = DetailsRows::childWaypoints(lib().connection(), "GC1", c.most);
        ASSERT_TRUE(waypoints);
        QStringList codes;
        for (const CacheQueries::ChildWaypoint &w : waypoints->rows)
            codes << w.code;
        EXPECT_EQ(codes.join(' '), c.waypoints);
        EXPECT_EQ(waypoints->more, c.waypointsMore);
    }
    const auto none = DetailsRows::travelBugs(lib().connection(), "GC2");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->rows.empty());
    EXPECT_EQ(none->more, 0);
    EXPECT_TRUE(recorder.notices.isEmpty());
}
