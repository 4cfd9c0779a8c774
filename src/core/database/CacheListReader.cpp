#include "core/database/CacheListReader.h"

#include "core/database/CacheKind.h"
#include "core/database/CacheListFirstRows.h"
#include "core/database/CacheListStore.h"
#include "core/database/ReadConnections.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <string_view>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Rows a connection reads before another one is worth opening.
const qint64 kRowsPerConnection = 8192;
// At most this many connections read the first reading (the window waits for it)...
const unsigned kConnectionsAtMost = 8;
// ...and this many the second, which leaves the rest of the processor to the
// window and the others.
const unsigned kSecondConnectionsAtMost = 4;
// Each connection reads several ranges in turn, so that one slow range does not keep the others waiting.
const int kRangesPerConnection = 4;
// The codes that split the list's index into ranges are taken from this many rows a range.
const int kSamplesPerRange = 8;
// A part's room is made for its span of row numbers, up to this many rows
// (row numbers far apart would otherwise ask for room that is never used).
const qint64 kRowsReservedAtMost = 1 << 20;

std::mutex g_liveMutex;
std::vector<CacheListReader *> g_live;

// Work behind the window (the second reading, a sort behind the rows shown)
// runs at a lower priority.
const int kBehindTheWindowNice = 10;

QByteArrayView columnBytes(sqlite3_stmt *stmt, int column)
{
    if (column < 0)
        return QByteArrayView();
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    return p ? QByteArrayView(p, sqlite3_column_bytes(stmt, column)) : QByteArrayView();
}

// A stored coordinate as the store reads it: the number of SQLite's text of
// it. That text has fifteen significant digits, so a number stored as such
// whose shortest form needs no more is that number, and the text need not be
// made (a tenth of the reading); an exponent (tiny or huge numbers) is read
// from the text as before.
double coordinateAt(sqlite3_stmt *stmt, int column)
{
    if (sqlite3_column_type(stmt, column) == SQLITE_FLOAT) {
        const double v = sqlite3_column_double(stmt, column);
        if (v == 0.0 || (std::fabs(v) >= 1e-4 && std::fabs(v) < 1e15)) {
            char shortest[32];
            const std::to_chars_result r = std::to_chars(shortest, shortest + sizeof shortest, v);
            int significant = 0;
            bool leading = true;
            for (const char *p = shortest; r.ec == std::errc() && p < r.ptr && *p != 'e'; ++p) {
                if (*p < '0' || *p > '9')
                    continue;
                leading = leading && *p == '0';
                significant += leading ? 0 : 1;
            }
            if (r.ec == std::errc() && significant <= 15)
                return v;
        }
    }
    return CacheListStore::coordinateOf(columnBytes(stmt, column));
}

// The columns of the list's index (waypoints_list in tvDatabase's indexes), besides the row number.
QStringList kIndexColumns()
{
    return {QStringLiteral("gcid"), QStringLiteral("name"), QStringLiteral("latitude"), QStringLiteral("longitude"),
            QStringLiteral("corrected")};
}

// The table's waypointid is never null (a library of another making may say otherwise).
bool everyRowIndexed(sqlite3 *db)
{
    sqlite3_stmt *q = nullptr;
    const bool notNull =
        sqlite3_prepare_v2(db, "select 1 from pragma_table_info('waypoints') where name='waypointid' and \"notnull\"", -1,
                           &q, nullptr)
            == SQLITE_OK
        && sqlite3_step(q) == SQLITE_ROW;
    sqlite3_finalize(q);
    return notNull;
}

// work(0) on this thread and work(1) .. work(n - 1) each on a thread of its
// own; returns when all are done.
template <class Work>
void sideBySide(std::size_t n, const Work &work)
{
    std::vector<std::thread> helpers;
    for (std::size_t k = 1; k < n; ++k)
        helpers.emplace_back([&work, k] { work(k); });
    if (n > 0)
        work(0);
    for (std::thread &t : helpers)
        t.join();
}

} // namespace

