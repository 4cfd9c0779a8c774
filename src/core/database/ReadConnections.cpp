#include "core/database/ReadConnections.h"

#include "core/platform/SqlDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// The first row's first column of a statement on `db` as text; empty on failure.
QString firstText(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    QString out;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
        out = p ? QString::fromUtf8(p) : QString();
    }
    sqlite3_finalize(stmt);
    return out;
}

// A connection that reads the file as `main` does (a library in a read-only
// place as one that does not change), inside a transaction that has begun reading.
sqlite3 *openReading(const SqlDatabase &main)
{
    sqlite3 *db = main.openReader();
    if (db) {
        sqlite3_busy_timeout(db, 1000);
        if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK
            && sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK)
            return db;
    }
    sqlite3_close_v2(db);
    return nullptr;
}

} // namespace

QByteArray ReadConnections::savesSeen(sqlite3 *db)
{
    QByteArray seen = QByteArray::number(sqlite3_total_changes64(db));
    sqlite3_stmt *q = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
        seen += ' ' + QByteArray::number(sqlite3_column_int64(q, 0));
    else
        seen.clear();   // unknown: never the same
    sqlite3_finalize(q);
    return seen;
}

ReadConnections::~ReadConnections()
{
    for (sqlite3 *db : m_connections)
        sqlite3_close_v2(db);
}

unsigned ReadConnections::processors()
{
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 2 : n;
}

std::unique_ptr<ReadConnections> ReadConnections::open(SqlDatabase &main, unsigned most, qint64 rowsEach)
{
    sqlite3 *handle = main.handle();
    // A file that nobody changes holds up no save either.
    if (!handle || main.inTransaction() || !sqlite3_get_autocommit(handle)
        || (!main.isImmutable()
            && firstText(handle, "PRAGMA journal_mode").compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0))
        return nullptr;

    // Every connection begins reading between two looks at the saves: when
    // nobody saved in between, they all read what `main` reads.
    std::unique_ptr<ReadConnections> out(new ReadConnections);
    const QByteArray before = savesSeen(handle);
    sqlite3 *first = openReading(main);
    if (!first)
        return nullptr;
    out->m_connections.push_back(first);
    sqlite3_stmt *span = nullptr;
    const bool spanRead = sqlite3_prepare_v2(first, "select min(rowid), max(rowid) from waypoints", -1, &span, nullptr)
                              == SQLITE_OK
                          && sqlite3_step(span) == SQLITE_ROW;
    if (spanRead && sqlite3_column_type(span, 0) != SQLITE_NULL) {
        out->m_low = sqlite3_column_int64(span, 0);
        out->m_high = sqlite3_column_int64(span, 1);
    }
    sqlite3_finalize(span);
    if (!spanRead)
        return nullptr;
    const qint64 rows = out->m_high >= out->m_low ? out->m_high - out->m_low + 1 : 0;
    const qint64 wanted = std::clamp<qint64>(rows / std::max<qint64>(rowsEach, 1), 1, std::max(most, 1u));
    // The others are opened at once, each on a thread of its own: opening
    // one reads and parses the library's schema, which adds up on a busy machine.
    std::vector<sqlite3 *> more(std::size_t(wanted - 1), nullptr);
    std::vector<std::thread> opening;
    for (sqlite3 *&db : more)
        opening.emplace_back([&main, &db] { db = openReading(main); });
    for (std::thread &t : opening)
        t.join();
    for (sqlite3 *db : more)
        if (db)
            out->m_connections.push_back(db);
    if (savesSeen(handle) != before)
        return nullptr;
    return out;
}

std::vector<std::pair<qint64, qint64>> ReadConnections::ranges(int parts) const
{
    std::vector<std::pair<qint64, qint64>> out;
    const qint64 rows = m_high >= m_low ? m_high - m_low + 1 : 0;
    parts = std::max(parts, 1);
    for (qint64 i = 0; rows > 0 && i < parts; ++i) {
        const qint64 from = m_low + rows * i / parts;
        const qint64 to = m_low + rows * (i + 1) / parts - 1;
        if (to >= from)
            out.emplace_back(from, to);
    }
    return out;
}
