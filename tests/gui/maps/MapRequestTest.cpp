// What the map window sends to the map page and what it accepts back, without a window.
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include "MapTestSupport.h"
#include "gui/maps/MapRequest.h"
#include "gui/maps/SortList.h"

namespace {

// One row given to SortList::addRow as code, latitude and longitude, with the exact coords string
// closestCaches must build from it.
struct CoordsCase {
    const char *code;
    const char *latitude;
    const char *longitude;
    const char *expected;
};

} // namespace

// Every item of the coords value reaches the page as one item, whatever it holds.
TEST(MapRequest, CoordsItemsAreEscaped)
{
    // In these cases only the code needs escaping: ",", "&", "=", "#", "?", space, quotes, "%" and
    // UTF-8 bytes are percent-encoded (e.g. "GC,1" becomes "GC%2C1"), so the two commas that
    // separate a triple stay the only bare ones; an all-empty row still gives ",,".
    const CoordsCase cases[] = {
        {"GC1A2B", "45.4642", "9.19", "GC1A2B,45.4642,9.19"},
        {"GC12", "-33.5", "-70.25", "GC12,-33.5,-70.25"},
        {"GC 12", "1", "2", "GC%2012,1,2"},
        {"GC&x=9", "1", "2", "GC%26x%3D9,1,2"},
        {"GC,1", "1", "2", "GC%2C1,1,2"},
        {"GC#1?", "1", "2", "GC%231%3F,1,2"},
        {"GC'1\"", "1", "2", "GC%271%22,1,2"},
        {"GC\xc3\xbc%", "1", "2", "GC%C3%BC%25,1,2"},
        {"", "", "", ",,"},
    };
    // A fresh SortList for each case, so every expected string comes from a single row.
    for (const CoordsCase &c : cases) {
        SortList list;
        list.addRow(QString::fromUtf8(c.code), QString::fromUtf8(c.latitude), QString::fromUtf8(c.longitude));
        EXPECT_EQ(MapRequest::closestCaches(5, list), QString::fromLatin1(c.expected)) << c.code;
    }
}

// SortList rows are taken in their current order, not by any distance, so the first rows are the
// ones used.
TEST(MapRequest, ClosestCachesTakesTheFirstRowsUpToTheCount)
{
    SortList list;
    // An empty list gives an empty string, with no stray separators.
    EXPECT_EQ(MapRequest::closestCaches(5, list), QString());
    list.addRow("GC1", "45", "9");
    list.addRow("GC2", "46", "10");
    EXPECT_EQ(MapRequest::closestCaches(5, list), "GC1,45,9,GC2,46,10");
    EXPECT_EQ(MapRequest::closestCaches(1, list), "GC1,45,9");
    // A count of zero yields nothing even though two rows exist.
    EXPECT_EQ(MapRequest::closestCaches(0, list), QString());
    for (int i = 3; i <= 7; ++i)
        list.addRow(QStringLiteral("GC%1").arg(i), "1", "1");
    // Seven rows with a count of 5 give five triples, 5 × 3 = 15 comma-separated items, so rows
    // GC6 and GC7 are left out.
    EXPECT_EQ(MapRequest::closestCaches(5, list).split(',').size(), 15);
}

