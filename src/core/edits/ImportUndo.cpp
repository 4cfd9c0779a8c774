#include "core/Library.h"

#include <QCoreApplication>
#include "core/edits/ImportUndo.h"

#include <QHashFunctions>
#include <QStringList>
#include <mutex>
#include <string>
#include <sqlite3.h>

#include "core/database/PreparedStatements.h"
#include "core/database/tvDatabase.h"
#include "core/edits/ImportError.h"
#include "core/platform/DebugInfo.h"
#include "core/platform/Notice.h"

namespace {

QString failure(SqlDatabase &db, const QString &sql)
{
    return QCoreApplication::translate("ImportUndo", "Error: ") + sql + QLatin1Char('\n') + db.errorMessage();
}

// Runs a kept statement with the document's number and a code; a failure ends the import.
void note(Library &library, const QString &sql, int document, const QString &code)
{
    SqlStatement *stmt = library.statements().get(sql);
    if (stmt) {
        stmt->bindInt(1, document);
        stmt->bindText(2, code);
    }
    if (!stmt || !stmt->exec())
        throw ImportError(failure(library.connection(), sql));
}

// The table's columns, quoted and joined by ",".
QString columnsOf(SqlDatabase &db, const QString &table)
{
    QStringList out;
    auto rs = db.select(QStringLiteral("pragma main.table_info(") + table + QLatin1Char(')'));
    for (; !rs->eof(); rs->moveNext())
        out << QLatin1Char('"') + rs->field(QStringLiteral("name")).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    return out.join(QLatin1Char(','));
}

} // namespace

ImportUndo::ImportUndo(Library &library) : m_library(&library) {}

ImportUndo::~ImportUndo() { stopPrintOfEnd(); }

SqlDatabase *ImportUndo::libraryConnection() const { return &m_library->connection(); }

void ImportUndo::begin()
{
    m_documents.clear();
    m_keptCodes.clear();
    m_keptParents.clear();
    SqlDatabase *db = libraryConnection();
    m_ready = false;
    m_failure.clear();
    if (!db)
        return;
    const char *const statements[] = {
        "drop table if exists temp.tv_undo_waypoints",
        "drop table if exists temp.tv_undo_logs",
        "drop table if exists temp.tv_undo_codes",
        "drop table if exists temp.tv_undo_children",
        "drop table if exists temp.tv_undo_parents",
        "drop table if exists temp.tv_undo_attributes",
        "drop table if exists temp.tv_undo_travelbugs",
        "drop table if exists temp.tv_undo_members",
        "drop table if exists temp.tv_undo_solver",
        "drop table if exists temp.tv_undo_uservalues",
        "create temp table tv_undo_waypoints as select 0 as undo_doc, * from main.waypoints where 0",
        "create temp table tv_undo_logs as select 0 as undo_doc, * from main.logs where 0",
        "create temp table tv_undo_codes (undo_doc integer, gcid text)",
        "create temp table tv_undo_children as select 0 as undo_doc, rowid as undo_rowid, * from main.childwaypoints "
        "where 0",
        "create temp table tv_undo_parents (undo_doc integer, parent text)",
        "create temp table tv_undo_attributes as select 0 as undo_doc, * from main.cacheattributes where 0",
        "create temp table tv_undo_travelbugs as select 0 as undo_doc, * from main.travelbugs where 0",
        "create temp table tv_undo_members as select 0 as undo_doc, * from main.cacheinlists where 0",
        "create temp table tv_undo_solver as select 0 as undo_doc, * from main.solver where 0",
        "create temp table tv_undo_uservalues as select 0 as undo_doc, rowid as undo_rowid, * from main.usercolumnvalues "
        "where 0",
    };
    for (const char *sql : statements) {
        db->execute(QString::fromLatin1(sql));
        if (db->error()) {
            m_failure = failure(*db, QString::fromLatin1(sql));
            return;
        }
    }
    m_ready = true;
}

