/*
 * Fills the main window's cache list from a library through CacheListFill and checks the cells it
 * produces: coordinate and rating formats, distances from the home position, empty and failing
 * queries, plain and smart lists, sliced filling, text decoding and name sorting. The ListFill
 * fixture opens the default library, resets the list to the twenty columns Columns::headings()
 * names and puts home at latitude 0, longitude 180. addCache inserts waypoints through
 * tvDatabase::db, and runQuery fills the list in one go, as the window's refresh does.
 */
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>

#include "ModalScript.h"
#include "DatabaseTestSupport.h"
#include "workspace/CacheListFill.h"
#include "core/database/Columns.h"
#include "core/database/tvDatabase.h"
#include "gui/mainwindow/CacheListBox.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/platform/Dialogs.h"
#include "settings/Preferences.h"
#include "gui/shown/ShownForms.h"

namespace {

// Columns of the cache list, as the main window has them.
enum { Code = 0, Lat = 1, Lon = 2, Name = 4, Difficulty = 9, Terrain = 10, Status = 17, Distance = 19 };

struct ListFill : DatabaseTest {
    CacheListBox *list = nullptr;

    void SetUp() override
    {
        openLibrary();
        list = MainWindow::instance()->CoordList;
        // Twenty columns, so Distance at index 19 is the last one.
        list->setColumnCount(20);
        list->setHeadings(Columns::headings().join('\t'));
        list->deleteAllRows();
        // Home at 0, 180 puts a cache at 0, 0 on the far side of the equator, the distance the
        // first test expects.
        Preferences::settings().prefHomeLat = 0;
        Preferences::settings().prefHomeLong = 180;
    }

    // Every value goes in as text with the status fixed at Not Found; an empty string leaves that
    // coordinate or rating blank.
    void addCache(int id, const QString &code, const QString &lat, const QString &lon, const QString &difficulty,
                  const QString &terrain, const QString &type = "Traditional Cache")
    {
        DatabaseRecord rec;
        rec.setColumn("waypointid", id);
        rec.setColumn("gcid", code);
        rec.setColumn("name", "Cache " + code);
        rec.setColumn("latitude", lat);
        rec.setColumn("longitude", lon);
        rec.setColumn("difficulty", difficulty);
        rec.setColumn("terrain", terrain);
        rec.setColumn("type", type);
        rec.setColumn("foundstatus", "Not Found");
        tvDatabase::db->insertRecord("waypoints", rec);
        ASSERT_FALSE(tvDatabase::db->error());
    }

    // Shows the list at once, narrowed by the window's search text, as the window's refresh does.
    static void runQuery(const QString &listName)
    {
        MainWindow *window = MainWindow::instance();
        CacheListFill fill(*shownLibrary(), window->CoordList->listModel());
        fill.setDisplay(shownDisplay());
        // startReading is tried first and start only when it returns false; fillAll runs only if
        // one of them succeeded.
        if (fill.startReading(listName, window->getSearch(), -1) || fill.start(listName, window->getSearch()))
            fill.fillAll();
        // Updates the window's count of shown rows, as a refresh would.
        window->ShowListCount();
    }

    // All cells of row r, left to right, for comparing whole rows.
    QStringList row(int r)
    {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->cell(r, c);
        return cells;
    }
};

TEST_F(ListFill, CellsAreFormattedAndDistancesComputed)
{
    addCache(1, "GC1", "0", "0", "2", "1.5");
    addCache(2, "GC2", "-33.8676", "151.2", "", "");
    addCache(3, "GC3", "", "", "4.5", "3");
    runQuery("All");
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
    ASSERT_EQ(list->rowCount(), 3);
    EXPECT_FALSE(tvDatabase::db->inTransaction());   // committed before the query

    const QStringList first = row(0);
    EXPECT_EQ(first[Code], "GC1");
    EXPECT_EQ(first[Lat], QString::fromUtf8("N 0º .000'"));
    EXPECT_EQ(first[Lon], QString::fromUtf8("E 0º .000'"));
    EXPECT_EQ(first[Name], "Cache GC1");
    EXPECT_EQ(first[Difficulty], "2.0");
    EXPECT_EQ(first[Terrain], "1.5");
    EXPECT_EQ(first[Status], "Not Found");
    // From home 0, 180 to 0, 0 along the equator; the same figure times 1.609 appears in the next
    // test.
    EXPECT_EQ(first[Distance], "12436.649");

    const QStringList second = row(1);
    // Minutes are the fraction times 60: 0.8676 × 60 = 52.056, and 0.2 × 60 = 12.000 for the
    // longitude.
    EXPECT_EQ(second[Lat], QString::fromUtf8("S 33º 52.056'"));
    EXPECT_EQ(second[Lon], QString::fromUtf8("E 151º 12.000'"));
    // A blank rating shows as .0: one decimal place and no leading zero.
    EXPECT_EQ(second[Difficulty], ".0");
    EXPECT_EQ(second[Terrain], ".0");

    // No coordinates: measured from 0, 0.
    EXPECT_EQ(row(2)[Distance], "12436.649");
    EXPECT_EQ(row(2)[Difficulty], "4.5");
    EXPECT_EQ(row(2)[Terrain], "3.0");
}

TEST_F(ListFill, FormatZeroKilometresAndTheHomePosition)
{
    addCache(1, "GC1", "35.25", "-104", "1", "1");
    addCache(2, "GC2", "34", "-104", "1", "1");
    Preferences::settings().prefHomeLat = 34;
    Preferences::settings().prefHomeLong = -104;
    // Format 0 shows the stored text as it is, with no hemisphere letter.
    Preferences::settings().prefCoordFormat = 0;
    runQuery("All");
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->cell(0, Lat), "35.25");
    EXPECT_EQ(list->cell(0, Lon), "-104");
    // GC2 sits on the home position, so its distance is a bare 0.
    EXPECT_EQ(list->cell(1, Distance), "0");

