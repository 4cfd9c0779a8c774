// The cache list's rows are those of the list statement, in its order, with
// every cell in the row format; sorts order them as the list always has; the
// cells of rows scrolled to are made when shown; corrected caches are marked.
#include "ModalScript.h"
#include "MainWindowFixture.h"

#include <QFont>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

#include "core/database/Columns.h"
#include "core/database/CacheQueries.h"
#include "core/platform/NumberText.h"
#include "core/tools/GPSConvert.h"
#include "gui/controls/MacOSXSearchField.h"
#include "workspace/CacheListModel.h"
#include "gui/shown/ShownForms.h"

namespace {

// Caches whose texts test the row format and the order of sorts: accents,
// long descriptions that agree far beyond their beginning, an equal pair,
// numbers as text, a corrected one.
struct CacheListRowsTest : MainWindowTest {
    // Home is 45 N, 9 E. GC300 gets ratings, and GC300 and GC700 are marked corrected. List A
    // holds GC700, GC300 and GC100 in that order, and the smart list "rules" has one rule, Name
    // contains "r". The pane is refilled at the end so both lists appear.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Preferences::settings().prefHomeLat = 45.0;
        Preferences::settings().prefHomeLong = 9.0;
        Preferences::settings().prefLastSort = 0;   // rows in the statement's order after each refresh
        // GC400, GC500 and GC600 have hints that agree in their first 70 characters; GC500 and
        // GC600 are equal, and GC400 differs only at the 71st. GC700 and GC800 differ only by one
        // extra x.
        const QString same = QString(70, QLatin1Char('x'));
        const struct {
            const char *code;
            QString name;
            double lat, lon;
            QString extra;
        } caches[] = {
            {"GC100", "beta Bridge", 45.1, 9.0, "elevation=120"},
            {"GC200", "Alpha Mill", 45.0, 9.0, "elevation=-3.5"},
            {"GC300", "gamma 100% Oak", 46.0, 9.0, "elevation=abc"},
            {"GC400", "delta_Lake", 44.8, 9.0, "hint=" + same + "b"},
            {"GC500", "Epsilon Church", -12.5, 9.0, "hint=" + same + "a"},
            {"GC600", "\u00c4rger am Br\u00fccke", 47.25, 8.5, "hint=" + same + "a"},
            {"GC700", "\u00e4rger stra\u00dfe", -33.9, 151.2, "hint=" + QString(64, QLatin1Char('x'))},
            {"GC800", "STRASSE long", 0.5, -0.25, "hint=" + QString(65, QLatin1Char('x'))},
            {"GC900", "alpha mill", 45.0, 9.0, "placer=O''Brien"},
        };
        for (const auto &c : caches)
            addCache(QString::fromLatin1(c.code), c.name, c.lat, c.lon, c.extra);
        // Direct SQL gives GC300 ratings stored as text, so the "#.0" row format is applied to
        // them.
        tvDatabase::db->execute(QStringLiteral("update waypoints set difficulty='2.5', terrain='4' where gcid='GC300'"));
        tvDatabase::db->execute(QStringLiteral("update waypoints set corrected=1 where gcid in ('GC300','GC700')"));
        addList(QStringLiteral("A"));
        addToList(QStringLiteral("GC700"), QStringLiteral("A"));
        addToList(QStringLiteral("GC300"), QStringLiteral("A"));
        addToList(QStringLiteral("GC100"), QStringLiteral("A"));
        // The rule XML is passed through escapeSQL before it goes into the quoted SQL literal of
        // the insert below.
        const QString rules = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SmartList>"
            "<Branch id=\"1\"><noun>Name</noun><operation>contains</operation><adj>r</adj><Limit>0</Limit>"
            "<LiveUpdate>False</LiveUpdate><booleanOperation>or</booleanOperation></Branch></SmartList>");
        tvDatabase::db->execute(QStringLiteral("insert into cachelistkeys (cachelistname,smart,liveupdate,XMLdescription) "
                                               "values ('rules',1,0,'%1')")
                                    .arg(tvDatabase::escapeSQL(rules)));
        tvDatabase::db->commit();
        w->refreshLibraryListBox();
        w->show();
    }

    // The rows the list statement gives, each in the row format: coordinates
    // in the display format, ratings "#.0", the distance "#.###".
    QList<QStringList> statementRows(const QString &list, const QString &search)
    {
        // listRows reports through built whether a statement was made. A failure is recorded by
        // the EXPECT, and the loop still copes with a null result.
        bool built = false;
        std::unique_ptr<CacheQueries::CacheRows> rs = CacheQueries::listRows(list, search, built);
        EXPECT_TRUE(built && rs);
        QList<QStringList> rows;
        for (; rs && !rs->atEnd(); rs->next()) {
            QStringList cells;
            for (int c = 0; c < Columns::ListCount; ++c) {   // the twenty (the columns of today: TodaysColumnsTest)
                // The distance is not read from the statement. It is worked out from the row's
                // latitude and longitude to the home point, scaled by prefDisplayUnits and
                // formatted "#.###", at the position of the window's "Distance" heading.
                if (w->CoordList->heading(c) == QLatin1String("Distance")) {
                    const double d = GPSConvert::DistanceBetween(NumberText::val(rs->text(Columns::Id::Latitude)),
                                                                 NumberText::val(rs->text(Columns::Id::Longitude)),
                                                                 Preferences::settings().prefHomeLat, Preferences::settings().prefHomeLong);
                    cells << NumberText::format(d * Preferences::settings().prefDisplayUnits, QStringLiteral("#.###"));
                    continue;
                }
                // Every other column comes from the statement: coordinates are converted to
                // prefCoordFormat, difficulty and terrain go through "#.0", and all other cells
                // stay as read.
                const QString field = Columns::sql(Columns::Id(c));
                const QString value = rs->text(Columns::Id(c));
                const QString lower = field.toLower();
                if (lower == QLatin1String("latitude") || lower == QLatin1String("longitude"))
                    cells << tvDatabase::convertStrFormat(value, lower, Preferences::settings().prefCoordFormat);
                else if (lower == QLatin1String("difficulty") || lower == QLatin1String("terrain"))
                    cells << NumberText::format(NumberText::val(value), QStringLiteral("#.0"));
                else
                    cells << value;
            }
            rows << cells;
        }
        return rows;
    }

    // The first ListCount cells of each displayed row, read through cell(), in the list's current
    // order.
    QList<QStringList> shownRows() const
    {
        QList<QStringList> rows;
        for (int r = 0; r < w->CoordList->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < Columns::ListCount; ++c)
                cells << w->CoordList->cell(r, c);
            rows << cells;
        }
        return rows;
    }

    // The order the list has always given a click on a heading: the rows as
    // they are, stably sorted by the column's number or its text ignoring case.
    QStringList sortedCodes(QList<QStringList> rows, int column, bool descending) const
    {
        // Numeric or text is decided by the window's own CoordList_SortsByNumber, so the reference
        // order uses the same choice, for example latitude under each coordinate format.
        const bool numeric = w->CoordList_SortsByNumber(column);
        // For numbers this compares NumberText::val, so text that is not a number takes whatever
        // value val gives it; otherwise it compares the case-folded texts.
        auto less = [&](const QStringList &a, const QStringList &b) {
            if (numeric)
                return NumberText::val(a[column]) < NumberText::val(b[column]);
            return a[column].toCaseFolded() < b[column].toCaseFolded();
        };
        // Descending swaps the arguments instead of reversing the result, so in both directions
        // equal rows keep the order they had before the click.
        std::stable_sort(rows.begin(), rows.end(),
                         [&](const QStringList &a, const QStringList &b) { return descending ? less(b, a) : less(a, b); });
        QStringList out;
        for (const QStringList &r : rows)
            out << r[0];
        return out;
    }

    // One key event per character, with the key code of the uppercased character and the character
    // itself as the event text, so letters beyond ASCII reach the field as text; settle() then
    // lets the search finish.
    void type(const QString &text)
    {
        QLineEdit *box = w->txtSearchField->Handle();
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key(ch.toUpper().unicode()), QString(ch), Qt::NoModifier);
        settle();
    }

    // Whether a cell carries the mark of corrected coordinates.
    bool marked(int row, const QString &heading) const
    {
        // The italic font and the (176, 72, 0) foreground must always come together; the EXPECT
        // checks that they agree, and the font alone is returned.
        const CacheListModel *m = w->CoordList->listModel();
        const QModelIndex i = m->index(row, column(heading));
        const QVariant font = m->data(i, Qt::FontRole);
        const bool italic = font.isValid() && font.value<QFont>().italic();
        EXPECT_EQ(italic, m->data(i, Qt::ForegroundRole) == QVariant(QColor(176, 72, 0)));
        return italic;
    }
};

} // namespace

