#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// One log of a cache in a GSAK database (Logs and LogMemo). Its id is unique
// within its cache only.
struct GsakLog {
    qint64 id = 0;
    QString type;
    QString by;
    QString date;       // yyyy-MM-dd
    QString time;       // HH:mm:ss, or empty
    QString text;
    QString finderId;   // as stored, empty when none
    bool encoded = false;
};

// An additional waypoint of a cache (Waypoints and WayMemo).
struct GsakWaypoint {
    QString code;
    QString prefix;
    QString name;
    QString type;
    QString lat;
    QString lon;
    QString comment;
    QString url;
    bool byUser = false;   // the user made it, not the listing
};

// A user column of a GSAK database: a column of its Custom table, defined in
// CustomLocal (local) or in GSAK's own settings (global: known by its name
// alone). A computed one has the SQL expression GSAK made it with, as text.
struct GsakCustomColumn {
    QString name;
    QString type;         // as CustomLocal names it ("String", "Integer", "Real", "Date", "Boolean"); empty for a global one
    QString expression;   // fexpression, never run
    bool local = false;
};

// One cache of a GSAK database with everything kept of it in the other tables.
struct GsakCache {
    QHash<QString, QString> fields;   // the Caches columns by their names in lower case, as text
    // CacheMemo
    QString longDescription;
    QString shortDescription;
    QString url;
    QString hints;
    QString userNote;
    QString travelBugs;   // one trackable a line: "Name (id = N, ref = TB...)"
    // Corrected: the posted (before) and the corrected (after) position, and how it was corrected
    bool corrected = false;
    QString beforeLat;
    QString beforeLon;
    QString afterLat;
    QString afterLon;
    QString correctedBy;   // gui, macro, api
    std::vector<GsakWaypoint> waypoints;
    std::vector<GsakLog> logs;
    std::vector<std::pair<int, int>> attributes;   // the site's number, and 1 has / 0 has not
    QStringList custom;   // the values of the reader's customColumns(), in their order
    // CacheImages and LogImages: one image a line, its link first, then its name, and its description after a tab
    // when it has one ("https://... spoiler<TAB>the view from the bridge", "123 https://... photo": the log's id first)
    QStringList cacheImages;
    QStringList logImages;
    int percent = 0;   // how far into the database, 0..99

    // A Caches column's value (its name in any case); empty when missing.
    QString field(const QString &name) const { return fields.value(name.toLower()); }
    bool has(const QString &name) const { return fields.contains(name.toLower()); }
    void clear() { *this = GsakCache(); }
};