    Preferences::settings().prefHomeLat = 0;
    Preferences::settings().prefHomeLong = 180;
    tvDatabase::db->execute("update waypoints set latitude='0', longitude='0' where gcid='GC1'");
    // With prefDisplayUnits at 1.609 the distance is 1.609 × 12436.649 ≈ 20010.569, and the
    // heading stays Distance.
    Preferences::settings().prefDisplayUnits = 1.609;
    runQuery("All");
    EXPECT_EQ(list->cell(0, Distance), "20010.569");
    EXPECT_EQ(list->heading(Distance), "Distance");
}

TEST_F(ListFill, EmptyResultAndFailedStatementLeaveTheListEmpty)
{
    addCache(1, "GC1", "1", "1", "1", "1");
    runQuery("All");
    ASSERT_EQ(list->rowCount(), 1);

    // A list name with no list behind it yields no rows and no message.
    runQuery("No Such List");
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());

    // A smart list on the Distance heading names a column the table does not have.
    runQuery("All");
    tvDatabase::db->execute(
        "insert into cacheListKeys (cachekeyid, cachelistname, smart, XMLdescription) values (1, 'Near', 1, "
        "'<SmartList><Branch><noun>Distance</noun><operation>is less than</operation><adj>5</adj></Branch>"
        "</SmartList>')");
    runQuery("Near");
    EXPECT_EQ(list->rowCount(), 0);
    // One message, beginning with the failing query's text and naming the column it lacks.
    ASSERT_EQ(ModalScript::shownTexts().size(), 1);
    EXPECT_TRUE(ModalScript::lastShown().startsWith("Error with query: select * from waypoints where distance < '5'\n"));
    EXPECT_TRUE(ModalScript::lastShown().contains("distance"));

    {
        // A fill started with a null list name and run to the end adds no rows.
        CacheListFill fill(*shownLibrary(), list->listModel());
        fill.setDisplay(shownDisplay());
        fill.start(nullptr);
        fill.fillAll();
    }
    EXPECT_EQ(list->rowCount(), 0);
}

TEST_F(ListFill, SmartAndPlainListsShowTheSameCells)
{
    addCache(1, "GC1", "47.5", "-122.25", "2", "3", "Multi-cache");
    addCache(2, "GC2", "47.6", "-122.3", "1", "1");
    // A plain list holding GC1 by a membership row, and a smart list of Multi-cache caches; only
    // GC1 is that type, so both give the same single row.
    tvDatabase::db->execute("insert into cacheListKeys (cachekeyid, cachelistname, smart) values (1, 'Plain', 0)");
    tvDatabase::db->execute("insert into cacheInLists (gcid, cachekeyid) values ('GC1', 1)");
    tvDatabase::db->execute(
        "insert into cacheListKeys (cachekeyid, cachelistname, smart, XMLdescription) values (2, 'Multis', 1, "
        "'<SmartList><Branch><noun>Type</noun><operation>is</operation><adj>Multi-cache</adj></Branch></SmartList>')");
    runQuery("Plain");
    ASSERT_EQ(list->rowCount(), 1);
    const QStringList plain = row(0);
    runQuery("Multis");
    ASSERT_EQ(list->rowCount(), 1);
    // Whole-row equality: the smart path must format every cell as the plain one does.
    EXPECT_EQ(row(0), plain);
    EXPECT_EQ(plain[Code], "GC1");
    EXPECT_EQ(plain[Lon], QString::fromUtf8("W 122º 15.000'"));
}

TEST_F(ListFill, SlicedFillGivesTheSameRows)
{
    for (int i = 1; i <= 25; ++i)
        addCache(i, QString("GC%1").arg(i), QString::number(i), QString::number(-i), "1", "2");
    runQuery("All");
    QList<QStringList> whole;
    for (int r = 0; r < list->rowCount(); ++r)
        whole << row(r);

    list->deleteAllRows();
    CacheListFill fill(*shownLibrary(), list->listModel());
    fill.setDisplay(shownDisplay());
    // start only prepares the query; rows then arrive in slices of at most ten.
    ASSERT_TRUE(fill.start("All", QString()));
    int slices = 0;
    while (fill.fillRows(10))
        ++slices;
    fill.finish();
    // Two calls report more to come, and all 25 rows are in once finish() has run.
    EXPECT_EQ(slices, 2);
    EXPECT_EQ(fill.rowsFilled(), 25);
    ASSERT_EQ(list->rowCount(), 25);
    // Each row must match the one-shot fill's row at the same index.
    for (int r = 0; r < 25; ++r)
        EXPECT_EQ(row(r), whole[r]);
}

