#include "core/edits/Edits.h"

#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <sqlite3.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <algorithm>
#include <atomic>
#include <functional>
#include <iterator>
#include <map>
#include <set>

#include "core/database/NewestLogs.h"
#include "core/database/SpatialIndex.h"
#include "core/database/UserWrites.h"
#include "core/edits/ImportUndo.h"
#include "core/edits/StoredRows.h"
#include "core/platform/SqlDatabase.h"

namespace {
// The symbol of a found cache, as the GPX files and the import write it.
const QString kFoundSymbol = QStringLiteral("Geocache Found");
} // namespace

namespace Edits {

namespace {

// The tables an edit may touch; the index of positions follows them through triggers.
const char *const kTables[] = {"waypoints",      "logs",       "childwaypoints", "cachelistkeys",
                               "cacheinlists",   "cacheattributes", "travelbugs", "solver",
                               "challengerules", "usercolumns", "usercolumnvalues", "tourminutes",
                               "ignorelist",     "layerstate", "layerpeers", "layerconflicts", "layermeta",
                               "layermachines",  "peoplefinds"};

// The bytes of noted rows an edit holds in memory before they go to a file.
std::atomic<std::size_t> g_heldInMemory{std::size_t(16) << 20};

// Roughly what a row takes in memory.
std::size_t bytesOf(const RowState &row)
{
    std::size_t n = sizeof(RowState) + 64 + std::size_t(row.table.size()) * 2;
    for (const Value &v : row.values)
        n += sizeof(Value) + (v.bytes.isEmpty() ? 0 : std::size_t(v.bytes.size()) + 24);
    return n;
}

bool isAll(const QString &list) { return list.isEmpty() || list.compare(QLatin1String("All"), Qt::CaseInsensitive) == 0; }

struct Table {
    QStringList columns;
    int alias = -1;   // the column that is the rowid, -1 none
};

using Key = std::pair<QString, qint64>;

// A failure: the statement and the connection's reason.
struct Failure {
    QString sql, reason;
};

class Connection {
public:
    explicit Connection(SqlDatabase &db) : m_h(db.handle()) {}
    ~Connection()
    {
        for (auto &kept : m_statements)
            sqlite3_finalize(kept.second);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    sqlite3 *handle() const { return m_h; }

    const Table &table(const QString &name)
    {
        auto it = m_tables.find(name);
        if (it != m_tables.end())
            return it->second;
        Table t;
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = "pragma main.table_info(" + name.toUtf8() + ")";
        int pkCount = 0, pkAt = -1;
        bool pkInteger = false;
        if (sqlite3_prepare_v2(m_h, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                t.columns << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
                if (sqlite3_column_int(st, 5) > 0) {
                    ++pkCount;
                    pkAt = int(t.columns.size()) - 1;
                    pkInteger = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 2)))
                                    .compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
                }
            }
        }
        sqlite3_finalize(st);
        if (pkCount == 1 && pkInteger)
            t.alias = pkAt;
        return m_tables.emplace(name, t).first->second;
    }

    // Runs a statement with bound values; false with `failure` set when it failed.
    bool run(const QString &sql, const std::vector<Value> &values, Failure &failure, int *changed = nullptr)
    {
        sqlite3_stmt *st = kept(sql, failure);
        if (!st)
            return false;
        for (int i = 0; i < int(values.size()); ++i)
            bindValue(st, i + 1, values[size_t(i)]);
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            failure = {sql, QString::fromUtf8(sqlite3_errmsg(m_h))};
            return false;
        }
        if (changed)
            *changed += sqlite3_changes(m_h);
        return true;
    }
    bool run(const QString &sql, const QVariantList &values, Failure &failure, int *changed = nullptr)
    {
        std::vector<Value> v;
        for (const QVariant &q : values)
            v.push_back(valueOf(q));
        return run(sql, v, failure, changed);
    }

    // The first column of every row of a query with bound values.
    bool column(const QString &sql, const QVariantList &values, std::vector<Value> &out, Failure &failure)
    {
        sqlite3_stmt *st = prepare(sql, failure);
        if (!st)
            return false;
        for (int i = 0; i < values.size(); ++i)
            bindValue(st, i + 1, valueOf(values[i]));
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            out.push_back(columnValue(st, 0));
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) {
            failure = {sql, QString::fromUtf8(sqlite3_errmsg(m_h))};
            return false;
        }
        return true;
    }

    // Each row of a query of one bound value, as its rowid and its second column.
    bool rows(const QString &sql, const Value &bound, Failure &failure,
              const std::function<void(qint64, const Value &)> &each)
    {
        sqlite3_stmt *st = kept(sql, failure);
        if (!st)
            return false;
        bindValue(st, 1, bound);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            each(sqlite3_column_int64(st, 0), columnValue(st, 1));
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (rc != SQLITE_DONE) {
            failure = {sql, QString::fromUtf8(sqlite3_errmsg(m_h))};
            return false;
        }
        return true;
    }

    // The row of a table as it is now.
    bool read(const QString &tableName, qint64 rowid, RowState &row, Failure &failure)
    {
        const Table &t = table(tableName);
        row = RowState();
        row.table = tableName;
        row.rowid = rowid;
        QString cols;
        for (const QString &c : t.columns)
            cols += (cols.isEmpty() ? QString() : QStringLiteral(",")) + quotedName(c);
        const QString sql = QStringLiteral("select ") + cols + QStringLiteral(" from main.") + tableName
                            + QStringLiteral(" where rowid=?1");
        sqlite3_stmt *st = kept(sql, failure);
        if (!st)
            return false;
        sqlite3_bind_int64(st, 1, rowid);
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            row.present = true;
            row.values.reserve(std::size_t(t.columns.size()));
            for (int i = 0; i < t.columns.size(); ++i)
                row.values.push_back(columnValue(st, i));
        }
        sqlite3_reset(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            failure = {sql, QString::fromUtf8(sqlite3_errmsg(m_h))};
            return false;
        }
        return true;
    }

    static QString quotedName(const QString &name)
    {
        return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    }

    static Value valueOf(const QVariant &q)
    {
        Value v;
        if (!q.isValid() || q.isNull())
            return v;
        switch (q.metaType().id()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Short:
            v.type = SQLITE_INTEGER;
            v.integer = q.toLongLong();
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            v.type = SQLITE_FLOAT;
            v.real = q.toDouble();
            break;
        case QMetaType::QByteArray:
            v.type = SQLITE_BLOB;
            v.bytes = q.toByteArray();
            break;
        default:
            v.type = SQLITE_TEXT;
            v.bytes = q.toString().toUtf8();
        }
        return v;
    }

    static Value value(sqlite3_value *s)
    {
        Value v;
        v.type = sqlite3_value_type(s);
        switch (v.type) {
        case SQLITE_INTEGER:
            v.integer = sqlite3_value_int64(s);
            break;
        case SQLITE_FLOAT:
            v.real = sqlite3_value_double(s);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const void *p = v.type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_value_text(s)) : sqlite3_value_blob(s);
            v.bytes = QByteArray(static_cast<const char *>(p), sqlite3_value_bytes(s));
            break;
        }
        default:
            v.type = SQLITE_NULL;
        }
        return v;
    }

    static Value columnValue(sqlite3_stmt *st, int i) { return value(sqlite3_column_value(st, i)); }

    static void bindValue(sqlite3_stmt *st, int i, const Value &v)
    {
        switch (v.type) {
        case SQLITE_INTEGER:
            sqlite3_bind_int64(st, i, v.integer);
            break;
        case SQLITE_FLOAT:
            sqlite3_bind_double(st, i, v.real);
            break;
        case SQLITE_TEXT:
            sqlite3_bind_text(st, i, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT);
            break;
        case SQLITE_BLOB:
            sqlite3_bind_blob(st, i, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT);
            break;
        default:
            sqlite3_bind_null(st, i);
        }
    }

private:
    // A statement prepared once for this edit: the same write for each cache runs from it.
    sqlite3_stmt *kept(const QString &sql, Failure &failure)
    {
        auto it = m_statements.find(sql);
        if (it != m_statements.end())
            return it->second;
        sqlite3_stmt *st = prepare(sql, failure);
        if (st)
            m_statements.emplace(sql, st);
        return st;
    }

    sqlite3_stmt *prepare(const QString &sql, Failure &failure)
    {
        sqlite3_stmt *st = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(m_h, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK) {
            failure = {sql, QString::fromUtf8(sqlite3_errmsg(m_h))};
            sqlite3_finalize(st);
            return nullptr;
        }
        return st;
    }

    sqlite3 *m_h;
    std::map<QString, Table> m_tables;
    std::map<QString, sqlite3_stmt *> m_statements;
};

