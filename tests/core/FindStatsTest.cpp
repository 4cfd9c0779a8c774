// The user's statistics from a hand-built My Finds file: 60 finds of 58
// caches (an event attended twice, a cache found again on a day a field
// note dates), the user's own logs known by name or finder number, the
// logs of others left out, two searches without a find; a streak across a
// leap day and one across a year's end. The figures below were counted by
// hand from the file.
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

#include "CoreTest.h"
#include "core/Library.h"
#include "core/edits/CacheEdits.h"
#include "core/export/FieldNotes.h"
#include "core/library/LibraryManager.h"
#include "core/smartlists/SmartListManager.h"
#include "core/stats/FindStats.h"
#include "core/stats/OwnLogs.h"

namespace {

struct MyFindsStats : CoreLibraryTest {
    void SetUp() override
    {
        CoreLibraryTest::SetUp();
        LibrarySettings s = lib().settings();
        s.finderId = "4711";
        lib().setSettings(s);
        import(copyFixture("stats/myfinds.gpx", "myfinds.gpx"));
        // Field notes: GCA001 found again on a leap day; GCH001 found; GCD001 on the day of its log (one find).
        const QString notes = writeFile("geocache_visits.txt", "GCA001,2020-02-29T09:15Z,Found it,\"Again\"\n"
                                                               "GCD001,2024-06-15T07:00Z,Found it,\"Log\"\n"
                                                               "GCH001,2025-11-30T09:15Z,Found it,\"Virtual\"\n");
        QString error;
        ASSERT_TRUE(FieldNotes::readFile(lib(), notes, QDateTime(QDate(2025, 12, 1), QTime(8, 0)), &error))
            << error.toStdString();
        // The editor's Found dates GCH002 on 2025-12-01.
        lib().setClock([] { return QDateTime(QDate(2025, 12, 1), QTime(10, 0)); });
        const auto stored = LibraryManager::FindWayPoint(lib(), "GCH002");
        ASSERT_TRUE(stored);
        ASSERT_TRUE(CacheEdits::saveCache(lib(), *stored, {{"foundstatus", "Found"}}));
    }
    static FindStats::Stats stats(const QString &list = QString())
    {
        FindStats::Options o;
        o.list = list;
        o.today = QDate(2025, 12, 14);
        o.home = GeoShapes::Point{47.0, 8.0};
        const std::optional<FindStats::Stats> s = FindStats::compute(lib(), o);
        EXPECT_TRUE(s);
        return s ? *s : FindStats::Stats();
    }
    static int dt(const FindStats::Stats &s, double d, double t)
    {
        return s.dt[std::size_t(FindStats::ratingIndex(d))][std::size_t(FindStats::ratingIndex(t))];
    }
};

TEST_F(MyFindsStats, TheFiguresAreThoseCountedByHand)
{
    // The file made one list of its own, with every cache of it.
    EXPECT_TRUE(lists().contains("myfinds.gpx"));
    EXPECT_EQ(members("myfinds.gpx").size(), 63);

    const FindStats::Stats s = stats();
    EXPECT_EQ(s.finds, 60);
    EXPECT_EQ(s.caches, 58);
    EXPECT_EQ(s.dnfs, 2);
    EXPECT_EQ(s.findDays, 48);
    ASSERT_TRUE(s.first && s.last);
    EXPECT_EQ(s.first->code, "GCA001");
    EXPECT_EQ(s.first->date, QDate(2019, 5, 4));
    EXPECT_EQ(s.first->moment, "2019-05-04T10:00:00Z");   // as written
    EXPECT_EQ(s.last->code, "GCH002");
    EXPECT_EQ(s.last->date, QDate(2025, 12, 1));
    EXPECT_EQ(s.perYear, (std::map<int, int>{{2019, 1}, {2020, 1}, {2022, 2}, {2023, 6}, {2024, 27}, {2025, 23}}));
    EXPECT_EQ(s.perMonth, (std::array<int, 12>{6, 10, 9, 3, 4, 15, 4, 1, 0, 0, 1, 7}));
    EXPECT_EQ(s.perWeekday, (std::array<int, 7>{8, 9, 6, 5, 5, 20, 7}));
    EXPECT_EQ(s.bestDay, QDate(2024, 6, 15));
    EXPECT_EQ(s.bestDayFinds, 12);
    // Ten days through 29 February 2024; the nine days across the year's end are shorter.
    EXPECT_EQ(s.longestStreak, 10);
    EXPECT_EQ(s.streakStart, QDate(2024, 2, 24));
    EXPECT_EQ(s.streakEnd, QDate(2024, 3, 4));
    // From the day after the leap-day find of 2020 to the day before 2022-03-15.
    EXPECT_EQ(s.longestGap, 744);
    EXPECT_EQ(s.gapStart, QDate(2020, 3, 1));
    EXPECT_EQ(s.gapEnd, QDate(2022, 3, 14));
    ASSERT_EQ(s.milestones.size(), 1u);
    EXPECT_EQ(s.milestones[0].code, "GCA001");

    // The grids.
    int dtFilled = 0, dtFinds = 0;
    for (const auto &row : s.dt)
        for (int n : row) {
            dtFilled += n > 0;
            dtFinds += n;
        }
    EXPECT_EQ(dtFilled, 14);
    EXPECT_EQ(dtFinds, 60);
    EXPECT_EQ(dt(s, 1, 1), 6);
    EXPECT_EQ(dt(s, 1.5, 1.5), 12);
    EXPECT_EQ(dt(s, 2, 1.5), 20);
    EXPECT_EQ(dt(s, 2, 2), 11);
    EXPECT_EQ(dt(s, 4.5, 1), 2);
    EXPECT_EQ(dt(s, 5, 5), 1);
    EXPECT_EQ(dt(s, 1, 3), 1);
    EXPECT_EQ(dt(s, 5, 4.5), 0);
    int calendarDays = 0;
    for (int n : s.calendar)
        calendarDays += n > 0;
    EXPECT_EQ(calendarDays, 45);
    EXPECT_EQ(s.calendar[59], 2);   // 29 February, in 2020 and 2024
    EXPECT_EQ(s.calendar[std::size_t(FindStats::calendarIndex(QDate(2024, 6, 15)))], 12);
    EXPECT_EQ(s.calendar[std::size_t(FindStats::calendarIndex(QDate(2023, 12, 31)))], 1);
    // Every month from May 2000 to December 2025; the cache placed in April 2000 is in no cell.
    EXPECT_EQ(s.placedMonthKeys.size(), 308);
    EXPECT_EQ(s.placedMonthKeys.first(), "2000-05");
    EXPECT_EQ(s.placedMonthKeys.last(), "2025-12");
    EXPECT_EQ(s.placedMonths.size(), 36u);
    EXPECT_EQ(s.placedMonths.at("2000-05"), 1);
    EXPECT_EQ(s.placedMonths.at("2001-03"), 2);
    EXPECT_EQ(s.placedMonths.count("2000-04"), 0u);
    EXPECT_EQ(s.placedOutOfRange, 1);   // the one of April 2000, said apart
    EXPECT_EQ(s.types, (std::map<QString, int>{{"Earthcache", 1}, {"Event Cache", 2}, {"Letterbox Hybrid", 2},
                                               {"Multi-cache", 2}, {"Traditional Cache", 41}, {"Unknown Cache", 10},
                                               {"Virtual Cache", 1}, {"Webcam Cache", 1}}));
    EXPECT_EQ(s.sizes,
              (std::map<QString, int>{{"Micro", 10}, {"Other", 3}, {"Regular", 2}, {"Small", 43}, {"Virtual", 2}}));
    EXPECT_EQ(s.countries, (std::map<QString, int>{{"Germany", 12}, {"Norway", 20}, {"Switzerland", 28}}));
    EXPECT_EQ(s.states, (std::map<QString, int>{{"Bayern", 12}, {"Bern", 9}, {"Oslo", 20}, {"Zurich", 19}}));
    EXPECT_EQ(s.owners, 16);   // "alice" and "Alice" are one
    ASSERT_GE(s.oldest.size(), 3u);
    EXPECT_EQ(s.oldest[0].code, "GCI002");
    EXPECT_EQ(s.oldest[1].code, "GCI001");
    EXPECT_EQ(s.oldest[2].code, "GCA001");
    ASSERT_FALSE(s.furthest.empty());
    EXPECT_EQ(s.furthest[0].code, "GCG020");
    EXPECT_NEAR(s.furthest[0].km, 1466, 15);
    // Attributes the caches found have (one that a cache explicitly has not does not count).
    EXPECT_EQ(s.attributes, (std::map<int, int>{{1, 1}, {6, 1}}));
}

// A "Didn't find it" of the field notes counts as a log of it counts, once:
// one on the day of the user's own log is that log's.
TEST_F(MyFindsStats, ADidNotFindOfTheFieldNotesCountsAsItsLogWould)
{
    const QString notes = writeFile("dnf_visits.txt", "GCZ001,2025-11-01T09:15Z,Didn't find it,\"Not today\"\n"
                                                      "GCZ002,2024-05-06T12:00Z,Didn't find it,\"Same day\"\n");
    QString error;
    ASSERT_TRUE(FieldNotes::readFile(lib(), notes, QDateTime(QDate(2025, 12, 1), QTime(9, 0)), &error))
        << error.toStdString();
    EXPECT_EQ(stats().dnfs, 3);
    EXPECT_EQ(stats("myfinds.gpx").dnfs, 3);
}

// The user's own logs are looked up in the indexes of the finder's number and
// name, and the days marked by hand read from their own indexes, never by
// reading every log or every cache (a library kept for years holds millions
// of logs); a library of an earlier version gains the indexes when it is
// opened (and loses one that another leads with), and the figures stay those
// counted by hand.
TEST_F(MyFindsStats, TheOwnLogsAndMarksAreReadThroughIndexesWhichAnEarlierLibraryGainsAtOpen)
{
    for (const char *index : {"logs_finderid", "logs_finder", "waypoints_lastfound", "waypoints_lastdnf"})
        lib().connection().execute(QStringLiteral("drop index %1").arg(index));
    // An earlier library kept the logs' codes alone, which the index of their codes and days leads with.
    lib().connection().execute("create index logs_gcid on logs (gcid)");
    const LibrarySettings settings = lib().settings();
    ASSERT_TRUE(TestLibrary::open(lib().connection().databaseFile(), settings));
    EXPECT_EQ(count("select count(*) from sqlite_master where name='logs_gcid'"), 0);
    // The statistics' reading of the logs, the found marks' (joined to the caches) and the marks'.
    const struct {
        QString statement;
        const char *uses;   // the indexes the plan names
    } forms[] = {{"select logid from logs where " + OwnLogs::ownCondition("logs"), "logs_finderid logs_finder"},
                 {"select l.logid from logs l join waypoints w on w.gcid=l.gcid where " + OwnLogs::ownCondition("l"),
                  "logs_finderid logs_finder waypoints_gcid"},
                 {"select gcid,lastfound from waypoints where ifnull(lastfound,'')<>''", "waypoints_lastfound"},
                 {"select gcid,lastdnf from waypoints where ifnull(lastdnf,'')<>''", "waypoints_lastdnf"}};
    for (const auto &form : forms) {
        SCOPED_TRACE(form.statement.toStdString());
        QStringList plan, used;
        for (auto rs = lib().connection().select("explain query plan " + form.statement); !rs->eof(); rs->moveNext())
            plan << rs->field("detail");
        for (const QString &step : plan) {
            EXPECT_TRUE(step.startsWith("SEARCH") || step.contains("COVERING INDEX") || step.startsWith("MULTI-INDEX")
                        || step.startsWith("INDEX "))
                << step.toStdString();
            if (const auto m = QRegularExpression("USING (?:COVERING )?INDEX (\\w+)").match(step); m.hasMatch())
                used << m.captured(1);
        }
        EXPECT_EQ(used.join(' ').toStdString(), form.uses) << plan.join("; ").toStdString();
    }
    const FindStats::Stats s = stats();
    EXPECT_EQ(s.finds, 60);
    EXPECT_EQ(s.caches, 58);
    EXPECT_EQ(s.dnfs, 2);
}

// The facts of the caches found are read from an index of their own
// (waypoints_facts), never the caches' rows with their descriptions; without
// it (a library that lacks it) they are read from the rows, and an earlier
// library gains it when it is opened. A code stored twice keeps the facts of
// its first row whichever way they are read, though the index holds a later
// row's first.
TEST_F(MyFindsStats, TheFactsOfTheCachesFoundComeFromTheirIndexOrTheRowsAlike)
{
    const QByteArray counted = FindStats::json(stats());
    lib().connection().execute(
        "insert into waypoints (waypointid,gcid,name,type,size,country,owner,difficulty,terrain,date) "
        "select max(waypointid)+1,'GCA001','AAA second row','Mega-Event Cache','Large','Norway','Someone else',5,5,"
        "'2001-01-01T00:00:00' from waypoints");
    EXPECT_EQ(FindStats::json(stats()), counted);
    lib().connection().execute("drop index waypoints_facts");
    EXPECT_EQ(FindStats::json(stats()), counted);
    const LibrarySettings settings = lib().settings();
    ASSERT_TRUE(TestLibrary::open(lib().connection().databaseFile(), settings));
    EXPECT_EQ(count("select count(*) from sqlite_master where name='waypoints_facts'"), 1);
    EXPECT_EQ(FindStats::json(stats()), counted);
}

TEST_F(MyFindsStats, AListCountsTheFindsOfItsCaches)
{
    ASSERT_TRUE(LibraryManager::createPlaylist(lib(), "Year end"));
    QStringList codes;
    for (int n = 1; n <= 9; ++n)
        codes << QStringLiteral("GCB%1").arg(n, 3, 10, QLatin1Char('0'));
    ASSERT_TRUE(LibraryManager::addToList(lib(), codes, "Year end"));
    const FindStats::Stats s = stats("Year end");
    EXPECT_EQ(s.finds, 9);
    EXPECT_EQ(s.longestStreak, 9);
    EXPECT_EQ(s.streakStart, QDate(2023, 12, 26));
    EXPECT_EQ(s.streakEnd, QDate(2024, 1, 3));
    EXPECT_EQ(s.longestGap, 0);
    EXPECT_EQ(s.perYear, (std::map<int, int>{{2023, 6}, {2024, 3}}));
    FindStats::Options o;
    o.list = "No such list";
    EXPECT_FALSE(FindStats::compute(lib(), o));
}

TEST_F(MyFindsStats, AGapListHoldsTheCachesNotFoundThatFillTheCellNearestFirst)
{
    const GeoShapes::Point home{47.0, 8.0};
    // D5/T5 has a find; two caches not found fill it, the user's own cache does not.
    const auto gaps = FindStats::gapList(lib(), *FindStats::gapCell("dt:5:5"), home);
    ASSERT_TRUE(gaps);
    ASSERT_EQ(gaps->size(), 2u);
    EXPECT_EQ((*gaps)[0].code, "GCN002");
    EXPECT_EQ((*gaps)[1].code, "GCN001");
    EXPECT_LT((*gaps)[0].km, (*gaps)[1].km);
    // Against a scan of every cache: not found, not the user's, in the cell.
    for (const char *cellText : {"dt:3:3", "type:Traditional Cache", "country:Switzerland", "placed:2011-03", "size:small"}) {
        const QString cell = QString::fromUtf8(cellText);
        const auto list = FindStats::gapList(lib(), *FindStats::gapCell(cell), home);
        ASSERT_TRUE(list) << cell.toStdString();
        QStringList got;
        for (const auto &g : *list)
            got << g.code;
        got.sort();
        const QString kind = cell.section(':', 0, 0), key = cell.section(':', 1);
        const QString shown = kind == "dt" ? "difficulty||':'||terrain"
                               : kind == "placed" ? "substr(date,1,7)"
                                                  : kind;
        QStringList expected;
        for (const QString &row : column("select gcid||'|'||" + shown + "||'|'||foundstatus||'|'||ifnull(lastfound,'') from waypoints"))
            if (row.section('|', 1, 1).compare(key, Qt::CaseInsensitive) == 0 && row.section('|', 2, 2) == "Not Found"
                && row.section('|', 3, 3).isEmpty())
                expected << row.section('|', 0, 0);
        expected.sort();
        EXPECT_EQ(got, expected) << cell.toStdString();
    }
    // GCZ001 (the user's search without a find) is one of the D3/T3 gaps.
    const auto three = FindStats::gapList(lib(), *FindStats::gapCell("dt:3:3"), home);
    EXPECT_EQ(three->size(), 1u);
    for (const char *bad : {"dt:5.2:1", "dt:6:1", "placed:2004-13", "colour:red", "type:", "dt:1"})
        EXPECT_FALSE(FindStats::gapCell(bad)) << bad;
}

TEST_F(MyFindsStats, ThePageStandsAlone)
{
    const FindStats::Stats s = stats();
    for (bool links : {false, true}) {
        const QString page = QString::fromUtf8(FindStats::html(s, "My finds", links));
        EXPECT_TRUE(page.startsWith("<!DOCTYPE html>"));
        EXPECT_FALSE(page.contains("<script", Qt::CaseInsensitive));
        EXPECT_FALSE(page.contains(QRegularExpression("(src|href)\\s*=\\s*\"(https?:|//|file:)", QRegularExpression::CaseInsensitiveOption)));
        EXPECT_FALSE(page.contains("<link", Qt::CaseInsensitive));
        EXPECT_EQ(page.contains("href="), links);
        EXPECT_TRUE(page.contains("<td>60</td>"));
    }
    const QString linked = QString::fromUtf8(FindStats::html(s, "My finds", true));
    // The attributes by name, as the listings say them.
    const QString attributes = linked.mid(linked.indexOf("Attributes of the caches found"));
    EXPECT_TRUE(attributes.contains("Dogs")) << attributes.toStdString();
    EXPECT_TRUE(attributes.contains("Recommended for kids")) << attributes.toStdString();
    EXPECT_FALSE(attributes.contains("Attribute ")) << attributes.toStdString();
    EXPECT_TRUE(linked.contains("href=\"trovella-gap:dt:5:4.5\""));
    EXPECT_FALSE(linked.contains("href=\"trovella-gap:dt:2:1.5\""));   // 20 finds: no gap
    const QByteArray json = FindStats::json(s);
    EXPECT_TRUE(json.contains("\"finds\": 60"));
    EXPECT_TRUE(json.contains("\"difficultyTerrainFilled\": 14"));
}

TEST(FindStatsPage, TheUsersTextsAreIsolatedFromThePageAroundThem)
{
    // A right-to-left override in a name, a list's name and a country; one name
    // also tries to end the isolate round it early.
    const QString override = QString(QChar(0x202E));
    const QString pdi = QString(QChar(0x2069)), fsi = QString(QChar(0x2068));
    FindStats::Stats s;
    s.finds = 1;
    s.first = FindStats::Find{"GCR001", "evil" + override + "name", QDate(2024, 5, 1), "2024-05-01", 1};
    s.last = FindStats::Find{"GCR002", "close" + pdi + override + "early", QDate(2024, 5, 2), "2024-05-02", 2};
    s.countries["Land" + override] = 1;
    const QString page = QString::fromUtf8(FindStats::html(s, "List" + override));
    EXPECT_TRUE(page.contains("<bdi>" + fsi + "evil" + override + "name" + pdi + "</bdi>"));
    EXPECT_TRUE(page.contains("<bdi>" + fsi + "close" + override + "early" + pdi + "</bdi>"));
    EXPECT_TRUE(page.contains("<h1><bdi>" + fsi + "List" + override + pdi + "</bdi></h1>"));
    EXPECT_TRUE(page.contains("<bdi>" + fsi + "Land" + override + pdi + "</bdi>"));
    EXPECT_TRUE(page.contains("2024-05-01 GCR001 <bdi>" + fsi + "evil"));   // a text without marks as it is
    // No override stands outside an isolate, the page's title among them.
    EXPECT_TRUE(page.contains("<title>" + fsi + "List" + override + pdi + "</title>"));
    int open = 0;
    for (const QChar c : page) {
        open += c == QChar(0x2068) ? 1 : c == QChar(0x2069) ? -1 : 0;
        ASSERT_GE(open, 0);
        if (c == QChar(0x202E)) {
            EXPECT_GT(open, 0) << "an override outside an isolate";
        }
    }
    EXPECT_EQ(open, 0);
}

struct FindMilestones : CoreLibraryTest {};

TEST_F(FindMilestones, EveryHundredthFindIsAMilestone)
{
    // 250 finds, one a day from 2020-01-01, written newest first: the milestones are the 1st, 100th and 200th.
    QByteArray caches;
    for (int i = 249; i >= 0; --i) {
        const QByteArray code = "GCM" + QByteArray::number(1000 + i);
        const QByteArray day = QDate(2020, 1, 1).addDays(i).toString(Qt::ISODate).toUtf8();
        caches += "<wpt lat=\"47\" lon=\"8\"><name>" + code + "</name><groundspeak:cache><groundspeak:name>M" + code
                  + "</groundspeak:name><groundspeak:logs><groundspeak:log id=\"" + QByteArray::number(5000 + i)
                  + "\"><groundspeak:date>" + day + "T10:00:00Z</groundspeak:date><groundspeak:type>Found it"
                  + "</groundspeak:type><groundspeak:finder>Trovella Tester</groundspeak:finder></groundspeak:log>"
                  + "</groundspeak:logs></groundspeak:cache></wpt>";
    }
    import(writeFile("many.gpx", "<?xml version=\"1.0\"?><gpx xmlns=\"http://www.topografix.com/GPX/1/0\" "
                                 "xmlns:groundspeak=\"http://www.groundspeak.com/cache/1/0/1\">" + caches + "</gpx>"));
    FindStats::Options o;
    o.today = QDate(2025, 1, 1);
    const auto s = FindStats::compute(lib(), o);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->finds, 250);
    EXPECT_EQ(s->longestStreak, 250);
    ASSERT_EQ(s->milestones.size(), 3u);
    const std::pair<int, const char *> expected[] = {{1, "GCM1000"}, {100, "GCM1099"}, {200, "GCM1199"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(s->milestones[i].number, expected[i].first);
        EXPECT_EQ(s->milestones[i].code, expected[i].second);
    }
    EXPECT_EQ(s->milestones[1].date, QDate(2020, 4, 9));   // the 100th day of the leap year 2020
}

} // namespace
