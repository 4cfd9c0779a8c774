#pragma once

#include <QDomDocument>
#include <QIODevice>
#include <QString>

class Library;

// A list's caches as a whole GPX document, written by GpxWriter with the
// element builders of GPXhelper.
namespace GPXhelper {

// The caches of "All", a cache list or a smart list as a GPX 1.0 document
// (version, creator and the three namespaces on the root): one wpt per cache
// with lat/lon (the corrected ones of a corrected cache), ele, time (placed),
// name, desc, url, urlname, sym (the found symbol for a found cache), type, a
// groundspeak:cache element with the cache's number and status, the owner's
// number, the attributes, the descriptions as the file wrote them with their
// html flags, its logs on request (dates as full date-times, the finders'
// numbers, the encoded flags) and its trackables, and a gsak:wptExtension with
// the posted coordinates of a corrected cache, the favourite points and the
// user's note; then the companion waypoints of those
// caches. A limit of 0 or less writes every cache. Shows "Exporting <list>..."
// in the status line meanwhile (Library::busy).
// The document the writer's bytes make (tests read it; exports write the bytes).
QDomDocument GenerateGPX(Library &library, const QString &listName, int limit, bool stripGC, bool longName,
                         bool withLogs);
// The same document written straight to a device as the GPX file's bytes
// (GpxWriter; no tree in memory). False when a statement failed.
bool WriteGPX(Library &library, QIODevice *out, const QString &listName, int limit, bool stripGC, bool longName,
              bool withLogs);
} // namespace GPXhelper