void CacheListReader::runBehindTheWindow()
{
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), kBehindTheWindowNice);
}

// The statements of one of the reader's connections.
struct CacheListReader::Connection {
    sqlite3 *db = nullptr;
    sqlite3_stmt *first = nullptr;   // rowid, gcid, latitude, longitude, corrected, available, archived,
                                     // the first reading's column
    // The state of the caches that are not available or are archived (any
    // text but "True" and "False"), from the index that holds only them, in
    // a range of rows: the first reading then takes "True" and "False" for
    // every other row and does not read the flags, which lie at the end of
    // each row, behind the descriptions (every page of the table). Null when
    // the library lacks that index: the first reading reads them.
    sqlite3_stmt *states = nullptr;
    // The first reading's columns from the index of them (waypoints_list),
    // the rows whose code lies in a range, in the index's order: each
    // connection reads its own part of the index. The ranges: from ?1 to
    // before ?2, from ?1 on, before ?1, no code, and every row. (Bounds are
    // texts: the column's affinity would make a number one.) Null when the
    // library lacks it, the first reading's column is not in it, or `states` is null.
    enum Codes { Between, From, Below, NoCode, Every, CodeRanges };
    sqlite3_stmt *byIndex[CodeRanges] = {};
    sqlite3_stmt *all = nullptr;     // the list statement's columns
    std::vector<int> fields;         // the column of `all` of each kept column
    int corrected = -1;
    int available = -1;   // -1: the statement lacks it
    int archived = -1;
    ~Connection()
    {
        sqlite3_finalize(first);
        sqlite3_finalize(states);
        for (sqlite3_stmt *stmt : byIndex)
            sqlite3_finalize(stmt);
        sqlite3_finalize(all);
    }
    // `firstSql` reads the state of every row; `firstSqlNoState` reads in its
    // place "True" and "False", taken when `states` can be read instead.
    // `indexSql` (empty for none) reads them from the list's index.
    bool prepare(const QByteArray &firstSql, const QByteArray &firstSqlNoState, const QByteArray &indexSql,
                 const QByteArray &allSql, const QStringList &columns)
    {
        static const char statesSql[] =
            "select rowid,available,archived from waypoints indexed by waypoints_state "
            "where (available is not 'True' or archived is not 'False') and rowid between ?1 and ?2";
        if (sqlite3_prepare_v3(db, statesSql, -1, SQLITE_PREPARE_PERSISTENT, &states, nullptr) != SQLITE_OK) {
            sqlite3_finalize(states);
            states = nullptr;
        }
        const QByteArray &firstOfRows = states ? firstSqlNoState : firstSql;
        static const char *const ranges[CodeRanges] = {"gcid >= ?1 and gcid < ?2", "gcid >= ?1", "gcid < ?1",
                                                       "gcid is null", "1"};
        for (int k = 0; states && !indexSql.isEmpty() && k < CodeRanges; ++k) {
            const QByteArray sql = indexSql + ranges[k];
            if (sqlite3_prepare_v3(db, sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &byIndex[k], nullptr) == SQLITE_OK)
                continue;
            for (sqlite3_stmt *&stmt : byIndex) {
                sqlite3_finalize(stmt);
                stmt = nullptr;
            }
            break;
        }
        if (sqlite3_prepare_v3(db, firstOfRows.constData(), -1, SQLITE_PREPARE_PERSISTENT, &first, nullptr) != SQLITE_OK
            || sqlite3_prepare_v3(db, allSql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &all, nullptr) != SQLITE_OK)
            return false;
        const int n = sqlite3_column_count(all);
        auto find = [&](const QString &name) {
            for (int i = 0; i < n; ++i)
                if (name.compare(QString::fromUtf8(sqlite3_column_name(all, i)), Qt::CaseInsensitive) == 0)
                    return i;
            return -1;
        };
        for (const QString &c : columns) {
            fields.push_back(find(c));
            if (fields.back() < 0)
                return false;
        }
        corrected = find(QStringLiteral("corrected"));
        available = find(QStringLiteral("available"));
        archived = find(QStringLiteral("archived"));
        return corrected >= 0;
    }
};

