#pragma once

#include <QString>
#include <QStringList>

// What a pocket query's files say about the query they come from. A query's
// caches come as "<number>.gpx" (its waypoints as "<number>-wpts.gpx"), alone
// or in an archive named "<number>_<query name>.zip"; the number stays the
// same from one week's file to the next.
namespace PocketQuery {

// The query's number of a document's file name: "23456789.gpx" -> "23456789";
// empty when the name is not a query's (or is its companion "-wpts" file).
QString numberOf(const QString &fileName);
// The query's name in an archive's name: "23456789_Zurich North.zip" ->
// "Zurich North"; empty when the name holds none.
QString nameInArchive(const QString &archiveName);
// The document's own name and description (its header's <name> and <desc>,
// before the first waypoint); empty when it has none.
struct Header {
    QString name;
    QString desc;
};
Header header(const QString &path);
// The name a query's list gets: the query's name in the archive's name, else
// the document's <name>, else its <desc> (names that say no more than "a pocket
// query" are passed over), else the number.
QString listName(const QString &number, const QString &archiveName, const Header &header);
// The codes of the document's waypoints (each wpt's first <name>), in order,
// read straight from the bytes of the file.
QStringList waypointCodes(const QString &path);

} // namespace PocketQuery
