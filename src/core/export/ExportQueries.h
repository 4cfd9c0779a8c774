#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

class RecordSet;

// What the exports ask of the library and write back to it.
namespace ExportQueries {

// Stamps `exported` with the moment on the caches of those row ids
// (waypointid), committed at once. False, once told, when it failed.
bool markExported(const QList<qint64> &ids, const QDateTime &when);

// The companion waypoints (childwaypoints: code, parent, name, type, symbol,
// latitude, longitude, comment, usermade) of the caches a selection statement
// gives, by cache code and then in the order they were stored. Null, once
// told, when the statement failed.
std::unique_ptr<RecordSet> companionWaypoints(const QString &cacheSelection);

// One of a cache's attributes: the site's number, and whether the cache has it.
struct Attribute {
    int id = 0;
    bool inc = true;
};
// A trackable a cache holds: the site's id and reference, and its name.
struct TravelBug {
    QString id;
    QString ref;
    QString name;
};
// A cache's attributes and trackables in the order they were stored (as its
// file gave them). Empty, once told, when the statement failed.
std::vector<Attribute> attributes(const QString &code);
std::vector<TravelBug> travelBugs(const QString &code);

} // namespace ExportQueries