void ImportUndo::startDocument(qint64 firstWaypointId)
{
    if (!m_failure.isEmpty())
        throw ImportError(m_failure);
    m_documents.push_back({firstWaypointId, -1});
    // The user columns the document makes have numbers from the next on.
    if (SqlDatabase *db = libraryConnection()) {
        auto next = db->select(QStringLiteral("select coalesce(max(columnid),0)+1 from main.usercolumns"));
        if (!db->error() && next && !next->eof())
            m_documents.back().firstUserColumnId = next->idxField(1).toLongLong();
    }
    m_keptCodes.clear();
    m_keptParents.clear();
    // The rows the run adds go into the index as they are stored; the triggers
    // of new rows are set aside with the document's own changes, so that what
    // undoes them undoes that too.
    QString reason;
    if (SqlDatabase *db = libraryConnection(); db && !m_newPlaces.setAside(*db, &reason))
        DebugInfo::ad(QStringLiteral("The index of positions takes new rows by its triggers: ") + reason);
    if (SqlDatabase *db = libraryConnection(); db && !m_newestLogs.setAside(*db, &reason))
        DebugInfo::ad(QStringLiteral("The newest logs' days take new logs by their triggers: ") + reason);
}

void ImportUndo::listMade(qint64 cachekeyid)
{
    if (!m_documents.empty())
        m_documents.back().listKey = cachekeyid;
}

void ImportUndo::listRefreshed(qint64 cachekeyid)
{
    if (m_documents.empty())
        return;
    m_documents.back().refreshedList = cachekeyid;
    if (!m_ready)
        return;
    // A row without a cache names the list (an empty one too); the notes go
    // with the document's pending changes, so a rollback takes both.
    for (const QString &sql : {QStringLiteral("insert into temp.tv_undo_members (undo_doc,cachekeyid) values (?1,?2)"),
                               QStringLiteral("insert into temp.tv_undo_members select ?1,* from main.cacheinlists where "
                                              "cachekeyid=?2 order by cachelistid")}) {
        SqlStatement *stmt = m_library->statements().get(sql);
        if (stmt) {
            stmt->bindInt(1, documentCount() - 1);
            stmt->bindInt(2, cachekeyid);
        }
        if (!stmt || !stmt->exec())
            throw ImportError(failure(m_library->connection(), sql));
    }
}

void ImportUndo::changesFrom(qint64 firstChangeId)
{
    if (!m_documents.empty())
        m_documents.back().firstChangeId = firstChangeId;
}

void ImportUndo::ignoredFrom(qint64 firstRow)
{
    if (!m_documents.empty())
        m_documents.back().firstIgnored = firstRow;
}

void ImportUndo::keepCache(const QString &code)
{
    if (!m_ready || m_documents.empty() || m_keptCodes.contains(code))
        return;
    const int document = documentCount() - 1;
    note(*m_library, QStringLiteral("insert into temp.tv_undo_codes (undo_doc,gcid) values (?1,?2)"), document, code);
    note(*m_library, QStringLiteral("insert into temp.tv_undo_waypoints select ?1,* from main.waypoints where gcid=?2"), document, code);
    note(*m_library, QStringLiteral("insert into temp.tv_undo_logs select ?1,* from main.logs where gcid=?2 order by rowid"), document, code);
    note(*m_library, QStringLiteral("insert into temp.tv_undo_attributes select ?1,* from main.cacheattributes where gcid=?2 "
                        "order by rowid"), document, code);
    note(*m_library, QStringLiteral("insert into temp.tv_undo_travelbugs select ?1,* from main.travelbugs where gcid=?2 "
                        "order by rowid"), document, code);
    note(*m_library, QStringLiteral("insert into temp.tv_undo_solver select ?1,* from main.solver where gcid=?2 "
                        "order by rowid"), document, code);
    note(*m_library, QStringLiteral("insert into temp.tv_undo_uservalues select ?1,rowid,* from main.usercolumnvalues "
                                    "where gcid=?2 order by rowid"), document, code);
    m_keptCodes.insert(code);
}

void ImportUndo::keepChildren(const QString &parent)
{
    if (!m_ready || m_documents.empty() || m_keptParents.contains(parent))
        return;
    const int document = documentCount() - 1;
    note(*m_library, QStringLiteral("insert into temp.tv_undo_parents (undo_doc,parent) values (?1,?2)"), document, parent);
    note(*m_library, QStringLiteral("insert into temp.tv_undo_children select ?1,rowid,* from main.childwaypoints where parent=?2"),
         document, parent);
    m_keptParents.insert(parent);
}

