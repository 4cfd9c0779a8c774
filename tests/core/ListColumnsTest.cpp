// The cache list's columns of today: their texts (coordinates, distance with
// its unit, bearing, day, note), the values counted per cache (newest log,
// companion waypoints, attributes), the layouts' widths and the store's
// search, which does not look at the columns kept for them.
#include "CoreTest.h"
#include "ScanGeometry.h"
#include "core/database/CacheListStore.h"
#include "core/database/Columns.h"
#include "core/database/ListColumns.h"
#include "core/database/tvDatabase.h"

#include <cmath>
#include <map>

namespace {

// Each case turns decimal degrees into a hemisphere letter, zero-padded degrees and minutes to
// three decimals. For example 47.391666667 keeps 47 degrees and 0.391666667 × 60 = 23.500 minutes,
// and 8.565 gives 0.565 × 60 = 33.900, with the longitude padded to three digits.
TEST(ListColumnsTest, CoordinatesReadAsGeocachersWriteThem)
{
    const struct {
        double lat, lon;
        const char *text;
    } cases[] = {
        {47.391666667, 8.565, "N 47° 23.500 E 008° 33.900"},
        {-33.8568, 151.2153, "S 33° 51.408 E 151° 12.918"},
        {40.7128, -74.006, "N 40° 42.768 W 074° 00.360"},
        {0.0, 0.0, "N 00° 00.000 E 000° 00.000"},
        {12.99999999, -0.5, "N 13° 00.000 W 000° 30.000"},   // minutes rounded up into the next degree
    };
    // In the last case 0.99999999 × 60 = 59.9999994 minutes, which rounds to 60.000 at three
    // decimals and must carry into 13 degrees rather than print 12° 60.000.
    for (const auto &c : cases)
        EXPECT_EQ(ListColumns::coordinatesText(c.lat, c.lon), QString::fromUtf8(c.text)) << c.text;
}

TEST(ListColumnsTest, DistanceCarriesTheUnitThePreferencesSay)
{
    // Home and three caches; the expected distance is the tests' own on the sphere.
    const ScanGeometry::Point home{47.0, 8.0};
    const ScanGeometry::Point caches[] = {{47.11, 8.0}, {47.3, 8.42}, {46.2, 7.1}};
    // The unit factor passed for kilometres. The text must say km whenever the factor is above 1.1
    // and mi at 1.0, and the number is the miles times that factor. With 1.609 rather than the
    // exact 1.609344 the expected kilometre value is km × 1.609 / 1.609344, a little below the
    // sphere distance.
    const double kmPerMile = 1.609;
    for (const ScanGeometry::Point &p : caches) {
        const double km = ScanGeometry::vectorKm(home, p);
        // Miles from the sphere distance, using the exact international mile of 1.609344 km.
        const double miles = km / 1.609344;
        for (const double units : {1.0, kmPerMile}) {
            const QString text = ListColumns::distanceText(miles, units);
            const QStringList parts = text.split(' ');
            ASSERT_EQ(parts.size(), 2) << text.toStdString();
            EXPECT_EQ(parts[1], units > 1.1 ? "km" : "mi");
            // A tolerance of 0.051 allows for rounding to one decimal (at most 0.05) plus the
            // floating error of the comparison.
            EXPECT_NEAR(parts[0].toDouble(), units > 1.1 ? km * kmPerMile / 1.609344 : miles, 0.051)
                << text.toStdString();
            // Formatting the parsed number again with one decimal must give the same text, so 12.3
            // passes but 12.30 or 12 fails.
            EXPECT_EQ(parts[0], QString::number(parts[0].toDouble(), 'f', 1)) << "one decimal";
        }
    }
    EXPECT_EQ(ListColumns::distanceText(0, 1.609), "0.0 km");
    // A NaN distance reads as zero, in the unit the factor 1.0 selects.
    EXPECT_EQ(ListColumns::distanceText(std::nan(""), 1.0), "0.0 mi");
}

TEST(ListColumnsTest, BearingAtTheEightCompassPoints)
{
    // From a home on the equator, each point one degree away in that direction.
    const struct {
        double lat, lon;
        double degrees;
        const char *text;
    } cases[] = {
        {1, 0, 0, "N ↑"},    {1, 1, 45, "NE ↗"},  {0, 1, 90, "E →"},   {-1, 1, 135, "SE ↘"},
        {-1, 0, 180, "S ↓"}, {-1, -1, 225, "SW ↙"}, {0, -1, 270, "W ←"}, {1, -1, 315, "NW ↖"},
    };
    // On the equator one degree north and one degree east make equal angles, so the diagonal
    // targets land on 45, 135, 225 and 315 degrees; the tolerance is a hundredth of a degree.
    for (const auto &c : cases) {
        const double b = ListColumns::bearing(0, 0, c.lat, c.lon);
        EXPECT_NEAR(b, c.degrees, 0.01) << c.text;
        EXPECT_EQ(ListColumns::bearingText(b), QString::fromUtf8(c.text));
    }
    // The borders between points: 22.5 degrees on is the next point.
    EXPECT_EQ(ListColumns::compassPoint(22.4), "N");
    // Each point covers 45 degrees centred on its heading, so N runs from 337.5 up to 22.5. That
    // puts 22.4 in N, 22.5 as the first NE, 337.6 back in N, and a negative angle such as −10 also
    // in N.
    EXPECT_EQ(ListColumns::compassPoint(22.5), "NE");
    EXPECT_EQ(ListColumns::compassPoint(337.6), "N");
    EXPECT_EQ(ListColumns::compassPoint(-10), "N");
    // The same place has no direction: it reads north.
    EXPECT_EQ(ListColumns::bearing(47.1, 8.2, 47.1, 8.2), 0.0);
    // Far from the equator the bearing is the great circle's start, not the map's angle.
    EXPECT_GT(ListColumns::bearing(60, 0, 60, 40), 60.0);
    // From latitude 60 toward a point due east on the same parallel, the great circle starts
    // east-northeast. The bearing therefore lies strictly between 60 and 90, not at the 90 a flat
    // map would show.
    EXPECT_LT(ListColumns::bearing(60, 0, 60, 40), 90.0);
}

TEST(ListColumnsTest, DaysAndNoteMarks)
{
    // dayText keeps the leading yyyy-MM-dd of either the T form or the space form. Empty stays
    // empty, and text that does not start with such a day comes back unchanged.
    EXPECT_EQ(ListColumns::dayText("2004-08-01T07:00:00Z"), "2004-08-01");
    EXPECT_EQ(ListColumns::dayText("2011-12-31 00:00:00"), "2011-12-31");
    EXPECT_EQ(ListColumns::dayText(""), "");
    EXPECT_EQ(ListColumns::dayText("8/1/2004"), "8/1/2004");   // not a day at its start: as stored
    // Dates sort by day and time, whichever way the time is written; no day sorts first.
    EXPECT_EQ(ListColumns::dayNumber("2004-08-01T07:00:00Z"), 20040801070000.0);
    EXPECT_EQ(ListColumns::dayNumber("2004-08-01 07:00:00"), 20040801070000.0);
    EXPECT_EQ(ListColumns::dayNumber("2004-08-01"), 20040801000000.0);
    EXPECT_LT(ListColumns::dayNumber("1999-12-31T23:59:59"), ListColumns::dayNumber("2000-01-01"));
    EXPECT_EQ(ListColumns::dayNumber(""), 0.0);
    // Any text that is not a zero-padded yyyy-MM-dd at its start, including 2004-8-1, gives 0 just
    // like an empty date, so it sorts before every real day.
    EXPECT_EQ(ListColumns::dayNumber("8/1/2004"), 0.0);
    EXPECT_EQ(ListColumns::dayNumber("2004-8-1"), 0.0);
    EXPECT_TRUE(ListColumns::noteMark("").isEmpty());
    // A note of only blanks, tabs and line ends counts as no note.
    EXPECT_TRUE(ListColumns::noteMark(" \r\n\t").isEmpty());
    EXPECT_FALSE(ListColumns::noteMark("parking at the church").isEmpty());
}

TEST(ListColumnsTest, TodaysLayoutShowsItsElevenColumnsInItsOrder)
{
    // The width list and the order list each have one entry per column. An order entry is a
    // position into the width list, and a column counts as shown when its width is above zero, so
    // the headings are collected in the order's sequence.
    const QStringList widths = Columns::todayLayoutWidths().split(',');
    ASSERT_EQ(widths.size(), Columns::AllListCount);
    QStringList shown;
    for (const QString &p : Columns::todayLayoutOrder().split(','))
        if (widths[p.toInt()].toInt() > 0)
            shown << Columns::heading(Columns::idAt(p.toInt()));
    EXPECT_EQ(shown, QStringList({"Type", "GC Code", "Name", "D", "T", "Size", "Dist.", "Bearing", "Placed",
                                  "Last Found", "Favorites"}));
    // The "Type" and "Size" shown are the columns of today, not the twenty's texts.
    EXPECT_EQ(widths[Columns::position(Columns::Id::Type)], "0");
    // The shown Type heading comes from the icon column; the text column of the same name has
    // width 0.
    EXPECT_NE(widths[Columns::position(Columns::Id::TypeIcon)], "0");
    // The order names every column, hidden ones included.
    EXPECT_EQ(Columns::todayLayoutOrder().split(',').size(), Columns::AllListCount);
}

TEST(ListColumnsTest, WidthsOfTheTwentyAloneLeaveTheColumnsOfTodayHidden)
{
    // A widths string as stored for the older columns alone, with no entries for the columns of
    // today.
    const QString twenty = "94,0,0,0,286,0,0,0,0,0,0,0,63,0,70,0,0,85,100";
    const QStringList all = Columns::allWidthsText(twenty).split(',');
    ASSERT_EQ(all.size(), Columns::AllListCount);
    // The first ListCount entries equal widthsText's reading of the same string, so allWidthsText
    // only appends after it.
    EXPECT_EQ(all.mid(0, Columns::ListCount).join(','), Columns::widthsText(twenty));
    // The TodayCount entries after that are all 0, so the newer columns stay hidden until widths
    // are given for them.
    EXPECT_EQ(all.mid(Columns::ListCount), QStringList(Columns::TodayCount, "0"));
    // Widths of today given apart, or past the twenty, land on the same columns.
    const QString apart = Columns::allWidthsText(twenty, "130,0,0,40");
    // Widths passed as the second argument fill the columns of today from the first one on, and
    // missing entries are padded with 0.
    EXPECT_EQ(apart.split(',').mid(Columns::ListCount, 5), QStringList({"130", "0", "0", "40", "0"}));
    // Passing the full string back alone returns it unchanged, so entries beyond ListCount are
    // read as widths of today.
    EXPECT_EQ(Columns::allWidthsText(apart), apart);
}

TEST(ListColumnsTest, StoreSearchLooksAtTheListStatementsColumnsOnly)
{
    // The store gets the list statement's columns plus the extras, and each row is handed over as
    // one cell per column in that order.
    const QStringList columns = Columns::listSqlColumns() + ListColumns::storeExtras();
    CacheListStore store(columns, {"shortdesc", "longdesc", "usernote"}, CacheListStore::Packing::Here);
    std::vector<QByteArray> cells(std::size_t(columns.size()));
    auto add = [&](const char *code, const char *name, const char *date, const char *note) {
        // Clearing every cell before each row keeps the previous row's values out of the columns
        // this row leaves empty.
        for (QByteArray &c : cells)
            c.clear();
        cells[0] = code;
        cells[4] = name;
        // The date and note columns are found by name, so the test does not depend on where the
        // extras sit.
        cells[std::size_t(columns.indexOf("date"))] = date;
        cells[std::size_t(columns.indexOf("usernote"))] = note;
        std::vector<QByteArrayView> views(cells.begin(), cells.end());
        store.append(views.data(), false);
    };
    add("GC1", "Old Mill", "2004-08-01", "");
    add("GC2", "River 2004", "2010-01-01", "");
    add("GC3", "Bridge", "2011-02-02", "hidden behind the mill");
    // finish comes after the last append and before any match or cell lookup.
    store.finish();
    // match returns zero-based row numbers in append order.
    EXPECT_EQ(store.match("2004"), std::vector<quint32>({1}));   // the name, not the placed date
    EXPECT_EQ(store.match("mill"), std::vector<quint32>({0}));   // not the note
    // The date and note are still stored and read back through cell, even though match passes over
    // them.
    EXPECT_EQ(store.cell(0, int(columns.indexOf("date"))), QByteArrayView("2004-08-01"));
    EXPECT_EQ(store.cell(2, int(columns.indexOf("usernote"))), QByteArrayView("hidden behind the mill"));
}

struct ListColumnsLibraryTest : CoreLibraryTest {
    // Runs one statement on the test library and stops the test, showing the connection's message,
    // if it fails.
    void exec(const QString &sql)
    {
        lib().connection().execute(sql);
        ASSERT_FALSE(lib().connection().error()) << lib().connection().errorMessage().toStdString();
    }
};

TEST_F(ListColumnsLibraryTest, NewestLogWaypointsAndAttributesAreCountedPerCache)
{
    exec("insert into waypoints (waypointid, gcid, name) values (1, 'GC1', 'One'), (2, 'GC2', 'Two'), (3, 'GC3', 'Three')");
    // GC1's newest log, 2021-11-30, is a Didn't find it, so LastLog must take the newest date of
    // any log type and return only its day.
    exec("insert into logs (logid, gcid, FoundDate, foundtype) values "
         "(1, 'GC1', '2019-05-01 00:00:00', 'Found it'), (2, 'GC1', '2021-11-30 00:00:00', 'Didn''t find it'), "
         "(3, 'GC1', '2020-01-01 00:00:00', 'Found it'), (4, 'GC2', '2003-03-03 00:00:00', 'Write note')");
    exec("insert into childwaypoints (code, parent, name) values ('PK1', 'GC1', 'Parking'), ('ST1', 'GC1', 'Stage'), "
         "('FN1', 'GC1', 'Final'), ('PK3', 'GC3', 'Parking')");
    // GC2 has two attribute rows, one of them stored with inc 0; GC3 has one.
    exec("insert into cacheattributes (gcid, attrid, inc) values ('GC2', 1, 1), ('GC2', 14, 0), ('GC3', 6, 1)");
    lib().connection().commit();

    const auto last = ListColumns::perCache(lib().connection(), ListColumns::Counted::LastLog);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->at("GC1"), "2021-11-30");
    EXPECT_EQ(last->at("GC2"), "2003-03-03");
    // A cache with no rows gets no entry at all, so lookups must use count or find where at would
    // throw.
    EXPECT_EQ(last->count("GC3"), 0u);

