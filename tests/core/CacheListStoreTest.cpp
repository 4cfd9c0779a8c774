// The cache list's store of rows: what it keeps reads back byte for byte, it
// takes far less memory than the texts, and its search selects exactly the
// rows SQLite's LIKE selects with the list statement's search condition.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <thread>

#include "core/database/CacheListStore.h"

namespace {

const QStringList kColumns = {"gcid", "latitude", "longitude", "name", "shortdesc", "longdesc", "hint"};
const QStringList kLong = {"shortdesc", "longdesc"};

// Rows of raw cell texts, the same kept in a store and in an SQLite table.
struct Rows {
    std::vector<std::vector<QByteArray>> cells;
    CacheListStore store;
    sqlite3 *db = nullptr;

    explicit Rows(const std::vector<std::vector<QByteArray>> &rows,
                  CacheListStore::Packing packing = CacheListStore::Packing::Threads)
        : cells(rows), store(kColumns, kLong, packing)
    {
        sqlite3_open(":memory:", &db);
        QByteArray create = "create table t (";
        for (const QString &c : kColumns)
            create += c.toUtf8() + (c == kColumns.last() ? ")" : " text,");
        sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db, "insert into t values (?,?,?,?,?,?,?)", -1, &insert, nullptr);
        std::vector<QByteArrayView> views(kColumns.size());
        for (const auto &row : cells) {
            for (int c = 0; c < kColumns.size(); ++c) {
                views[size_t(c)] = row[size_t(c)];
                sqlite3_bind_text(insert, c + 1, row[size_t(c)].constData(), int(row[size_t(c)].size()), SQLITE_TRANSIENT);
            }
            sqlite3_step(insert);
            sqlite3_reset(insert);
            store.append(views.data(), row[0].endsWith("!"));
        }
        sqlite3_finalize(insert);
        store.finish();
    }
    ~Rows() { sqlite3_close(db); }

    // The rows (0-based, in order) the list's search condition selects.
    std::vector<quint32> sqlMatch(const QString &text) const
    {
        QString pattern = text;
        pattern.replace("/", "//").replace("%", "/%").replace("_", "/_").replace("'", "''");
        QString where;
        for (const QString &c : kColumns)
            where += (where.isEmpty() ? "" : " or ") + QString("(%1 like '%%2%' escape '/')").arg(c, pattern);
        const QByteArray sql = ("select rowid - 1 from t where " + where + " order by rowid").toUtf8();
        sqlite3_stmt *q = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &q, nullptr), SQLITE_OK) << sql.constData();
        std::vector<quint32> out;
        while (sqlite3_step(q) == SQLITE_ROW)
            out.push_back(quint32(sqlite3_column_int64(q, 0)));
        sqlite3_finalize(q);
        return out;
    }
};

QByteArray words(QRandomGenerator &rng, int count)
{
    static const char *const kWords[] = {"oak", "Tree", "bridge", "M\xC3\xBCller", "caf\xC3\xA9", "TFTC", "50%",
                                         "a_b", "/path", "O'Brien", "\xD0\x9C\xD0\xBE\xD1\x81", "stra\xC3\x9F" "e", "x"};
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ' ';
        out += kWords[rng.bounded(int(std::size(kWords)))];
    }
    return out;
}

// Several thousand rows with long descriptions: the store closes many blocks
// and compresses them on other threads.
std::vector<std::vector<QByteArray>> manyRows(int n)
{
    QRandomGenerator rng(7);
    std::vector<std::vector<QByteArray>> rows;
    for (int i = 0; i < n; ++i) {
        rows.push_back({"GC" + QByteArray::number(i, 16).toUpper() + (i % 97 == 0 ? "!" : ""),
                        QByteArray::number(rng.generateDouble() * 130 - 60, 'f', 6), QByteArray::number(rng.generateDouble() * 360 - 180, 'f', 6),
                        words(rng, 3), words(rng, 20 + int(rng.bounded(40))), words(rng, 150 + int(rng.bounded(300))),
                        i % 5 == 0 ? QByteArray() : words(rng, 4)});
    }
    return rows;
}

} // namespace