std::unique_ptr<CacheListReader> CacheListReader::start(SqlDatabase &main, const QString &statement,
                                                        const QStringList &columns, const QStringList &longColumns,
                                                        const QString &firstColumn)
{
    // Only the whole library, read in the order of its rows.
    static const QRegularExpression whole(QStringLiteral("^select [A-Za-z0-9_]+(,[A-Za-z0-9_]+)* from waypoints$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const int firstColumnAt = firstColumn.isEmpty() ? -1 : int(columns.indexOf(firstColumn));
    if (!whole.match(statement).hasMatch() || (!firstColumn.isEmpty() && firstColumnAt < 0))
        return nullptr;
    for (const QString &c : columns)
        if (!QRegularExpression(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$")).match(c).hasMatch())
            return nullptr;

    std::unique_ptr<CacheListReader> reader(new CacheListReader);
    reader->m_columns = columns;
    reader->m_longColumns = longColumns;
    reader->m_firstColumn = firstColumnAt;
    reader->m_open = ReadConnections::open(main, std::min(kConnectionsAtMost, ReadConnections::processors()),
                                           kRowsPerConnection);
    if (!reader->m_open)
        return nullptr;
    const QString range = QStringLiteral(" where rowid between ?1 and ?2");
    const QByteArray allSql = (statement + range).toUtf8();
    const auto firstSql = [&](const QString &state) {
        return (QStringLiteral("select rowid,gcid,latitude,longitude,corrected,") + state
                + (firstColumn.isEmpty() ? QString() : QLatin1Char(',') + firstColumn) + QStringLiteral(" from waypoints")
                + range)
            .toUtf8();
    };
    const QByteArray firstWithState = firstSql(QStringLiteral("available,archived"));
    const QByteArray firstNoState = firstSql(QStringLiteral("'True','False'"));
    // The index holds the rows whose waypointid is not null: every row, where the table says so.
    const QByteArray indexSql =
        (firstColumn.isEmpty() || kIndexColumns().contains(firstColumn, Qt::CaseInsensitive))
                && everyRowIndexed(reader->m_open->at(0))
            ? (QStringLiteral("select rowid,gcid,latitude,longitude,corrected,'True','False'")
               + (firstColumn.isEmpty() ? QString() : QLatin1Char(',') + firstColumn)
               + QStringLiteral(" from waypoints indexed by waypoints_list where waypointid is not null and "))
                  .toUtf8()
            : QByteArray();
    for (int i = 0; i < reader->m_open->count(); ++i) {
        auto c = std::make_unique<Connection>();
        c->db = reader->m_open->at(i);
        if (!c->prepare(firstWithState, firstNoState, indexSql, allSql, columns))
            return nullptr;
        reader->m_connections.push_back(std::move(c));
    }
    const int connections = reader->m_open->count();
    reader->m_ranges = reader->m_open->ranges(connections == 1 ? 1 : connections * kRangesPerConnection);
    reader->m_firstRanges = reader->m_ranges;
    {
        std::lock_guard<std::mutex> lock(g_liveMutex);
        g_live.push_back(reader.get());
    }
    reader->m_thread = std::thread([r = reader.get()] { r->run(); });
    return reader;
}

CacheListReader::~CacheListReader()
{
    stop();
    std::lock_guard<std::mutex> lock(g_liveMutex);
    g_live.erase(std::remove(g_live.begin(), g_live.end(), this), g_live.end());
}

void CacheListReader::runOnConnections(void (CacheListReader::*read)(Connection &), std::size_t most)
{
    m_nextRange = 0;
    sideBySide(std::max<std::size_t>(1, std::min(m_connections.size(), most)),
               [this, read](std::size_t i) { (this->*read)(*m_connections[i]); });
}

void CacheListReader::run()
{
    std::shared_ptr<CacheListFirstRows> first;
    std::vector<RowState> states;
    // From the list's index, each connection reads the rows of a range of
    // codes (the index's order); the states of the few caches not available
    // or archived are read once for all of them.
    const bool byCodes = m_connections.front()->byIndex[Connection::Every] != nullptr;
    if (byCodes)
        splitCodes(m_connections.size());
    m_codeStates.clear();
    m_firstParts.resize(byCodes ? m_codeRanges.size() : m_firstRanges.size());
    runOnConnections(&CacheListReader::readFirst, m_connections.size());
    states.swap(m_codeStates);
    if (!m_stop) {
        first = std::make_shared<CacheListFirstRows>();
        first->setTextColumn(m_firstColumn);
        // The parts joined in the order of the rows' numbers, which is the statement's.
        if (byCodes)
            mergeCodeParts(*first);
        else
            first->joinInOrder(m_firstParts);
        quint32 at = 0;
        for (const RowState &state : states) {
            at = first->seekRowid(state.row, at);
            if (at < first->size() && first->rowid(at) == state.row)
                first->setState(at, state.unavailable, state.archived);
        }
    }
    m_firstParts.clear();
#ifdef __GLIBC__
    // What the ranges took goes back to the system before the second reading.
    malloc_trim(0);
#endif
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_first = std::move(first);
        m_firstDone = true;
        m_changed.notify_all();
    }

    // The second: every column, once the list is shown (readOn), so that it
    // takes no core from the list's sort and first view.
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_readOn || m_stop; });
    }
    std::shared_ptr<CacheListStore> store;
    if (!m_stop) {
        m_parts.resize(m_ranges.size());
        // One file for the long texts of every part.
        m_spill = CacheListStore::newSpill();
        runOnConnections(&CacheListReader::readAll, kSecondConnectionsAtMost);
    }
    if (!m_stop) {
        store = std::make_shared<CacheListStore>(m_columns, m_longColumns);
        for (std::unique_ptr<CacheListStore> &part : m_parts) {
            if (part)
                store->absorb(std::move(*part));
            part.reset();
        }
        store->finish();
    }
    m_parts.clear();
    m_spill.reset();
    m_connections.clear();
    m_open.reset();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_store = std::move(store);
    m_done = true;
    m_changed.notify_all();
}

