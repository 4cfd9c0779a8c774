#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/database/UserColumns.h"
#include "core/platform/SqlDatabase.h"

struct XML_ParserStruct;
class QStringDecoder;

// One log of a cache as the file holds it (values before any clean-up).
struct GPXLog {
    QString id;       // the attribute "id" as written
    QString date;     // as written, e.g. "2004-09-12T19:00:00Z"
    QString type;
    QString finder;
    QString text;
    QString finderId;   // the finder's "id" as written
    QString encoded;    // the text's "encoded" flag as written ("True", "False"; empty when missing)
    // type, finder, text and the date as written (trimmed) in UTF-8, when the import has made them ahead (utf8Made).
    std::array<QByteArray, 4> utf8;
    bool utf8Made = false;
};

// The logs element of a cache.
struct GPXLogs {
    std::vector<GPXLog> logs;
    bool htmlStripped = false;   // the four fields have had their HTML tags removed
};

// One of a cache's attributes: the site's number, and whether the cache has
// it (1) or has it not (0).
struct GPXAttribute {
    int id = 0;
    int inc = 1;
};

// A trackable a cache holds.
struct GPXTravelBug {
    QString id;     // the attributes as written
    QString ref;
    QString name;
};

// One wpt of a GPX document as the import reads it.
struct GPXWaypoint {
    static constexpr int FieldCount = 12;
    QString lat;      // attributes as written, empty when missing
    QString lon;
    QString name;     // not trimmed
    QString desc;
    QString url;
    QString sym;
    QString ele;
    QString time;     // the placed date of a cache, the time of a waypoint
    QString cmt;      // an additional waypoint's comment
    QString type;     // the GPX type, e.g. "Geocache|Traditional Cache" or "Waypoint|Parking Area"
    QString urlname;
    bool hasCache = false;                        // a cache extension (of any site) was found
    std::array<QString, FieldCount> cache;        // in the order of GPXReader::cacheFields()
    // The short and long description as the file holds them (the cache fields
    // may have their HTML removed later; these keep it).
    QString shortDescHtml;
    QString longDescHtml;
    // The GSAK extension (wptExtension, in the wpt or in its extensions): the
    // cache an additional waypoint belongs to, the posted coordinates of a
    // corrected cache, the user's note.
    QString gsakParent;
    QString latBeforeCorrect;
    QString lonBeforeCorrect;
    QString userNote;
    QString favPoints;   // the GSAK extension's favourite points, as written
    // The user's own find and search without a find, and whether a waypoint is
    // the user's own ("true"), as the GSAK extension writes them.
    QString userFound;
    QString dnfDate;
    QString userMade;
    // The note as phone apps and other managers write it (taken when there is no
    // UserNote), and the user's flag and lock, as written.
    QString gcNote;
    QString userFlag;
    QString lock;
    // The program's own extension: the cache's solver sheet (variables' names
    // and texts, the coordinates, the conditions), as written; hasSolver says
    // the file carried one, so that it takes the place of the library's.
    bool hasSolver = false;
    QStringList solverNames, solverValues;
    QString solverCoordinates;
    QStringList solverConditions;
    // and its area: the circle's centre and radius, the polygon's rings and name.
    QString solverCentre, solverRadius;
    QStringList solverPolygon;
    QString solverPolygonName;
    // The program's own extension: the values of the user's columns, each with
    // its column's definition (name, type, expression, read-only), as written.
    std::vector<UserColumns::Entry> userColumns;
    // The site's numbers of the cache and its owner (the "id" of the cache
    // element and of its owner element), as written.
    QString cacheId;
    QString ownerId;
    // The cache's attributes and trackables; the flags say the file carried
    // the element (an empty one included), so that a refresh replaces them.
    bool hasAttributes = false;
    std::vector<GPXAttribute> attributes;
    bool hasTravelBugs = false;
    std::vector<GPXTravelBug> travelBugs;
    // The cache element's "available" and "archived" attributes and the "html"
    // attribute of the short and long description read, as written (empty when missing).
    QString available;
    QString archived;
    QString shortHtml;
    QString longHtml;
    bool hasLogs = false;
    GPXLogs logs;
    // Columns of the user's own layer that another program kept (a GSAK
    // database: the user's flag, data fields, lock ...): the library's column
    // and its value, set on the cache's row as given.
    std::vector<std::pair<QString, QString>> ownColumns;
    bool htmlStripped = false;   // the twelve cache fields have had their HTML tags removed
    int percent = 0;             // where in the file the wpt begins, 0..99
    // A cache's row as the file gives it, when the import has made it ahead (recordMade).
    DatabaseRecord record;
    bool recordMade = false;
    // Frees what the import made ahead (the row and the logs' UTF-8).
    void dropMadeAhead()
    {
        record.clear();
        recordMade = false;
        for (GPXLog &l : logs.logs) {
            l.utf8 = {};
            l.utf8Made = false;
        }
    }