TEST(CacheListStore, KeepsEveryCellAsGivenAndTakesLittleMemory)
{
    std::vector<std::vector<QByteArray>> rows = manyRows(6000);
    // Texts SQLite may hold: bytes that are not UTF-8, a NUL inside, a byte-order mark, nothing.
    rows[3][3] = QByteArray("a\xFF" "b\0c", 5);
    rows[4][5] = QByteArray("\xEF\xBB\xBFmarked");
    rows[5][4] = QByteArray();
    Rows r(rows);
    ASSERT_EQ(r.store.size(), 6000u);
    std::size_t raw = 0;
    for (quint32 i = 0; i < r.store.size(); ++i) {
        for (int c = 0; c < kColumns.size(); ++c) {
            ASSERT_EQ(r.store.cell(i, c).toByteArray(), rows[i][size_t(c)]) << i << " " << c;
            raw += size_t(rows[i][size_t(c)].size());
        }
        EXPECT_EQ(r.store.code(i).toByteArray(), rows[i][0]);
        EXPECT_EQ(r.store.corrected(i), rows[i][0].endsWith("!"));
        EXPECT_DOUBLE_EQ(r.store.latitude(i), rows[i][1].toDouble());
        EXPECT_DOUBLE_EQ(r.store.longitude(i), rows[i][2].toDouble());
    }
    // Read backwards as well (another block each time), and column by column.
    for (quint32 i = r.store.size(); i-- > 0;)
        ASSERT_EQ(r.store.cell(i, 5).toByteArray(), rows[i][5]);
    quint32 seen = 0;
    r.store.forEachCell(6, [&](quint32 row, QByteArrayView text) {
        EXPECT_EQ(row, seen++);
        EXPECT_EQ(text.toByteArray(), rows[row][6]);
    });
    EXPECT_EQ(seen, 6000u);
    EXPECT_EQ(r.store.columnOf("LongDesc"), 5);
    EXPECT_EQ(r.store.columnOf("usernote"), -1);
    EXPECT_LT(r.store.bytes(), raw / 2) << "kept " << r.store.bytes() << " of " << raw;
}

// A store that keeps its blocks as they were given reads back and finds as a packed one does.
TEST(CacheListStore, BlocksKeptAsGivenReadAndFindAsPackedOnes)
{
    std::vector<std::vector<QByteArray>> rows = manyRows(5000);
    rows[3][3] = QByteArray("a\xFF" "b\0c", 5);
    rows[5][4] = QByteArray();
    Rows given(rows, CacheListStore::Packing::AsGiven);
    ASSERT_EQ(given.store.size(), 5000u);
    for (quint32 i = given.store.size(); i-- > 0;)
        for (int c = 0; c < kColumns.size(); ++c)
            ASSERT_EQ(given.store.cell(i, c).toByteArray(), rows[i][size_t(c)]) << i << " " << c;
    quint32 seen = 0;
    given.store.forEachCell(5, [&](quint32 row, QByteArrayView text) { EXPECT_EQ(text.toByteArray(), rows[row][5]); ++seen; });
    EXPECT_EQ(seen, 5000u);
    for (const char *text : {"oak", "Tree b", "50%", "m\u00fcller"})
        EXPECT_EQ(given.store.match(QString::fromUtf8(text)), given.sqlMatch(QString::fromUtf8(text))) << text;
}

TEST(CacheListStore, SearchSelectsTheRowsTheSearchConditionSelects)
{
    std::vector<std::vector<QByteArray>> rows = manyRows(3000);
    rows[10] = {"GC10", "1", "2", "plain", "plain", QByteArray("before\0oak tree", 15), ""};   // SQLite reads up to the NUL
    rows[11][3] = "Oak TREE at the end";
    rows[12][6] = "100% sure";
    Rows r(rows);
    const QStringList texts = {"",      "o",       "oak",        "oak tree", "OAK T",   "ree at",
                               "M\u00fcller", "M\u00dcLLER", "stra\u00dfe", "STRASSE", "%",   "50%",
                               "_",     "a_b",     "/",          "/path",     "'",     "O'Brien",
                               "\u041c\u043e\u0441", "\u043c\u043e\u0441", "GC1F", "-5",  ".1",  "TFTC x",
                               "zzz",   " ",       "0% s",       "e oak"};
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        const std::vector<quint32> expected = r.sqlMatch(text);
        EXPECT_EQ(r.store.match(text), expected);
        // Narrowing: a longer text among the rows of a shorter one.
        const std::vector<quint32> wider = r.store.match(text.left(1));
        EXPECT_EQ(r.store.match(text, &wider), expected);
    }
    // Only rows given are looked at.
    const std::vector<quint32> some = {0, 10, 11, 12, 2999};
    std::vector<quint32> inSome;
    for (const quint32 row : r.sqlMatch("oak tree"))
        if (std::find(some.begin(), some.end(), row) != some.end())
            inSome.push_back(row);
    EXPECT_EQ(r.store.match("oak tree", &some), inSome);
    EXPECT_NE(std::find(inSome.begin(), inSome.end(), 11u), inSome.end());
    EXPECT_EQ(std::find(inSome.begin(), inSome.end(), 10u), inSome.end());
    const std::vector<quint32> none;
    EXPECT_TRUE(r.store.match("oak", &none).empty());
}

