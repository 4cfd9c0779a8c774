#pragma once

#include <QString>
#include <QStringList>

class Library;

// Copies caches from one open library into another: each cache's row (its
// note and correction with it), its logs, its additional waypoints, its
// attributes and trackables.
namespace LibraryCopy {

struct Result {
    bool ok = false;
    QString message;     // why it failed (empty when ok)
    int added = 0;       // caches the target did not hold: new rows there
    int refreshed = 0;   // caches the target held: refreshed as an import's "Replace Existing Caches" does
};

// Copies the caches `codes` of `source` into `target` in one transaction of
// the target, committed at the end. A cache the target lacks gets a row of its
// own (a new waypointid) with everything the source holds of it. A cache the
// target holds is refreshed by the rules of an import's "Replace Existing
// Caches": the target keeps its list memberships, Found status, correction,
// personal note and the additional waypoints the user made; logs merge by id
// (the source's version of a log wins, the target's other logs stay). List
// memberships are not copied. The cache's attributes and trackables in the
// target are the source's. A code the source lacks is passed over. The
// source is only read. A failure leaves the target as it was and says why;
// so does a target with changes not yet saved, or one open for reading only.
Result copyCaches(Library &source, Library &target, const QStringList &codes);

} // namespace LibraryCopy