// Notes, while it lives, each row of the library's tables that a change is
// about to touch, as it was before the first change (SQLite's pre-update hook).
class Recorder {
public:
    explicit Recorder(Connection &c) : m_c(c)
    {
        for (const char *t : kTables)
            c.table(QLatin1String(t));   // the columns known before the hook runs
        sqlite3_preupdate_hook(c.handle(), &Recorder::hook, this);
    }
    ~Recorder() { sqlite3_preupdate_hook(m_c.handle(), nullptr, nullptr); }
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;

    // The rows noted, when they are held in memory (store() is null).
    std::map<Key, RowState> take() { return std::move(m_before); }
    // The file the rows went to once they took more memory than allowed; null while they are held in memory.
    const std::shared_ptr<StoredRows> &store() const { return m_store; }
    // Why a row could not be noted (empty: every one was).
    const QString &failure() const { return m_failure; }

private:
    static void hook(void *self, sqlite3 *db, int op, const char *schema, const char *table, sqlite3_int64 oldKey,
                     sqlite3_int64 newKey)
    {
        static_cast<Recorder *>(self)->noted(db, op, schema, table, oldKey, newKey);
    }

    void noted(sqlite3 *db, int op, const char *schema, const char *tableName, qint64 oldKey, qint64 newKey)
    {
        if (qstrcmp(schema, "main") != 0)
            return;
        const QString name = QString::fromUtf8(tableName).toLower();
        bool tracked = false;
        for (const char *t : kTables)
            tracked = tracked || name == QLatin1String(t);
        if (!tracked)
            return;
        if (op == SQLITE_UPDATE || op == SQLITE_DELETE) {
            const Key key{name, oldKey};
            if (m_store || !m_before.count(key)) {
                RowState row;
                row.table = name;
                row.rowid = oldKey;
                row.present = true;
                const int n = sqlite3_preupdate_count(db);
                const Table &t = m_c.table(name);
                row.values.reserve(std::size_t(std::max(0, n)));
                for (int i = 0; i < n; ++i) {
                    sqlite3_value *v = nullptr;
                    sqlite3_preupdate_old(db, i, &v);
                    Value value = v ? Connection::value(v) : Value();
                    if (i == t.alias) {   // the rowid itself
                        value = Value();
                        value.type = SQLITE_INTEGER;
                        value.integer = oldKey;
                    }
                    row.values.push_back(value);
                }
                keep(key, std::move(row));
            }
        }
        if (op == SQLITE_INSERT || op == SQLITE_UPDATE) {
            const Key key{name, newKey};
            if (m_store || !m_before.count(key)) {
                RowState row;
                row.table = name;
                row.rowid = newKey;
                keep(key, std::move(row));
            }
        }
    }

    // A row as it was before its first change (on disk, the first note of it stays).
    void keep(const Key &key, RowState &&row)
    {
        if (m_store) {
            if (!m_store->noteBefore(row) && m_failure.isEmpty())
                m_failure = m_store->error();
            return;
        }
        m_bytes += bytesOf(row);
        m_before.emplace(key, std::move(row));
        if (m_bytes > g_heldInMemory.load() && !m_noStore)
            spill();
    }

    // The rows noted so far go to a file, and those noted from here on.
    void spill()
    {
        QString error;
        std::shared_ptr<StoredRows> store = StoredRows::make(error);
        if (!store) {
            m_noStore = true;   // held in memory, as they can
            return;
        }
        for (auto &[key, row] : m_before)
            if (!store->noteBefore(row) && m_failure.isEmpty())
                m_failure = store->error();
        m_before.clear();
        m_store = std::move(store);
    }

    Connection &m_c;
    std::map<Key, RowState> m_before;
    std::size_t m_bytes = 0;
    std::shared_ptr<StoredRows> m_store;
    bool m_noStore = false;
    QString m_failure;
};

QString placeholders(int n)
{
    QStringList q;
    for (int i = 1; i <= n; ++i)
        q << QLatin1Char('?') + QString::number(i);
    return q.join(QLatin1Char(','));
}

// The list's key; 0 when there is no such list.
qint64 listKey(Connection &c, const QString &name, Failure &failure, bool &ok)
{
    std::vector<Value> keys;
    ok = c.column(QStringLiteral("select cachekeyid from cachelistkeys where cachelistname=?1 limit 1"), {name}, keys,
                  failure);
    return ok && !keys.empty() ? keys.front().integer : 0;
}

// The key of the list an edit names: by its stable id when it gives one, else by its name `list`.
qint64 listKey(Connection &c, const Edit &e, Failure &failure, bool &ok)
{
    if (e.stableId.isEmpty())
        return listKey(c, e.list, failure, ok);
    std::vector<Value> keys;
    ok = c.column(QStringLiteral("select cachekeyid from cachelistkeys where layerid=?1 limit 1"), {e.stableId}, keys,
                  failure);
    return ok && !keys.empty() ? keys.front().integer : 0;
}

// The name a list of the stable id `id` takes: `name`, or where another list
// has that name already, the name with the id after it, so that every list
// keeps a name of its own.
QString freeName(Connection &c, const QString &name, const QString &id, Failure &failure, bool &ok)
{
    for (const QString &candidate : {name, name + QStringLiteral(" (") + id.left(4) + QLatin1Char(')'),
                                     name + QStringLiteral(" (") + id + QLatin1Char(')')}) {
        std::vector<Value> taken;
        ok = c.column(QStringLiteral("select 1 from cachelistkeys where cachelistname=?1 and layerid is not ?2 limit 1"),
                      {candidate, id}, taken, failure);
        if (!ok || taken.empty())
            return candidate;
    }
    return name + QStringLiteral(" (") + id + QLatin1Char(')');
}

// The row of the user's waypoint an edit names under `codes[0]`: by its stable id when it gives one, else
// `waypointid`; 0 when there is none.
qint64 waypointRow(Connection &c, const Edit &e, Failure &failure, bool &ok)
{
    ok = true;
    if (e.stableId.isEmpty())
        return e.waypointid;
    std::vector<Value> rows;
    ok = c.column(QStringLiteral("select rowid from childwaypoints where layerid=?1 and parent=?2 limit 1"),
                  {e.stableId, e.codes.value(0)}, rows, failure);
    return ok && !rows.empty() ? rows.front().integer : 0;
}

UserWrites::Waypoint waypointOf(const Edit &e)
{
    UserWrites::Waypoint w;
    w.code = e.waypoint.code;
    w.name = e.waypoint.name;
    w.type = e.waypoint.type;
    w.symbol = e.waypoint.symbol;
    w.comment = e.waypoint.comment;
    w.latitude = e.waypoint.latitude;
    w.longitude = e.waypoint.longitude;
    return w;
}

// What makes a row of a table the same thing as another row: the rows whose
// column `by` holds the same value (and `match`, when named, too). Each
// lookup reads the rows of one value of `by` through its index.
const struct {
    const char *table, *by, *match;
} kKeys[] = {
    {"waypoints", "gcid", nullptr},          {"waypoints", "waypointid", nullptr},
    {"logs", "gcid", "logid"},               {"childwaypoints", "parent", "code"},
    {"cachelistkeys", "cachelistname", nullptr}, {"cacheinlists", "gcid", "cachekeyid"},
    {"cacheattributes", "gcid", "attrid"},   {"travelbugs", "gcid", "ref"},
    {"solver", "gcid", "position"},          {"challengerules", "gcid", nullptr},
    {"usercolumnvalues", "gcid", "columnid"},
    {"tourminutes", "gcid", nullptr},
    {"ignorelist", "code", nullptr},
    {"peoplefinds", "gcid", "person"},
};

QByteArray keyPart(const Value &v)
{
    return QByteArray::number(v.type) + ':' + QByteArray::number(v.integer) + ':' + QByteArray::number(v.real, 'g', 17)
           + ':' + QByteArray::number(v.bytes.size()) + ':' + v.bytes;
}

// The table a key of an OthersScan names.
QString tableOfKey(const QByteArray &key) { return QString::fromUtf8(key.left(key.indexOf('\0'))); }