TEST(CacheListStore, AnEmptyStoreAndOneWithoutTheKnownColumns)
{
    CacheListStore empty(kColumns, kLong);
    empty.finish();
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_TRUE(empty.match("a").empty());
    EXPECT_TRUE(empty.cell(0, 0).isEmpty());

    CacheListStore other({"name"}, {});
    const QByteArrayView cells[] = {"Alpha"};
    other.append(cells, false);
    other.finish();
    EXPECT_TRUE(other.code(0).isEmpty());
    EXPECT_EQ(other.latitude(0), 0.0);
    EXPECT_EQ(other.cell(0, 0), "Alpha");
    EXPECT_EQ(other.match("LPH"), std::vector<quint32>({0}));
}

TEST(CacheListStore, StoresFilledSideBySideAndJoinedAreOneStore)
{
    // Parts of the rows filled at once, each on a thread of its own that
    // compresses its blocks itself, then joined in order: uneven parts, one
    // of a single row, an empty one.
    const std::vector<std::vector<QByteArray>> rows = manyRows(7000);
    const std::vector<std::pair<int, int>> parts = {{0, 2500}, {2500, 2501}, {2501, 2501}, {2501, 6100}, {6100, 7000}};
    std::vector<std::unique_ptr<CacheListStore>> filled(parts.size());
    std::vector<std::thread> threads;
    for (size_t p = 0; p < parts.size(); ++p) {
        threads.emplace_back([&, p] {
            auto store = std::make_unique<CacheListStore>(kColumns, kLong, CacheListStore::Packing::Here);
            std::vector<QByteArrayView> views(kColumns.size());
            for (int i = parts[p].first; i < parts[p].second; ++i) {
                for (int c = 0; c < kColumns.size(); ++c)
                    views[size_t(c)] = rows[size_t(i)][size_t(c)];
                store->append(views.data(), rows[size_t(i)][0].endsWith("!"));
            }
            store->finish();
            filled[p] = std::move(store);
        });
    }
    for (std::thread &t : threads)
        t.join();
    CacheListStore joined(kColumns, kLong);
    for (auto &part : filled) {
        joined.absorb(std::move(*part));
        EXPECT_EQ(part->size(), 0u);
        part.reset();   // its memory now belongs to the joined store
    }
    joined.finish();

    const Rows one(rows);
    ASSERT_EQ(joined.size(), one.store.size());
    for (quint32 i = 0; i < joined.size(); ++i) {
        for (int c = 0; c < kColumns.size(); ++c)
            ASSERT_EQ(joined.cell(i, c).toByteArray(), rows[i][size_t(c)]) << i << " " << c;
        EXPECT_EQ(joined.code(i), one.store.code(i));
        EXPECT_EQ(joined.corrected(i), one.store.corrected(i));
        EXPECT_EQ(joined.latitude(i), one.store.latitude(i));
    }
    quint32 seen = 0;
    joined.forEachCell(3, [&](quint32 row, QByteArrayView text) {
        EXPECT_EQ(row, seen++);
        EXPECT_EQ(text.toByteArray(), rows[row][3]);
    });
    EXPECT_EQ(seen, joined.size());
    for (const QString text : {"oak", "GC1A", "caf\u00e9 x", "zzz"})
        EXPECT_EQ(joined.match(text), one.sqlMatch(text)) << text.toStdString();
    EXPECT_LT(joined.bytes(), one.store.bytes() * 11 / 10);
}

