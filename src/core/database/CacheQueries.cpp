/*
 * Runs the library queries behind the cache list, the details pane, the log views and exports, all
 * on the LibraryHandle's connection. A list's statement comes from tvDatabase::buildQuery, and
 * CacheRows walks its RecordSet row by row, with field numbers counted from 1 and 0 for a missing
 * column. Lookups of one cache either quote the code into SQL text or bind it to a statement kept
 * in library.statements(); a kept statement is reset after use so no read stays open. Most
 * failures are told through Notice and returned as null or nullopt. The SqlDatabase overloads
 * instead keep the first failure in the caller's string.
 */
#include "core/database/CacheQueries.h"

#include <QCoreApplication>
#include "core/database/LibraryHandle.h"
#include "core/database/ListColumns.h"

#include <sqlite3.h>

#include <functional>

#include "core/database/tvDatabase.h"
#include "core/database/PreparedStatements.h"
#include "core/platform/Notice.h"

namespace CacheQueries {

namespace {

// Separates the head, the statement and the database's reason in every failure told here.
const QString kLineEnd = QStringLiteral("\n");

// A kept statement of the library.
SqlStatement *keptStatement(LibraryHandle &library, const QString &sql) { return library.statements().get(sql); }

// Wraps the escaped value in single quotes, for SQL built as text.
QString quoted(const QString &value) { return QLatin1Char('\'') + tvDatabase::escapeSQL(value) + QLatin1Char('\''); }

// Runs a statement; after a failure tells `head` + the statement + the reason
// and gives null.
std::unique_ptr<RecordSet> selectOrTell(LibraryHandle &library, const QString &sql, const QString &head)
{
    SqlDatabase *db = &library.connection();
    std::unique_ptr<RecordSet> rs = db->select(sql);
    // Success is judged by the connection's error state, not by the pointer. After an error the
    // record set is dropped.
    if (!db->error())
        return rs;
    Notice::tell(head + sql + kLineEnd + db->errorMessage());
    return nullptr;
}

// The first column of every row.
QStringList firstColumn(RecordSet &rs)
{
    QStringList out;
    // RecordSet fields are numbered from 1, so 1 is the first column.
    for (; !rs.eof(); rs.moveNext())
        out << rs.idxField(1);
    return out;
}

} // namespace

// ---------------------------------------------------------------- the cache list

QString listStatement(LibraryHandle &library, const QString &listName, const QString &searchText)
{
    return tvDatabase::buildQuery(library, listName, searchText, ListColumns::statementExtras());
}

QString listStatementAmong(LibraryHandle &library, const QString &listName, const QString &searchText,
                           const QStringList &codes)
{
    return tvDatabase::buildQuery(library, listName, searchText, ListColumns::statementExtras(), &codes);
}

std::unique_ptr<CacheRows> listRows(LibraryHandle &library, const QString &listName, const QString &searchText, bool &built)
{
    // built false with null means the list has no statement. built true with null means the query
    // itself failed.
    built = false;
    SqlDatabase *db = &library.connection();
    // Without waiting: another program's lock leaves the changes for a later save.
    tvDatabase::saveChangesQuietly(library);
    const QString sql = listStatement(library, listName, searchText);
    if (sql.isEmpty())
        return nullptr;
    built = true;
    std::unique_ptr<RecordSet> rs = db->select(sql);
    if (!db->error())
        return std::make_unique<CacheRows>(std::move(rs));
    // Damage errors go to the library's own handling instead of a notice.
    if (tvDatabase::isDamage(db->errorCode()))
        library.damaged(db->errorMessage());
    else
        Notice::tell(QCoreApplication::translate("CacheQueries", "Error with query: ") + sql + kLineEnd + db->errorMessage());
    return nullptr;
}

std::unique_ptr<CacheRows> rowsAmong(LibraryHandle &library, const QString &statement, const QStringList &codes)
{
    SqlDatabase *db = &library.connection();
    // The codes, in their order, in a table of this connection's own.
    db->execute(QStringLiteral("create temp table if not exists tvNarrow (pos integer primary key, gcid text unique)"));
    // Emptied on every call, because the table outlives the previous call.
    db->execute(QStringLiteral("delete from temp.tvNarrow"));
    std::unique_ptr<SqlStatement> insert = db->prepare(QStringLiteral("insert or ignore into temp.tvNarrow (gcid) values (?)"));
    if (db->error() || !insert || !insert->isValid())
        return nullptr;
    for (const QString &code : codes) {
        insert->reset();
        insert->bindText(1, code);
        if (!insert->exec())
            return nullptr;
    }
    // The insert statement is finished before the select runs on the same connection.
    insert.reset();
    // Looked up by code through the index, in the order given.
    std::unique_ptr<RecordSet> rows =
        db->select(QStringLiteral("select w.* from (") + statement
                   + QStringLiteral(") w where w.gcid in (select gcid from temp.tvNarrow) "
                                    "order by (select pos from temp.tvNarrow t where t.gcid = w.gcid)"));
    return db->error() ? nullptr : std::make_unique<CacheRows>(std::move(rows));
}

bool tellDamage(LibraryHandle &library)
{
    SqlDatabase *db = &library.connection();
    // Only damage errors are reported. No error, or any other error, gives false and tells
    // nothing.
    if (!db->error() || !tvDatabase::isDamage(db->errorCode()))
        return false;
    library.damaged(db->errorMessage());
    return true;
}

std::vector<QByteArray> rowTexts(LibraryHandle &library, qint64 rowid, const QStringList &columns)
{
    std::vector<QByteArray> out;
    if (columns.isEmpty())
        return out;
    // The columns go into the statement as given. A different list of columns makes a different
    // statement text.
    SqlStatement *lookup = keptStatement(library, QStringLiteral("select ") + columns.join(QLatin1Char(','))
                                                            + QStringLiteral(" from waypoints where rowid=?1"));
    if (!lookup)
        return out;
    lookup->reset();
    lookup->bindInt(1, rowid);
    // No row with this rowid gives an empty vector, the same as no columns.
    if (lookup->next()) {
        out.reserve(std::size_t(columns.size()));
        for (int c = 0; c < columns.size(); ++c)
            out.push_back(lookup->bytes(c));
    }
    // Nothing is left reading: a compaction may run right after.
    lookup->reset();
    return out;
}

QByteArray libraryStamp(LibraryHandle &library)
{
    QByteArray stamp;
    SqlDatabase *db = &library.connection();
    if (!db->handle())
        return stamp;
    // The stamp holds the file, the connection's handle, this connection's change count and
    // data_version, which changes when another connection commits. A difference in any of them
    // means the library was reopened or changed.
    stamp += db->databaseFile().toUtf8() + '\n' + QByteArray::number(quintptr(db->handle())) + ' ';
    stamp += QByteArray::number(qint64(sqlite3_total_changes(db->handle()))) + ' ';
    auto version = db->select(QStringLiteral("pragma data_version"));
    stamp += version && !version->eof() ? version->idxField(1).toUtf8() : QByteArray("?");
    return stamp;
}

CacheRows::CacheRows(std::unique_ptr<RecordSet> rows) : m_rows(std::move(rows)) {}

CacheRows::~CacheRows() = default;

// A CacheRows without a record set counts as already at its end.
bool CacheRows::atEnd() const { return !m_rows || m_rows->eof(); }

// At the end, a default Cache is returned.
Cache CacheRows::current() const { return atEnd() ? Cache() : Cache::fromRow(*m_rows); }

void CacheRows::next()
{
    if (m_rows)
        m_rows->moveNext();
}

int CacheRows::count() { return m_rows ? m_rows->recordCount() : 0; }

int CacheRows::field(Columns::Id id) const
{
    // Distance has no SQL column, so it is always 0. A missing column gives columnIndex -1, plus 1
    // is 0.
    return m_rows && id != Columns::Id::Distance ? m_rows->columnIndex(Columns::sql(id)) + 1 : 0;
}

int CacheRows::fieldNamed(const QString &name) const
{
    return m_rows ? m_rows->columnIndex(name) + 1 : 0;
}

QByteArrayView CacheRows::utf8(int field) const
{
    // Field 0, meaning absent, gives an empty view.
    return m_rows && field > 0 ? m_rows->idxFieldUtf8(field) : QByteArrayView();
}

QString CacheRows::text(Columns::Id id) const
{
    const int at = field(id);
    return at > 0 && !atEnd() ? m_rows->idxField(at) : QString();
}

bool CacheRows::has(Columns::Id id) const
{
    return m_rows && id != Columns::Id::Distance && m_rows->columnIndex(Columns::sql(id)) >= 0;
}

std::unique_ptr<CacheRows> exportRows(LibraryHandle &library, const QString &listName, QString &statement, QString &reason)
{
    // The list's statement; the search text plays no part in it.
    statement = tvDatabase::buildQuery(library, listName, QString());
    reason.clear();
    SqlDatabase *db = &library.connection();
    std::unique_ptr<RecordSet> rows = db->select(statement);
    if (!db->error())
        return std::make_unique<CacheRows>(std::move(rows));
    reason = db->errorMessage();
    return nullptr;
}

std::optional<qint64> listSize(LibraryHandle &library, const QString &listName)
{
    SqlDatabase *db = &library.connection();
    const QString statement = tvDatabase::buildQuery(library, listName, QString());
    if (statement.isEmpty())
        return std::nullopt;
    // Trailing semicolons would break the statement as a subquery, so they are cut: "select ...;;"
    // becomes "select ...".
    QString inner = statement.trimmed();
    while (inner.endsWith(QLatin1Char(';')))
        inner.chop(1);
    auto rs = db->select(QStringLiteral("select count(*) from (") + inner + QLatin1Char(')'));
    if (db->error() || rs->eof())
        return std::nullopt;
    return rs->idxField(1).toLongLong();
}

std::optional<QStringList> listCodes(LibraryHandle &library, const QString &listName)
{
    // Uses the list statement with the list's extra columns, with an empty search text, and
    // prepares it anew on every call.
    const QString statement = listStatement(library, listName, QString());
    if (statement.isEmpty())
        return std::nullopt;
    std::unique_ptr<SqlStatement> q =
        library.connection().prepare(QStringLiteral("select gcid from (") + statement + QLatin1Char(')'));
    if (!q || !q->isValid())
        return std::nullopt;
    QStringList codes;
    // SqlStatement columns count from 0, unlike RecordSet fields.
    while (q->next())
        codes << q->text(0);
    return codes;
}

// ---------------------------------------------------------------- one cache

std::optional<std::vector<Cache>> cacheRows(LibraryHandle &library, const QString &code)
{
    SqlDatabase *db = &library.connection();
    // Every row with the code is returned, so the vector is empty when none exists. nullopt means
    // only that the query failed.
    const QString sql = QStringLiteral("select * from waypoints where gcid=") + quoted(code);
    std::unique_ptr<RecordSet> rs = db->select(sql);
    if (!db->error()) {
        std::vector<Cache> caches;
        for (; !rs->eof(); rs->moveNext())
            caches.push_back(Cache::fromRow(*rs));
        return caches;
    }
    Notice::tell(QCoreApplication::translate("CacheQueries", "Failed to find: ") + code + kLineEnd + sql + kLineEnd + db->errorMessage());
    return std::nullopt;
}

std::optional<Descriptions> descriptions(LibraryHandle &library, const QString &code)
{
    auto rs = selectOrTell(library,
                           QStringLiteral("select name,shortdesc,longdesc from waypoints where gcid=") + quoted(code),
                           QCoreApplication::translate("CacheQueries", "error getting description details\n"));
    // nullopt after a told failure and also when there is no such cache.
    if (!rs || rs->eof())
        return std::nullopt;
    return Descriptions{rs->field(QStringLiteral("name")), rs->field(QStringLiteral("shortdesc")),
                        rs->field(QStringLiteral("longdesc"))};
}

std::optional<Cache> details(LibraryHandle &library, const QString &code)
{
    SqlDatabase *db = &library.connection();
    const QString sql = QStringLiteral(
        "select name,shortdesc,longdesc,shortdeschtml,longdeschtml,shorthtml,longhtml,usernote,corrected,"
        "latitude,longitude,oldlatitude,oldlongitude from waypoints where gcid=?1 limit 1");
    std::unique_ptr<SqlStatement> q = db->prepare(sql);
    if (!q || !q->isValid()) {
        Notice::tell(QCoreApplication::translate("CacheQueries", "error getting description details\n") + sql + kLineEnd + db->errorMessage());
        return std::nullopt;
    }
    q->bindText(1, code);
    // next() is false both when no row exists and on an error. Only the error is told.
    if (!q->next()) {
        if (db->error())
            Notice::tell(QCoreApplication::translate("CacheQueries", "error getting description details\n") + sql + kLineEnd + db->errorMessage());
        return std::nullopt;
    }
    Cache d;
    d.code = code;
    d.name = q->text(0);
    d.shortDescription = q->text(1);
    d.longDescription = q->text(2);
    d.shortDescriptionHtml = q->text(3);
    d.longDescriptionHtml = q->text(4);
    d.shortIsHtml = q->text(5);
    d.longIsHtml = q->text(6);
    d.userNote = q->text(7);
    // Only the integer 1 reads as corrected. 0, 2 and null all become "0".
    d.corrected = q->integer(8) == 1 ? QStringLiteral("1") : QStringLiteral("0");
    d.latitude = q->text(9);
    d.longitude = q->text(10);
    d.postedLatitude = q->text(11);
    d.postedLongitude = q->text(12);
    return d;
}

namespace {

// Logs are read newest first: by their day, then by the time the file wrote,
// then the later id first.
const QString kNewestFirst = QStringLiteral(" order by FoundDate desc,FoundDateTime desc,logid desc");

// The log in the current row (its columns found by name; one the row lacks stays empty).
Log logOf(const RecordSet &rs)
{
    // Lets the same reader serve the select * of viewerLogs and the named columns of detailLogs.
    const auto text = [&rs](Columns::LogId id) {
        const QString column = Columns::logSql(id);
        return rs.columnIndex(column) < 0 ? QString() : rs.field(column);
    };
    Log l;
    l.type = text(Columns::LogId::Type);
    l.finder = text(Columns::LogId::Finder);
    l.date = text(Columns::LogId::Date);
    l.text = text(Columns::LogId::Text);
    l.id = text(Columns::LogId::Id);
    l.code = text(Columns::LogId::Code);
    l.dateTime = text(Columns::LogId::DateTime);
    return l;
}

} // namespace

std::optional<std::vector<Log>> detailLogs(LibraryHandle &library, const QString &code)
{
    auto rs = selectOrTell(library,
                           QStringLiteral("select logid,gcid,foundType,FoundBy,FoundDate,FoundDateTime,FoundNote from logs where gcid=")
                               + quoted(code) + kNewestFirst,
                           QCoreApplication::translate("CacheQueries", "error getting description details\n"));
    if (!rs)
        return std::nullopt;
    std::vector<Log> logs;
    for (; !rs->eof(); rs->moveNext())
        logs.push_back(logOf(*rs));
    return logs;
}

QString logQuery(const QString &code, LogFilter filter)
{
    // A copy (CODE-1) has logs of its own, under its own code.
    QString sql = QStringLiteral("select * from logs where gcid=") + quoted(code);
    switch (filter) {
    case LogFilter::Found: sql += QStringLiteral(" and foundtype='Found it'"); break;
    // The doubled apostrophe is SQL's escape for one inside a quoted string.
    case LogFilter::NotFound: sql += QStringLiteral(" and foundtype='Didn''t find it'"); break;
    case LogFilter::Other: sql += QStringLiteral(" and foundtype <> 'Found it' AND foundtype <> 'Didn''t find it'"); break;
    case LogFilter::All: break;
    }
    return sql + kNewestFirst;
}

std::optional<std::vector<Log>> viewerLogs(LibraryHandle &library, const QString &code, LogFilter filter)
{
    auto rs = selectOrTell(library, logQuery(code, filter), QStringLiteral("db Error: \n"));
    if (!rs)
        return std::nullopt;
    std::vector<Log> logs;
    for (; !rs->eof(); rs->moveNext())
        logs.push_back(logOf(*rs));
    return logs;
}

std::optional<std::vector<Log>> exportLogs(LibraryHandle &library, const QString &code)
{
    SqlDatabase *db = &library.connection();
    // Only four columns are read, by position in this order, so id, code and dateTime stay empty.
    // Failures are not told.
    auto rs = db->select(QStringLiteral("select foundType,FoundBy,FoundDate,FoundNote from logs where gcid=") + quoted(code)
                         + kNewestFirst);
    if (db->error())
        return std::nullopt;
    std::vector<Log> logs;
    for (; !rs->eof(); rs->moveNext()) {
        Log l;
        l.type = rs->idxField(1);
        l.finder = rs->idxField(2);
        l.date = rs->idxField(3);
        l.text = rs->idxField(4);
        logs.push_back(l);
    }
    return logs;
}

namespace {

// The rows the statement `sql` kept in `statements` gives for the cache
// `code`, each made by `make`; nothing after a failure, put in `failure`
// when it holds none yet ("Error: ").
template <typename Row, typename Make>
std::optional<std::vector<Row>> rowsOfCache(SqlDatabase &db, PreparedStatements &statements, const QString &sql,
                                            const QString &code, Make make, QString &failure)
{
    std::vector<Row> out;
    SqlStatement *q = statements.get(sql);
    // No statement counts as a failure with no rows read.
    bool failed = !q;
    if (q) {
        q->bindText(1, code);
        while (q->next())
            out.push_back(make(*q));
        // An error met while stepping fails the whole call, and the rows read before it are
        // dropped.
        failed = db.error();
    }
    // Only the first failure is kept, so a caller sharing failure across several calls reports the
    // earliest one.
    if (failed && failure.isEmpty())
        failure = QCoreApplication::translate("CacheQueries", "Error: ") + sql + kLineEnd + db.errorMessage();
    if (q)
        q->reset();
    if (failed)
        return std::nullopt;
    return out;
}

// The same on the library's own connection, a failure told.
template <typename Row, typename Make>
std::optional<std::vector<Row>> rowsOfCache(LibraryHandle &library, const QString &sql, const QString &code, Make make)
{
    QString failure;
    std::optional<std::vector<Row>> out =
        rowsOfCache<Row>(library.connection(), library.statements(), sql, code, make, failure);
    if (!out)
        Notice::tell(failure);
    return out;
}

const QString kAttributesSql = QStringLiteral("select attrid,inc from cacheattributes where gcid=?1 order by rowid");
CacheAttribute attributeOf(SqlStatement &q) { return CacheAttribute{int(q.integer(0)), q.integer(1) != 0}; }
const QString kTravelBugsSql = QStringLiteral("select tbid,ref,name from travelbugs where gcid=?1 order by rowid");
TravelBug travelBugOf(SqlStatement &q) { return TravelBug{q.text(0), q.text(1), q.text(2)}; }

} // namespace

std::optional<std::vector<ChildWaypoint>> childWaypoints(LibraryHandle &library, const QString &code)
{
    // The rows' own numbers keep the file's order (a re-import writes them anew).
    return rowsOfCache<ChildWaypoint>(
        library,
        QStringLiteral("select code,parent,name,type,symbol,latitude,longitude,comment,usermade,rowid "
                       "from childwaypoints where parent=?1 order by usermade<>0,rowid"),
        code, [](SqlStatement &q) {
            return ChildWaypoint{q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), q.text(5), q.text(6),
                                 q.text(7), q.integer(8) != 0, q.integer(9)};
        });
}