// The rows a Restore puts back: in memory, or in its file.
struct PutRows {
    const Rows *rows = nullptr;
    StoredRows *stored = nullptr;
    // Each row put back of the table; false when the file could not be read (`f` set).
    bool each(const QString &table, Failure &f, const std::function<void(const RowState &)> &fn) const
    {
        if (stored) {
            if (stored->each(table, [&fn](const RowState &put, const RowState &) {
                    fn(put);
                    return true;
                }))
                return true;
            f = {QStringLiteral("undo"), stored->error()};
            return false;
        }
        for (const RowState &r : *rows)
            if (r.table == table)
                fn(r);
        return true;
    }
};

// The rows that hold a key of a row that `put` puts back, but for the rows of
// `put` themselves: `holders` by key (none: not listed), `keys` every key
// looked at. Found in steps: one table's wanted values, or one value looked up.
class OthersScan {
public:
    explicit OthersScan(const PutRows &put) : m_put(put) {}

    std::set<QByteArray> keys;
    std::map<QByteArray, std::vector<qint64>> holders;

    // One step; false when the scan has ended (`failed` with `f` set when a lookup failed).
    bool step(Connection &c, Failure &f, bool &failed)
    {
        failed = false;
        if (m_k >= std::size(kKeys))
            return false;
        if (!m_prepared) {
            if (!prepareTable(c, f)) {
                failed = true;
                return false;
            }
            return true;
        }
        if (m_at == m_wanted.end()) {
            ++m_k;
            m_prepared = false;
            if (m_k < std::size(kKeys))
                return true;
            for (auto &h : holders)
                std::sort(h.second.begin(), h.second.end());
            return false;
        }
        const auto &w = m_at->second;
        const QByteArray head = m_table.toUtf8() + '\0' + QByteArray::number(qulonglong(m_k)) + '\0' + m_at->first + '\0';
        for (const QByteArray &m : w.second)
            keys.insert(head + m);
        const std::set<qint64> &mine = m_own;
        const int match = m_match;
        if (!c.rows(m_sql, w.first, f, [&](qint64 rowid, const Value &matched) {
                if (mine.count(rowid))
                    return;
                const QByteArray m = match < 0 ? QByteArray() : keyPart(matched);
                if (w.second.count(m))
                    holders[head + m].push_back(rowid);
            })) {
            failed = true;
            return false;
        }
        ++m_at;
        ++m_done;
        return true;
    }

    // How far the scan is, 0 to 1.
    double share() const
    {
        const double inTable = m_prepared && !m_wanted.empty() ? double(m_done) / double(m_wanted.size()) : 0.0;
        return (double(m_k) + inTable) / double(std::size(kKeys));
    }

private:
    // The values of `by` of the rows put back in the current table, each with the `match` values under it.
    bool prepareTable(Connection &c, Failure &f)
    {
        m_prepared = true;
        m_wanted.clear();
        m_done = 0;
        m_table = QLatin1String(kKeys[m_k].table);
        const Table &t = c.table(m_table);
        const int by = int(t.columns.indexOf(QLatin1String(kKeys[m_k].by), Qt::CaseInsensitive));
        m_match = kKeys[m_k].match ? int(t.columns.indexOf(QLatin1String(kKeys[m_k].match), Qt::CaseInsensitive)) : -1;
        m_own.clear();
        if (by >= 0 && !(kKeys[m_k].match && m_match < 0)) {
            if (!m_put.each(m_table, f, [&](const RowState &r) {
                    m_own.insert(r.rowid);
                    if (!r.present || int(r.values.size()) <= std::max(by, m_match))
                        return;
                    auto &w = m_wanted[keyPart(r.values[size_t(by)])];
                    w.first = r.values[size_t(by)];
                    w.second.insert(m_match < 0 ? QByteArray() : keyPart(r.values[size_t(m_match)]));
                }))
                return false;
            m_sql = QStringLiteral("select rowid,")
                    + (m_match < 0 ? QStringLiteral("null") : Connection::quotedName(t.columns[m_match]))
                    + QStringLiteral(" from main.") + m_table + QStringLiteral(" where ")
                    + Connection::quotedName(t.columns[by]) + QStringLiteral(" is ?1");
        }
        m_at = m_wanted.begin();
        return true;
    }

    PutRows m_put;
    std::set<qint64> m_own;   // the rows of the current table put back
    std::size_t m_k = 0;
    bool m_prepared = false;
    QString m_table, m_sql;
    int m_match = -1;
    std::map<QByteArray, std::pair<Value, std::set<QByteArray>>> m_wanted;
    std::map<QByteArray, std::pair<Value, std::set<QByteArray>>>::const_iterator m_at;
    std::size_t m_done = 0;
};

// The statements of a kind of the user's data, as UserWrites writes them.
bool runAll(Connection &c, const UserWrites::Statements &statements, Failure &f)
{
    for (const auto &[sql, values] : statements)
        if (!c.run(sql, values, f))
            return false;
    return true;
}

// The writes of a Found, a DeleteCaches or a RemoveFromList for one of its caches.
bool writeCode(Connection &c, const Edit &e, const QString &code, Failure &f)
{
    if (e.kind == Kind::Found) {
        UserWrites::Statements found;
        UserWrites::found(code, e.description, e.text, found);
        return runAll(c, found, f);
    }
    if (e.kind == Kind::DeleteCaches && isAll(e.list)) {
        // Left behind, the memberships would bring the cache back into old lists when it is imported again.
        if (!c.run(QStringLiteral("delete from waypoints where gcid=?1"), QVariantList{code}, f)
            || !c.run(QStringLiteral("delete from logs where gcid=?1"), QVariantList{code}, f)
            || !c.run(QStringLiteral("delete from cacheinlists where gcid=?1"), QVariantList{code}, f)
            || !c.run(QStringLiteral("delete from childwaypoints where parent=?1"), QVariantList{code}, f)
            || !c.run(QStringLiteral("delete from cacheattributes where gcid=?1"), QVariantList{code}, f)
            || !c.run(QStringLiteral("delete from travelbugs where gcid=?1"), QVariantList{code}, f))
            return false;
        // The solver's sheet goes with its cache (a library opened read-only may lack the table).
        if (!c.table(QStringLiteral("solver")).columns.isEmpty()
            && !c.run(QStringLiteral("delete from solver where gcid=?1"), QVariantList{code}, f))
            return false;
        // So do its challenge rule, its minutes and the values of the user's columns.
        for (const QString &table : {QStringLiteral("challengerules"), QStringLiteral("tourminutes"),
                                     QStringLiteral("usercolumnvalues")})
            if (!c.table(table).columns.isEmpty()
                && !c.run(QStringLiteral("delete from ") + table + QStringLiteral(" where gcid=?1"), QVariantList{code}, f))
                return false;
        return true;
    }
    bool ok = true;
    const qint64 key = listKey(c, e, f, ok);
    if (!ok)
        return false;
    UserWrites::Statements out;
    if (key)
        UserWrites::removeFromList(code, key, out);
    return runAll(c, out, f);
}

// A Restore's first writes: the row noted goes (those that were there come back after).
bool restoreRemove(Connection &c, const RowState &r, Failure &f)
{
    return c.run(QStringLiteral("delete from main.") + r.table + QStringLiteral(" where rowid=?1"),
                 QVariantList{r.rowid}, f);
}

// A Restore's second writes: a row that was there comes back with its rowid.
bool restorePut(Connection &c, const RowState &r, Failure &f)
{
    if (!r.present)
        return true;
    const Table &t = c.table(r.table);
    if (int(r.values.size()) != t.columns.size()) {
        f = {r.table, QStringLiteral("the table's columns changed")};
        return false;
    }
    QString cols = QStringLiteral("rowid");
    std::vector<Value> values;
    Value id;
    id.type = SQLITE_INTEGER;
    id.integer = r.rowid;
    values.push_back(id);
    for (int i = 0; i < t.columns.size(); ++i) {
        if (i == t.alias)
            continue;
        cols += QLatin1Char(',') + Connection::quotedName(t.columns[i]);
        values.push_back(r.values[size_t(i)]);
    }
    return c.run(QStringLiteral("insert into main.") + r.table + QStringLiteral(" (") + cols
                     + QStringLiteral(") values (") + placeholders(int(values.size())) + QLatin1Char(')'),
                 values, f);
}