    const auto waypoints = ListColumns::perCache(lib().connection(), ListColumns::Counted::Waypoints);
    ASSERT_TRUE(waypoints);
    EXPECT_EQ(waypoints->at("GC1"), "3");
    EXPECT_EQ(waypoints->at("GC3"), "1");
    EXPECT_EQ(waypoints->count("GC2"), 0u);

    const auto attributes = ListColumns::perCache(lib().connection(), ListColumns::Counted::Attributes);
    ASSERT_TRUE(attributes);
    // attributeCount counts the entries in the text perCache returns, one per attribute row, and
    // that includes the row with inc 0, which appears as 14:0.
    EXPECT_EQ(ListColumns::attributeCount(attributes->at("GC2")), 2);
    EXPECT_TRUE(attributes->at("GC2").contains("14:0")) << "an attribute the cache has not";
    EXPECT_EQ(ListColumns::attributeCount(attributes->at("GC3")), 1);
    EXPECT_EQ(ListColumns::attributeCount(""), 0);
    // The same through the library the windows show.
    EXPECT_EQ(ListColumns::perCache(lib().connection(), ListColumns::Counted::Waypoints)->at("GC1"), "3");
}

// The newest log (and find) of each cache is read from the index of the logs'
// days; a library without that index gives the same days from its table.
TEST_F(ListColumnsLibraryTest, NewestLogDaysAreTheSameWithAndWithoutTheIndexOfLogDays)
{
    // The dates mix the T/Z form, the space form, a day alone and NULL. GC2 has two logs on the
    // same day at different hours. The expected finds show that Webcam Photo Taken and Attended
    // count as finds while Needs Maintenance does not.
    exec("insert into logs (logid, gcid, FoundDate, foundtype) values "
         "(1, 'GC2', '2019-05-01 10:00:00', 'Found it'), (2, 'GC1', '2021-11-30T08:00:00Z', 'Didn''t find it'), "
         "(3, 'GC1', '2020-01-01 00:00:00', 'found IT'), (4, 'GC2', '2003-03-03', 'Write note'), "
         "(5, 'GC3', '2012-07-07 00:00:00', 'Attended'), (6, 'GC1', '2020-01-02 00:00:00', 'Webcam Photo Taken'), "
         "(7, 'GC2', '2019-05-01 09:00:00', 'Write note'), (8, '', '2030-01-01', 'Found it'), "
         "(9, 'GC4', NULL, 'Found it'), (10, 'GC3', '2012-07-08', 'Needs Maintenance')");
    lib().connection().commit();
    // Merges both kinds into one map keyed by the Counted number and the code, so one comparison
    // covers both. It uses EXPECT_TRUE because gtest's ASSERT macros cannot be used in a lambda
    // that returns a value.
    const auto read = [this] {
        std::map<QByteArray, QByteArray> out;
        for (const auto counted : {ListColumns::Counted::LastLog, ListColumns::Counted::LastFound}) {
            const auto days = ListColumns::perCache(lib().connection(), counted);
            EXPECT_TRUE(days);
            if (days)
                for (const auto &[code, day] : *days)
                    out[QByteArray::number(int(counted)) + ' ' + code] = day;
        }
        return out;
    };
    const std::map<QByteArray, QByteArray> indexed = read();
    // GC4's only log has no date, so it gets an entry with an empty day. The log with an empty
    // code gets no entry, although its 2030 date would otherwise be the newest.
    EXPECT_EQ(indexed, (std::map<QByteArray, QByteArray>{
                           {QByteArray::number(int(ListColumns::Counted::LastLog)) + " GC1", "2021-11-30"},
                           {QByteArray::number(int(ListColumns::Counted::LastLog)) + " GC2", "2019-05-01"},
                           {QByteArray::number(int(ListColumns::Counted::LastLog)) + " GC3", "2012-07-08"},
                           {QByteArray::number(int(ListColumns::Counted::LastLog)) + " GC4", ""},
                           {QByteArray::number(int(ListColumns::Counted::LastFound)) + " GC1", "2020-01-02"},
                           {QByteArray::number(int(ListColumns::Counted::LastFound)) + " GC2", "2019-05-01"},
                           {QByteArray::number(int(ListColumns::Counted::LastFound)) + " GC3", "2012-07-07"},
                           {QByteArray::number(int(ListColumns::Counted::LastFound)) + " GC4", ""},
                       }));
    // Without the index perCache reads the log table itself. The commit makes the drop take effect
    // before the same map must come back.
    exec("drop index logs_gcid_date");
    lib().connection().commit();
    EXPECT_EQ(read(), indexed);
}

} // namespace