TEST_F(CacheListRowsTest, RowsAndCellsAreTheStatementsForEveryListAndSearch)
{
    // Every list, search text and coordinate format is combined. For example, "xxxa" occurs only
    // at the end of the equal GC500 and GC600 hints, and "zzz" matches nothing.
    const QStringList lists = {"All", "A", "rules"};
    const QStringList searches = {"", "a", "GC", "\u00e4rger", "xxxa", "'B", "zzz"};
    for (const int format : {0, 2}) {
        Preferences::settings().prefCoordFormat = format;
        for (const QString &list : lists) {
            for (const QString &search : searches) {
                SCOPED_TRACE((list + " / " + search + " / format " + QString::number(format)).toStdString());
                // The expected rows come from the statement alone, before the window's search is
                // touched.
                const QList<QStringList> expected = statementRows(list, search);
                // The list's statement with the search text...
                w->setSearch(search);
                show(list);
                EXPECT_EQ(shownRows(), expected);
                // ...and the same text typed over the unfiltered list, answered from its rows.
                w->setSearch(QString());
                show(list);
                type(search);
                ASSERT_EQ(w->getSearch(), search);
                EXPECT_EQ(shownRows(), expected);
            }
        }
    }
    // No dialog appeared in any of the combinations, including searches with a quote in them.
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
}