// A Restore's last write: while an import runs, the index of positions takes
// no new rows by its triggers (the import indexes its own): the rows put back
// are indexed here. The triggers of the newest logs' days are set aside too:
// the days of the caches whose logs were put back or taken out are made here.
bool restoreIndex(SqlDatabase &db, Connection &c, const Edit &e, Failure &f)
{
    const struct {
        const char *table, *trigger;
        SpatialIndex::Of kind;
    } indexed[] = {{"waypoints", "spatial_waypoints_insert", SpatialIndex::Of::Caches},
                   {"childwaypoints", "spatial_childwaypoints_insert", SpatialIndex::Of::Companions}};
    const PutRows put{&e.put, e.stored.get()};
    for (const auto &t : indexed) {
        QStringList ids;
        if (!put.each(QLatin1String(t.table), f, [&ids](const RowState &r) {
                if (r.present)
                    ids << QString::number(r.rowid);
            }))
            return false;
        std::vector<Value> trigger;
        if (ids.isEmpty())
            continue;
        if (!c.column(QStringLiteral("select 1 from sqlite_master where type='trigger' and name=?1"),
                      {QString::fromLatin1(t.trigger)}, trigger, f))
            return false;
        if (trigger.empty())
            for (const QString &sql : SpatialIndex::reindexingOf(
                     db, t.kind, QStringLiteral("rowid in (") + ids.join(QLatin1Char(',')) + QLatin1Char(')')))
                if (!c.run(sql, QVariantList{}, f))
                    return false;
    }
    QSet<QString> codes;
    const auto logOf = [&codes](const RowState &r) {
        if (r.present && r.table == QLatin1String("logs") && r.values.size() > 1)
            codes.insert(QString::fromUtf8(r.values[1].bytes));
    };
    if (e.stored) {
        if (!e.stored->each(QStringLiteral("logs"), [&logOf](const RowState &put, const RowState &expect) {
                logOf(put);
                logOf(expect);
                return true;
            })) {
            f = {QStringLiteral("undo"), e.stored->error()};
            return false;
        }
    }
    for (const Rows *rows : {&e.put, &e.expect})
        for (const RowState &r : *rows)
            logOf(r);
    if (codes.isEmpty())
        return true;
    std::vector<Value> table, trigger;
    if (!c.column(QStringLiteral("select 1 from sqlite_master where type='table' and name=?1"),
                  {QString::fromLatin1(NewestLogs::kTable)}, table, f)
        || !c.column(QStringLiteral("select 1 from sqlite_master where type='trigger' and name=?1"),
                     {QString::fromLatin1(NewestLogs::kInsertTrigger)}, trigger, f))
        return false;
    if (table.empty() || !trigger.empty())
        return true;
    const QStringList recount = NewestLogs::recounted(QStringLiteral("?1"));
    for (const QString &code : codes)
        for (const QString &sql : recount)
            if (!c.run(sql, QVariantList{code}, f))
                return false;
    return true;
}

// A log of the user's own: its columns as the edit gives them, under an id
// below every other (the site's ids are positive; logs without one are
// numbered downwards from -1).
bool writeOwnLog(Connection &c, const Edit &e, Failure &f)
{
    const Table &t = c.table(QStringLiteral("logs"));
    QString columns = QStringLiteral("logid,gcid");
    QString values = QStringLiteral("(select min(0,ifnull(min(logid),0))-1 from logs),?");
    QVariantList bound{e.codes.value(0)};
    for (const auto &[column, value] : e.fields) {
        // Only the table's own columns are written.
        if (!t.columns.contains(column, Qt::CaseInsensitive)) {
            f = {QStringLiteral("insert into logs"), QStringLiteral("no such column: ") + column};
            return false;
        }
        columns += QLatin1Char(',') + Connection::quotedName(column);
        values += QStringLiteral(",?");
        bound << value;
    }
    return c.run(QStringLiteral("insert into logs (") + columns + QStringLiteral(") values (") + values
                     + QLatin1Char(')'),
                 bound, f);
}

// A value of a user column: a column the user may edit, of a cache the library holds.
bool writeUserColumnValue(Connection &c, const Edit &e, Failure &f)
{
    const QString code = e.codes.value(0);
    qint64 columnId = e.waypointid;
    if (!columnId) {
        // Named: the column the user may edit of that name, or nothing written.
        std::vector<Value> named;
        if (!c.column(QStringLiteral("select columnid from usercolumns where name=?1 and ifnull(readonly,0)=0 limit 1"),
                      QVariantList{e.description}, named, f))
            return false;
        if (named.empty())
            return true;
        columnId = named.front().integer;
    }
    std::vector<Value> editable, cache;
    if (!c.column(QStringLiteral("select readonly from usercolumns where columnid=?1"), QVariantList{columnId}, editable, f)
        || !c.column(QStringLiteral("select 1 from waypoints where gcid=?1"), QVariantList{code}, cache, f))
        return false;
    if (editable.empty() || editable.front().integer != 0 || cache.empty()) {
        f = {QStringLiteral("usercolumnvalues"), editable.empty() ? QStringLiteral("The library has no such column.")
                                                 : cache.empty() ? QStringLiteral("The cache is no longer in the library.")
                                                                 : QStringLiteral("The column is computed and cannot be edited.")};
        return false;
    }
    UserWrites::Statements value;
    UserWrites::columnValue(code, columnId, e.text, value);
    return runAll(c, value, f);
}

// The writes of an Ignore, an Unignore, a Lock, a Dnf or a Flag, cache by cache.
bool writeListed(Connection &c, const Edit &e, Failure &f)
{
    UserWrites::Statements out;
    for (const QString &code : e.codes) {
        switch (e.kind) {
        case Kind::Lock: UserWrites::lock(code, e.text, out); break;
        case Kind::Dnf: UserWrites::dnf(code, e.text, out); break;
        case Kind::Flag: UserWrites::flag(code, e.text, out); break;
        case Kind::Unignore: UserWrites::unignore(code, out); break;
        default: {
            QVariant name;
            for (const auto &[listed, n] : e.fields)
                if (listed == code)
                    name = n;
            UserWrites::ignore(code, name, e.text, out);
        }
        }
    }
    return runAll(c, out, f);
}

// A person's finds replaced by those the edit carries (a find given twice is kept once).
bool writePeopleFinds(Connection &c, const Edit &e, Failure &f)
{
    if (c.table(QStringLiteral("peoplefinds")).columns.isEmpty()) {
        f = {QStringLiteral("peoplefinds"), QStringLiteral("The library has no table of people's finds.")};
        return false;
    }
    if (!c.run(QStringLiteral("delete from peoplefinds where person=?1"), QVariantList{e.text}, f))
        return false;
    for (const QStringList &find : e.rows) {
        QVariantList values;
        for (int i = 0; i < 8; ++i)
            values << find.value(i);
        if (!c.run(QStringLiteral("insert or ignore into peoplefinds (person,gcid,date,logtype,cachetype,difficulty,"
                                  "terrain,name) values (?1,?2,?3,?4,?5,?6,?7,?8)"),
                   values, f))
            return false;
    }
    return true;
}

// The row of the cache `codes[0]` in a table of one row a cache (a challenge
// rule, the minutes at it), written by `statements`, when the library has the table.
bool replaceCacheRow(Connection &c, const char *table, const char *missing, const UserWrites::Statements &statements,
                     Failure &f)
{
    if (c.table(QLatin1String(table)).columns.isEmpty()) {
        f = {QLatin1String(table), QLatin1String(missing)};
        return false;
    }
    return runAll(c, statements, f);
}