void CacheListReader::failed(Connection &c)
{
    // The first failure is the one told; the other threads stop.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_errorCode == 0) {
        m_errorCode = sqlite3_extended_errcode(c.db);
        m_errorMessage = QString::fromUtf8(sqlite3_errmsg(c.db));
    }
    m_stop = true;
}

bool CacheListReader::readStates(Connection &c, qint64 first, qint64 last, std::vector<RowState> &states)
{
    states.clear();
    if (!c.states)
        return true;
    int rc;
    sqlite3_bind_int64(c.states, 1, first);
    sqlite3_bind_int64(c.states, 2, last);
    while ((rc = sqlite3_step(c.states)) == SQLITE_ROW)
        states.push_back({sqlite3_column_int64(c.states, 0), !CacheKinds::flagText(columnBytes(c.states, 1), true),
                          CacheKinds::flagText(columnBytes(c.states, 2), false)});
    sqlite3_reset(c.states);
    std::sort(states.begin(), states.end(), [](const RowState &a, const RowState &b) { return a.row < b.row; });
    if (rc == SQLITE_DONE)
        return true;
    failed(c);
    return false;
}

void CacheListReader::appendFirst(CacheListFirstRows &part, sqlite3_stmt *stmt, const std::vector<RowState> &states)
{
    const qint64 row = sqlite3_column_int64(stmt, 0);
    bool unavailable = !CacheKinds::flagText(columnBytes(stmt, 5), true);
    bool archived = CacheKinds::flagText(columnBytes(stmt, 6), false);
    const auto state =
        std::lower_bound(states.cbegin(), states.cend(), row, [](const RowState &s, qint64 r) { return s.row < r; });
    if (state != states.cend() && state->row == row) {
        unavailable = state->unavailable;
        archived = state->archived;
    }
    part.append(row, columnBytes(stmt, 1), coordinateAt(stmt, 2), coordinateAt(stmt, 3),
                CacheListStore::flagIsSet(columnBytes(stmt, 4)),
                m_firstColumn >= 0 ? columnBytes(stmt, 7) : QByteArrayView(), unavailable, archived);
}