TEST(CacheListStore, LongTextsAtTheEndsOfBlocksAndLargerThanABlockAreKeptAndFound)
{
    // The long texts are packed apart, in blocks closed by their size: a
    // text larger than a whole block, texts that close a block by a byte,
    // and words cut where one cell ends and the next begins (no match across
    // cells), beside accented capitals that only ASCII letters match without case.
    std::vector<std::vector<QByteArray>> rows = manyRows(2500);
    const QByteArray filler(200 * 1024, 'k');
    rows[3][5] = QByteArray(700 * 1024, 'z') + " \xC3\x89T\xC3\x89 lakeside";   // "ÉTÉ lakeside"
    rows[4][5] = "lake";
    rows[5][4] = "side \xC3\xA9t\xC3\xA9";   // "side été"
    for (int i = 100; i < 110; ++i)
        rows[size_t(i)][5] = filler + QByteArray::number(i) + " ends in pine";
    rows[110][5] = "cone";
    rows[2499][5] = QByteArray(600 * 1024, 'q') + "last pinecone";
    Rows r(rows);
    for (const quint32 i : {3u, 4u, 5u, 105u, 109u, 110u, 2499u})
        ASSERT_EQ(r.store.cell(i, 5).toByteArray(), rows[i][5]) << i;
    for (const QString text : {"lakeside", "lake", "ekasl", "side", "\u00c9T\u00c9", "\u00e9t\u00e9", "\u00c9t\u00e9",
                               "t\u00c9 LAKE", "pinecone", "pine", "in pinecone", "109 ends", "kkk108", "zzz \u00c9",
                               "q", "z"}) {
        SCOPED_TRACE(text.toStdString());
        const std::vector<quint32> expected = r.sqlMatch(text);
        EXPECT_EQ(r.store.match(text), expected);
        const std::vector<quint32> wider = r.store.match(text.left(2));
        EXPECT_EQ(r.store.match(text, &wider), expected);
    }
    EXPECT_EQ(r.sqlMatch("\u00c9T\u00c9 lakeside"), std::vector<quint32>({3}));
    EXPECT_EQ(r.sqlMatch("pinecone"), std::vector<quint32>({2499}));
}

TEST(CacheListStore, TheLongTextsLieInAFileAndASearchThroughThemFindsWhatItFoundInMemory)
{
    // The same rows kept three ways: the long texts written to a spill file
    // (as every packed store does), in memory because no spill file can be
    // made (the folders of cached and of temporary files are a file), and as
    // given (never spilled). The file is read through its mapping, and block
    // by block as where it cannot be mapped.
    std::vector<std::vector<QByteArray>> rows = manyRows(4000);
    rows[7][5] = "at the lighthouse keeper's door";
    rows[3998][5] = "oak Tree LightHouse";
    rows[8][4] = "behind the harbour wall";
    rows[9][3] = "Harbour and lighthouse";
    Rows spilled(rows);
    QTemporaryFile notAFolder;
    ASSERT_TRUE(notAFolder.open());
    const char *const folders[] = {"XDG_CACHE_HOME", "TMPDIR"};
    QByteArray were[2];
    for (int i = 0; i < 2; ++i) {
        were[i] = qgetenv(folders[i]);
        qputenv(folders[i], QFile::encodeName(notAFolder.fileName()));
    }
    Rows inMemory(rows);
    for (int i = 0; i < 2; ++i) {
        if (were[i].isEmpty())
            qunsetenv(folders[i]);
        else
            qputenv(folders[i], were[i]);
    }
    Rows given(rows, CacheListStore::Packing::AsGiven);

    EXPECT_GT(spilled.store.spilledBytes(), 0u);
    EXPECT_EQ(inMemory.store.spilledBytes(), 0u);
    EXPECT_EQ(given.store.spilledBytes(), 0u);
    // What went to the file takes no memory.
    EXPECT_LT(spilled.store.bytes() + spilled.store.spilledBytes() / 2, inMemory.store.bytes());

    struct Case {
        const char *text;
        bool known;                  // the rows are known (else as many as SQLite finds, in every kind of column)
        std::vector<quint32> rows;
    };
    const Case cases[] = {
        {"lighthouse", true, {7, 9, 3998}},   // in the long descriptions (and a name)
        {"keeper's d", true, {7}},            // in a long description alone
        {"harbour w", true, {8}},             // in a short description alone
        {"harbour", true, {8, 9}},
        {"lantern", true, {}},                // nowhere
        {"oak", false, {}},                   // everywhere
        {"bridge caf\u00e9", false, {}},
    };
    struct Road {
        const char *name;
        const Rows &rows;
        bool mapped;
    };
    const Road roads[] = {
        {"the file mapped", spilled, true},
        {"the file read block by block", spilled, false},
        {"in memory", inMemory, true},
        {"as given", given, true},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        CacheListStore::readSpillsThroughMapping(road.mapped);
        const CacheListStore &store = road.rows.store;
        for (const Case &c : cases) {
            SCOPED_TRACE(c.text);
            const QString text = QString::fromUtf8(c.text);
            const std::vector<quint32> expected = spilled.sqlMatch(text);
            if (c.known) {
                EXPECT_EQ(expected, c.rows);
            }
            EXPECT_EQ(store.match(text), expected);
            const std::vector<quint32> wider = store.match(text.left(1));
            EXPECT_EQ(store.match(text, &wider), expected);
        }
        for (const quint32 i : {0u, 7u, 8u, 2048u, 3998u, 3999u})
            for (int c = 0; c < kColumns.size(); ++c)
                ASSERT_EQ(store.cell(i, c).toByteArray(), rows[i][size_t(c)]) << i << " " << c;
        store.forEachCell(5, [&](quint32 row, QByteArrayView text) { ASSERT_EQ(text.toByteArray(), rows[row][5]); });
    }
    CacheListStore::readSpillsThroughMapping(true);
}

