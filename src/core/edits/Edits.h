#pragma once

#include <QString>
#include <QStringList>

#include "core/edits/Edit.h"

class SqlDatabase;

namespace Edits {

// What applying an edit did.
struct Result {
    bool ok = false;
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
Result apply(SqlDatabase &db, const Edit &edit);

// One Restore doing `first` then `second` (both Restores): every row as
// `first` puts it back, expected as `second` leaves it.
Edit merged(const Edit &first, const Edit &second);

} // namespace Edits
