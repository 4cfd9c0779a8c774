#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>

#include "core/database/DeferredIndexes.h"
#include "core/library/ChangeRecord.h"
#include "core/library/DuplicateQuestion.h"
#include "core/library/GPXReadAhead.h"
#include "core/library/ImportSummary.h"
#include "core/edits/ImportUndo.h"
#include "core/platform/CooperativeJob.h"
#include "core/platform/SqlDatabase.h"
#include "core/platform/Writes.h"

class Library;

// The work of one import request: a GPX document with the name its cache list is
// made from, or a folder whose visible files are imported one list per file.
struct ImportRequest {
    QString document;       // a GPX file; empty for a folder
    QString listBase;       // the name the document's list is made from (AutoAddList)
    QString folder;         // a folder to walk; empty for a single document
    QStringList removeAfter;   // temporary files and folders removed when the work is done
    bool recursive = false; // the folder's sub-folders too (an unpacked archive)
    QStringList linkedFiles = {};   // files of the folder its listing leaves out, read through these links
    QString source = {};    // the name the user knows the work by (the file or archive chosen);
                            // empty: the document's or the folder's name
    QString refreshKey = {};   // kept with the list made (as a pocket query's number is): an import
                               // of the same key refreshes that list in place of making another
};

// The import job. Each step reads and stores one whole waypoint (its row, its
// logs and its membership of the document's list). A cancel (the progress
// sheet's, or the duplicate question's) leaves the library as it was before
// the request, its lists included; a document that turns out to be broken
// leaves nothing of itself. A run says when it starts, how far it is and when it
// ends (the GUI shows its progress sheet meanwhile); its end commits, cleans
// the database up and tells that the lists and caches changed. Requests
// queued while a run is going start, in turn, after it. Each library has its
// own job (ThreadParseGPX::of), a child of the library: everything a run does
// and says is of that library, whichever one the windows show.
class ThreadParseGPX : public CooperativeJob {
    Q_OBJECT
public:
    explicit ThreadParseGPX(Library *library);
    ~ThreadParseGPX() override;

    // The library's import job, made (a child of the library) on first use.
    // Imports run one at a time on it; a request made while one runs waits its turn.
    static ThreadParseGPX *of(Library &library);
    // The library's import job when it has been made, else nullptr.
    static ThreadParseGPX *existing(const Library &library);

    // The connection's page cache while a run lasts, in KiB: a large library's
    // index pages are then looked up and changed in memory, not read back.
    static constexpr int RunCacheKiB = 32768;

    // ---- properties of the run
    QString doc;                               // the document being read
    QString listname = QStringLiteral("All");  // the list that receives its caches
    QString f;                                 // the folder being walked, empty for one document
    DatabaseRecord rec;                        // the waypoints record being filled
    qint64 cachekeyid = 0;                     // the key of listname
    // The answer to the duplicate question, for the rest of the run.
    DuplicateQuestion::Answer duplicateAnswer = DuplicateQuestion::NotAsked;

    // Adds the work to the queue and starts it when nothing runs.
    WRITES_LIBRARY void queue(const ImportRequest &request);
    int queuedCount() const { return int(m_queue.size()); }
    // True while a run is going or work is waiting.
    bool isBusy() const;
    // Runs the current and every queued import to its end at once (tests, benchmarks).
    void runQueueToEnd();
    // Stops the run where it is (everything it stored is undone) and the
    // imports waiting after it; the duplicate question is asked afresh next run.
    void cancel();
    // A cache in the library is about to be refreshed: kept for an undo.
    void keepCacheForUndo(const QString &code) { m_undo.keepCache(code); }
    // The document meets a cache the library holds: the indexes an import
    // into a library without caches makes at the document's end are made now
    // (a refresh reads a cache's logs by its code). A failure ends the import
    // (an ImportError).
    void metHeldCache();
    // A refreshed cache changed: the change joins the run's record
    // (ChangeRecord). A failure ends the import (an ImportError).
    void recordChange(const ChangeRecord::Change &change);
    // What the last run that ended did (its summary is also handed out by runSummarized).
    const ImportSummary &lastSummary() const { return m_lastSummary; }
    // True while one of the job's steps runs (a failure there ends the import,
    // not the program).
    bool inStep() const { return m_inStep; }
    // The library the job imports into.
    Library *library() const { return m_library; }