TEST(CacheListStore, ASpillFileThatCannotBeReadBackFailsItsReadsOnEveryRoad)
{
    // The spill file loses its pages (cut to nothing under the store, as a
    // disk failing under pages the system wrote out would): through the
    // mapping a read then meets a bus fault, which must fail that read as
    // pread fails it, not end the program. The long texts are then missed,
    // as where pread fails, and the short columns still found; once the
    // mapping was used, and when it is made after the loss.
    std::vector<std::vector<QByteArray>> rows = manyRows(3000);
    rows[11][3] = "Lighthouse by the pier";
    rows[12][5] = "past the lighthouse keeper";
    std::vector<std::vector<QByteArray>> blank = rows;
    for (auto &row : blank)
        row[4] = row[5] = QByteArray();
    const Rows withoutLong(blank);

    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    const QByteArray was = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    const auto usedFirst = std::make_unique<Rows>(rows);
    const auto lostFirst = std::make_unique<Rows>(rows);
    if (was.isEmpty())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", was);
    ASSERT_GT(usedFirst->store.spilledBytes(), 0u);
    EXPECT_EQ(usedFirst->store.match("keeper"), std::vector<quint32>({12}));
    // The files open in that folder (without a name, or with it removed).
    int cut = 0;
    for (const QFileInfo &fd : QDir("/proc/self/fd").entryInfoList(QDir::Files | QDir::System)) {
        if (fd.symLinkTarget().startsWith(cache.path() + "/")) {
            ASSERT_EQ(ftruncate(fd.fileName().toInt(), 0), 0);
            ++cut;
        }
    }
    ASSERT_EQ(cut, 2);

    struct Road {
        const char *name;
        const Rows &rows;
        bool mapped;
    };
    const Road roads[] = {
        {"the file mapped before the loss", *usedFirst, true},
        {"the file mapped after the loss", *lostFirst, true},
        {"the file read block by block", *usedFirst, false},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        CacheListStore::readSpillsThroughMapping(road.mapped);
        for (const QString text : {"lighthouse", "keeper", "oak tree", "GC1A"})
            EXPECT_EQ(road.rows.store.match(text), withoutLong.sqlMatch(text)) << text.toStdString();
        EXPECT_EQ(road.rows.store.match("lighthouse"), std::vector<quint32>({11}));
        EXPECT_TRUE(road.rows.store.cell(12, 5).isEmpty());
        EXPECT_EQ(road.rows.store.cell(11, 3).toByteArray(), rows[11][3]);
    }
    CacheListStore::readSpillsThroughMapping(true);
}

TEST(CacheListStore, LongTextsTheFileCannotTakeStayInMemory)
{
    // The spill file may fill its disk halfway: here the files of the process
    // may not grow beyond a few blocks while the store is filled (the signal
    // of that is ignored, so the write fails). The blocks written stay in the
    // file, the rest in memory, and every cell and search is as before.
    const std::vector<std::vector<QByteArray>> rows = manyRows(4000);
    rlimit was{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    const auto signalWas = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = was;
    small.rlim_cur = 256 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto partly = std::make_unique<Rows>(rows);
    setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, signalWas);
    const Rows whole(rows);

    EXPECT_GT(partly->store.spilledBytes(), 0u);
    EXPECT_LT(partly->store.spilledBytes(), whole.store.spilledBytes());
    for (quint32 i = 0; i < partly->store.size(); ++i)
        for (int c = 0; c < kColumns.size(); ++c)
            ASSERT_EQ(partly->store.cell(i, c).toByteArray(), rows[i][size_t(c)]) << i << " " << c;
    for (const QString text : {"oak tree", "caf\u00e9 x", "zzz"})
        EXPECT_EQ(partly->store.match(text), whole.sqlMatch(text)) << text.toStdString();
}
