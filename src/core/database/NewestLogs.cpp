#include "core/database/NewestLogs.h"

#include <QStringList>
#include <algorithm>
#include <utility>

#include "core/platform/SqlDatabase.h"

namespace NewestLogs {

namespace {

const char *const kTriggers[] = {kInsertTrigger, "newestlogs_delete", "newestlogs_update"};

// The day of a log's date.
// (empty for a log without a date, which is older than any day)
QString dayOf(const QString &date) { return QStringLiteral("ifnull(substr(%1,1,10),'')").arg(date); }

// The newest log's and the newest find's day of the cache `code` (an expression), from its logs.
QString newestOf(const QString &code)
{
    return QStringLiteral("(SELECT max(%1) FROM logs WHERE gcid=%2), (SELECT max(%1) FROM logs WHERE gcid=%2 AND %3)")
        .arg(dayOf(QStringLiteral("FoundDate")), code, findCondition());
}

} // namespace

QStringList recounted(const QString &code)
{
    return {QStringLiteral("DELETE FROM newestlogs WHERE gcid=%1 AND NOT EXISTS (SELECT 1 FROM logs WHERE gcid=%1);").arg(code),
            QStringLiteral("INSERT INTO newestlogs (gcid, logday, findday) SELECT %1, %2 WHERE %1 IS NOT NULL AND EXISTS "
                           "(SELECT 1 FROM logs WHERE gcid=%1) ON CONFLICT(gcid) DO UPDATE SET logday=excluded.logday, "
                           "findday=excluded.findday;")
                .arg(code, newestOf(code))};
}

namespace {

// What new logs do to a cache's row: they can only make its days newer.
const QString kGrowing = QStringLiteral(
    " ON CONFLICT(gcid) DO UPDATE SET "
    "logday=CASE WHEN logday IS NULL OR excluded.logday>logday THEN excluded.logday ELSE logday END, "
    "findday=CASE WHEN findday IS NULL OR excluded.findday>findday THEN excluded.findday ELSE findday END");

QStringList triggerStatements()
{
    const QString day = dayOf(QStringLiteral("new.FoundDate"));
    const QString oldDay = dayOf(QStringLiteral("old.FoundDate"));
    return {
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS newestlogs_insert AFTER INSERT ON logs WHEN new.gcid IS NOT NULL BEGIN "
                       "INSERT INTO newestlogs (gcid, logday, findday) VALUES (new.gcid, %1, CASE WHEN %2 THEN %1 END)")
                .arg(day, findCondition(QStringLiteral("new.foundtype")))
            + kGrowing + QStringLiteral("; END"),
        // A log that goes changes them only when it was of the newest day.
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS newestlogs_delete AFTER DELETE ON logs WHEN old.gcid IS NOT NULL AND "
                       "NOT EXISTS (SELECT 1 FROM newestlogs WHERE gcid=old.gcid AND logday IS NOT %1 AND findday IS NOT %1) "
                       "BEGIN ").arg(oldDay)
            + recounted(QStringLiteral("old.gcid")).join(QLatin1Char(' ')) + QStringLiteral(" END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS newestlogs_update AFTER UPDATE OF gcid, FoundDate, foundtype ON logs "
                       "WHEN old.gcid IS NOT new.gcid OR old.FoundDate IS NOT new.FoundDate OR old.foundtype IS NOT new.foundtype "
                       "BEGIN ")
            + (recounted(QStringLiteral("old.gcid")) + recounted(QStringLiteral("new.gcid"))).join(QLatin1Char(' '))
            + QStringLiteral(" END"),
    };
}

// The table filled anew from the logs.
QStringList fillStatements()
{
    return {QStringLiteral("DELETE FROM newestlogs"),
            // Read in the order of the index of the logs' codes and days, which holds all it needs.
            QStringLiteral("INSERT INTO newestlogs (gcid, logday, findday) SELECT gcid, max(%1), "
                           "max(CASE WHEN %2 THEN %1 END) FROM logs WHERE gcid IS NOT NULL GROUP BY gcid")
                .arg(dayOf(QStringLiteral("FoundDate")), findCondition())};
}

bool hasTable(SqlDatabase &conn)
{
    auto rs = conn.select(QStringLiteral("select count(*) from sqlite_master where type='table' and name='newestlogs'"));
    return rs && !rs->eof() && rs->idxField(1).toInt() == 1;
}

} // namespace