TEST_F(CacheListRowsTest, SortsOrderTheRowsAsTheListAlwaysHas)
{
    // The columns cover text, the computed distance, long hints that differ late, an elevation
    // that is not a number, latitude under two formats, a rating and the code.
    const struct {
        const char *heading;
        int format;
    } columns[] = {{"Name", 0},      {"Distance", 0}, {"Hint", 0},        {"Elevation", 0},
                   {"Latitude", 0},  {"Latitude", 2}, {"Difficulty", 0}, {"GC Code", 0}};
    QHeaderView *header = w->CoordList->header();
    for (const QString &search : {QString(), QStringLiteral("a")}) {
        for (const auto &c : columns) {
            SCOPED_TRACE(std::string(c.heading) + " / " + search.toStdString());
            Preferences::settings().prefCoordFormat = c.format;
            w->setSearch(QString());
            show(QStringLiteral("All"));
            if (!search.isEmpty())
                type(search);
            const int col = column(QString::fromLatin1(c.heading));
            // Three clicks: from the statement's order, then from each order before.
            for (int click = 0; click < 3; ++click) {
                const QList<QStringList> before = shownRows();
                // Each click toggles the direction, so it is read back from the list afterwards,
                // and the reference sorts the rows as they stood just before that click.
                emit header->sectionClicked(col);
                const bool descending = w->CoordList->columnSortDirection(col) < 0;
                QStringList codes;
                for (const QStringList &r : shownRows())
                    codes << r[0];
                EXPECT_EQ(codes, sortedCodes(before, col, descending)) << "click " << click;
            }
            // Another column, then this one again: the order before it counts.
            emit header->sectionClicked(column("Name"));
            const QList<QStringList> before = shownRows();
            emit header->sectionClicked(col);
            QStringList codes;
            for (const QStringList &r : shownRows())
                codes << r[0];
            EXPECT_EQ(codes, sortedCodes(before, col, w->CoordList->columnSortDirection(col) < 0));
        }
    }
}

TEST_F(CacheListRowsTest, CellsOfRowsScrolledToAreMadeWhenShown)
{
    // Enough caches with long descriptions for the list to keep them in several blocks.
    QString longText;
    // Sixty words of description per row. The 2500 added rows, GCX0000 to GCX2499, join the nine
    // from SetUp to make 2509 rows, so 2507 and 2508 are the last indexes.
    for (int i = 0; i < 60; ++i)
        longText += QStringLiteral("word%1 ").arg(i);
    for (int i = 0; i < 2500; ++i)
        tvDatabase::db->execute(QStringLiteral("insert into waypoints (waypointid,gcid,name,latitude,longitude,longdesc,"
                                               "difficulty) values (%1,'GCX%2','Row %2',%3,%4,'%5 %2','3')")
                                    .arg(1000 + i)
                                    .arg(i, 4, 10, QLatin1Char('0'))
                                    .arg(40.0 + i / 1000.0)
                                    .arg(8.0 - i / 1000.0)
                                    .arg(longText));
    tvDatabase::db->commit();
    // A fixed content size fixes how many rows the viewport shows at each scroll position.
    w->setContentSize(900, 500);
    show(QStringLiteral("All"));
    const QList<QStringList> expected = statementRows(QStringLiteral("All"), QString());
    ASSERT_EQ(w->CoordList->rowCount(), expected.size());
    const CacheListModel *m = w->CoordList->listModel();
    // The last row drawn, perhaps above the viewport's bottom edge.
    const auto lastShown = [this] {
        // Scans up from the viewport's bottom pixel at x = 2 until a row is hit, because the last
        // row may end above the bottom edge.
        for (int y = w->CoordList->viewport()->height() - 1; y >= 0; --y)
            if (const QModelIndex i = w->CoordList->indexAt(QPoint(2, y)); i.isValid())
                return i;
        return QModelIndex();
    };
    const auto checkShown = [&] {
        // The repaint draws the visible rows first, so their cells exist by the time the model is
        // read.
        w->CoordList->viewport()->repaint();
        const QModelIndex top = w->CoordList->indexAt(QPoint(2, 2));
        const QModelIndex bottom = lastShown();
        ASSERT_TRUE(top.isValid());
        ASSERT_TRUE(bottom.isValid());
        for (int r = top.row(); r <= bottom.row(); ++r)
            for (int c = 0; c < Columns::ListCount; ++c) {
                // The display text is compared with the statement's text cut to 300 characters and
                // with newlines replaced by spaces; cell() below returns the full text.
                QString text = expected[r][c].left(300);
                text.replace('\n', ' ');
                ASSERT_EQ(m->data(m->index(r, c), Qt::DisplayRole).toString(), text) << r << " " << c;
            }
    };
    checkShown();
    w->CoordList->scrollToBottom();
    checkShown();
    // After scrollToBottom the last row drawn is the list's last row.
    EXPECT_EQ(lastShown().row(), expected.size() - 1);
    w->CoordList->verticalScrollBar()->setValue(w->CoordList->verticalScrollBar()->maximum() / 2);
    checkShown();
    // Rows far apart, read in turn.
    for (const int r : {0, 2508, 1, 1300, 2507, 7})
        EXPECT_EQ(w->CoordList->cell(r, column("Long Description")), expected[r][column("Long Description")]);
}