bool ImportUndo::undoFrom(int first)
{
    SqlDatabase *db = libraryConnection();
    if (!db || first < 0 || first >= documentCount())
        return true;
    // What is pending goes first; the notes of what was saved meanwhile are
    // in the same state as the rows they describe.
    db->rollback();
    m_newestLogs.undone();
    const QString d = QString::number(first);
    const QString firstId = QString::number(m_documents[size_t(first)].firstWaypointId);
    const QString firstColumn = QString::number(m_documents[size_t(first)].firstUserColumnId);
    QStringList lists;
    qint64 firstChange = -1, firstIgnored = -1;
    for (size_t i = size_t(first); i < m_documents.size(); ++i) {
        if (m_documents[i].listKey >= 0)
            lists << QString::number(m_documents[i].listKey);
        if (firstChange < 0)
            firstChange = m_documents[i].firstChangeId;
        if (firstIgnored < 0)
            firstIgnored = m_documents[i].firstIgnored;
    }
    // For each code and parent kept, the rows of the earliest document from `first` on.
    const QString earliestCode = QStringLiteral("u.undo_doc=(select min(c.undo_doc) from temp.tv_undo_codes c where "
                                                "c.gcid=u.gcid and c.undo_doc>=%1)").arg(d);
    const QString earliestParent = QStringLiteral("u.undo_doc=(select min(p.undo_doc) from temp.tv_undo_parents p "
                                                  "where p.parent=u.parent and p.undo_doc>=%1)").arg(d);
    const QString waypoints = columnsOf(*db, QStringLiteral("waypoints"));
    const QString logs = columnsOf(*db, QStringLiteral("logs"));
    const QString children = columnsOf(*db, QStringLiteral("childwaypoints"));
    const QString attributes = columnsOf(*db, QStringLiteral("cacheattributes"));
    const QString travelbugs = columnsOf(*db, QStringLiteral("travelbugs"));
    const QString members = columnsOf(*db, QStringLiteral("cacheinlists"));
    const QString solver = columnsOf(*db, QStringLiteral("solver"));
    const QString uservalues = columnsOf(*db, QStringLiteral("usercolumnvalues"));

    QStringList statements;
    if (!lists.isEmpty()) {
        statements << QStringLiteral("delete from main.cacheinlists where cachekeyid in (%1)").arg(lists.join(QLatin1Char(',')))
                   << QStringLiteral("delete from main.cachelistkeys where cachekeyid in (%1)").arg(lists.join(QLatin1Char(',')));
    }
    // What they recorded as changed.
    if (firstChange >= 0)
        statements << QStringLiteral("delete from main.cachechanges where changeid>=%1").arg(firstChange);
    // What they listed as ignored.
    if (firstIgnored >= 0)
        statements << QStringLiteral("delete from main.ignorelist where rowid>=%1").arg(firstIgnored);
    // The caches the documents added, with their logs, attributes and trackables.
    statements << QStringLiteral("delete from main.logs where gcid in (select gcid from main.waypoints where waypointid>=%1)").arg(firstId)
               << QStringLiteral("delete from main.cacheattributes where gcid in (select gcid from main.waypoints where "
                                 "waypointid>=%1)").arg(firstId)
               << QStringLiteral("delete from main.travelbugs where gcid in (select gcid from main.waypoints where "
                                 "waypointid>=%1)").arg(firstId)
               << QStringLiteral("delete from main.solver where gcid in (select gcid from main.waypoints where "
                                 "waypointid>=%1)").arg(firstId)
               << QStringLiteral("delete from main.usercolumnvalues where gcid in (select gcid from main.waypoints where "
                                 "waypointid>=%1)").arg(firstId)
               << QStringLiteral("delete from main.waypoints where waypointid>=%1").arg(firstId)
               // The user columns they made, with every value of them.
               << QStringLiteral("delete from main.usercolumnvalues where columnid>=%1").arg(firstColumn)
               << QStringLiteral("delete from main.usercolumns where columnid>=%1").arg(firstColumn);
    if (m_ready) {
        // The caches they refreshed, as they were (a cache a document added is not brought back).
        statements
            << QStringLiteral("delete from main.logs where gcid in (select gcid from temp.tv_undo_codes where undo_doc>=%1)").arg(d)
            << QStringLiteral("delete from main.waypoints where gcid in (select gcid from temp.tv_undo_codes where undo_doc>=%1)").arg(d)
            << QStringLiteral("insert into main.waypoints (%1) select %1 from temp.tv_undo_waypoints u where %2 and u.waypointid<%3")
                   .arg(waypoints, earliestCode, firstId)
            << QStringLiteral("insert into main.logs (%1) select %1 from temp.tv_undo_logs u where %2 and exists (select 1 "
                              "from temp.tv_undo_waypoints w where w.gcid=u.gcid and w.undo_doc=u.undo_doc and w.waypointid<%3)")
                   .arg(logs, earliestCode, firstId);
        for (const auto &[table, columns] : {std::pair<QString, QString>{QStringLiteral("cacheattributes"), attributes},
                                             std::pair<QString, QString>{QStringLiteral("travelbugs"), travelbugs},
                                             std::pair<QString, QString>{QStringLiteral("solver"), solver}}) {
            const QString kept = table == QLatin1String("cacheattributes") ? QStringLiteral("tv_undo_attributes")
                                 : table == QLatin1String("travelbugs")    ? QStringLiteral("tv_undo_travelbugs")
                                                                           : QStringLiteral("tv_undo_solver");
            statements << QStringLiteral("delete from main.%1 where gcid in (select gcid from temp.tv_undo_codes where "
                                         "undo_doc>=%2)").arg(table, d)
                       << QStringLiteral("insert into main.%1 (%2) select %2 from temp.%3 u where %4 and exists (select 1 "
                                         "from temp.tv_undo_waypoints w where w.gcid=u.gcid and w.undo_doc=u.undo_doc and "
                                         "w.waypointid<%5) order by u.rowid")
                              .arg(table, columns, kept, earliestCode, firstId);
        }
        // The values of the user's columns, in their rows as they were (a value
        // edited later than another is later in the table).
        statements << QStringLiteral("delete from main.usercolumnvalues where gcid in (select gcid from temp.tv_undo_codes "
                                     "where undo_doc>=%1)").arg(d)
                   << QStringLiteral("insert into main.usercolumnvalues (rowid,%1) select u.undo_rowid,%1 from "
                                     "temp.tv_undo_uservalues u where %2 and exists (select 1 from temp.tv_undo_waypoints w "
                                     "where w.gcid=u.gcid and w.undo_doc=u.undo_doc and w.waypointid<%3) order by u.undo_rowid")
                          .arg(uservalues, earliestCode, firstId);
        statements
            // The additional waypoints of the parents they touched, as they were.
            << QStringLiteral("delete from main.childwaypoints where parent in (select parent from temp.tv_undo_parents "
                              "where undo_doc>=%1)").arg(d)
            << QStringLiteral("insert into main.childwaypoints (%1) select %1 from temp.tv_undo_children u where %2 order by "
                              "u.undo_rowid").arg(children, earliestParent);
        // The pocket query lists they refreshed, with their members and marks as they were.
        statements << QStringLiteral("delete from main.cacheinlists where cachekeyid in (select cachekeyid from "
                                     "temp.tv_undo_members where undo_doc>=%1)").arg(d)
                   << QStringLiteral("insert into main.cacheinlists (%1) select %1 from temp.tv_undo_members u where "
                                     "u.gcid is not null and u.undo_doc=(select min(m.undo_doc) from temp.tv_undo_members m "
                                     "where m.cachekeyid=u.cachekeyid and m.undo_doc>=%2) order by u.cachelistid")
                          .arg(members, d);
        // What was put back is indexed again (its rows were taken out of the index when they were deleted).
        statements << SpatialIndex::reindexingOf(
                          *db, SpatialIndex::Of::Caches,
                          QStringLiteral("waypointid in (select waypointid from temp.tv_undo_waypoints where undo_doc>=%1)").arg(d))
                   << SpatialIndex::reindexingOf(
                          *db, SpatialIndex::Of::Companions,
                          QStringLiteral("parent in (select parent from temp.tv_undo_parents where undo_doc>=%1)").arg(d));
        for (const char *table : {"tv_undo_waypoints", "tv_undo_logs", "tv_undo_codes", "tv_undo_children", "tv_undo_parents",
                                  "tv_undo_attributes", "tv_undo_travelbugs", "tv_undo_members", "tv_undo_solver", "tv_undo_uservalues"})
            statements << QStringLiteral("delete from temp.%1 where undo_doc>=%2").arg(QLatin1String(table), d);
    }
    bool ok = true;
    for (QString sql : statements) {
        sql.replace(QLatin1String("temp.tv_undo_"), QLatin1String("temp.") + m_prefix);   // a kept record's tables
        db->execute(sql);
        if (db->error()) {
            Notice::tell(failure(*db, sql));
            ok = false;
        }
    }
    m_documents.resize(size_t(first));
    m_keptCodes.clear();
    m_keptParents.clear();
    return ok;
}

