#pragma once

#include <QString>
#include <QStringList>

class SqlDatabase;

// The indexes of a library's logs, attributes, trackables and user column values that nothing
// reads while an import stores into a library that held no cache: a large
// import into a new library stores its rows without them and makes them once
// at the end, from the rows in order, which costs far less than keeping them
// row by row. They are dropped and made again inside the import's pending
// changes, so that a rollback (a cancel, a program stopped dead) gives them
// back with the library as it was.
class DeferredIndexes {
public:
    // Takes the indexes out, when the library holds no cache (else nothing).
    // False (the connection says why) when a statement failed.
    bool setAside(SqlDatabase &conn);
    // The indexes taken out are made again (nothing when none are out). False
    // when a statement failed; those not made stay noted for a next try.
    bool makeAgain(SqlDatabase &conn);
    // Indexes are out.
    bool aside() const { return !m_made.isEmpty(); }
    // A rollback brought them back: nothing is noted any more.
    void rolledBack() { m_made.clear(); }

private:
    QStringList m_made;   // the statements that made the indexes taken out
};