std::optional<std::vector<CacheAttribute>> attributes(LibraryHandle &library, const QString &code)
{
    return rowsOfCache<CacheAttribute>(library, kAttributesSql, code, attributeOf);
}

std::optional<std::vector<TravelBug>> travelBugs(LibraryHandle &library, const QString &code)
{
    return rowsOfCache<TravelBug>(library, kTravelBugsSql, code, travelBugOf);
}

std::optional<std::vector<CacheAttribute>> attributes(SqlDatabase &db, PreparedStatements &statements,
                                                      const QString &code, QString &failure)
{
    return rowsOfCache<CacheAttribute>(db, statements, kAttributesSql, code, attributeOf, failure);
}

std::optional<std::vector<TravelBug>> travelBugs(SqlDatabase &db, PreparedStatements &statements, const QString &code,
                                                 QString &failure)
{
    return rowsOfCache<TravelBug>(db, statements, kTravelBugsSql, code, travelBugOf, failure);
}

bool positions(LibraryHandle &library, const QStringList &codes, std::vector<std::optional<Position>> &out)
{
    // Holds one entry per code, in the codes' order, with nullopt for a code not in the library.
    // After a false return, out holds only the codes done before the error.
    out.clear();
    SqlStatement *q = keptStatement(library, QStringLiteral("select latitude,longitude from waypoints where gcid=?1"));
    if (!q || !q->isValid())
        return false;
    for (const QString &code : codes) {
        q->reset();
        q->bindText(1, code);
        if (q->next()) {
            out.push_back(Position{q->text(0), q->text(1)});
        } else {
            // A false next() is either no such cache or an error. The connection's error state
            // tells which.
            if (library.connection().error()) {
                q->reset();
                return false;
            }
            out.push_back(std::nullopt);
        }
    }
    q->reset();
    return true;
}