// The writes of an edit of a list: its caches, its name, the list itself, its tour order.
bool writeListEdit(Connection &c, const Edit &e, Failure &f)
{
    switch (e.kind) {
    case Kind::AddToList:
    case Kind::FieldNotes: {
        if (e.kind == Kind::FieldNotes) {
            for (const NoteChange &n : e.noteChanges) {
                // Only what the notes set is written; the rest stays as it is (a null stays null).
                if (!c.run(QStringLiteral("update waypoints set foundstatus=ifnull(?1,foundstatus),"
                                          "symbol=ifnull(?2,symbol),lastfound=ifnull(?3,lastfound),"
                                          "lastdnf=ifnull(?4,lastdnf),usernote=?5 where waypointid=?6"),
                           QVariantList{n.foundstatus, n.symbol, n.lastfound, n.lastdnf, n.usernote, n.waypointid}, f))
                    return false;
            }
            if (e.noteChanges.empty() || e.list.isEmpty())
                return true;
            if (!c.run(QStringLiteral("insert into cacheListKeys (cachelistname,smart,liveupdate,xmldescription) "
                                      "select ?1,0,0,'' where not exists (select 1 from cachelistkeys "
                                      "where cachelistname=?1)"),
                       QVariantList{e.list}, f))
                return false;
        }
        bool ok = true;
        const qint64 key = e.kind == Kind::FieldNotes ? listKey(c, e.list, f, ok) : listKey(c, e, f, ok);
        if (!ok)
            return false;
        if (!key)
            return true;   // no such list (deleted meanwhile): nothing to add to
        QStringList codes = e.codes;
        if (e.kind == Kind::FieldNotes) {
            codes.clear();
            for (const NoteChange &n : e.noteChanges)
                codes << n.code;
        }
        for (const QString &code : codes) {
            // A member already stays once (looked up by the code: the "+" keeps it off the list's index).
            std::vector<Value> member;
            if (!c.column(QStringLiteral("select 1 from cacheinlists where gcid=?1 and +cachekeyid=?2 limit 1"),
                          QVariantList{code, key}, member, f))
                return false;
            UserWrites::Statements out;
            if (member.empty())
                UserWrites::addToList(code, key, out);
            if (!runAll(c, out, f))
                return false;
        }
        return true;
    }
    case Kind::NewList: {
        if (e.stableId.isEmpty() && isAll(e.text))
            return true;
        QString name = e.text;
        bool ok = true;
        if (!e.stableId.isEmpty())
            name = freeName(c, e.text, e.stableId, f, ok);
        UserWrites::Statements out;
        UserWrites::newList(name, e.smart, e.liveUpdate, e.description,
                            e.stableId.isEmpty() ? QVariant() : QVariant(e.stableId), out);
        return ok && runAll(c, out, f);
    }
    case Kind::RenameList:
    case Kind::DeleteList: {
        if (e.stableId.isEmpty() && isAll(e.list))
            return true;
        bool ok = true;
        const qint64 key = listKey(c, e, f, ok);
        if (!ok)
            return false;
        if (!key)
            return true;   // no such list (deleted meanwhile)
        UserWrites::Statements out;
        if (e.kind == Kind::DeleteList) {
            UserWrites::deleteList(key, out);
        } else {
            const QString name = e.stableId.isEmpty() ? e.text : freeName(c, e.text, e.stableId, f, ok);
            UserWrites::renameList(key, name, out);
        }
        return ok && runAll(c, out, f);
    }
    case Kind::TourOrder: {
        bool ok = true;
        const qint64 key = listKey(c, e.list, f, ok);
        if (!ok)
            return false;
        if (!key)
            return true;   // no such list (deleted meanwhile)
        if (!c.run(QStringLiteral("update cacheInLists set tour=null where cachekeyid=?1 and tour is not null"),
                   QVariantList{key}, f))
            return false;
        for (qsizetype i = 0; i < e.codes.size(); ++i)
            if (!c.run(QStringLiteral("update cacheInLists set tour=?1 where cachekeyid=?2 and gcid=?3"),
                       QVariantList{i + 1, key, e.codes[i]}, f))
                return false;
        return true;
    }
    default:
        return true;
    }
}

// The writes of an edit of one of the user's own additional waypoints.
bool writeWaypointEdit(Connection &c, const Edit &e, Failure &f)
{
    const QString parent = e.codes.value(0);
    UserWrites::Statements out;
    switch (e.kind) {
    case Kind::AddWaypoint: {
        if (!e.stableId.isEmpty()) {
            // One of that id anywhere is the waypoint already.
            std::vector<Value> there;
            if (!c.column(QStringLiteral("select 1 from childwaypoints where layerid=?1 limit 1"), {e.stableId}, there, f))
                return false;
            if (!there.empty())
                return true;
        }
        UserWrites::addWaypoint(parent, waypointOf(e), true, e.stableId.isEmpty() ? QVariant() : QVariant(e.stableId),
                                out);
        return runAll(c, out, f);
    }
    case Kind::EditWaypoint:
    case Kind::DeleteWaypoint: {
        bool ok = true;
        const qint64 row = waypointRow(c, e, f, ok);
        if (!ok)
            return false;
        if (!row && !e.stableId.isEmpty())
            return true;   // none of that id under the cache
        if (e.kind == Kind::DeleteWaypoint) {
            UserWrites::deleteWaypoint(parent, row, out);
            return runAll(c, out, f);
        }
        // An empty code keeps the waypoint's own; the edit makes the waypoint the user's, so a refresh keeps it.
        UserWrites::editWaypoint(parent, row, waypointOf(e), out);
        int changed = 0;
        for (const auto &[sql, values] : out)
            if (!c.run(sql, values, f, &changed))
                return false;
        if (!changed)
            f = {QStringLiteral("update childwaypoints"), QStringLiteral("The waypoint is no longer in the library.")};
        return changed > 0;
    }
    default:
        return true;
    }
}

std::size_t writeUnits(const Edit &e);
bool writeUnit(SqlDatabase &db, Connection &c, const Edit &e, std::size_t unit, Failure &f);

// The writes of an edit (every kind but Import).
bool write(SqlDatabase &db, Connection &c, const Edit &e, Failure &f)
{
    switch (e.kind) {
    case Kind::EditCache: {
        const Table &t = c.table(QStringLiteral("waypoints"));
        QString sql = QStringLiteral("update waypoints set ");
        QVariantList values;
        for (std::size_t i = 0; i < e.fields.size(); ++i) {
            // Only the table's own columns are written.
            if (!t.columns.contains(e.fields[i].first, Qt::CaseInsensitive)) {
                f = {sql + e.fields[i].first, QStringLiteral("no such column: ") + e.fields[i].first};
                return false;
            }
            sql += (i ? QStringLiteral(", ") : QString()) + e.fields[i].first + QStringLiteral("=?");
            values << e.fields[i].second;
        }
        sql += QStringLiteral(" where waypointid=? and gcid=?");
        values << e.waypointid << e.codes.value(0);
        return e.fields.empty() || c.run(sql, values, f);
    }
    case Kind::Correction: {
        UserWrites::Statements out;
        UserWrites::correction(e.codes.value(0), e.latitude, e.longitude, out);
        return runAll(c, out, f);
    }
    case Kind::ResetCorrection: {
        UserWrites::Statements out;
        UserWrites::resetCorrection(e.codes.value(0), out);
        return runAll(c, out, f);
    }
    case Kind::Note: {
        UserWrites::Statements out;
        UserWrites::note(e.codes.value(0), e.text, out);
        return runAll(c, out, f);
    }
    case Kind::Found:
    case Kind::DeleteCaches:
    case Kind::RemoveFromList:
        for (const QString &code : e.codes)
            if (!writeCode(c, e, code, f))
                return false;
        return true;
    case Kind::AddToList:
    case Kind::FieldNotes:
    case Kind::NewList:
    case Kind::RenameList:
    case Kind::DeleteList:
    case Kind::TourOrder:
        return writeListEdit(c, e, f);
    case Kind::AddWaypoint:
    case Kind::EditWaypoint:
    case Kind::DeleteWaypoint:
        return writeWaypointEdit(c, e, f);
    case Kind::OwnerStatus:
        if (!c.run(QStringLiteral("update waypoints set foundstatus='Not Found' where foundstatus='Owner'"),
                   QVariantList{}, f))
            return false;
        // An empty name marks nobody's caches as the user's own.
        return e.text.isEmpty()
               || c.run(QStringLiteral("update waypoints set foundstatus='Owner' where owner=?1"), QVariantList{e.text}, f);
    case Kind::FoundSymbols:
        return c.run(QStringLiteral("update waypoints set foundstatus='Found' where symbol=?1 and foundstatus is not "
                                    "'Found'"),
                     QVariantList{kFoundSymbol}, f)
               && c.run(QStringLiteral("update waypoints set symbol=?1 where foundstatus='Found' and symbol is not ?1"),
                        QVariantList{kFoundSymbol}, f);
    case Kind::ChallengeRule: {
        UserWrites::Statements out;
        UserWrites::challengeRule(e.codes.value(0), e.text, e.description, out);
        return replaceCacheRow(c, "challengerules", "The library has no table of challenges.", out, f);
    }
    case Kind::OwnLog:
        return writeOwnLog(c, e, f);
    case Kind::UserColumnValue:
        return writeUserColumnValue(c, e, f);
    case Kind::TourMinutes: {
        UserWrites::Statements out;
        UserWrites::tourMinutes(e.codes.value(0), e.text, out);
        return replaceCacheRow(c, "tourminutes", "The library has no table of minutes.", out, f);
    }
    case Kind::Ignore:
    case Kind::Unignore:
    case Kind::Lock:
    case Kind::Dnf:
    case Kind::Flag:
        return writeListed(c, e, f);
    case Kind::Statements:
        for (std::size_t unit = 0; unit < e.steps.size() + e.moreSteps; ++unit)
            if (!writeUnit(db, c, e, unit, f))
                return false;
        for (const auto &[sql, values] : e.statements)
            if (!c.run(sql, values, f))
                return false;
        return true;
    case Kind::PeopleFinds:
        return writePeopleFinds(c, e, f);
    case Kind::Restore:
        if (e.stored) {
            for (std::size_t unit = 0; unit < writeUnits(e); ++unit)
                if (!writeUnit(db, c, e, unit, f))
                    return false;
            return true;
        }
        // Every row noted goes first, then those that were there come back with their rowids.
        for (const RowState &r : e.put)
            if (!restoreRemove(c, r, f))
                return false;
        for (const RowState &r : e.put)
            if (!restorePut(c, r, f))
                return false;
        return restoreIndex(db, c, e, f);
    case Kind::Import:
        return true;
    }
    return true;
}

