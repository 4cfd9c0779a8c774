#pragma once

#include <QString>
#include <QStringList>

class SqlDatabase;

// What the test's library (lib()) holds, read for a test's checks.
namespace LibraryRows {

// The first column of the first row (a failed statement fails the test).
QString value(const QString &sql);
int count(const QString &sql);
// The first column of every row, in the order of the query.
QStringList column(const QString &sql);
QStringList lists();                       // list names, in the order made
QStringList members(const QString &list);  // codes of a list's members, sorted
QStringList codes();                       // every cache code, sorted
// Every row of the tables an import writes (waypoints, logs, lists, memberships,
// additional waypoints, attributes, trackables), to show that nothing changed.
QString snapshot();
// The same of any connection: every row of the tables named, in the order
// stored, without the columns left out (the moments a run stamps, say).
QString snapshotOf(SqlDatabase &conn, const QStringList &tables, const QStringList &leftOut = {});
// The tables an import writes, as snapshot() reads them.
QStringList importTables();

} // namespace LibraryRows
