#pragma once

#include <QDomDocument>
#include <QString>

class QIODevice;
class QXmlStreamWriter;
class RecordSet;

// GPX files: the import helpers for LOC files and folders, the file-kind
// tests, the GPX writer of the exports and the hint encoding.
namespace GPXhelper {

// The namespace of the geocache extension as the writer declares it.
extern const QString GroundspeakNamespace;
// The namespace of GPX 1.0, the writer's default namespace.
extern const QString Gpx10Namespace;
// True for the namespaces the extension is found under in files (1.0, 1.0.1, 1.0.2).
bool isGroundspeakNamespace(QStringView uri);

// ---- import helpers

// Converts a LOC file with gpsbabel into a GPX file of the same name in the
// private temporary folder; returns that file, or the input when the
// conversion fails (told once: gpsbabel's words, or that the temporary folder
// has no room left).
QString ConvertLOCFile(const QString &loc);
// Starts the import of every visible file of the folder, one cache list per file.
void ImportGPXFile(const QString &folder);
// True for a document the import reads as GPX (or LOC): the same test as
// LibraryManager::importFile's, for documents opened from outside the program.
bool isGPXFile(const QString &item);
// True for a pocket query's companion file of additional waypoints: a name
// that ends in "-wpts.gpx" (any case).
bool isWaypointsFile(const QString &path);
bool isZIPfile(const QString &item);

// ---- the GPX writer

// The caches of "All", a cache list or a smart list as a GPX 1.0 document
// (version, creator and both namespaces on the root): one wpt per cache with
// lat/lon, ele, desc, name, sym, url, urlname and a groundspeak:cache element
// with the cache's status and the descriptions' html flags as imported (and
// its logs on request). A limit of 0 or less
// writes every cache. Shows "Exporting <list>..." in the status line meanwhile (CoreEvents::busy).
QDomDocument GenerateGPX(const QString &listName, int limit, bool stripGC, bool longName, bool withLogs);
// The same document written straight to a device as UTF-8 text (no tree in
// memory; the form to use for large exports). False when a statement failed.
bool WriteGPX(QIODevice *out, const QString &listName, int limit, bool stripGC, bool longName, bool withLogs);

// The element builders of the writer, on the current row of a waypoints query.
void MakeWPT(QXmlStreamWriter &xml, const RecordSet &row);
void MakeGPXFields(QXmlStreamWriter &xml, const RecordSet &row, bool stripGC, bool longName);
void MakeGSFields(QXmlStreamWriter &xml, const RecordSet &row, bool withLogs);
void MakeGPXLogs(QXmlStreamWriter &xml, const QString &code);

// ---- hints

// ROT13 of the letters A-Z and a-z; every other character unchanged.
QString Rot13(const QString &text);

} // namespace GPXhelper