// What changed, gathered from the rows before and after, one at a time.
struct Description {
    QSet<QString> codes;
    void add(const RowState &row, Result &r);
};

void Description::add(const RowState &row, Result &r)
{
    auto codeOf = [](const RowState &of, int column) {
        return of.present && column < int(of.values.size()) ? QString::fromUtf8(of.values[size_t(column)].bytes)
                                                            : QString();
    };
    if (row.table == QLatin1String("cachelistkeys") || row.table == QLatin1String("cacheinlists"))
        r.listsChanged = true;
    if (row.table != QLatin1String("cachelistkeys"))
        r.cachesChanged = true;
    QString code;
    if (row.table == QLatin1String("waypoints") || row.table == QLatin1String("logs"))
        code = codeOf(row, 1);
    else if (row.table == QLatin1String("childwaypoints"))
        code = codeOf(row, 1);
    else if (row.table == QLatin1String("cacheinlists"))
        code = codeOf(row, 1);
    else if (row.table == QLatin1String("cacheattributes") || row.table == QLatin1String("travelbugs")
             || row.table == QLatin1String("solver") || row.table == QLatin1String("challengerules")
             || row.table == QLatin1String("usercolumnvalues") || row.table == QLatin1String("tourminutes")
             || row.table == QLatin1String("ignorelist"))
        code = codeOf(row, 0);
    else if (row.table == QLatin1String("peoplefinds"))
        code = codeOf(row, 1);
    if (!code.isEmpty() && !codes.contains(code)) {
        codes.insert(code);
        r.codes << code;
    }
}

// What changed, read from the rows before and after.
void describe(const Rows &before, const Rows &after, Result &r)
{
    Description d;
    for (const Rows *rows : {&before, &after})
        for (const RowState &row : *rows)
            d.add(row, r);
    r.rows = int(after.size());
    for (const RowState &row : after)
        r.cacheRows += row.table == QLatin1String("waypoints") ? 1 : 0;
}

// The writes of an edit as units, each a step of its Application: a cache
// of a Found, DeleteCaches or RemoveFromList; a row of a Restore removed, a
// row put back, then the index of positions; every other kind at once.
std::size_t writeUnits(const Edit &e)
{
    switch (e.kind) {
    case Kind::Found:
    case Kind::DeleteCaches:
    case Kind::RemoveFromList:
        return std::size_t(e.codes.size());
    case Kind::Restore:
        return 2 * (e.stored ? e.stored->size() : e.put.size()) + 1;
    case Kind::Statements:
        return e.steps.size() + e.moreSteps + e.statements.size();
    default:
        return 1;
    }
}

bool writeUnit(SqlDatabase &db, Connection &c, const Edit &e, std::size_t unit, Failure &f)
{
    switch (e.kind) {
    case Kind::Found:
    case Kind::DeleteCaches:
    case Kind::RemoveFromList:
        return writeCode(c, e, e.codes[qsizetype(unit)], f);
    case Kind::Restore: {
        if (e.stored) {
            const std::size_t n = e.stored->size();
            if (unit >= 2 * n)
                return restoreIndex(db, c, e, f);
            RowState put, expect;
            if (!e.stored->pair(unit % n, put, expect)) {
                f = {QStringLiteral("undo"), e.stored->error()};
                return false;
            }
            return unit < n ? restoreRemove(c, put, f) : restorePut(c, put, f);
        }
        const std::size_t n = e.put.size();
        if (unit < n)
            return restoreRemove(c, e.put[unit], f);
        if (unit < 2 * n)
            return restorePut(c, e.put[unit - n], f);
        return restoreIndex(db, c, e, f);
    }
    case Kind::Statements: {
        // Each step, then each statement: a long merge shows how far it is and stops between two.
        // Steps of the kinds the user makes (or statements): never a Restore or an Import.
        const auto stepWrite = [&](const Edit &step) {
            if (step.kind == Kind::Restore || step.kind == Kind::Import) {
                f = {QStringLiteral("steps"), QStringLiteral("a step of this kind cannot be part of another edit")};
                return false;
            }
            return write(db, c, step, f);
        };
        if (unit < e.steps.size())
            return stepWrite(e.steps[unit]);
        if (unit < e.steps.size() + e.moreSteps) {
            std::vector<Edit> made;
            if (e.makeSteps)
                e.makeSteps(unit - e.steps.size(), made);
            for (const Edit &step : made)
                if (!stepWrite(step))
                    return false;
            return true;
        }
        const auto &[sql, values] = e.statements[unit - e.steps.size() - e.moreSteps];
        return c.run(sql, values, f);
    }
    default:
        return write(db, c, e, f);
    }
}

} // namespace

struct Application::Work {
    enum class Phase { Start, Expect, OthersBefore, Write, Read, Diff, OthersAfter, Describe, Commit, Ended };

    Work(SqlDatabase &database, const Edit &e) : db(database), edit(e), c(database) {}
    Work(SqlDatabase &database, Edit &&e) : db(database), owned(std::move(e)), owns(true), edit(owned), c(database) {}

    SqlDatabase &db;
    Edit owned;          // the edit, when it was handed over
    bool owns = false;
    const Edit &edit;
    Connection c;
    Failure f;
    Phase phase = Phase::Start;
    std::size_t at = 0;                // the unit of the phase next
    std::size_t units = 0;             // the units of the write
    bool inTransaction = false;
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<OthersScan> scan;
    Rows before, after, put, expect;
    // The rows noted went to a file (a large edit): read back from there and
    // diffed a piece at a time; the undo's pairs go to the same file.
    std::shared_ptr<StoredRows> store;
    qint64 storedAt = 0;      // the last noted row read back
    Description described;    // of the pairs stored so far
    Result result;

    // A step or a statement of an owned edit, written: what it holds goes.
    void letGo(std::size_t unit)
    {
        if (owned.kind != Kind::Statements)
            return;
        if (unit < owned.steps.size())
            owned.steps[unit] = Edit();
        else if (unit >= owned.steps.size() + owned.moreSteps
                 && unit - owned.steps.size() - owned.moreSteps < owned.statements.size())
            owned.statements[unit - owned.steps.size() - owned.moreSteps] = {};
    }

    // The writes so far go (nothing of them was saved).
    void rollBack()
    {
        if (!inTransaction)
            return;
        recorder.reset();
        store.reset();   // its file goes with it
        db.holdSaves(false);
        db.rollback();
        inTransaction = false;
    }
    // Reading or writing the file of rows failed.
    void failStored(const StoredRows &rows)
    {
        f = {QStringLiteral("undo"), rows.error()};
        fail();
    }
    void fail()
    {
        rollBack();
        result.sql = f.sql;
        result.reason = f.reason;
        phase = Phase::Ended;
    }
    void refuse()
    {
        result.refused = true;
        phase = Phase::Ended;
    }
    // The first step: the checks that need no rows, and an import's undo whole.
    void start();
    // Whether the library still holds the keys of the rows a Restore puts back as the edit left them.
    bool othersAsLeft() const
    {
        for (const QByteArray &key : scan->keys) {
            const auto now = scan->holders.find(key);
            const auto then = edit.others.find(key);
            if ((now == scan->holders.end()) != (then == edit.others.end())
                || (now != scan->holders.end() && now->second != then->second))
                return false;
        }
        return true;
    }
    void beginWrites()
    {
        db.begin();
        db.holdSaves(true);
        inTransaction = true;
        recorder = std::make_unique<Recorder>(c);
        units = writeUnits(edit);
        at = 0;
        phase = Phase::Write;
    }
    void step();
    void readStored();
};