void CacheListReader::splitCodes(std::size_t connections)
{
    // Codes at evenly spaced row numbers: the rows' codes as they are spread.
    // Each of the first `connections` connections looks up its share of them
    // (every so many rows), all at once.
    const std::vector<std::pair<qint64, qint64>> spaced =
        m_open->ranges(int(m_connections.size()) * kRangesPerConnection * kSamplesPerRange);
    std::vector<std::vector<QByteArray>> found(connections);
    const auto lookUp = [&](std::size_t k) {
        sqlite3 *db = m_connections[k]->db;
        sqlite3_stmt *sample = nullptr;
        static const char sampleSql[] = "select gcid from waypoints not indexed where rowid >= ?1 limit 1";
        if (sqlite3_prepare_v2(db, sampleSql, -1, &sample, nullptr) == SQLITE_OK) {
            for (std::size_t i = k; i < spaced.size(); i += connections) {
                sqlite3_bind_int64(sample, 1, spaced[i].first);
                if (sqlite3_step(sample) == SQLITE_ROW && sqlite3_column_type(sample, 0) == SQLITE_TEXT)
                    found[k].push_back(columnBytes(sample, 0).toByteArray());
                sqlite3_reset(sample);
            }
        }
        sqlite3_finalize(sample);
    };
    sideBySide(std::max<std::size_t>(1, connections), lookUp);
    std::vector<QByteArray> codes;
    for (std::vector<QByteArray> &part : found)
        codes.insert(codes.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    // SQLite orders texts by their bytes, as std::string_view does.
    const auto bytes = [](const QByteArray &a) { return std::string_view(a.constData(), std::size_t(a.size())); };
    std::sort(codes.begin(), codes.end(),
              [&bytes](const QByteArray &a, const QByteArray &b) { return bytes(a) < bytes(b); });
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    // Ranges of about as many rows each, the first from the least code (numbers too), the last to the end.
    const std::size_t parts = std::min<std::size_t>(m_connections.size() * kRangesPerConnection, codes.size() + 1);
    m_codeRanges.clear();
    QByteArray low;
    for (std::size_t i = 1; i < parts; ++i) {
        const QByteArray &split = codes[i * codes.size() / parts];
        if (!m_codeRanges.empty() && split == low)
            continue;
        m_codeRanges.emplace_back(low, split);
        low = split;
    }
    m_codeRanges.emplace_back(low, QByteArray());
}

void CacheListReader::mergeCodeParts(CacheListFirstRows &first)
{
    // Each connection's thread merges the rows of a range of row numbers
    // from every part; the ranges are then joined in order, a copy of each
    // block, as the ranges of row numbers read from the table are.
    const std::vector<std::pair<qint64, qint64>> slices = m_open->ranges(int(m_connections.size()));
    std::vector<std::unique_ptr<CacheListFirstRows>> merged(std::max<std::size_t>(slices.size(), 1));
    const auto mergeSlice = [&](std::size_t i) {
        merged[i] = std::make_unique<CacheListFirstRows>();
        merged[i]->setTextColumn(m_firstColumn);
        // The first and the last take every row number below and above the others.
        merged[i]->appendMerged(m_firstParts, i == 0 ? std::numeric_limits<qint64>::min() : slices[i].first,
                                i + 1 >= slices.size() ? std::numeric_limits<qint64>::max() : slices[i].second);
    };
    sideBySide(merged.size(), mergeSlice);
    m_firstParts.clear();
    first.joinInOrder(merged);
}

void CacheListReader::readCodes(Connection &c, std::size_t r, CacheListFirstRows &part)
{
    const auto &[low, high] = m_codeRanges[r];
    const bool first = r == 0;
    const bool last = r + 1 == m_codeRanges.size();
    // The first range holds every code below its end and the rows without one; the last, every code from its start.
    sqlite3_stmt *const stmt = c.byIndex[first && last ? Connection::Every
                                         : first       ? Connection::Below
                                         : last        ? Connection::From
                                                       : Connection::Between];
    int at = 1;
    if (!first)
        sqlite3_bind_text(stmt, at++, low.constData(), int(low.size()), SQLITE_TRANSIENT);
    if (!last)
        sqlite3_bind_text(stmt, at, high.constData(), int(high.size()), SQLITE_TRANSIENT);
    const std::vector<RowState> none;
    for (sqlite3_stmt *s : {stmt, first && !last ? c.byIndex[Connection::NoCode] : nullptr}) {
        if (!s)
            continue;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW && !m_stop.load(std::memory_order_relaxed))
            appendFirst(part, s, none);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            failed(c);
        sqlite3_reset(s);
    }
}

