#pragma once

#include <QString>
#include <QVariant>
#include <array>

#include "core/database/Columns.h"

class RecordSet;

// One cache as the library holds it: every waypoints column the program
// reads, as text (a NULL column reads as the null text). The windows read
// these fields; what goes by column (the exports' templates, the list's cells)
// reads value(id).
struct Cache {
    QString code;              // gcid
    QString latitude;          // in use: the corrected ones when corrected
    QString longitude;
    QString elevation;
    QString name;
    QString shortDescription;  // the texts the list searches and shows
    QString longDescription;
    QString url;
    QString hint;
    QString difficulty;
    QString terrain;
    QString placedBy;
    QString owner;
    QString state;
    QString country;
    QString size;              // the container
    QString type;
    QString status;            // "Found", "Not Found", "Owner", ...
    QString symbol;
    QString waypointId;        // the row's number
    QString description;       // the GPX desc ("Old Mill by Some Placer, Traditional Cache (1.5/2)")
    QString corrected;         // "1" while corrected coordinates are in use
    QString placed;            // the placed date as the file wrote it
    QString exported;
    QString lastDnf;
    QString lastDate;
    QString lastUpdate;
    QString lastFound;
    QString postedLatitude;    // while corrected: the posted coordinates
    QString postedLongitude;
    QString lastSaw;
    QString addedOn;
    QString available;         // the file's flags as written ("True"/"False"; empty when unknown)
    QString archived;
    QString shortIsHtml;
    QString longIsHtml;
    QString shortDescriptionHtml;   // the descriptions as the file wrote them (empty: none kept)
    QString longDescriptionHtml;
    QString userNote;

    // The values as the library holds them (NULL, a number or a text), by
    // column id, so that a field an editor leaves alone is written back as it
    // was; invalid for a column the row lacks.
    std::array<QVariant, Columns::Count> stored;

    // The text of a column (empty for the distance, which no row holds).
    const QString &value(Columns::Id id) const;
    // Sets the text of a column (nothing for the distance).
    void setValue(Columns::Id id, const QString &text);

    bool isCorrected() const { return corrected.trimmed() == QLatin1String("1"); }
    // The file said the short or long description is HTML ("True", any case, or "1").
    bool shortDescriptionIsHtml() const { return flagSet(shortIsHtml); }
    bool longDescriptionIsHtml() const { return flagSet(longIsHtml); }
    static bool flagSet(const QString &flag)
    {
        const QString f = flag.trimmed();
        return f.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || f == QLatin1String("1");
    }

    // The cache in the current row of `row` (columns found by name, any case;
    // a column the row lacks stays empty).
    static Cache fromRow(const RecordSet &row);
};

// One log of a cache as stored.
struct Log {
    QString type;
    QString finder;
    QString date;       // the day, "YYYY-MM-DD 00:00:00"
    QString text;
    QString id;         // the log's number (below 0: one the import numbered)
    QString code;       // the cache's code
    QString dateTime;   // the date and time as the file wrote them
};
