#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <future>
#include <limits>
#include <memory>
#include <vector>

#include "core/database/NewestLogs.h"
#include "core/database/SpatialIndex.h"

class Library;
struct sqlite3;

// What an import run needs to be undone after the fact: a cancel leaves the
// library as it was before the run (lists included), a document that turns
// out to be broken leaves nothing of itself. A rollback alone cannot do it:
// the run commits at the start of each document, and others may commit in
// between (a list refresh saves what is pending). So the run notes what it
// changes, in temporary tables of the connection (never in the library's
// file): the rows it adds are known by their numbers and their lists; before
// it changes a cache that was there (a refresh), or the additional waypoints
// of a parent, their rows as they were are copied. Documents are numbered
// from 0 in the order the run reads them.
//
// While a run lasts, the index of positions takes the caches and additional
// waypoints it adds without its triggers (SpatialIndex::NewPlaces, from each
// document's start), and what an undo puts back when it is put back; so do
// the newest logs' days (NewestLogs::Aside).
class ImportUndo {
public:
    // The record of runs on `library`.
    explicit ImportUndo(Library &library);
    // A record that goes stops the fingerprint its worker makes.
    ~ImportUndo();
    // Makes the tables, empty, for a new run; the notes of an earlier run are gone.
    void begin();
    // A document starts: the waypoints rows it adds have numbers from `firstWaypointId` on.
    // When the tables could not be made the import cannot be undone: that
    // failure ends it here (an ImportError).
    void startDocument(qint64 firstWaypointId);
    int documentCount() const { return int(m_documents.size()); }
    // The current document made this list.
    void listMade(qint64 cachekeyid);
    // The current document refreshes this list (a pocket query's list made by
    // an earlier import): its memberships as they are now are kept.
    void listRefreshed(qint64 cachekeyid);
    // The changes the current document records (ChangeRecord) have row numbers from this on.
    void changesFrom(qint64 firstChangeId);
    // The rows the current document lists as ignored (IgnoreList) have row numbers from this on.
    void ignoredFrom(qint64 firstRow);
    // The cache's row and logs are about to change: their present state is kept
    // (once per document).
    void keepCache(const QString &code);
    // The parent's additional waypoints are about to change: kept (once per document).
    void keepChildren(const QString &parent);
    // Puts the library back as it was before the document `first` (and those
    // after it) began: what is pending is rolled back, the rest restored from
    // the notes; the caller saves. Returns false when a statement failed (told).
    bool undoFrom(int first);
    // A new cache (by its waypointid) or additional waypoint (Companions, by
    // its row) was stored: it is indexed. A failure ends the import (an ImportError).
    void newRowStored(SpatialIndex::Of kind, qint64 id);
    // The logs of a cache were stored: its newest logs' days are made anew
    // (NewestLogs::Aside), or at settle() when each was added as a new row,
    // `firstAdded` the lowest row number among them (-1: a log the library
    // held changed). A failure ends the import (an ImportError).
    void logsStored(const QString &code, qint64 firstAdded = -1);
    // The days of the caches whose added logs wait are made, in one statement
    // (at a document's end; end() does it too). A failure ends the import (an
    // ImportError).
    void settle();
    // Drops the tables at the end of the run.
    void end();

    // At the normal end of a run, before end(): the record of the run, kept
    // (its tables under names of their own) so that the run can be undone
    // later with undoFrom(0); null when there is nothing to undo.
    std::shared_ptr<ImportUndo> keep();
    // Drops a kept record's tables (nothing when its library is no longer open).
    void discard();
    // Of a kept record: a fingerprint of every row the run's undo would touch
    // (its caches, their logs, companions and the lists it made); changes
    // whenever any of them changes.
    QByteArray fingerprint() const;
    // Of a kept record: the fingerprint of the library as the run left it (it
    // is saved), made on a worker thread with a connection of its own whose
    // snapshot is taken before this returns, so the import ends without
    // reading back every row it stored; with changes pending, made here.
    void startPrintOfEnd();
    // That fingerprint (waits for the worker).
    QByteArray printOfEnd();
    // Waits for the worker, so that its connection is closed (before the library's).
    void settlePrintOfEnd();
    // Stops the worker where it is (the record is of no use any more) and waits for it.
    void stopPrintOfEnd();

private:
    struct Document {
        qint64 firstWaypointId = 0;
        qint64 listKey = -1;   // the list the document made, -1 none
        qint64 refreshedList = -1;   // the list the document refreshed, -1 none
        qint64 firstChangeId = -1;   // of the changes it recorded, -1 none
        qint64 firstUserColumnId = std::numeric_limits<qint64>::max();   // of the user columns it made
        qint64 firstIgnored = -1;    // of the rows it listed as ignored, -1 none
    };
    std::vector<Document> m_documents;
    QSet<QString> m_keptCodes;     // of the current document
    QSet<QString> m_keptParents;   // of the current document
    bool m_ready = false;
    QString m_failure;   // why the tables could not be made
    QString m_prefix = QStringLiteral("tv_undo_");   // of the tables in the temporary schema
    // The library's connection (never null).
    SqlDatabase *libraryConnection() const;
    // The fingerprint's statements, and the fingerprint they give on a connection.
    QStringList printStatements() const;
    static QByteArray printOf(sqlite3 *db, const QStringList &statements);

    Library *m_library;
    SqlDatabase *m_connection = nullptr;            // of a kept record
    SpatialIndex::NewPlaces m_newPlaces;   // the run's new rows, for the index
    NewestLogs::Aside m_newestLogs;        // the run's logs, for the newest logs' days
    struct Reading;
    std::shared_ptr<Reading> m_reading;    // the worker's connection while it reads
    std::future<QByteArray> m_printing;    // the fingerprint of the end, being made
    QByteArray m_printOfEnd;
};