void ImportUndo::newRowStored(SpatialIndex::Of kind, qint64 id)
{
    SqlDatabase *db = libraryConnection();
    if (db && !m_newPlaces.stored(*db, kind, id))
        throw ImportError(QCoreApplication::translate("ImportUndo", "Error: a position could not be indexed.\n") + db->errorMessage());
}

void ImportUndo::logsStored(const QString &code, qint64 firstAdded)
{
    SqlDatabase *db = libraryConnection();
    if (db && !m_newestLogs.stored(*db, code, firstAdded))
        throw ImportError(QCoreApplication::translate("ImportUndo", "Error: ") + db->errorMessage());
}

void ImportUndo::settle()
{
    SqlDatabase *db = libraryConnection();
    if (!db)
        return;
    if (!m_newestLogs.settle(*db))
        throw ImportError(QCoreApplication::translate("ImportUndo", "Error: ") + db->errorMessage());
}

void ImportUndo::end()
{
    m_documents.clear();
    m_keptCodes.clear();
    m_keptParents.clear();
    if (SqlDatabase *db = libraryConnection()) {
        QString reason;
        if (!m_newPlaces.putBack(*db, &reason))
            DebugInfo::ad(QStringLiteral("The triggers of the index of positions could not be put back: ") + reason);
        if (!m_newestLogs.putBack(*db, &reason))
            DebugInfo::ad(QStringLiteral("The triggers of the newest logs' days could not be put back: ") + reason);
    }
    if (!m_ready)
        return;
    m_ready = false;
    if (SqlDatabase *db = libraryConnection())
        for (const char *table : {"tv_undo_waypoints", "tv_undo_logs", "tv_undo_codes", "tv_undo_children", "tv_undo_parents",
                                  "tv_undo_attributes", "tv_undo_travelbugs", "tv_undo_members", "tv_undo_solver", "tv_undo_uservalues"})
            db->execute(QStringLiteral("drop table if exists temp.") + QLatin1String(table));
}