TEST_F(ListFill, CellsShowWhatTheStoredBytesDecodeTo)
{
    // Names stored as bytes that are not all plain UTF-8, or as numbers; each
    // shows as its bytes decode (bad sequences as replacement characters, a
    // leading byte-order mark dropped, and a second one then as well).
    struct Case {
        const char *value;   // SQL
        QByteArray bytes;    // what the cell shows, as UTF-8 to decode
    };
    const Case cases[] = {
        {"'Z\u00fcrich'", QByteArray("Z\xC3\xBCrich")},
        {"CAST(X'5AC3BC7269636820F09F9880' AS TEXT)", QByteArray("Z\xC3\xBCrich \xF0\x9F\x98\x80")},
        {"CAST(X'61FF62C0AF63' AS TEXT)", QByteArray("a\xFF" "b\xC0\xAF" "c")},
        {"CAST(X'EDA080' AS TEXT)", QByteArray("\xED\xA0\x80")},
        {"CAST(X'78E282' AS TEXT)", QByteArray("x\xE2\x82")},
        {"CAST(X'EFBBBF4142' AS TEXT)", QByteArray("AB")},
        {"CAST(X'EFBBBFEFBBBF78' AS TEXT)", QByteArray("x")},
        {"CAST(X'410042' AS TEXT)", QByteArray("A\0B", 3)},
        {"2.5", QByteArray("2.5")},
        {"7", QByteArray("7")},
    };
    // Ids start at 1 and rows come out in insertion order, so row r holds cases[r].
    int id = 0;
    for (const Case &c : cases) {
        ++id;
        addCache(id, QString("GC%1").arg(id), "1", "2", "1", "1");
        tvDatabase::db->execute(QString("update waypoints set name=%1 where waypointid=%2").arg(c.value).arg(id));
        ASSERT_FALSE(tvDatabase::db->error()) << c.value;
    }
    runQuery("All");
    ASSERT_EQ(list->rowCount(), id);
    for (int r = 0; r < id; ++r)
        EXPECT_EQ(list->cell(r, Name), QString::fromUtf8(cases[r].bytes)) << cases[r].value;
    // Size counts characters: the first name is six, though its UTF-8 takes seven bytes.
    EXPECT_EQ(list->cell(0, Name).size(), 6);
    EXPECT_EQ(list->cell(5, Name), "AB");
    EXPECT_EQ(list->cell(6, Name), "x");
    // The zero byte inside the text is kept, giving three characters.
    EXPECT_EQ(list->cell(7, Name).size(), 3);
}

TEST_F(ListFill, RatingsAndTextSortsKeepTheirValuesRowByRow)
{
    // The same rating text gives the same cell in every row; texts that begin
    // alike sort by what follows, ignoring case.
    const QStringList ratings = {"2", "2.0", " 2.5", "abc", "2", "4.55", " 2.5", ""};
    const QStringList names = {"Common Prefix B", "common prefix a", "COMMON PREFIX",
                               QString::fromUtf8("Common prefix \xC3\x84"), "common prefix ab", "Common",
                               "Common prefix b2", QString::fromUtf8("common prefix \xC3\xA4" "b")};
    for (int i = 0; i < ratings.size(); ++i) {
        addCache(i + 1, QString("GC%1").arg(i + 1), "1", "2", ratings[i], "1");
        tvDatabase::db->execute(QString("update waypoints set name='%1' where waypointid=%2").arg(names[i]).arg(i + 1));
    }
    runQuery("All");
    ASSERT_EQ(list->rowCount(), ratings.size());
    // One decimal, no leading zero: 2 and 2.0 give 2.0, 4.55 gives 4.5, and abc gives .0 as the
    // empty rating does.
    const QStringList shown = {"2.0", "2.0", "2.5", ".0", "2.0", "4.5", "2.5", ".0"};
    for (int r = 0; r < list->rowCount(); ++r)
        EXPECT_EQ(list->cell(r, Difficulty), shown[r]) << r;

    // Sorting on Name with direction 1 must match a stable sort on case-folded text.
    list->setSortedColumn(Name);
    list->setColumnSortDirection(Name, 1);
    list->sort();
    QStringList sorted = names;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString &a, const QString &b) { return a.toCaseFolded() < b.toCaseFolded(); });
    QStringList got;
    for (int r = 0; r < list->rowCount(); ++r)
        got << list->cell(r, Name);
    EXPECT_EQ(got, sorted);
    // Text sorts before longer text it begins, so Common comes first; the accented letter folds to
    // a code unit above the ASCII letters, so its name comes last.
    EXPECT_EQ(got.first(), "Common");
    EXPECT_EQ(got.last(), QString::fromUtf8("common prefix \xC3\xA4" "b"));
}

} // namespace
