#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "core/edits/Edit.h"
#include "core/platform/Writes.h"

class SqlDatabase;

namespace Edits {

// What applying an edit did.
struct Result {
    bool ok = false;
    bool cancelled = false;   // stopped by cancel(): nothing was done
    // The rows a Restore (or an Import's undo) would put back were changed
    // since by something else: nothing was done.
    bool refused = false;
    QString sql, reason;   // after a failure: the statement and SQLite's reason
    // Takes the edit back: a Restore of every row it touched (undoable), or
    // nothing (an Import's undo, which is not done again).
    bool undoable = false;
    Edit inverse;
    int rows = 0;              // rows the edit changed, in every table
    int cacheRows = 0;         // of those, rows of waypoints
    QStringList codes;         // the caches whose rows changed
    bool listsChanged = false;    // list names or memberships changed
    bool cachesChanged = false;   // caches, their logs, companions or memberships changed
};

// Carries the edit out on the library's connection and commits it. Work of
// others pending on the connection is committed first, so that a failure
// rolls back this edit only. Every row the edit touches, in every table of
// the library, is noted as it was before and as it is after (rowids
// included; the index of positions follows through its triggers), so the
// inverse gives the library back exactly as it was. A Restore first checks
// that the library still holds what it expects; when not, it is refused.
WRITES_LIBRARY Result apply(SqlDatabase &db, const Edit &edit);

// The same edit carried out in whole steps, so that a long one (the undo of
// a delete of thousands of caches) can show how far it is and be cancelled
// between two steps. It holds the connection's transaction from its first
// write to its commit at the last step; cancel() (or its end unfinished)
// rolls back and leaves the library as it was. The edit it is handed lives
// as long as it does. An import's undo is one step.
class Application {
public:
    WRITES_LIBRARY Application(SqlDatabase &db, const Edit &edit);
    // The same, owning the edit: each of its steps and statements is let go
    // once written, so a long edit's writes are not held beside the rows it
    // notes for its undo.
    WRITES_LIBRARY Application(SqlDatabase &db, Edit &&edit);
    ~Application();
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    // One whole step; false when the edit has ended (result() says how).
    bool step();
    void cancel();
    bool ended() const;
    // Roughly how far it is, 0 to 100.
    int percent() const;
    const Result &result() const;
    // The result, moved out once the edit has ended.
    Result takeResult();

    struct Work;

private:
    std::unique_ptr<Work> m;
};

// The bytes of rows an edit's undo holds in memory at most: above, the rows
// go to a file (StoredRows). Returns the bound it replaces.
std::size_t setHeldInMemory(std::size_t bytes);

// Whether a Restore puts back no row at all.
bool putsNothing(const Edit &edit);

// Whether an edit touches so many rows that carrying it out is worth a progress window.
bool isLarge(const Edit &edit);

// One Restore doing `first` then `second` (both Restores): every row as
// `first` puts it back, expected as `second` leaves it.
Edit merged(const Edit &first, const Edit &second);

} // namespace Edits
