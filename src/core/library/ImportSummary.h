#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// What one import run did, as the main window's status line says it: how
// many caches it read (new, refreshed, skipped as duplicates, not stored),
// how many additional waypoints it stored, and from what the user chose.
struct ImportSummary {
    enum class Ending {
        Finished,    // every document was read (a failure told on the way may have ended it early)
        Cancelled,   // the user cancelled: the library is as it was
        Stopped,     // the library could not be saved: what was stored waits for a later save
    };
    Ending ending = Ending::Finished;
    QString source;     // the file, archive or folder's name
    int added = 0;      // new caches (copies under a new code too)
    int refreshed = 0;  // caches the library held, refreshed from the file (Replace)
    int skipped = 0;    // caches the library held, left as they were (Skip)
    int failed = 0;     // caches that could not be stored (each told)
    int locked = 0;     // caches the library held locked, left as they were (even by Replace)
    int ignored = 0;    // caches on the ignore list, neither added nor refreshed
    int waypoints = 0;  // additional waypoints of caches (a companion "-wpts" file)
    qint64 changeRun = 0;   // the run's number in the change record (ChangeRecord); 0: it recorded no change
    // A document whose list would have had a name the library keeps for itself
    // ("All"): that name, and the name of the list its caches went to instead.
    std::vector<std::pair<QString, QString>> renamedLists;
    // What a database of another program (GSAK) held that was not read: a
    // table or column its version lacks or this import does not know, values cut.
    QStringList notRead;

    int caches() const { return added + refreshed + skipped + failed + locked + ignored; }
    // "12 caches (3 new, 9 refreshed), 7 waypoints from 9876543.zip",
    // "Import of x.gpx cancelled", "No caches from x.gpx"; a renamed list is said at
    // the end: "3 caches (3 new) from 12345678.gpx, into the list "All (12345678)"
    // ("All" is the whole library)". What was not read of a database follows:
    // "; not read: table LogMemo (missing), ...".
    QString text() const;
};