TEST_F(CacheListRowsTest, ACorrectedCacheIsMarkedByItsCodeAndCoordinatesInItalics)
{
    for (const QString &list : {QStringLiteral("All"), QStringLiteral("A"), QStringLiteral("rules")}) {
        SCOPED_TRACE(list.toStdString());
        w->setSearch(QString());
        show(list);
        const QStringList shown = codes();
        for (int r = 0; r < shown.size(); ++r) {
            // Only GC300 and GC700 were set corrected in SetUp, and only their code and coordinate
            // cells carry the mark.
            const bool corrected = shown[r] == "GC300" || shown[r] == "GC700";
            EXPECT_EQ(marked(r, "GC Code"), corrected) << shown[r].toStdString();
            EXPECT_EQ(marked(r, "Latitude"), corrected);
            EXPECT_EQ(marked(r, "Longitude"), corrected);
            EXPECT_FALSE(marked(r, "Name"));
            EXPECT_FALSE(marked(r, "Distance"));
        }
        // Found by a search, answered from the rows held or by the statement.
        type(QStringLiteral("rger"));
        ASSERT_TRUE(codes().contains("GC700"));
        EXPECT_TRUE(marked(int(codes().indexOf("GC700")), "GC Code"));
        w->refreshCoordList(list);
        settle();
        EXPECT_TRUE(marked(int(codes().indexOf("GC700")), "GC Code"));
        // Clearing the field and settling restores the unfiltered list before the next list is
        // checked.
        w->txtSearchField->Handle()->clear();
        settle();
    }
    // A sort keeps the mark with its cache.
    show(QStringLiteral("All"));
    // After sorting by Name the rows have moved, and the mark is checked against each row's code
    // rather than its old position.
    emit w->CoordList->header()->sectionClicked(column("Name"));
    for (int r = 0; r < w->CoordList->rowCount(); ++r)
        EXPECT_EQ(marked(r, "GC Code"), codes()[r] == "GC300" || codes()[r] == "GC700");
}

TEST_F(CacheListRowsTest, RewrittenCellsShowAndSortByTheirNewText)
{
    show(QStringLiteral("All"));
    // A row read again (as after the editor's save) and new distances for every row.
    tvDatabase::db->execute(QStringLiteral("update waypoints set name='aaa first' where gcid='GC500'"));
    // cachesWritten makes the list read GC500's row again. The new home latitude equals GC500's
    // and the longitude is the same 9.0, so its distance after refreshDistances is "0".
    emit shownLibrary()->cachesWritten({{QStringLiteral("GC500")}, false, QString()});
    Preferences::settings().prefHomeLat = -12.5;
    w->refreshDistances();
    const int name = column("Name");
    const int distance = column("Distance");
    EXPECT_EQ(w->CoordList->cell(int(codes().indexOf("GC500")), name), "aaa first");
    EXPECT_EQ(w->CoordList->cell(int(codes().indexOf("GC500")), distance), "0");
    // "aaa first" and a distance of 0 both sort first going up, so GC500 leads after each of these
    // clicks.
    for (const int col : {name, distance}) {
        const QList<QStringList> before = shownRows();
        emit w->CoordList->header()->sectionClicked(col);
        QStringList shown;
        for (const QStringList &r : shownRows())
            shown << r[0];
        EXPECT_EQ(shown, sortedCodes(before, col, w->CoordList->columnSortDirection(col) < 0));
        EXPECT_EQ(shown.first(), "GC500");
    }
    // A keystroke after the rewrite is answered by the statement, not by rows read before it.
    type(QStringLiteral("aaa"));
    EXPECT_EQ(codes(), QStringList({"GC500"}));
}
