// The whole library read for the cache list on threads and connections of
// their own: both readings give the rows of the list statement in its order
// (whatever ranges and threads they were read in), as the library was when
// the reading began, and the reading gives way where it cannot do that.
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sqlite3.h>

#include "CoreTest.h"
#include "core/database/Columns.h"
#include "core/database/CacheListFirstRows.h"
#include "core/database/CacheListReader.h"
#include "core/database/CacheListStore.h"
#include "core/database/CacheQueries.h"
#include "core/database/tvDatabase.h"

namespace {

const QStringList kLong = {"shortdesc", "longdesc"};

QStringList storeColumns()
{
    return Columns::listSqlColumns();
}

struct CacheListReaderTest : CoreLibraryTest {
    // `n` caches with varied texts (accents, empty and missing cells, long
    // descriptions), some corrected; every seventh row number left unused, so
    // the ranges the reading splits the library into hold different counts.
    void fill(int n)
    {
        QRandomGenerator rng(11);
        const char *const words[] = {"oak", "Br\u00fccke", "caf\u00e9", "O'Brien", "50%", "tree", "", "STRASSE"};
        auto insert = lib().connection().prepare(
            "insert into waypoints (rowid, waypointid, gcid, name, latitude, longitude, difficulty, terrain, hint, "
            "shortdesc, longdesc, corrected, type, available, archived) "
            "values (?1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
        ASSERT_TRUE(insert->isValid());
        for (int i = 0; i < n; ++i) {
            const qint64 rowid = i + i / 6 + 1;
            insert->reset();
            insert->bindInt(1, rowid);
            insert->bindText(2, QString("GC%1").arg(i, 0, 16).toUpper());
            insert->bindText(3, QString::fromUtf8(words[rng.bounded(8)]) + " " + QString::fromUtf8(words[rng.bounded(8)]));
            // Coordinates stored as numbers of up to 17 digits, tiny and huge
            // ones (written with an exponent), integers, negative zero, texts.
            const QVariant odd[] = {1e-5, -3.25e-7, 0.0, -0.0, 47, 1e16, 123456789.123456789, "12,5", " 47.5"};
            insert->bind(4, i % 50 == 0   ? QVariant()
                            : i % 23 == 0 ? odd[(i / 23) % 9]
                                          : QVariant(rng.generateDouble() * 120 - 60));
            insert->bindText(5, QString::number(rng.generateDouble() * 360 - 180, 'f', 6));
            insert->bind(6, QVariant(1 + rng.bounded(9) / 2.0));
            insert->bindText(7, i % 13 == 0 ? QString() : QString::number(1 + rng.bounded(5)));
            insert->bind(8, i % 3 == 0 ? QVariant() : QVariant(QString::fromUtf8(words[rng.bounded(8)])));
            insert->bindText(9, QString("short %1").arg(i));
            insert->bindText(10, QString(40 + rng.bounded(400), QChar('a' + i % 26)));
            insert->bindInt(11, i % 17 == 0 ? 1 : 0);
            insert->bindText(12, "Traditional Cache");
            // Disabled and archived caches, and rows of an older library that say neither.
            insert->bind(13, i % 11 == 0 ? QVariant() : QVariant(i % 5 == 0 ? "False" : "True"));
            insert->bind(14, i % 19 == 0 ? QVariant() : QVariant(i % 7 == 0 ? "True" : "False"));
            ASSERT_TRUE(insert->exec()) << lib().connection().errorMessage().toStdString();
        }
        insert.reset();
        ASSERT_TRUE(lib().connection().commit());
    }

    std::unique_ptr<CacheListReader> start(const QString &firstColumn = QStringLiteral("name"))
    {
        return CacheListReader::start(lib().connection(), CacheQueries::listStatement(lib(), "All", QString()), storeColumns(),
                                      kLong, firstColumn);
    }

    // The rows the list statement gives, each as the texts of the store's
    // columns, the flag "corrected" and whether the cache is disabled and archived.
    static std::vector<std::vector<QByteArray>> statementRows()
    {
        std::vector<std::vector<QByteArray>> rows;
        bool built = false;
        auto rs = CacheQueries::listRows(lib(), "All", QString(), built);
        const QStringList columns = storeColumns();
        for (; rs && !rs->atEnd(); rs->next()) {
            std::vector<QByteArray> row;
            for (int c = 0; c < columns.size(); ++c)
                row.push_back(rs->utf8(rs->field(Columns::Id(c))).toByteArray());
            row.push_back(rs->text(Columns::Id::Corrected).toUtf8());
            row.push_back(rs->text(Columns::Id::Available) == "False" ? "1" : "0");
            row.push_back(rs->text(Columns::Id::Archived) == "True" ? "1" : "0");
            rows.push_back(row);
        }
        return rows;
    }

    static void expectRows(const CacheListFirstRows &first, const CacheListStore &store,
                           const std::vector<std::vector<QByteArray>> &rows, int textColumn)
    {
        const QStringList columns = storeColumns();
        const int code = int(columns.indexOf("gcid")), lat = int(columns.indexOf("latitude")),
                  lon = int(columns.indexOf("longitude"));
        ASSERT_EQ(first.size(), rows.size());
        ASSERT_EQ(store.size(), rows.size());
        for (quint32 r = 0; r < first.size(); ++r) {
            const std::vector<QByteArray> &row = rows[r];
            ASSERT_EQ(first.code(r).toByteArray(), row[size_t(code)]) << r;
            EXPECT_EQ(first.latitude(r), CacheListStore::coordinateOf(row[size_t(lat)])) << r;
            EXPECT_EQ(first.longitude(r), CacheListStore::coordinateOf(row[size_t(lon)])) << r;
            const QByteArray &corrected = row[size_t(columns.size())];
            EXPECT_EQ(first.corrected(r), corrected == "1") << r;
            EXPECT_EQ(first.unavailable(r), row[size_t(columns.size()) + 1] == "1") << r;
            EXPECT_EQ(first.archived(r), row[size_t(columns.size()) + 2] == "1") << r;
            if (textColumn >= 0) {
                EXPECT_EQ(first.text(r).toByteArray(), row[size_t(textColumn)]) << r;
            }
            for (int c = 0; c < columns.size(); ++c)
                ASSERT_EQ(store.cell(r, c).toByteArray(), row[size_t(c)]) << r << " " << columns[c].toStdString();
            EXPECT_EQ(store.corrected(r), corrected == "1");
            EXPECT_EQ(store.unavailable(r), row[size_t(columns.size()) + 1] == "1") << r;
            EXPECT_EQ(store.archived(r), row[size_t(columns.size()) + 2] == "1") << r;
        }
    }
};

} // namespace

TEST_F(CacheListReaderTest, BothReadingsAreTheListStatementsRowsInItsOrder)
{
    // Enough caches for several connections, each reading several ranges.
    fill(40000);
    const auto rows = statementRows();
    // The columns of the list's index are read from it (every row at once, its
    // codes in another order than the rows'), any other from the table's rows.
    for (const QString &firstColumn : {QString("name"), QString("latitude"), QString(), QString("type")}) {
        SCOPED_TRACE(firstColumn.toStdString());
        std::unique_ptr<CacheListReader> reader = start(firstColumn);
        ASSERT_NE(reader, nullptr);
        ASSERT_TRUE(reader->waitFirst(-1));
        std::shared_ptr<CacheListFirstRows> first = reader->takeFirst();
        ASSERT_NE(first, nullptr);
        // Every column is read only once the list says it is shown: a look does not start it.
        EXPECT_FALSE(reader->wait(0));
        // Meanwhile a few rows' cells are looked up on the reader's connections
        // (an empty row for a number no row has); once it reads on, no more.
        const std::vector<qint64> some = {first->rowid(first->size() - 1), 999999999, first->rowid(0), first->rowid(6)};
        const std::vector<std::vector<QByteArray>> looked = reader->rowTexts(some);
        ASSERT_EQ(looked.size(), some.size());
        EXPECT_TRUE(looked[1].empty());
        for (const auto &[at, r] : {std::pair<size_t, size_t>{0, first->size() - 1}, {2, 0}, {3, 6}}) {
            ASSERT_EQ(looked[at].size(), size_t(storeColumns().size()));
            for (int c = 0; c < storeColumns().size(); ++c)
                EXPECT_EQ(looked[at][size_t(c)], rows[r][size_t(c)]) << r << " " << c;
        }
        reader->readOn();
        EXPECT_TRUE(reader->rowTexts(some).empty());
        ASSERT_TRUE(reader->wait(-1));
        std::shared_ptr<CacheListStore> store = reader->takeStore();
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(reader->errorCode(), 0);
        expectRows(*first, *store, rows, int(storeColumns().indexOf(firstColumn)));
        // The row numbers are those of the caches, so their other cells can be looked up.
        for (const quint32 r : {0u, 1u, 5u, 6u, 7u, 20000u, first->size() - 1}) {
            const std::vector<QByteArray> looked = CacheQueries::rowTexts(lib(), first->rowid(r), storeColumns());
            ASSERT_EQ(looked.size(), size_t(storeColumns().size()));
            for (int c = 0; c < storeColumns().size(); ++c)
                EXPECT_EQ(looked[size_t(c)], rows[r][size_t(c)]) << r << " " << c;
        }
    }
    // The state of disabled and archived caches comes from an index of them
    // alone; a library without it or without the list's index (opened
    // read-only from an older program) is read from the table's rows.
    const auto readWhole = [this](const std::vector<std::vector<QByteArray>> &expected) {
        std::unique_ptr<CacheListReader> reader = start();
        ASSERT_NE(reader, nullptr);
        ASSERT_TRUE(reader->wait(-1));
        std::shared_ptr<CacheListFirstRows> first = reader->takeFirst();
        std::shared_ptr<CacheListStore> store = reader->takeStore();
        ASSERT_TRUE(first && store);
        expectRows(*first, *store, expected, int(storeColumns().indexOf("name")));
    };
    // The list's index is read in ranges of codes, one connection each: a
    // code many rows share (where a range may end), rows without a code or
    // with a code of bytes are each read once, in the statement's order.
    for (const char *sql :
         {"with recursive n(value) as (select 1 union all select value + 1 from n where value < 6000) "
          "insert into waypoints (rowid, waypointid, gcid, name, corrected) select 50000 + value, 50000 + value, "
          "'GC7', 'same ' || value, 0 from n",
          "insert into waypoints (rowid, waypointid, gcid, name, corrected) values (70001, 70001, null, 'no code', 0), "
          "(70002, 70002, x'00ff', 'bytes', 1), (70003, 70003, '', 'empty', 0), (7, 7, 'GC7', 'early', 0)"}) {
        lib().connection().execute(sql);
        ASSERT_FALSE(lib().connection().error()) << lib().connection().errorMessage().toStdString();
    }
    ASSERT_TRUE(lib().connection().commit());
    readWhole(statementRows());
    // Row numbers far apart (the parts' rows are then merged by comparing their numbers).
    lib().connection().execute("insert into waypoints (rowid, waypointid, gcid, name, corrected) values "
                               "(50000000000, 50000000000, 'GC0FAR', 'far', 0), (900000000000, 900000000000, 'GCFAR', 'farther', 1)");
    ASSERT_TRUE(lib().connection().commit());
    readWhole(statementRows());
    // One row numbered far beyond the others (the numbers' span then too wide to mark each one's part).
    lib().connection().execute("insert into waypoints (rowid, waypointid, gcid, name, corrected) values "
                               "(90000001, 90000001, 'GC1', 'far', 0)");
    ASSERT_TRUE(lib().connection().commit());
    readWhole(statementRows());
    lib().connection().execute("delete from waypoints where rowid > 50000 or rowid = 7");
    ASSERT_TRUE(lib().connection().commit());
    lib().connection().execute("drop index waypoints_list");
    ASSERT_TRUE(lib().connection().commit());
    readWhole(rows);
    lib().connection().execute("drop index waypoints_state");
    ASSERT_TRUE(lib().connection().commit());
    readWhole(rows);
    // An empty library, and one of a few caches (one connection).
    lib().connection().execute("delete from waypoints");
    ASSERT_TRUE(lib().connection().commit());
    for (const int n : {0, 3}) {
        fill(n);
        readWhole(statementRows());
    }
    EXPECT_TRUE(recorder.texts().isEmpty());
}

TEST_F(CacheListReaderTest, TheListsIndexServesTheFirstReadingAndNoOtherStatement)
{
    fill(2000);
    const auto plan = [](const QString &sql) {
        QStringList steps;
        for (auto rs = lib().connection().select("explain query plan " + sql); !rs->eof(); rs->moveNext())
            steps << rs->field("detail");
        return steps.join(" / ");
    };
    // The first reading's columns, the row number and the condition come from the index alone.
    for (const char *column : {"name", "latitude", "corrected"})
        EXPECT_EQ(plan(QString("select rowid,gcid,latitude,longitude,corrected,'True','False',%1 from waypoints "
                               "indexed by waypoints_list where waypointid is not null")
                           .arg(column)),
                  "SCAN waypoints USING COVERING INDEX waypoints_list");
    // Each connection reads a range of the index's codes, not the whole index.
    EXPECT_EQ(plan("select rowid,gcid,latitude,longitude,corrected,'True','False',name from waypoints "
                   "indexed by waypoints_list where waypointid is not null and gcid >= ?1 and gcid < ?2"),
              "SEARCH waypoints USING COVERING INDEX waypoints_list (gcid>? AND gcid<?)");
    // The codes that split it are looked up by row number, not sought through an index of codes.
    EXPECT_EQ(plan("select gcid from waypoints not indexed where rowid >= ?1 limit 1"),
              "SEARCH waypoints USING INTEGER PRIMARY KEY (rowid>?)");
    // Statements that name no order keep the table's (or their own index's).
    for (const char *other : {"select gcid,name,latitude,longitude,corrected from waypoints", "select gcid,name from waypoints",
                              "select count(*) from waypoints", "select name from waypoints where gcid='GC1'",
                              "select gcid,name from waypoints where waypointid > 5",
                              "select gcid,name,latitude from waypoints where waypointid in (3, 4)"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(plan(other).contains("waypoints_list")) << plan(other).toStdString();
    }
}

TEST_F(CacheListReaderTest, ReadsTheLibraryAsItWasWhenTheReadingBegan)
{
    fill(30000);
    const auto before = statementRows();
    std::unique_ptr<CacheListReader> reader = start();
    ASSERT_NE(reader, nullptr);
    // Saved while the threads read: none of it is in either reading.
    lib().connection().execute("update waypoints set name='Renamed', longdesc='changed' where rowid % 5 = 0");
    lib().connection().execute("delete from waypoints where rowid % 11 = 0");
    lib().connection().execute("insert into waypoints (waypointid, gcid, name) values (99999, 'GCNEW', 'New')");
    ASSERT_TRUE(lib().connection().commit());
    ASSERT_NE(statementRows(), before);
    ASSERT_TRUE(reader->wait(-1));
    std::shared_ptr<CacheListFirstRows> first = reader->takeFirst();
    std::shared_ptr<CacheListStore> store = reader->takeStore();
    ASSERT_TRUE(first && store);
    expectRows(*first, *store, before, int(storeColumns().indexOf("name")));
}

TEST_F(CacheListReaderTest, GivesWayWhereItCannotReadTheLibraryAsTheProgramSeesIt)
{
    fill(100);
    // Changes not yet saved: the threads would not see them.
    lib().connection().execute("update waypoints set name='pending' where rowid=1");
    ASSERT_TRUE(lib().connection().inTransaction());
    EXPECT_EQ(start(), nullptr);
    ASSERT_TRUE(lib().connection().commit());
    EXPECT_NE(start(), nullptr);
    // Another statement than the whole library's, a column that is not kept,
    // a statement that does not compile.
    const QStringList columns = storeColumns();
    EXPECT_EQ(CacheListReader::start(lib().connection(), CacheQueries::listStatement(lib(), "All", "oak"), columns, kLong, "name"),
              nullptr);
    EXPECT_EQ(CacheListReader::start(lib().connection(), CacheQueries::listStatement(lib(), "All", QString()), columns, kLong,
                                     "usernote"),
              nullptr);
    EXPECT_EQ(CacheListReader::start(lib().connection(), "select gcid,nosuchcolumn,corrected from waypoints", columns, kLong,
                                     QString()),
              nullptr);
    // A library in another journal mode (readers there would hold up the program's saves).
    lib().connection().execute("PRAGMA journal_mode=DELETE");
    EXPECT_EQ(start(), nullptr);
    EXPECT_TRUE(recorder.texts().isEmpty());
}

TEST_F(CacheListReaderTest, AStoppedReadingGivesNoRowsAndTheFileIsLeftAlone)
{
    fill(30000);
    std::unique_ptr<CacheListReader> reader = start();
    std::unique_ptr<CacheListReader> other = start();
    ASSERT_TRUE(reader && other);
    reader->stop();
    EXPECT_TRUE(reader->wait(0));
    EXPECT_EQ(reader->takeStore(), nullptr);
    // Closing the library stops every reading first.
    TestLibrary::close();
    EXPECT_TRUE(other->wait(0));
    EXPECT_EQ(other->takeStore(), nullptr);
    EXPECT_EQ(other->errorCode(), 0);
    // The library was closed whole: one file, no log beside it.
    EXPECT_FALSE(QFileInfo::exists(libraryFolder() + "/trovellaLibrary.rsd-wal"));
}

TEST_F(CacheListReaderTest, ADamagedPageIsReportedByTheReadingThatMetIt)
{
    fill(3000);
    // A page of the caches' table, half-way through it, overwritten as a failing disk leaves it.
    const qint64 page = value("select pageno from dbstat where name='waypoints' and pagetype='leaf' "
                              "order by pageno limit 1 offset (select count(*) / 2 from dbstat "
                              "where name='waypoints' and pagetype='leaf')")
                            .toLongLong();
    ASSERT_GT(page, 1);
    const int pageSize = value("pragma page_size").toInt();
    TestLibrary::close();
    const QString path = libraryFolder() + "/trovellaLibrary.rsd";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek((page - 1) * pageSize);
    f.write(QByteArray(pageSize, '\x5a'));
    f.close();
    ASSERT_TRUE(TestLibrary::open());
    std::unique_ptr<CacheListReader> reader = start();
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(reader->wait(-1));
    EXPECT_EQ(reader->takeStore(), nullptr);
    EXPECT_TRUE(tvDatabase::isDamage(reader->errorCode())) << reader->errorCode();
    EXPECT_EQ(reader->errorMessage(), "database disk image is malformed");
}

TEST_F(CacheListReaderTest, CleanupFindsAnEmptyRatingWhereverItIs)
{
    // The clean-up looks for empty ratings on several threads before it
    // updates every cache: one in any part of a large library is found.
    fill(60000);
    lib().connection().execute("update waypoints set terrain='3' where terrain=''");
    ASSERT_TRUE(lib().connection().commit());
    for (const char *where : {"rowid = 1", "rowid = (select max(rowid) from waypoints)",
                              "rowid = (select max(rowid) / 2 from waypoints)"}) {
        SCOPED_TRACE(where);
        lib().connection().execute(QString("update waypoints set terrain='' where ") + where);
        lib().connection().execute(QString("update waypoints set difficulty='' where rowid = 9"));
        ASSERT_TRUE(lib().connection().commit());
        ASSERT_EQ(count("select count(*) from waypoints where terrain=''"), 1);
        EXPECT_TRUE(tvDatabase::DatabaseCleanup(lib()));
        EXPECT_EQ(count("select count(*) from waypoints where terrain='' or difficulty=''"), 0);
        EXPECT_EQ(value(QString("select terrain from waypoints where ") + where), "0");
    }
    EXPECT_TRUE(recorder.texts().isEmpty());
}