void CacheListReader::readFirst(Connection &c)
{
    std::vector<RowState> states;
    sqlite3_stmt *const stmt = c.first;
    const bool byCodes = c.byIndex[Connection::Every] != nullptr;
    const std::size_t ranges = byCodes ? m_codeRanges.size() : m_firstRanges.size();
    // By codes, the states of the whole library are read as one more part, the first one taken.
    for (std::size_t task = m_nextRange++; task < ranges + (byCodes ? 1 : 0) && !m_stop; task = m_nextRange++) {
        if (byCodes && task == 0) {
            const std::vector<std::pair<qint64, qint64>> whole = m_open->ranges(1);
            if (!whole.empty() && !readStates(c, whole.front().first, whole.front().second, m_codeStates))
                return;
            continue;
        }
        const std::size_t r = byCodes ? task - 1 : task;
        auto part = std::make_unique<CacheListFirstRows>();
        part->setTextColumn(m_firstColumn);
        if (byCodes) {
            // About as many rows a range (room for a quarter more), codes of about 8 bytes.
            const std::size_t rows = std::size_t(
                std::min(m_open->rows() * 5 / 4 / qint64(std::max<std::size_t>(ranges, 1)), kRowsReservedAtMost));
            part->reserve(rows, rows * 8, m_firstColumn >= 0 ? rows * 24 : 0);
            readCodes(c, r, *part);
            if (m_stop)
                return;
            // The index gives them in the order of its columns.
            part->orderByRowid();
            m_firstParts[r] = std::move(part);
            continue;
        }
        const auto [from, to] = m_firstRanges[r];
        const std::size_t rows = std::size_t(std::min(to - from + 1, kRowsReservedAtMost));
        part->reserve(rows, rows * 8, m_firstColumn >= 0 ? rows * 24 : 0);
        // The rows of the range whose state is not "True" and "False", by row number.
        if (!readStates(c, from, to, states))
            return;
        int rc;
        sqlite3_bind_int64(stmt, 1, from);
        sqlite3_bind_int64(stmt, 2, to);
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW && !m_stop.load(std::memory_order_relaxed))
            appendFirst(*part, stmt, states);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            failed(c);
        sqlite3_reset(stmt);
        if (m_stop)
            return;
        m_firstParts[r] = std::move(part);
    }
}

