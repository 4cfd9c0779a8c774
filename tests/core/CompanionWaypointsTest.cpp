// A pocket query's companion file ("<name>-wpts.gpx") holds the caches'
// additional waypoints: parking, stages, finals. They are stored beside their
// cache, never as caches, make no list, and a new file replaces what an
// earlier one brought.
#include <QDir>
#include <QFile>

#include "CoreTest.h"
#include "core/database/CacheQueries.h"
#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"

namespace {

struct CompanionWaypoints : CoreLibraryTest {
    QString pq(const QString &name) const { return testDataPath(QStringLiteral("library/pocketquery/") + name); }

    // A cache's additional waypoints as "code|name|type|symbol|lat|lon|comment|usermade".
    static QStringList children(const QString &parent)
    {
        QStringList out;
        const auto rows = CacheQueries::childWaypoints(lib(), parent);
        EXPECT_TRUE(rows);
        for (const CacheQueries::ChildWaypoint &c : rows.value_or(std::vector<CacheQueries::ChildWaypoint>())) {
            EXPECT_EQ(c.parent, parent);
            out << QStringList{c.code, c.name, c.type, c.symbol, c.latitude, c.longitude, c.comment,
                               c.usermade ? "user" : "file"}
                       .join('|');
        }
        return out;
    }
    static QStringList childCodes(const QString &parent)
    {
        QStringList out;
        const auto rows = CacheQueries::childWaypoints(lib(), parent);
        EXPECT_TRUE(rows);
        for (const CacheQueries::ChildWaypoint &c : rows.value_or(std::vector<CacheQueries::ChildWaypoint>()))
            out << c.code;
        return out;
    }
    std::string told() const { return recorder.texts().join(" | ").toStdString(); }
};

TEST_F(CompanionWaypoints, APocketQueryZipStoresTheWaypointsBesideTheirCaches)
{
    import(copyFixture("library/pocketquery.zip"));
    EXPECT_TRUE(recorder.notices.isEmpty()) << told();
    // The caches only, in the one list of the cache file.
    EXPECT_EQ(codes(), QStringList({"GC1PQ01", "GC1PQ02", "GC1PQ03"}));
    EXPECT_EQ(lists(), QStringList{"Weekly query"});   // the query's name, from its file
    EXPECT_EQ(members("Weekly query"), codes());

    EXPECT_EQ(children("GC1PQ01"),
              QStringList({"PK1PQ01|Parking Area|Waypoint|Parking Area|Parking Area|47.371|8.537|Free on weekends.|file",
                           // The GSAK extension names its cache.
                           "TRAILHD|Trailhead|Waypoint|Trailhead|Trailhead|47.372|8.539|Start of the lake path.|file"}));
    EXPECT_EQ(children("GC1PQ02"),
              QStringList({"S11PQ02|Stage 1: first bridge|Waypoint|Physical Stage|Physical Stage|47.381|8.541|Count the "
                           "rivets: A.|file",
                           "S21PQ02|Stage 2: second bridge|Waypoint|Physical Stage|Physical Stage|47.382|8.542|Count "
                           "the rivets: B.|file",
                           "FN1PQ02|Final Location|Waypoint|Final Location|Final Location|47.383|8.543|N 47° 2A.BBB E "
                           "008° 3B.AAA|file"}));
    EXPECT_TRUE(children("GC1PQ03").isEmpty());
    // A waypoint whose cache is not in the library is kept for when it comes.
    EXPECT_EQ(childCodes("GCZZZ99"), QStringList{"PKZZZ99"});
    EXPECT_EQ(count("select count(*) from childwaypoints"), 6);
}

TEST_F(CompanionWaypoints, TheFileIsKnownByItsNameOpenedAloneOrInAFolder)
{
    // Alone, in any case of its name: no list, no cache, no question.
    import(copyFixture("library/pocketquery/9876543-wpts.gpx", "Weekly-WPTS.GPX"));
    EXPECT_TRUE(recorder.notices.isEmpty()) << told();
    EXPECT_TRUE(lists().isEmpty());
    EXPECT_TRUE(codes().isEmpty());
    EXPECT_EQ(count("select count(*) from childwaypoints"), 6);
    EXPECT_EQ(childCodes("GC1PQ02"), QStringList({"S11PQ02", "S21PQ02", "FN1PQ02"}));

    // In a folder with its cache file: the same rows, not doubled.
    const QString folder = home() + "/pq";
    QDir().mkpath(folder);
    for (const char *name : {"9876543.gpx", "9876543-wpts.gpx"})
        ASSERT_TRUE(QFile::copy(pq(name), folder + "/" + name));
    import(folder);
    EXPECT_EQ(recorder.duplicateQuestions, 0);
    EXPECT_EQ(lists(), QStringList{"Weekly query"});   // the query's name, from its file
    EXPECT_EQ(codes(), QStringList({"GC1PQ01", "GC1PQ02", "GC1PQ03"}));
    EXPECT_EQ(count("select count(*) from childwaypoints"), 6);
    EXPECT_EQ(childCodes("GC1PQ01"), QStringList({"PK1PQ01", "TRAILHD"}));
}

TEST_F(CompanionWaypoints, ANewFileReplacesTheImportedWaypointsAndKeepsTheUsersOwn)
{
    import(copyFixture("library/pocketquery.zip"));
    // The user's own waypoint for the multi, and one for a cache the new file does not mention.
    lib().connection().execute("insert into childwaypoints (code,parent,name,type,latitude,longitude,usermade) values "
                            "('MY1PQ02','GC1PQ02','My guess','Waypoint|Final Location',47.39,8.55,1),"
                            "('MY1PQ03','GC1PQ03','Bench','Waypoint|Reference Point',47.1,8.1,1)");
    ASSERT_TRUE(lib().connection().commit());

    // Next week the second stage has gone and the final has moved.
    QFile f(pq("9876543-wpts.gpx"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray next = f.readAll();
    const int from = next.indexOf("  <wpt lat=\"47.382000\"");
    next.remove(from, next.indexOf("</wpt>", from) + 7 - from);
    next.replace("<wpt lat=\"47.383000\" lon=\"8.543000\">", "<wpt lat=\"47.384000\" lon=\"8.544000\">");
    import(writeFile("9876543-wpts.gpx", next));

    EXPECT_TRUE(recorder.notices.isEmpty()) << told();
    EXPECT_EQ(childCodes("GC1PQ02"), QStringList({"S11PQ02", "FN1PQ02", "MY1PQ02"}));
    const CacheQueries::ChildWaypoint final = CacheQueries::childWaypoints(lib(), "GC1PQ02")->at(1);
    EXPECT_EQ(final.latitude + " " + final.longitude, "47.384 8.544");
    EXPECT_EQ(children("GC1PQ02").last(), "MY1PQ02|My guess|Waypoint|Final Location||47.39|8.55||user");
    EXPECT_EQ(childCodes("GC1PQ03"), QStringList{"MY1PQ03"});
    EXPECT_EQ(childCodes("GC1PQ01"), QStringList({"PK1PQ01", "TRAILHD"}));
    EXPECT_EQ(count("select count(*) from childwaypoints"), 7);
    EXPECT_EQ(lists(), QStringList{"Weekly query"});   // the query's name, from its file
}

TEST_F(CompanionWaypoints, ASkippedCacheKeepsItsWaypoints)
{
    import(copyFixture("library/pocketquery.zip"));
    const QStringList before = children("GC1PQ02");
    ASSERT_EQ(before.size(), 3);

    // Next week's query, in a folder: the multi's second stage has gone, and a
    // new file brings the cache and a stage in one file, after it.
    QFile f(pq("9876543-wpts.gpx"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray next = f.readAll();
    const int from = next.indexOf("  <wpt lat=\"47.382000\"");
    next.remove(from, next.indexOf("</wpt>", from) + 7 - from);
    const QString folder = home() + "/week2";
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::copy(pq("9876543.gpx"), folder + "/9876543.gpx"));
    QFile wpts(folder + "/9876543-wpts.gpx");
    ASSERT_TRUE(wpts.open(QIODevice::WriteOnly));
    wpts.write(next);
    wpts.close();
    // Skipped, the caches keep their waypoints as they were.
    recorder.answerDuplicate(DuplicateQuestion::SkipDuplicates);
    import(folder);
    EXPECT_EQ(recorder.duplicateQuestions, 1);
    EXPECT_EQ(children("GC1PQ02"), before);

    QByteArray oneFile;
    {
        QFile cache(pq("9876543.gpx"));
        ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
        oneFile = cache.readAll();
    }
    oneFile.replace("</gpx>", "  <wpt lat=\"47.389000\" lon=\"8.549000\"><name>S31PQ02</name><desc>Stage 3</desc>"
                              "<type>Waypoint|Physical Stage</type></wpt>\n</gpx>");
    ThreadParseGPX::of(lib())->duplicateAnswer = DuplicateQuestion::NotAsked;
    recorder.answerDuplicate(DuplicateQuestion::SkipDuplicates);
    import(writeFile("again.gpx", oneFile));
    EXPECT_EQ(children("GC1PQ02"), before);
    EXPECT_EQ(codes(), QStringList({"GC1PQ01", "GC1PQ02", "GC1PQ03"}));

    // Replaced, they take the file's.
    ThreadParseGPX::of(lib())->duplicateAnswer = DuplicateQuestion::NotAsked;
    recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
    import(writeFile("again.gpx", oneFile));
    EXPECT_EQ(childCodes("GC1PQ02"), QStringList{"S31PQ02"});
    EXPECT_EQ(codes(), QStringList({"GC1PQ01", "GC1PQ02", "GC1PQ03"}));
}

} // namespace