std::optional<Position> lookupPosition(LibraryHandle &library, const QString &code)
{
    auto rs = selectOrTell(library,
                           QStringLiteral("select latitude,longitude from waypoints where gcid=") + quoted(code),
                           QCoreApplication::translate("CacheQueries", "Look up failed; "));
    if (!rs || rs->eof())
        return std::nullopt;
    return Position{rs->field(QStringLiteral("latitude")), rs->field(QStringLiteral("longitude"))};
}

std::optional<std::vector<PlacedCache>> allPositions(LibraryHandle &library)
{
    SqlDatabase *db = &library.connection();
    std::unique_ptr<RecordSet> rs = db->select(QStringLiteral("select gcid,latitude,longitude from waypoints"));
    if (db->error()) {
        Notice::tell(db->errorMessage());
        return std::nullopt;
    }
    std::vector<PlacedCache> out;
    for (; !rs->eof(); rs->moveNext())
        out.push_back({rs->idxField(1), rs->idxField(2), rs->idxField(3)});
    return out;
}

QString nameOf(LibraryHandle &library, const QString &code)
{
    SqlStatement *q = keptStatement(library, QStringLiteral("select name from waypoints where gcid=?1 limit 1"));
    if (!q || !q->isValid())
        return QString();
    q->bindText(1, code);
    // Empty both when the statement is unavailable and when no cache has this code.
    const QString name = q->next() ? q->text(0).trimmed() : QString();
    q->reset();
    return name;
}

// ---------------------------------------------------------------- values of a column

std::optional<QStringList> editorChoices(LibraryHandle &library, const QString &column)
{
    // Only "size", in any case, selects sizes. Any other column name lists types.
    const bool size = column.compare(QLatin1String("size"), Qt::CaseInsensitive) == 0;
    // Empty sizes are left out of the choices, but types are not filtered.
    const QString sql = size ? QStringLiteral("select DISTINCT size from waypoints where size <> ''")
                             : QStringLiteral("select DISTINCT type from waypoints");
    auto rs = selectOrTell(library, sql, QCoreApplication::translate("CacheQueries", "Query failed.\n"));
    if (!rs)
        return std::nullopt;
    return firstColumn(*rs);
}

std::optional<QStringList> ruleValues(LibraryHandle &library, const QString &column)
{
    // The column name goes into the statement as given, so it must name a column of waypoints.
    const QString sql = QStringLiteral("select distinct ") + column + QStringLiteral(" from waypoints");
    auto rs = selectOrTell(library, sql, QCoreApplication::translate("CacheQueries", "Query Failed\n"));
    if (!rs)
        return std::nullopt;
    return firstColumn(*rs);
}
} // namespace CacheQueries
