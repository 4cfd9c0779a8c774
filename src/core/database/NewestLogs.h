#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class SqlDatabase;
class SqlStatement;

// The day of each cache's newest log and of its newest find, kept in a small
// table beside the logs (what the list's columns "Last Log" and "Last Found"
// show and sort by), so that a list of the whole library need not read every
// log. Triggers on the logs keep it in step with every write, whatever makes
// it (an import, a refresh, an edit, a delete, an undo, a copy, another
// program); a library made before it gets it filled once at its open.
//
// A row per cache code that has logs: its newest log's day and its newest
// find's day (null when it has no find), each the first ten characters of
// the logs' FoundDate, the greatest as their bytes order.
namespace NewestLogs {

inline constexpr const char *kTable = "newestlogs";   // gcid, logday, findday

// The logs that are finds (of anyone), as a condition on the logs' column foundtype.
QString findCondition(const QString &foundType = QStringLiteral("foundtype"));

// The statements that make the row of the cache `code` (an expression, such
// as "?1") anew from its logs: gone when it has none.
QStringList recounted(const QString &code);
// The trigger whose absence says the triggers are set aside (or missing).
inline constexpr const char *kInsertTrigger = "newestlogs_insert";

// Makes the table and its triggers where the library lacks them (or lacks a
// trigger), filled from the logs, then commits; nothing in a library open for
// reading only. False (the reason in `error`) when they cannot be made.
bool ensure(SqlDatabase &conn, QString *error = nullptr);
// The library holds the table with every trigger.
bool exists(SqlDatabase &conn);

// The logs a bulk writer (an import) stores: a statement that fires a trigger
// keeps a statement journal, which costs an import of many logs several
// times what the logs themselves cost. While the writer works the triggers
// are set aside, and each cache's days are made anew from its logs once they
// are stored (one statement of one row). An undo of the writer's work while
// they are aside has every cache's days made anew when they are put back.
// Nothing is committed here. A library whose triggers stayed aside (the
// program ended during an import) gets the days anew at its next open.
class Aside {
public:
    Aside();
    ~Aside();
    Aside(const Aside &) = delete;
    Aside &operator=(const Aside &) = delete;

    // Sets the triggers aside (again, after an undo that brought them back).
    bool setAside(SqlDatabase &conn, QString *error = nullptr);
    // The logs of the cache `code` were stored. `firstAdded`: the lowest row
    // number among them when each is a new row (none the library held was
    // changed), so the cache's days can only grow: they are made at settle(),
    // with those of every cache whose logs were added since, in one statement;
    // -1: the days are made anew now. False when a statement failed.
    bool stored(SqlDatabase &conn, const QString &code, qint64 firstAdded = -1);
    // The days of the caches whose added logs wait are made. False when the
    // statement failed (the connection says why).
    bool settle(SqlDatabase &conn);
    // Logs were taken out or put back by other statements meanwhile.
    void undone() { m_undone = m_active; }
    // The writer is done: the triggers are back.
    bool putBack(SqlDatabase &conn, QString *error = nullptr);

private:
    std::unique_ptr<SqlStatement> m_recount;
    bool m_active = false;
    bool m_undone = false;
    qint64 m_addedFrom = -1;   // the lowest row of the added logs that wait for settle(); -1: none wait
};

} // namespace NewestLogs