TEST(MapRequest, PageAddressOnTheWebHost)
{
    // The program serves the page itself unless another host is set.
    qunsetenv("TROVELLA_WEB_HOST");
    // The height shrinks by 40 (400 becomes y=360, 324 becomes y=284 below), while the width goes
    // through as x unchanged.
    EXPECT_EQ(MapRequest::pageUrl("GC1,45,9", 500, 400), "trovella://map/maps/view_near.php?coords=GC1,45,9&x=500&y=360");
    // With a host set, the scheme becomes http and host:port becomes the authority; path and query
    // keep their form.
    qputenv("TROVELLA_WEB_HOST", "127.0.0.1:8123");
    EXPECT_EQ(MapRequest::pageUrl("GC1,45,9", 500, 400),
              "http://127.0.0.1:8123/maps/view_near.php?coords=GC1,45,9&x=500&y=360");
    // An empty coords string still sends the coords key, with no value.
    EXPECT_EQ(MapRequest::pageUrl(QString(), 571, 324), "http://127.0.0.1:8123/maps/view_near.php?coords=&x=571&y=284");
    // Unset again so later tests in the same process get the program's own scheme.
    qunsetenv("TROVELLA_WEB_HOST");

    // A hostile code cannot add or replace query keys.
    SortList list;
    // Unescaped, this code's "&", "=" and "#" would add x and y keys and start a fragment.
    list.addRow("GC1&x=1&y=2#", "45", "9");
    const QUrl url(MapRequest::pageUrl(MapRequest::closestCaches(5, list), 500, 400));
    const QUrlQuery query(url);
    // Exactly coords, x and y, and the code's own x=1 and y=2 did not take the place of 500 and
    // 360.
    EXPECT_EQ(query.queryItems().size(), 3);
    EXPECT_EQ(query.queryItemValue("x"), "500");
    EXPECT_EQ(query.queryItemValue("y"), "360");
    EXPECT_EQ(query.queryItemValue("coords", QUrl::FullyDecoded), "GC1&x=1&y=2#,45,9");
    EXPECT_TRUE(url.fragment().isEmpty());
}

TEST(MapRequest, TitleCommands)
{
    const struct {
        const char *title;
        bool isCommand;
        bool isShow;
        const char *code;
    } cases[] = {
        {"tvshow:GC1A2B", true, true, "GC1A2B"},
        {"TVSHOW:gc1a2b", true, true, "gc1a2b"},
        {"tvShow:GC1:12.5:more", true, true, "GC1"},
        {"tvshow", true, true, ""},
        {"tvshow:", true, true, ""},
        {"tvgoto:GC1", true, false, "GC1"},
        {"tvshowx:GC1", true, false, "GC1"},
        {"tv", true, false, ""},
        {"xtvshow:GC1", false, false, ""},
        {" tvshow:GC1", false, false, ""},
        {"Map of GC1", false, false, ""},
        {"", false, false, ""},
    };
    for (const auto &c : cases) {
        // As the cases show, any title starting with "tv" in any case is a command; it is a show
        // only when the word before the first colon is "tvshow" in any case, and the code is the
        // text between the first and second colon, case kept.
        const MapRequest::TitleCommand cmd = MapRequest::parseTitle(QString::fromLatin1(c.title));
        EXPECT_EQ(cmd.isCommand, c.isCommand) << c.title;
        EXPECT_EQ(cmd.isShow(), c.isShow) << c.title;
        // The code is only checked for commands; nothing is expected of it otherwise.
        if (c.isCommand) {
            EXPECT_EQ(cmd.code, QString::fromLatin1(c.code)) << c.title;
        }
    }
}

// Nearest first by value: 2.5 miles before 10.2; cells without a number last, in their order.
TEST(MapRequest, WorkingListSortsDistancesByValue)
{
    SortList list;
    // Numeric sort gives E(0), C(2.5), G(2.5), A(10.2), F(100), then B("") and D("nan") in input
    // order; the two 2.5 rows also keep input order, C before G.
    const char *distances[] = {"10.2", "", "2.5", "nan", "0", "100", "2.5"};
    const char *codes[] = {"A", "B", "C", "D", "E", "F", "G"};
    for (int i = 0; i < 7; ++i) {
        list.addRow(codes[i], "0", "0");
        list.setCell(i, 3, distances[i]);
    }
    list.setSortedColumn(3);
    list.sort();
    QStringList order;
    for (int r = 0; r < list.rowCount(); ++r)
        order << list.cell(r, 0);
    EXPECT_EQ(order.join(""), "ECGAFBD");
    // A row past the end reads as an empty string rather than failing.
    EXPECT_EQ(list.cell(99, 0), QString());
}
