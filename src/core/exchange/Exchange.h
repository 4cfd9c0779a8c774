#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/platform/Writes.h"

class Library;
class SqlDatabase;

// The meeting of machines in a folder: each writes its layer there as its own
// file and merges the others' files into its library (one Undo step). A
// file sync program, a shared drive or a USB stick carries the folder.
//
// A machine is known by a random id kept in its library; its name is only a
// label of its file. Every change carries the id of the machine that made it
// and its place in that machine's sequence; each file says what its writer
// holds of every machine, and a writer leaves out only what every machine it
// knows holds already. A library restored from a backup or copied finds its
// id's file written by another and takes an id of its own.
namespace Exchange {

struct Options {
    QString folder;
    QString machine;   // this machine's name (the label of its file)
    qint64 maxFileBytes = 256LL * 1024 * 1024;   // a larger file of another machine is not read
};

struct Result {
    bool done = false;
    QStringList machines;             // those whose files were read (their names)
    std::map<QString, int> cameIn;    // by kind: the fields the merge changed
    int conflicts = 0;                // new conflicts
    int waiting = 0;                  // conflicts the user has not settled
    int waitingForCaches = 0;         // changes of caches this library does not hold yet: they wait
    QStringList conflictCopies;       // sync tools' conflict copies read
    QStringList unfinished;           // files a sync tool had not finished: skipped
    std::map<QString, int> ahead;     // by machine's name: changes dated more than a day ahead
    bool becameCopy = false;          // this library found it is a copy and took an id of its own
    QString written;                  // the file written (empty when none was)
    int recordsWritten = 0;
    bool writeFailed = false;         // this machine's file could not be written
    QString unsentSince;              // when this machine's file last failed to be written, while the others miss it
    QStringList problems;
};

// A conflict: a correction two machines set differently within a day.
struct Conflict {
    QString code, field, mine, theirs, mineAt, theirsAt, machine;   // a null value: the posted coordinates
    QString mineId, theirsId;   // the records set apart ("<machine>:<seq>")
    QString name;               // the cache's name
};

// How far a merge is, 0 to 100, said now and then; false stops it, and
// nothing of it is kept.
using Progress = std::function<bool(int percent)>;

// A merge in three parts, so that its long part runs on a thread and a
// connection of its own while the library's thread goes on answering: begun
// on the library's thread (the library's own changes recorded, its identity
// checked), carried out on a connection of the library's file (the files read
// a piece at a time, the records planned and written in one transaction),
// ended on the library's thread (its step of Undo kept, what changed told).
// A merge stopped, or one that failed, leaves the library as it was: the next
// merge takes the same records.
class Merge {
public:
    WRITES_LIBRARY Merge(Library &library, const Options &options);
    ~Merge();
    Merge(const Merge &) = delete;
    Merge &operator=(const Merge &) = delete;

    // Whether it can go on (when not, end() says why).
    bool begun() const;
    // On any thread, on a connection of the library's file that nothing else
    // uses meanwhile; the library's thread waits for end().
    WRITES_LIBRARY void carryOut(SqlDatabase &db, const Progress &progress = {});
    // The same on a connection of its own to the library's file, opened and closed here.
    WRITES_LIBRARY void carryOutAlone(const Progress &progress = {});
    // From any thread: the statement under way on that connection stops (it fails, its transaction is rolled back).
    void interrupt();
    // On the library's thread, once carried out (or not begun).
    WRITES_LIBRARY Result end();
    bool stopped() const;

    struct Work;

private:
    std::unique_ptr<Work> m;
};

// Why the options cannot be used (no folder, a name that cannot name a file); empty when they can.
QString refusal(const Options &options);
// Why the library cannot meet in the folder (it is inside it); empty when it can.
QString refusal(const Library &library, const Options &options);
// Merges every other machine's file in the folder into the library.
WRITES_LIBRARY Result merge(Library &library, const Options &options);
// Writes this machine's file: what any machine it knows may still lack.
WRITES_LIBRARY Result write(Library &library, const Options &options);
// Both: merge, then write.
WRITES_LIBRARY Result exchange(Library &library, const Options &options);
// A merge's result, then this machine's file written after it (when the merge was done): both told as one.
WRITES_LIBRARY Result writeAfter(Library &library, const Options &options, Result merged);

// This library's machine id.
QString machineId(Library &library);
std::vector<Conflict> conflicts(Library &library);
// Settles a conflict: this machine's value kept (`keepMine`) or the other's
// taken, as a correction of the user's and a record made over both (so no
// machine raises it again); one Undo step. The conflict goes.
WRITES_LIBRARY bool settle(Library &library, const Conflict &conflict, bool keepMine, QString *error);

} // namespace Exchange
