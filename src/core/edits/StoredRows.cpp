#include "core/edits/StoredRows.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace Edits {

namespace {

std::atomic<int> g_open{0};

// A row's values as one blob: each its storage class, then its content.
QByteArray packed(const std::vector<Value> &values)
{
    QByteArray out;
    std::size_t size = 0;
    for (const Value &v : values)
        size += 9 + std::size_t(v.bytes.size());
    out.reserve(qsizetype(size));
    for (const Value &v : values) {
        out.append(char(v.type));
        switch (v.type) {
        case SQLITE_INTEGER:
            out.append(reinterpret_cast<const char *>(&v.integer), sizeof v.integer);
            break;
        case SQLITE_FLOAT:
            out.append(reinterpret_cast<const char *>(&v.real), sizeof v.real);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const quint32 n = quint32(v.bytes.size());
            out.append(reinterpret_cast<const char *>(&n), sizeof n);
            out.append(v.bytes);
            break;
        }
        default:
            break;
        }
    }
    return out;
}

bool unpacked(const char *p, int size, std::vector<Value> &values)
{
    values.clear();
    const char *const end = p + size;
    const auto take = [&](void *into, std::size_t n) {
        if (std::size_t(end - p) < n)
            return false;
        std::memcpy(into, p, n);
        p += n;
        return true;
    };
    while (p < end) {
        Value v;
        v.type = static_cast<unsigned char>(*p++);
        switch (v.type) {
        case SQLITE_INTEGER:
            if (!take(&v.integer, sizeof v.integer))
                return false;
            break;
        case SQLITE_FLOAT:
            if (!take(&v.real, sizeof v.real))
                return false;
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            quint32 n = 0;
            if (!take(&n, sizeof n) || std::size_t(end - p) < n)
                return false;
            v.bytes = QByteArray(p, qsizetype(n));
            p += n;
            break;
        }
        case SQLITE_NULL:
            break;
        default:
            return false;
        }
        values.push_back(std::move(v));
    }
    return true;
}

// A row read from a statement: its table, rowid and presence from column
// `at` on, its values from column `valuesAt`.
bool rowOf(sqlite3_stmt *st, int at, int valuesAt, RowState &row)
{
    row = RowState();
    row.table = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, at)));
    row.rowid = sqlite3_column_int64(st, at + 1);
    row.present = sqlite3_column_int(st, at + 2) != 0;
    return unpacked(static_cast<const char *>(sqlite3_column_blob(st, valuesAt)), sqlite3_column_bytes(st, valuesAt),
                    row.values);
}

void bindRow(sqlite3_stmt *st, int at, int valuesAt, const RowState &row)
{
    const QByteArray table = row.table.toUtf8();
    sqlite3_bind_text(st, at, table.constData(), int(table.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, at + 1, row.rowid);
    sqlite3_bind_int(st, at + 2, row.present ? 1 : 0);
    const QByteArray values = packed(row.values);
    sqlite3_bind_blob(st, valuesAt, values.constData(), int(values.size()), SQLITE_TRANSIENT);
}

} // namespace

std::shared_ptr<StoredRows> StoredRows::make(QString &error)
{
    std::shared_ptr<StoredRows> s(new StoredRows);
    // An empty name: a file of its own in the temporary folder, removed when closed.
    if (sqlite3_open_v2("", &s->m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        error = s->m_db ? QString::fromUtf8(sqlite3_errmsg(s->m_db)) : QStringLiteral("out of memory");
        return nullptr;
    }
    ++g_open;
    // Its pages go to the file early: the point of it is to hold little in memory.
    const char *setup = "pragma cache_size=-2048; pragma journal_mode=off; pragma synchronous=off;"
                        "create table noted (seq integer primary key, tbl text not null, rid integer not null,"
                        " present integer not null, vals blob, unique (tbl, rid));"
                        // (the values last: a look at the others reads no page of them)
                        "create table pairs (n integer primary key, tbl text not null, rid integer not null,"
                        " present integer not null, etbl text not null, erid integer not null,"
                        " epresent integer not null, vals blob, evals blob);"
                        "create index pairs_of_table on pairs (tbl, n);"
                        "begin";
    if (sqlite3_exec(s->m_db, setup, nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(s->m_db));
        return nullptr;
    }
    s->m_writing = true;
    return s;
}

StoredRows::~StoredRows()
{
    for (auto &kept : m_statements)
        sqlite3_finalize(kept.second);
    if (m_db) {
        sqlite3_close(m_db);
        --g_open;
    }
}

int StoredRows::open() { return g_open.load(); }

sqlite3_stmt *StoredRows::prepared(const char *sql)
{
    for (auto &kept : m_statements)
        if (kept.first == sql) {
            sqlite3_reset(kept.second);
            sqlite3_clear_bindings(kept.second);
            return kept.second;
        }
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK) {
        failed();
        sqlite3_finalize(st);
        return nullptr;
    }
    m_statements.emplace_back(QByteArray(sql), st);
    return st;
}

