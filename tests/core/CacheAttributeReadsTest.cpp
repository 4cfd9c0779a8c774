// What the details pane reads of a cache's attributes and trackables.
#include <QStringList>
#include <gtest/gtest.h>

#include "CoreTest.h"
#include "core/database/CacheQueries.h"
#include "core/database/tvDatabase.h"

namespace {

struct CacheAttributeReads : CoreLibraryTest {
    void SetUp() override
    {
        CoreLibraryTest::SetUp();
        // Rows of two caches interleaved, as a refresh of one of them leaves them.
        exec("insert into cacheattributes(gcid,attrid,inc) values ('GC1ATT',24,1),('GC2OTH',1,1),('GC1ATT',1,0),"
             "('GC1ATT',69,1),('GC1ATT',200,0)");
        // Trackable names with & and <> check that the reads hand text back unescaped; the commit
        // comes before any test reads the rows.
        exec("insert into travelbugs(gcid,tbid,ref,name) values ('GC1ATT','4711','TB1A2B3','Rusty the Robot'),"
             "('GC2OTH','12','TB0012','Elsewhere'),('GC1ATT','815','TB9XYZ','Ducks & <Drakes>')");
        lib().connection().commit();
    }
    static void exec(const char *sql)
    {
        lib().connection().execute(QString::fromLatin1(sql));
        // An ASSERT in a void helper only returns from the helper, so a failed statement is
        // reported but the test body still runs on.
        ASSERT_FALSE(lib().connection().error()) << lib().connection().errorMessage().toStdString();
    }
    static QStringList attributesOf(const QString &code)
    {
        QStringList out;
        // A failed read is flagged by EXPECT_TRUE, and value_or turns it into an empty list so the
        // comparison still runs; each row becomes its number plus + or -, e.g. attribute 1 with
        // has false gives "1-".
        const auto rows = CacheQueries::attributes(lib(), code);
        EXPECT_TRUE(rows);
        for (const CacheQueries::CacheAttribute &a : rows.value_or(std::vector<CacheQueries::CacheAttribute>()))
            out << QString::number(a.id) + (a.has ? "+" : "-");
        return out;
    }
    static QStringList bugsOf(const QString &code)
    {
        QStringList out;
        const auto rows = CacheQueries::travelBugs(lib(), code);
        EXPECT_TRUE(rows);
        for (const CacheQueries::TravelBug &b : rows.value_or(std::vector<CacheQueries::TravelBug>()))
            out << b.tbid + "|" + b.ref + "|" + b.name;
        return out;
    }
};

TEST_F(CacheAttributeReads, ACacheGetsItsOwnRowsInTheFilesOrder)
{
    // GC1ATT's rows come back in insertion order, 24, 1, 69, 200, even though a GC2OTH row lies
    // between them.
    EXPECT_EQ(attributesOf("GC1ATT"), QStringList({"24+", "1-", "69+", "200-"}));
    EXPECT_EQ(attributesOf("GC2OTH"), QStringList({"1+"}));
    EXPECT_EQ(bugsOf("GC1ATT"), QStringList({"4711|TB1A2B3|Rusty the Robot", "815|TB9XYZ|Ducks & <Drakes>"}));
    EXPECT_EQ(bugsOf("GC2OTH"), QStringList({"12|TB0012|Elsewhere"}));
    // A cache without any, and a code that only looks alike.
    EXPECT_TRUE(attributesOf("GC3NON").isEmpty());
    // The lowercase code finds nothing, so the match on the cache code is case-sensitive.
    EXPECT_TRUE(bugsOf("gc1att").isEmpty());
    // Successful reads, even ones that find no rows, tell the user nothing.
    EXPECT_TRUE(recorder.notices.isEmpty());
}

TEST_F(CacheAttributeReads, AFailedReadIsToldAndGivesNothing)
{
    // With both tables gone each select fails; each call returns an empty optional and tells one
    // notice, in call order, that starts with "Error: " and the query's text.
    exec("drop table cacheattributes");
    exec("drop table travelbugs");
    EXPECT_FALSE(CacheQueries::attributes(lib(), "GC1ATT"));
    EXPECT_FALSE(CacheQueries::travelBugs(lib(), "GC1ATT"));
    const QStringList told = recorder.texts();
    ASSERT_EQ(told.size(), 2);
    EXPECT_TRUE(told[0].startsWith("Error: select attrid,inc from cacheattributes")) << told[0].toStdString();
    EXPECT_TRUE(told[1].startsWith("Error: select tbid,ref,name from travelbugs")) << told[1].toStdString();
}

} // namespace