    // Reads one waypoint into rec and stores it (through LibraryManager::AddWaypointToLibrary).
    // An additional waypoint of a cache goes to ParseChild instead.
    void ParseWPT(const GPXWaypoint &w);
    // Whether the waypoint is an additional waypoint of a cache, not a cache:
    // every waypoint of a companion file (a pocket query's "-wpts.gpx"), and in
    // any file one without a cache extension that names its cache in the GSAK
    // extension, or whose type is "Waypoint|..." and whose code with "GC" for
    // its first two letters is a cache of the library (stored earlier in this
    // import or before it).
    bool isCompanion(const GPXWaypoint &w);
    // The ignore list as the document starts (a GSAK database's own listed first).
    void takeIgnoreList(const QString &path);
    bool isIgnored(const GPXWaypoint &w) const;
    // Passes the waypoint by when it is ignored (counted, when a cache); true then.
    bool passIgnored(const GPXWaypoint &w);
    // The cache joins the document's list (and, refreshed by its pocket query, is no longer marked as gone).
    void joinDocumentList(const QString &code);
    // Stores an additional waypoint of a cache: its parent is the cache the
    // GSAK extension names, or the one whose code is the waypoint's with "GC"
    // for its first two letters. The first of a parent's waypoints in a
    // document replaces the parent's imported ones, unless the run skipped
    // that cache as a duplicate: its waypoints stay as they were.
    void ParseChild(const GPXWaypoint &w);
    // The positions of the parent's imported waypoints, before the document replaces them.
    void noteChildrenBefore(const QString &parent);
    // Records the waypoint `code` of `parent` as moved when it was stored elsewhere before.
    void recordChildMoved(const QString &parent, const QString &code, const QString &lat, const QString &lon);
    // Fills rec's cache-extension fields.
    void ParseGS(const GPXWaypoint &w);
    // How the logs of a cache meet those the library holds.
    enum class LogMerge {
        New,     // a new cache: the logs as the file gives them
        Merge,   // a refreshed cache: a log of the same id takes the file's version; those the file no longer carries stay
        Copy,    // a copy under a new code: every log gets an id of its own
    };
    // Stores the logs of a cache under its final code.
    void ParseLogs(const GPXLogs &logs, const QString &code, LogMerge merge = LogMerge::New);
    // Removes the tags of 32 HTML elements (p, br, b, a, img, table, ...) and
    // every "&nbsp;"; everything else stays.
    static void stripHtml(QString &text);

signals:
    // A run begins; its progress (0-100, in steps of 20) as it reads; it has
    // ended (finished, cancelled or stopped by a failure).
    void runStarted();
    void progress(int percent);
    void runStopped();
    // A run has ended, after the library's lists and caches were said to have
    // changed: what it did, once per run.
    void runSummarized(const ImportSummary &summary);

protected:
    void begin() override;
    bool step() override;
    void finish() override;

private slots:
    void runEnded();

private:
    enum class Phase { NextItem, Reading, Done };
    bool stepOnce();
    void startParsing(const QString &path, const QString &listBase);
    void endDocument();
    void failDocument();
    void startNext();
    void summarize(ImportSummary::Ending ending);
    // Stores the cache whose row (as the file gives it) is in rec.
    void storeCache(const GPXWaypoint &w);
    // Stores the attributes and trackables of a cache stored under `code`;
    // `replace` (a refreshed cache): they take the place of those the library
    // holds. What the file does not carry (no such element) stays as it is.
    void storeAttributes(const GPXWaypoint &w, const QString &code, bool replace);
    void storeUserColumns(const GPXWaypoint &w, const QString &code);
    // The list of the document: a pocket query's list (made the first time,
    // refreshed after) or one named after the file.
    void openDocumentList(const QString &path, const QString &listBase, const QString &fileName);
    // A refreshed pocket query's list at the document's end: what the query
    // brought for the first time, and what it no longer brings, recorded.
    void recordQueryChanges();
    // A document's changes are one transaction, saved by the run itself at its
    // end (or undone): while it is held, whatever saves the pending changes in
    // passing (a list read anew while the duplicate question waits, say)
    // leaves them pending, so that a program stopped dead leaves the library
    // as it was before the document or as the whole document left it.
    void holdDocument(bool held);
    qint64 nextWaypointId();
    // The texts of ParseLogs' statements (m_logUpsertSql, ...), made again only when the log columns are others.
    void makeLogStatements();
    // An id for a log whose own id holds no number: below every id stored.
    qint64 nextOwnLogId();

    Library *m_library;
    std::deque<ImportRequest> m_queue;
    ImportRequest m_current;
    bool m_haveCurrent = false;
    QStringList m_items;           // the folder's files still to read
    Phase m_phase = Phase::Done;
    std::unique_ptr<GPXReadAhead> m_reader;
    GPXWaypoint m_wpt;
    bool m_havePending = false;    // m_wpt was read ahead and is not stored yet
    bool m_singleStarted = false;
    int m_lastProgress = -1;
    QString m_cacheSize;           // the connection's page cache size before the run
    qint64 m_nextOwnLogId = 0;     // the next id for a log without one; 0: look it up first
    bool m_companion = false;      // the document holds additional waypoints, not caches
    QSet<QString> m_parentsSeen;   // parents whose imported waypoints the document has replaced
    // The positions ("lat lon") of the imported waypoints the document
    // replaced, by parent and code ("GC1\nPK1"), to say which of them moved.
    QHash<QString, QString> m_childrenBefore;
    QSet<QString> m_skipped;       // caches the run skipped as duplicates
    QHash<QString, qint64> m_userColumnIds;   // the user columns met in the document, by lower-case name
    QHash<QString, qint64> m_userColumnByName;   // the same by the name as given (0: refused)
    QSet<QString> m_ignored;       // the codes on the ignore list
    ImportSummary m_summary;       // what the run did so far
    ImportSummary m_beforeDocument;   // the same when the current document began (a broken one is taken back)
    ImportSummary m_lastSummary;
    ImportUndo m_undo;             // what the run changed, to undo it
    DeferredIndexes m_laterIndexes;   // made at the document's end when it began on a library without caches
    // Makes the indexes set aside (m_laterIndexes); a failure ends the import (an ImportError).
    void makeLaterIndexes();
    bool m_undoOnKill = true;      // a kill undoes the run (a cancel); false when the run stops to keep what it did
    // Into a library without caches the run writes a file of its own
    // (Library::beginFirstImport), put in the library's place at its end.
    void beginFirstImport();
    // The run's file takes the library's place (`keep`) or is thrown away; a
    // failure is told. Whether it took the library's place.
    bool endFirstImport(bool keep);
    bool m_inStep = false;
    bool m_holding = false;        // the run holds the connection's saves (holdDocument)
    qint64 m_changeRun = 0;        // the run's number in the change record; 0 until it records one
    bool m_queryRefresh = false;   // the document refreshes a pocket query's list (cachekeyid)
    QHash<QString, bool> m_membersBefore;   // that list's members before, and whether they were marked
    QString m_logColumns[4];       // the logs' date, type, finder and text columns the texts below name
    QString m_logUpsertSql;
    QString m_logInsertSql;
    QString m_logSameSql;
};
