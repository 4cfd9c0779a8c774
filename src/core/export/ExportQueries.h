#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "core/platform/Writes.h"

class RecordSet;
class SqlDatabase;

// What the exports ask of the library and write back to it.
namespace ExportQueries {

// Stamps `exported` with the moment on the caches of those row ids
// (waypointid), committed at once. False, once told, when it failed.
WRITES_LIBRARY bool markExported(SqlDatabase &connection, const QList<qint64> &ids, const QDateTime &when);
// The codes of the caches of those row ids (waypointid), in that order; a row
// that is gone is left out.
QStringList codesOf(SqlDatabase &connection, const QList<qint64> &ids);
// The companion waypoints (childwaypoints: code, parent, name, type, symbol,
// latitude, longitude, comment, usermade) of the caches a selection statement
// gives, by cache code and then in the order they were stored. Null, once
// told, when the statement failed.
std::unique_ptr<RecordSet> companionWaypoints(SqlDatabase &connection, const QString &cacheSelection);

} // namespace ExportQueries