void CacheListReader::readAll(Connection &c)
{
    runBehindTheWindow();
    std::vector<QByteArrayView> cells(c.fields.size());
    for (std::size_t r = m_nextRange++; r < m_ranges.size() && !m_stop; r = m_nextRange++) {
        auto part = std::make_unique<CacheListStore>(m_columns, m_longColumns, CacheListStore::Packing::Here, m_spill);
        sqlite3_bind_int64(c.all, 1, m_ranges[r].first);
        sqlite3_bind_int64(c.all, 2, m_ranges[r].second);
        int rc;
        while ((rc = sqlite3_step(c.all)) == SQLITE_ROW && !m_stop.load(std::memory_order_relaxed)) {
            for (std::size_t k = 0; k < cells.size(); ++k)
                cells[k] = columnBytes(c.all, c.fields[k]);
            part->append(cells.data(), CacheListStore::flagIsSet(columnBytes(c.all, c.corrected)),
                         c.available >= 0 && !CacheKinds::flagText(columnBytes(c.all, c.available), true),
                         c.archived >= 0 && CacheKinds::flagText(columnBytes(c.all, c.archived), false));
        }
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            failed(c);
        sqlite3_reset(c.all);
        if (m_stop)
            return;
        part->finish();
        m_parts[r] = std::move(part);
#ifdef __GLIBC__
        // What the range's fill took in passing goes back to the system at
        // once: the whole list is about to be kept beside the window's own.
        malloc_trim(0);
#endif
    }
}

bool CacheListReader::waitFirst(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto ready = [this] { return m_firstDone || m_done; };
    if (ms < 0)
        m_changed.wait(lock, ready);
    else
        m_changed.wait_for(lock, std::chrono::milliseconds(ms), ready);
    return ready();
}

std::shared_ptr<CacheListFirstRows> CacheListReader::takeFirst()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::move(m_first);
}

void CacheListReader::readOn()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_readOn = true;
    m_changed.notify_all();
}

bool CacheListReader::wait(int ms)
{
    if (ms != 0)
        readOn();
    std::unique_lock<std::mutex> lock(m_mutex);
    if (ms < 0)
        m_changed.wait(lock, [this] { return m_done; });
    else
        m_changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_done; });
    return m_done;
}

std::shared_ptr<CacheListStore> CacheListReader::takeStore()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::move(m_store);
}

std::vector<std::vector<QByteArray>> CacheListReader::rowTexts(const std::vector<qint64> &rowids)
{
    {
        // The window's thread alone tells the second reading to begin: the
        // connections stay idle while this runs.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_firstDone || m_readOn || m_stop || m_done || m_connections.empty())
            return {};
    }
    std::vector<std::vector<QByteArray>> rows(rowids.size());
    std::atomic<bool> failedOne{false};
    const std::size_t n = std::min(m_connections.size(), rowids.size());
    const auto read = [&](std::size_t k) {
        Connection &c = *m_connections[k];
        for (std::size_t i = k; i < rowids.size(); i += n) {
            sqlite3_bind_int64(c.all, 1, rowids[i]);
            sqlite3_bind_int64(c.all, 2, rowids[i]);
            const int rc = sqlite3_step(c.all);
            if (rc == SQLITE_ROW) {
                rows[i].reserve(c.fields.size());
                for (const int field : c.fields)
                    rows[i].push_back(columnBytes(c.all, field).toByteArray());
            } else if (rc != SQLITE_DONE) {
                failedOne = true;
            }
            sqlite3_reset(c.all);
        }
    };
    sideBySide(n, read);
    // A failure is said by the reading that meets it again; these rows are looked up as before.
    if (failedOne)
        return {};
    return rows;
}

int CacheListReader::errorCode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_errorCode;
}

QString CacheListReader::errorMessage() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_errorMessage;
}

void CacheListReader::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_changed.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_first.reset();
    m_store.reset();
    m_firstDone = true;
    m_done = true;
}

void CacheListReader::stopAll()
{
    std::vector<CacheListReader *> live;
    {
        std::lock_guard<std::mutex> lock(g_liveMutex);
        live = g_live;
    }
    for (CacheListReader *r : live)
        r->stop();
}