// A piece of the rows noted on disk: each read as it is now, and where it
// changed, the pair of the undo stored. Then the noted rows go.
void Application::Work::readStored()
{
    std::vector<std::pair<qint64, RowState>> piece;
    if (!store->notedAfter(storedAt, 512, piece)) {
        failStored(*store);
        return;
    }
    if (piece.empty()) {
        if (!store->dropNoted()) {
            failStored(*store);
            return;
        }
        scan = std::make_unique<OthersScan>(PutRows{nullptr, store.get()});
        phase = Phase::OthersAfter;
        return;
    }
    for (const auto &[seq, was] : piece) {
        storedAt = seq;
        ++at;
        RowState now;
        if (!c.read(was.table, was.rowid, now, f)) {
            fail();
            return;
        }
        // A row changed and changed back is no change.
        if (was == now)
            continue;
        if (!store->add(was, now)) {
            failStored(*store);
            return;
        }
        described.add(was, result);
        described.add(now, result);
        ++result.rows;
        result.cacheRows += now.table == QLatin1String("waypoints") ? 1 : 0;
    }
}

void Application::Work::start()
{
    if (!db.isConnected() || !db.handle()) {
        result.reason = QStringLiteral("The database is not connected.");
        phase = Phase::Ended;
        return;
    }
    // Work of others pending on the connection is saved first: a failure here undoes this edit only.
    if (db.inTransaction()) {
        db.commit();
        if (db.error()) {
            result.reason = db.errorMessage();
            phase = Phase::Ended;
            return;
        }
    }
    if (edit.kind == Kind::Import) {
        phase = Phase::Ended;
        if (!edit.import || edit.import->fingerprint() != edit.import->printOfEnd()) {
            result.refused = true;
            return;
        }
        const bool done = edit.import->undoFrom(0);
        if (!done || !db.commit()) {
            result.reason = db.errorMessage();
            db.rollback();
            return;
        }
        edit.import->discard();
        result.ok = true;
        result.listsChanged = result.cachesChanged = true;
        return;
    }
    // A Restore finds the rows as it expects them, else it does nothing.
    if (edit.kind == Kind::Restore)
        phase = Phase::Expect;
    else
        beginWrites();
}

void Application::Work::step()
{
    switch (phase) {
    case Phase::Start:
        start();
        return;
    case Phase::Expect: {
        if (at == (edit.stored ? edit.stored->size() : edit.expect.size())) {
            // Nor did other rows come to hold the keys of those it puts back (or leave them).
            scan = std::make_unique<OthersScan>(PutRows{&edit.put, edit.stored.get()});
            phase = Phase::OthersBefore;
            return;
        }
        RowState fromFile, unused;
        if (edit.stored && !edit.stored->pair(at, unused, fromFile)) {
            failStored(*edit.stored);
            return;
        }
        const RowState &expected = edit.stored ? fromFile : edit.expect[at];
        ++at;
        RowState now;
        if (!c.read(expected.table, expected.rowid, now, f))
            fail();
        else if (!(now == expected))
            refuse();
        return;
    }
    case Phase::OthersBefore: {
        bool failed = false;
        if (scan->step(c, f, failed))
            return;
        if (failed)
            fail();
        else if (!othersAsLeft())
            refuse();
        else {
            scan.reset();
            beginWrites();
        }
        return;
    }
    case Phase::Write:
        if (at == units) {
            if (owns) {
                // Its writes are done: only its name and kind are read from here on.
                owned.steps = std::vector<Edit>();
                owned.makeSteps = nullptr;
                owned.statements = decltype(owned.statements)();
            }
            if (recorder->store()) {
                store = recorder->store();
                recorder.reset();
                at = 0;
                storedAt = 0;
                phase = Phase::Read;
                return;
            }
            std::map<Key, RowState> noted = recorder->take();
            recorder.reset();
            before.reserve(noted.size());
            for (auto &row : noted)
                before.push_back(std::move(row.second));
            at = 0;
            phase = Phase::Read;
            return;
        }
        if (!writeUnit(db, c, edit, at++, f))
            fail();
        else if (!recorder->failure().isEmpty()) {
            f = {QStringLiteral("undo"), recorder->failure()};
            fail();
        } else if (owns)
            letGo(at - 1);
        return;
    case Phase::Read: {
        if (store) {
            readStored();
            return;
        }
        if (after.size() == before.size()) {
            at = 0;
            phase = Phase::Diff;
            return;
        }
        RowState now;
        if (!c.read(before[at].table, before[at].rowid, now, f)) {
            fail();
            return;
        }
        ++at;
        after.push_back(std::move(now));
        return;
    }
    case Phase::Diff:
        if (at == before.size()) {
            before.clear();
            after.clear();
            scan = std::make_unique<OthersScan>(PutRows{&put, nullptr});
            phase = Phase::OthersAfter;
            return;
        }
        // A row changed and changed back is no change.
        for (const std::size_t end = std::min(before.size(), at + 4096); at < end; ++at) {
            if (!(before[at] == after[at])) {
                put.push_back(std::move(before[at]));
                expect.push_back(std::move(after[at]));
            }
        }
        return;
    case Phase::OthersAfter: {
        bool failed = false;
        if (scan->step(c, f, failed))
            return;
        if (failed)
            fail();
        else
            phase = Phase::Describe;
        return;
    }
    case Phase::Describe:
        // What it changed and its inverse, made before the commit (a cancel can come between two steps).
        if (store) {
            if (!store->seal()) {
                failStored(*store);
                return;
            }
            if (store->size())
                result.inverse.stored = store;
        } else {
            describe(put, expect, result);
        }
        result.inverse.kind = Kind::Restore;
        result.inverse.name = nameOf(edit);
        result.inverse.codes = result.codes;
        result.inverse.put = std::move(put);
        result.inverse.expect = std::move(expect);
        result.inverse.others = std::move(scan->holders);
        scan.reset();
        phase = Phase::Commit;
        return;
    case Phase::Commit:
        phase = Phase::Ended;
        inTransaction = false;
        db.holdSaves(false);
        if (!db.commit()) {
            const QString reason = db.errorMessage();
            db.rollback();
            result = Result();
            result.reason = reason;
            return;
        }
        result.ok = true;
        result.undoable = true;
        return;
    case Phase::Ended:
        return;
    }
}

Application::Application(SqlDatabase &db, const Edit &edit) : m(std::make_unique<Work>(db, edit)) {}
Application::Application(SqlDatabase &db, Edit &&edit) : m(std::make_unique<Work>(db, std::move(edit))) {}

Application::~Application()
{
    if (!ended())
        cancel();
}

bool Application::step()
{
    m->step();
    return !ended();
}

void Application::cancel()
{
    if (ended())
        return;
    m->rollBack();
    m->result = Result();
    m->result.cancelled = true;
    m->phase = Work::Phase::Ended;
}

bool Application::ended() const { return m->phase == Work::Phase::Ended; }

int Application::percent() const
{
    using Phase = Work::Phase;
    const bool restore = m->edit.kind == Kind::Restore;
    // Where each phase begins and how much it spans, of 100.
    const auto within = [](double from, double span, double share) { return int(from + span * std::min(1.0, share)); };
    const auto share = [](std::size_t done, std::size_t of) { return of ? double(done) / double(of) : 1.0; };
    switch (m->phase) {
    case Phase::Start: return 0;
    case Phase::Expect: return within(0, 15, share(m->at, m->edit.expect.size()));
    case Phase::OthersBefore: return within(15, 15, m->scan ? m->scan->share() : 1.0);
    case Phase::Write: return restore ? within(30, 35, share(m->at, m->units)) : within(0, 50, share(m->at, m->units));
    case Phase::Read: {
        const std::size_t noted = m->store ? m->store->noted() : m->before.size();
        return restore ? within(65, 15, share(m->at, noted)) : within(50, 20, share(m->at, noted));
    }
    case Phase::Diff: return restore ? 80 : 70;
    case Phase::OthersAfter: return restore ? within(80, 19, m->scan ? m->scan->share() : 1.0) : within(70, 29, m->scan ? m->scan->share() : 1.0);
    case Phase::Describe: return 98;
    case Phase::Commit: return 99;
    case Phase::Ended: return 100;
    }
    return 0;
}

