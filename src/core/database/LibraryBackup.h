#pragma once

#include <QString>
#include <functional>
#include <memory>

class SqlDatabase;
struct sqlite3;

// A copy of an open library taken at one moment: SQLite's online backup reads
// the file in one read transaction of a connection of its own, so the window
// and other programs go on writing while it runs and the copy holds the state
// of one commit. The copy is written beside its place and renamed onto it, so
// the file named is either the old one or the whole new copy (a cancel or a
// failure leaves the old one, or none).
namespace LibraryBackup {

struct Result {
    bool ok = false;
    bool cancelled = false;
    QString problem;   // why nothing was written
    qint64 bytes = 0;  // the size of the copy
};

// How the copy goes: so many pages a step; between two steps `between` hears
// how far it is (pages copied, pages in all) and says whether to go on.
struct Steps {
    int pages = 1024;
    std::function<bool(int copied, int total)> between;
};

// A copy begun on the library's thread: the checks passed and a read
// connection of its own holding the moment of the copy, which may be carried
// on on another thread.
struct Source {
    std::shared_ptr<sqlite3> reader;   // null when `problem` says why not
    QString target;                    // the file to write, absolute
    QString problem;
};

// Why `target` may not be written: it is the library file itself (by any
// name: a link, a hard link) or a file SQLite keeps beside it; empty when it may.
QString refusal(const QString &libraryFile, const QString &target);

// Begins the copy of the library `library` is connected to into `target`:
// what the connection holds uncommitted is committed first, and the moment
// copied is the one after that commit.
Source begin(SqlDatabase &library, const QString &target);
// Writes the copy begun (made or replaced) step by step; on any one thread.
Result copy(const Source &source, const Steps &steps = {});
// Both at once.
Result write(SqlDatabase &library, const QString &target, const Steps &steps = {});

} // namespace LibraryBackup