QString findCondition(const QString &foundType)
{
    // As the list has always counted finds.
    return foundType + QStringLiteral(" in ('Found it','Attended','Webcam Photo Taken') collate nocase");
}

bool exists(SqlDatabase &conn)
{
    if (!conn.isConnected())
        return false;
    int found = 0;
    for (auto rs = conn.select(QStringLiteral("select name from sqlite_master where type in ('table','trigger') and "
                                              "name like 'newestlogs%'"));
         rs && !rs->eof(); rs->moveNext()) {
        const QString name = rs->idxField(1);
        if (name == QLatin1String(kTable))
            ++found;
        for (const char *t : kTriggers)
            if (name == QLatin1String(t))
                ++found;
    }
    return found == 1 + int(std::size(kTriggers));
}

bool ensure(SqlDatabase &conn, QString *error)
{
    if (!conn.isConnected() || conn.isReadOnly() || exists(conn))
        return true;
    QStringList statements;
    for (const char *t : kTriggers)
        statements << QStringLiteral("DROP TRIGGER IF EXISTS ") + QLatin1String(t);
    statements << QStringLiteral("DROP TABLE IF EXISTS newestlogs")
               << QStringLiteral("CREATE TABLE newestlogs (gcid text PRIMARY KEY, logday text, findday text) WITHOUT ROWID")
               << fillStatements() << triggerStatements();
    QString reason;
    bool made = conn.executeEach(statements, &reason);
    return conn.commitOrRollBack(made, reason, error);
}

Aside::Aside() = default;
Aside::~Aside() = default;

bool Aside::setAside(SqlDatabase &conn, QString *error)
{
    m_active = conn.isConnected() && !conn.isReadOnly() && hasTable(conn);
    if (!m_active)
        return true;
    QStringList statements;
    for (const char *t : kTriggers)
        statements << QStringLiteral("DROP TRIGGER IF EXISTS ") + QLatin1String(t);
    return conn.executeEach(statements, error);
}

bool Aside::stored(SqlDatabase &conn, const QString &code, qint64 firstAdded)
{
    if (!m_active)
        return true;   // the triggers keep the days
    if (firstAdded >= 0) {
        // Made with the others at settle().
        m_addedFrom = m_addedFrom < 0 ? firstAdded : std::min(m_addedFrom, firstAdded);
        return true;
    }
    if (!m_recount)
        m_recount = conn.prepare(QStringLiteral("INSERT INTO newestlogs (gcid, logday, findday) VALUES (?1, %1) "
                                                "ON CONFLICT(gcid) DO UPDATE SET logday=excluded.logday, findday=excluded.findday")
                                     .arg(newestOf(QStringLiteral("?1"))));
    if (!m_recount || !m_recount->isValid())
        return false;
    m_recount->bindText(1, code);
    return m_recount->exec();
}

bool Aside::settle(SqlDatabase &conn)
{
    const qint64 from = std::exchange(m_addedFrom, -1);
    if (!m_active || from < 0)
        return true;
    // The logs added since the last settle are rows from `from` on, read in
    // their order and grouped by cache: one statement for every cache in place
    // of one a cache. Another row there is a log whose cache's days count it
    // already, and changes nothing.
    const QString sql =
        QStringLiteral("INSERT INTO newestlogs (gcid, logday, findday) SELECT gcid, d, f FROM (SELECT gcid, max(%1) AS d, "
                       "max(CASE WHEN %2 THEN %1 END) AS f FROM logs WHERE rowid>=?1 AND gcid IS NOT NULL GROUP BY gcid) "
                       "WHERE true")
            .arg(dayOf(QStringLiteral("FoundDate")), findCondition())
        + kGrowing;
    std::unique_ptr<SqlStatement> grow = conn.prepare(sql);
    if (!grow || !grow->isValid())
        return false;
    grow->bindInt(1, from);
    return grow->exec();
}

bool Aside::putBack(SqlDatabase &conn, QString *error)
{
    m_recount.reset();
    if (!m_active)
        return true;
    // Days that could not be made so are made with every other cache's below.
    if (!settle(conn))
        m_undone = true;
    m_active = false;
    // An undo meanwhile may have taken logs out (or put them back) unseen.
    QStringList statements = m_undone && hasTable(conn) ? fillStatements() : QStringList();
    m_undone = false;
    return conn.executeEach(statements + triggerStatements(), error);
}

} // namespace NewestLogs
