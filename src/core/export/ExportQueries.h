#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// What the exports ask of the library and write back to it.
namespace ExportQueries {

// Stamps `exported` with the moment on the caches of those row ids
// (waypointid), committed at once. False, once told, when it failed.
bool markExported(const QList<qint64> &ids, const QDateTime &when);

} // namespace ExportQueries