std::shared_ptr<ImportUndo> ImportUndo::keep()
{
    SqlDatabase *db = libraryConnection();
    if (!db || !m_ready || m_documents.empty())
        return nullptr;
    static int serial = 0;
    auto kept = std::make_shared<ImportUndo>(*m_library);
    kept->m_prefix = QStringLiteral("tv_kept%1_").arg(++serial);
    for (const char *table : {"waypoints", "logs", "codes", "children", "parents", "attributes", "travelbugs", "members", "solver", "uservalues"}) {
        db->execute(QStringLiteral("alter table temp.tv_undo_%1 rename to %2%1").arg(QLatin1String(table), kept->m_prefix));
        if (db->error()) {
            kept->discard();
            return nullptr;
        }
    }
    kept->m_documents = m_documents;
    kept->m_ready = true;
    kept->m_connection = db;
    m_ready = false;   // the tables are the kept record's now
    return kept;
}

void ImportUndo::discard()
{
    SqlDatabase *db = libraryConnection();
    if (!db || (m_connection && db != m_connection))
        return;   // another library: its temporary tables went with its connection
    // Only the connection's own temporary tables: nothing is left pending that was not.
    stopPrintOfEnd();
    const bool pending = db->inTransaction();
    for (const char *table : {"waypoints", "logs", "codes", "children", "parents", "attributes", "travelbugs", "members", "solver", "uservalues"})
        db->execute(QStringLiteral("drop table if exists temp.%2%1").arg(QLatin1String(table), m_prefix));
    if (!pending)
        db->commit();
    m_ready = false;
    m_documents.clear();
}

