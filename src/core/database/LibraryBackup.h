#pragma once

#include <QString>

class SqlDatabase;

// A copy of an open library taken at one moment: SQLite's online backup reads
// the file in one read transaction of a connection of its own, so the window
// and other programs go on writing while it runs and the copy holds the state
// of one commit. The copy is written beside its place and renamed onto it, so
// the file named is either the old one or the whole new copy.
namespace LibraryBackup {

struct Result {
    bool ok = false;
    QString problem;   // why nothing was written
    qint64 bytes = 0;  // the size of the copy
};

// Why `target` may not be written: it is the library file itself (by any
// name: a link, a hard link) or a file SQLite keeps beside it; empty when it may.
QString refusal(const QString &libraryFile, const QString &target);

// Writes the copy of the library `library` is connected to into `target`
// (made or replaced). What the connection holds uncommitted is committed first.
Result write(SqlDatabase &library, const QString &target);

} // namespace LibraryBackup
