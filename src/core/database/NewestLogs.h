#pragma once

#include <QString>

class SqlDatabase;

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

// Makes the table and its triggers where the library lacks them (or lacks a
// trigger), filled from the logs, then commits; nothing in a library open for
// reading only. False (the reason in `error`) when they cannot be made.
bool ensure(SqlDatabase &conn, QString *error = nullptr);
// The library holds the table with every trigger.
bool exists(SqlDatabase &conn);

} // namespace NewestLogs