QStringList ImportUndo::printStatements() const
{
    const QString first = QString::number(m_documents.front().firstWaypointId);
    QStringList keys;
    for (const Document &d : m_documents) {
        if (d.listKey >= 0)
            keys << QString::number(d.listKey);
        if (d.refreshedList >= 0)
            keys << QString::number(d.refreshedList);
    }
    const QString lists = keys.isEmpty() ? QStringLiteral("-1") : keys.join(QLatin1Char(','));
    const QString codes = QStringLiteral("(select gcid from main.waypoints where waypointid>=%1 union select gcid from "
                                         "temp.%2codes)").arg(first, m_prefix);
    return {
        QStringLiteral("select rowid,* from main.waypoints where gcid in %1 order by gcid,rowid").arg(codes),
        QStringLiteral("select rowid,* from main.logs where gcid in %1 order by gcid,rowid").arg(codes),
        QStringLiteral("select rowid,* from main.cacheattributes where gcid in %1 order by gcid,rowid").arg(codes),
        QStringLiteral("select rowid,* from main.travelbugs where gcid in %1 order by gcid,rowid").arg(codes),
        QStringLiteral("select rowid,* from main.solver where gcid in %1 order by gcid,rowid").arg(codes),
        QStringLiteral("select rowid,* from main.usercolumnvalues where gcid in %1 order by gcid,rowid").arg(codes),
        QStringLiteral("select rowid,* from main.usercolumns where columnid>=%1 order by rowid")
            .arg(m_documents.front().firstUserColumnId),
        QStringLiteral("select rowid,* from main.childwaypoints where parent in %1 or parent in (select parent from "
                       "temp.%2parents) order by rowid").arg(codes, m_prefix),
        QStringLiteral("select rowid,* from main.cacheinlists where cachekeyid in (%1) order by rowid").arg(lists),
        QStringLiteral("select rowid,* from main.cachelistkeys where cachekeyid in (%1) order by rowid").arg(lists),
    };
}

namespace {

// A value with its storage class as it is stored: numbers as their bits, not
// made into text (most columns of a cache's row are numbers or empty).
void addValue(std::string &row, sqlite3_stmt *st, int i)
{
    const char type = char(sqlite3_column_type(st, i));
    row += type;
    const auto add = [&row](const void *p, size_t size) { row.append(static_cast<const char *>(p), size); };
    switch (type) {
    case SQLITE_NULL:
        return;
    case SQLITE_INTEGER: {
        const sqlite3_int64 v = sqlite3_column_int64(st, i);
        add(&v, sizeof v);
        return;
    }
    case SQLITE_FLOAT: {
        const double v = sqlite3_column_double(st, i);
        add(&v, sizeof v);
        return;
    }
    default: {
        const void *p = type == SQLITE_BLOB ? sqlite3_column_blob(st, i)
                                            : static_cast<const void *>(sqlite3_column_text(st, i));
        const int size = sqlite3_column_bytes(st, i);
        add(&size, sizeof size);
        add(p, size_t(size));
    }
    }
}

// Two hashes, each chained through the bytes added in turn.
class RowsPrint {
public:
    void add(const char *p, size_t size)
    {
        m_a = qHashBits(p, size, m_a);
        m_b = qHashBits(p, size, m_b ^ 0x9e3779b97f4a7c15ULL);
    }
    QByteArray result() const
    {
        const quint64 both[2] = {quint64(m_a), quint64(m_b)};
        return QByteArray(reinterpret_cast<const char *>(both), sizeof both);
    }

private:
    size_t m_a = 1, m_b = 2;
};

} // namespace

QByteArray ImportUndo::printOf(sqlite3 *db, const QStringList &statements)
{
    // Every value with its storage class, in order: any change of a row, a row more or less, shows.
    // The caches' rows come in the order of their code's index, so no statement sorts whole rows.
    // The print is compared within the program's run only, and no one chooses the rows to match
    // another print: two chained 64-bit hashes of each row, several times faster than a digest.
    RowsPrint hash;
    for (const QString &sql : statements) {
        sqlite3_stmt *st = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return QByteArray();
        }
        int rc;
        std::string row;   // each row is hashed whole
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const int n = sqlite3_column_count(st);
            row.clear();
            for (int i = 0; i < n; ++i)
                addValue(row, st, i);
            hash.add(row.data(), row.size());
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            return QByteArray();   // a read that failed matches nothing
        hash.add("\n", 1);
    }
    return hash.result();
}