bool StoredRows::failed()
{
    m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
    return false;
}

bool StoredRows::noteBefore(const RowState &row)
{
    sqlite3_stmt *st = prepared("insert or ignore into noted (tbl,rid,present,vals) values (?1,?2,?3,?4)");
    if (!st)
        return false;
    bindRow(st, 1, 4, row);
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE)
        return failed();
    m_noted += std::size_t(sqlite3_changes(m_db));
    return true;
}

bool StoredRows::notedAfter(qint64 after, int count, std::vector<std::pair<qint64, RowState>> &out)
{
    out.clear();
    sqlite3_stmt *st = prepared("select seq,tbl,rid,present,vals from noted where seq>?1 order by seq limit ?2");
    if (!st)
        return false;
    sqlite3_bind_int64(st, 1, after);
    sqlite3_bind_int(st, 2, count);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        out.emplace_back(sqlite3_column_int64(st, 0), RowState());
        if (!rowOf(st, 1, 4, out.back().second)) {
            sqlite3_reset(st);
            m_error = QStringLiteral("a noted row cannot be read back");
            return false;
        }
    }
    sqlite3_reset(st);
    return rc == SQLITE_DONE || failed();
}

bool StoredRows::dropNoted()
{
    for (auto it = m_statements.begin(); it != m_statements.end();) {
        if (it->first.contains(" noted ")) {
            sqlite3_finalize(it->second);
            it = m_statements.erase(it);
        } else {
            ++it;
        }
    }
    return sqlite3_exec(m_db, "drop table noted", nullptr, nullptr, nullptr) == SQLITE_OK || failed();
}

bool StoredRows::add(const RowState &put, const RowState &expect)
{
    sqlite3_stmt *st = prepared("insert into pairs (n,tbl,rid,present,etbl,erid,epresent,vals,evals) values "
                                "(?9,?1,?2,?3,?4,?5,?6,?7,?8)");
    if (!st)
        return false;
    bindRow(st, 1, 7, put);
    bindRow(st, 4, 8, expect);
    sqlite3_bind_int64(st, 9, qint64(m_pairs));
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE)
        return failed();
    ++m_pairs;
    return true;
}

bool StoredRows::pair(std::size_t index, RowState &put, RowState &expect)
{
    sqlite3_stmt *st = prepared("select tbl,rid,present,etbl,erid,epresent,vals,evals from pairs where n=?1");
    if (!st)
        return false;
    sqlite3_bind_int64(st, 1, qint64(index));
    const int rc = sqlite3_step(st);
    const bool ok = rc == SQLITE_ROW && rowOf(st, 0, 6, put) && rowOf(st, 3, 7, expect);
    sqlite3_reset(st);
    if (!ok && rc != SQLITE_ROW)
        return failed();
    if (!ok)
        m_error = QStringLiteral("a row of the undo cannot be read back");
    return ok;
}

bool StoredRows::each(const QString &table, const std::function<bool(const RowState &, const RowState &)> &f)
{
    // A statement of its own: the caller may read pairs meanwhile.
    sqlite3_stmt *st = nullptr;
    const char *sql = table.isEmpty()
                          ? "select tbl,rid,present,etbl,erid,epresent,vals,evals from pairs order by n"
                          : "select tbl,rid,present,etbl,erid,epresent,vals,evals from pairs where tbl=?1 order by n";
    if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return failed();
    }
    const QByteArray name = table.toUtf8();
    if (!table.isEmpty())
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    RowState put, expect;
    int rc = SQLITE_DONE;
    bool ok = true;
    while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (!rowOf(st, 0, 6, put) || !rowOf(st, 3, 7, expect)) {
            m_error = QStringLiteral("a row of the undo cannot be read back");
            ok = false;
            break;
        }
        if (!f(put, expect))
            break;
    }
    if (ok && rc != SQLITE_ROW && rc != SQLITE_DONE)
        ok = failed();
    sqlite3_finalize(st);
    return ok;
}

bool StoredRows::seal()
{
    if (!m_writing)
        return true;
    m_writing = false;
    return sqlite3_exec(m_db, "commit", nullptr, nullptr, nullptr) == SQLITE_OK || failed();
}

} // namespace Edits
