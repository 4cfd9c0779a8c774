#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QXmlStreamWriter>
#include <memory>

#include "core/library/GPXhelper.h"

class Library;
class QIODevice;
class RecordSet;
struct SolverSheet;

// The program's GPX file of "All", a cache list or a smart list, written
// element by element: begin() selects the caches and writes the document's
// start, each step() writes one cache with its logs (then, after the caches,
// one companion waypoint), finish() ends the document. A cache's solver sheet
// goes with it in the program's own namespace. Nothing is held but
// the current row, so a library of any size is written in flat memory. The
// element builders are GPXhelper's.
class GpxWriter {
public:
    // What to write, as the export dialogs choose it.
    struct Options {
        QString listName;        // "All" (any case), a cache list or a smart list
        int limit = 0;           // at most this many caches; 0 or less for all
        bool stripGC = false;    // a name beginning with "GC" loses those two letters
        bool longName = false;   // the cache's long name as the name, its code as the description
        bool withLogs = true;
    };

    // Writes the caches of `library`.
    GpxWriter(Library &library, const Options &options);
    ~GpxWriter();
    GpxWriter(const GpxWriter &) = delete;
    GpxWriter &operator=(const GpxWriter &) = delete;

    // Writes the document's start and selects the caches. False when a
    // statement failed (told; the document is still begun and can be finished).
    bool begin(QIODevice *out);
    // Writes the next element; false when everything is written.
    bool step();
    // Ends the document. False when a statement failed or the device took
    // a write badly.
    bool finish();

    // The document's start as the GPX exports write it (the root open, the
    // namespaces declared on it), and one cache (a row of the waypoints) as its
    // wpt, with its solver sheet when given one that is not empty.
    static void startDocument(QXmlStreamWriter &xml);
    static void writeCache(Library &library, QXmlStreamWriter &xml, const RecordSet &row, const Options &options,
                           const SolverSheet *sheet = nullptr);
    // The same with the logs, attributes and trackables read through `reads`
    // (a failed read kept there, not told): a thread of its own can write so.
    static void writeCache(GPXhelper::CacheReads &reads, QXmlStreamWriter &xml, const RecordSet &row,
                           const Options &options, const SolverSheet *sheet = nullptr);
    // The caches of the options' list, as an export reads them (their
    // statement in `sql`, their number in `count`). False after a told failure
    // (the application is asked to quit, as when a list cannot be read); true
    // with no rows for a list that selects nothing.
    static bool selectCaches(Library &library, const Options &options, QString &sql, int &count,
                             std::unique_ptr<RecordSet> &rows);

    // How many caches the selection holds (known after begin) and how many are written.
    int cacheCount() const { return m_cacheCount; }
    int cachesWritten() const { return m_written; }
    int companionsWritten() const { return m_childrenWritten; }
    // The row ids (waypointid) of the caches written.
    const QList<qint64> &writtenIds() const { return m_ids; }
    // Texts of which characters were left out because XML cannot carry them.
    const GPXhelper::LostCharacters &lost() const { return m_lost; }
    // One sentence for the user about those texts; empty when none lost any.
    QString lostCharactersText() const { return lostCharactersText(m_lost); }
    static QString lostCharactersText(const GPXhelper::LostCharacters &lost);

private:
    // The route of the list's tour through the caches written (none without a tour).
    void writeTourRoute();

    Library *m_library;
    Options m_options;
    QXmlStreamWriter m_xml;
    std::unique_ptr<RecordSet> m_rows;
    std::unique_ptr<RecordSet> m_children;
    QString m_selection;          // the statement that selects the caches
    QSet<QString> m_sheets;       // the codes of the caches with a solver sheet
    bool m_childrenAsked = false;
    int m_childrenWritten = 0;
    GPXhelper::LostCharacters m_lost;
    QList<qint64> m_ids;
    QSet<QString> m_codes;        // the codes of the caches written
    int m_cacheCount = 0;
    int m_written = 0;
    bool m_ok = true;
    bool m_begun = false;
};