const Result &Application::result() const { return m->result; }

Result Application::takeResult() { return std::move(m->result); }

Result apply(SqlDatabase &db, const Edit &edit)
{
    Application run(db, edit);
    while (run.step()) {
    }
    return run.takeResult();
}

bool isLarge(const Edit &edit)
{
    // About a hundred caches with their logs, or more.
    constexpr std::size_t rows = 2000;
    return writeUnits(edit) >= (edit.kind == Kind::Restore ? 2 * rows : 100);
}

std::size_t setHeldInMemory(std::size_t bytes) { return g_heldInMemory.exchange(bytes); }

bool putsNothing(const Edit &edit) { return edit.put.empty() && (!edit.stored || !edit.stored->size()); }

namespace {
// A Restore with its rows in memory (read back from its file, when it has one).
Edit inMemory(const Edit &e)
{
    if (!e.stored)
        return e;
    Edit out = e;
    out.stored.reset();
    e.stored->each(QString(), [&out](const RowState &put, const RowState &expect) {
        out.put.push_back(put);
        out.expect.push_back(expect);
        return true;
    });
    return out;
}
} // namespace

Edit merged(const Edit &firstEdit, const Edit &secondEdit)
{
    const Edit first = inMemory(firstEdit), second = inMemory(secondEdit);
    Edit out = second;
    std::map<Key, RowState> put, expect;
    for (const RowState &r : second.put)
        put[{r.table, r.rowid}] = r;
    for (const RowState &r : first.put)
        put[{r.table, r.rowid}] = r;
    for (const RowState &r : first.expect)
        expect[{r.table, r.rowid}] = r;
    for (const RowState &r : second.expect)
        expect[{r.table, r.rowid}] = r;
    out.put.clear();
    out.expect.clear();
    for (auto &p : put) {
        const RowState &e = expect[p.first];
        if (p.second == e)
            continue;   // back as it was: no change
        out.put.push_back(p.second);
        out.expect.push_back(e);
    }
    for (const QString &code : first.codes)
        if (!out.codes.contains(code))
            out.codes << code;
    // A row neither edit touched is as both found it; the rows of the two are
    // the merged edit's own.
    std::map<QString, std::set<qint64>> own;
    for (const RowState &r : out.put)
        own[r.table].insert(r.rowid);
    out.others.clear();
    for (const auto *from : {&first.others, &second.others})
        for (const auto &[key, rowids] : *from) {
            const std::set<qint64> &mine = own[tableOfKey(key)];
            std::vector<qint64> &kept = out.others[key];
            for (qint64 rowid : rowids)
                if (!mine.count(rowid) && std::find(kept.begin(), kept.end(), rowid) == kept.end())
                    kept.push_back(rowid);
            std::sort(kept.begin(), kept.end());
        }
    for (auto it = out.others.begin(); it != out.others.end();)
        it = it->second.empty() ? out.others.erase(it) : std::next(it);
    // Rows on disk stay there (when a file can be had).
    QString error;
    std::shared_ptr<StoredRows> stored = firstEdit.stored || secondEdit.stored ? StoredRows::make(error) : nullptr;
    if (stored) {
        bool ok = true;
        for (std::size_t i = 0; ok && i < out.put.size(); ++i)
            ok = stored->add(out.put[i], out.expect[i]);
        if (ok && stored->seal()) {
            out.put.clear();
            out.expect.clear();
            out.stored = stored->size() ? stored : nullptr;
        }
    }
    return out;
}

QString nameOf(const Edit &e)
{
    if (!e.name.isEmpty())
        return e.name;
    switch (e.kind) {
    case Kind::EditCache: return QCoreApplication::translate("Edits", "Edit Cache");
    case Kind::Correction:
    case Kind::ResetCorrection: return QCoreApplication::translate("Edits", "Correction");
    case Kind::Note: return QCoreApplication::translate("Edits", "Note");
    case Kind::Found: return QCoreApplication::translate("Edits", "Found");
    case Kind::DeleteCaches:
        if (!isAll(e.list))
            return QCoreApplication::translate("Edits", "Remove from List");
        return e.codes.size() == 1 ? QCoreApplication::translate("Edits", "Delete Cache")
                                   : QCoreApplication::translate("Edits", "Delete %1 Caches").arg(e.codes.size());
    case Kind::RemoveFromList: return QCoreApplication::translate("Edits", "Remove from List");
    case Kind::AddToList: return QCoreApplication::translate("Edits", "Add to List");
    case Kind::NewList: return QCoreApplication::translate("Edits", "New List");
    case Kind::RenameList: return QCoreApplication::translate("Edits", "Rename List");
    case Kind::DeleteList: return QCoreApplication::translate("Edits", "Delete List");
    case Kind::AddWaypoint: return QCoreApplication::translate("Edits", "Add Waypoint");
    case Kind::EditWaypoint: return QCoreApplication::translate("Edits", "Edit Waypoint");
    case Kind::DeleteWaypoint: return QCoreApplication::translate("Edits", "Delete Waypoint");
    case Kind::FieldNotes: return QCoreApplication::translate("Edits", "Field Notes");
    case Kind::OwnerStatus: return QCoreApplication::translate("Edits", "Owner Status");
    case Kind::FoundSymbols: return QCoreApplication::translate("Edits", "Found Symbols");
    case Kind::ChallengeRule: return QCoreApplication::translate("Edits", "Challenge Rule");
    case Kind::OwnLog: return QCoreApplication::translate("Edits", "Mark as Logged");
    case Kind::TourOrder: return QCoreApplication::translate("Edits", "Tour Order");
    case Kind::UserColumnValue: return QCoreApplication::translate("Edits", "Edit Column Value");
    case Kind::TourMinutes: return QCoreApplication::translate("Edits", "Minutes at Cache");
    case Kind::Ignore: return QCoreApplication::translate("Edits", "Ignore");
    case Kind::Unignore: return QCoreApplication::translate("Edits", "Remove from Ignore List");
    case Kind::PeopleFinds: return QCoreApplication::translate("Edits", "Import Finds Of %1").arg(e.text);
    case Kind::Lock:
        return e.text == QLatin1String("0") ? QCoreApplication::translate("Edits", "Unlock")
                                            : QCoreApplication::translate("Edits", "Lock");
    case Kind::Dnf: return QCoreApplication::translate("Edits", "Did Not Find");
    case Kind::Flag:
        return e.text.isEmpty() || e.text == QLatin1String("0") ? QCoreApplication::translate("Edits", "Clear Flag")
                                                                : QCoreApplication::translate("Edits", "Set Flag");
    case Kind::Statements: return QCoreApplication::translate("Edits", "Exchange");
    case Kind::Restore: return QString();
    case Kind::Import: return QCoreApplication::translate("Edits", "Import");
    }
    return QString();
}

const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::EditCache: return "EditCache";
    case Kind::Correction: return "Correction";
    case Kind::ResetCorrection: return "ResetCorrection";
    case Kind::Note: return "Note";
    case Kind::Found: return "Found";
    case Kind::DeleteCaches: return "DeleteCaches";
    case Kind::RemoveFromList: return "RemoveFromList";
    case Kind::AddToList: return "AddToList";
    case Kind::NewList: return "NewList";
    case Kind::RenameList: return "RenameList";
    case Kind::DeleteList: return "DeleteList";
    case Kind::AddWaypoint: return "AddWaypoint";
    case Kind::EditWaypoint: return "EditWaypoint";
    case Kind::DeleteWaypoint: return "DeleteWaypoint";
    case Kind::FieldNotes: return "FieldNotes";
    case Kind::OwnerStatus: return "OwnerStatus";
    case Kind::FoundSymbols: return "FoundSymbols";
    case Kind::ChallengeRule: return "ChallengeRule";
    case Kind::OwnLog: return "OwnLog";
    case Kind::TourOrder: return "TourOrder";
    case Kind::UserColumnValue: return "UserColumnValue";
    case Kind::TourMinutes: return "TourMinutes";
    case Kind::Ignore: return "Ignore";
    case Kind::Unignore: return "Unignore";
    case Kind::PeopleFinds: return "PeopleFinds";
    case Kind::Lock: return "Lock";
    case Kind::Dnf: return "Dnf";
    case Kind::Flag: return "Flag";
    case Kind::Statements: return "Statements";
    case Kind::Restore: return "Restore";
    case Kind::Import: return "Import";
    }
    return "";
}

} // namespace Edits