QByteArray ImportUndo::fingerprint() const
{
    SqlDatabase *db = libraryConnection();
    if (!db || db != m_connection || !m_ready || m_documents.empty())
        return QByteArray();
    return printOf(db->handle(), printStatements());
}

namespace {

// Runs one statement on a connection of its own; false when it failed.
bool runOn(sqlite3 *db, const QString &sql)
{
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Copies the one column of a temporary table of the library's connection into
// a table of the same name on another connection.
bool copyNotes(SqlDatabase &from, sqlite3 *to, const QString &table, const char *column)
{
    const QString name = QStringLiteral("temp.") + table;
    if (!runOn(to, QStringLiteral("create temp table %1 (%2)").arg(table, QLatin1String(column))))
        return false;
    auto read = from.prepare(QStringLiteral("select %1 from %2").arg(QLatin1String(column), name));
    sqlite3_stmt *write = nullptr;
    const QByteArray insert = QStringLiteral("insert into %1 values (?1)").arg(name).toUtf8();
    if (!read || !read->isValid() || sqlite3_prepare_v2(to, insert.constData(), -1, &write, nullptr) != SQLITE_OK) {
        sqlite3_finalize(write);
        return false;
    }
    bool ok = runOn(to, QStringLiteral("begin"));
    while (ok && read->next()) {
        const QByteArray value = read->bytes(0);
        if (read->isNull(0))
            sqlite3_bind_null(write, 1);
        else
            sqlite3_bind_text(write, 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        ok = sqlite3_step(write) == SQLITE_DONE;
        sqlite3_reset(write);
    }
    ok = ok && !from.error();
    sqlite3_finalize(write);
    return runOn(to, ok ? QStringLiteral("commit") : QStringLiteral("rollback")) && ok;
}

} // namespace

// The worker's connection while it reads, for a stop from the library's thread.
struct ImportUndo::Reading {
    std::mutex lock;
    sqlite3 *reader = nullptr;
};

void ImportUndo::startPrintOfEnd()
{
    settlePrintOfEnd();
    m_printOfEnd = QByteArray();
    SqlDatabase *db = libraryConnection();
    if (!db || db != m_connection || !m_ready || m_documents.empty())
        return;
    // The reader sees what is saved: with changes pending, or without a
    // connection of its own, the fingerprint is made here and now.
    sqlite3 *reader = db->inTransaction() || sqlite3_threadsafe() == 0 ? nullptr : db->openReader();
    const bool pinned = reader && copyNotes(*db, reader, m_prefix + QStringLiteral("codes"), "gcid")
                        && copyNotes(*db, reader, m_prefix + QStringLiteral("parents"), "parent")
                        // The reader's snapshot is the library as it is now, whatever is written after.
                        && runOn(reader, QStringLiteral("begin"))
                        && runOn(reader, QStringLiteral("select count(*) from main.sqlite_master"));
    if (!pinned) {
        sqlite3_close_v2(reader);
        m_printOfEnd = fingerprint();
        return;
    }
    m_reading = std::make_shared<Reading>();
    m_reading->reader = reader;
    m_printing = std::async(std::launch::async, [reading = m_reading, statements = printStatements()] {
        const QByteArray print = printOf(reading->reader, statements);
        sqlite3 *reader = nullptr;
        {
            const std::lock_guard<std::mutex> hold(reading->lock);
            std::swap(reader, reading->reader);
        }
        sqlite3_exec(reader, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close_v2(reader);
        return print;
    });
}

void ImportUndo::settlePrintOfEnd()
{
    if (m_printing.valid())
        m_printOfEnd = m_printing.get();
    m_reading.reset();
}

void ImportUndo::stopPrintOfEnd()
{
    if (m_reading) {
        const std::lock_guard<std::mutex> hold(m_reading->lock);
        if (m_reading->reader)
            sqlite3_interrupt(m_reading->reader);
    }
    settlePrintOfEnd();
}

QByteArray ImportUndo::printOfEnd()
{
    settlePrintOfEnd();
    return m_printOfEnd;
}