    void clear();
};

// Reads a GPX document one wpt at a time, as a stream (expat): only the
// current waypoint is held in memory. The waypoints are the root element's
// children named "wpt" (any case); the cache extension is found by its
// namespace (1.0, 1.0.1 or 1.0.2, whatever its prefix), in the wpt as GPX 1.0
// has it or inside its <extensions> as GPX 1.1 writers put it, and so are
// GSAK's extension and the cache extensions of other sites (opencaching's
// type and size, opencaching.com's difficulty and terrain, terracaching's
// cache fields and logs), which fill the same fields. Of the cache extension
// it also reads the numbers of the cache, its owner and each log's finder,
// a log text's encoded flag, the attributes (a number the catalogue names,
// and whether the cache has it) and the trackables; of GSAK's, the
// favourite points. The value of a field
// is the first child node of the first element of that name that has one:
// text up to the first inner element, a CDATA section or a comment; an empty
// text when it is an element. Text nodes of blanks only count as no node.
// No external entity is ever read. A text longer than MaxFieldBytes keeps its
// first MaxFieldBytes (whole characters); the rest of the cache is read as usual.
// What real files carry and XML forbids is dropped on the way in: control
// characters other than tab, line feed and carriage return, and character
// references to characters XML does not allow (&#x1;, &#xFFFF;); the rest of
// the file reads as usual. UTF-16 files are read with or without a byte-order mark.
class GPXReader {
public:
    // No real cache comes near this; a larger text is cut to it.
    static constexpr std::size_t MaxFieldBytes = 10u * 1024u * 1024u;

    GPXReader();
    ~GPXReader();
    GPXReader(const GPXReader &) = delete;
    GPXReader &operator=(const GPXReader &) = delete;

    // The twelve cache fields in reading order: name, placed_by, owner, type,
    // container, difficulty, terrain, country, state, short_description,
    // long_description, encoded_hints.
    static const std::array<QString, GPXWaypoint::FieldCount> &cacheFields();

    bool open(const QString &path);   // false (and errorString) when the file cannot be read
    // Reads the next waypoint; false at the end of the document or at an error.
    bool next(GPXWaypoint &w);
    bool hasError() const;
    // The parser's message with its line, e.g. "line 12: Unclosed token."
    QString errorString() const;
    // How much of the file the reader has taken in, 0..100.
    int percent() const;
    qint64 waypointsRead() const { return m_count; }
    void close();

    // The expat handlers (static functions in the source) work on this state.
    struct State;

private:
    bool feed();   // parses the next stretch of the file; false at the end or at an error

    QFile m_file;
    std::unique_ptr<QStringDecoder> m_decoder;   // set when the file is turned into UTF-8 first
    struct Filter;
    std::unique_ptr<Filter> m_filter;            // drops the characters XML forbids
    XML_ParserStruct *m_parser = nullptr;
    State *m_state = nullptr;
    QString m_openError;
    QString m_parseError;
    qint64 m_size = 0;
    qint64 m_count = 0;
    bool m_suspended = false;   // the parser stopped at the end of a wpt
    bool m_finalFed = false;    // the end of the file has been given to the parser
    bool m_done = false;
};
