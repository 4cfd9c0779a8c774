#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// The mark that a Trovella has a library file open for writing, so that a
// second Trovella on the same library is told instead of writing beside it.
// It is two things: a lock on the library file itself, held on a byte SQLite
// never locks, so every name of the file (a second hard link, a bind mount,
// another path) meets it; and the mark beside the file (".<file>.lock") that
// names the program's process. A program that ended without taking them away
// (a crash) locks nobody out: the system drops its lock, and a mark whose
// process is gone is taken over. Two marks in one program on one file meet
// as well.
class LibraryLock {
public:
    explicit LibraryLock(const QString &libraryFile);
    ~LibraryLock();
    LibraryLock(const LibraryLock &) = delete;
    LibraryLock &operator=(const LibraryLock &) = delete;

    enum class State {
        Taken,          // this program holds the library now
        HeldElsewhere,  // another running Trovella holds it
        Unavailable,    // no mark can be made (a folder that cannot be written): nothing to tell
    };
    // Takes what is not held yet: called again once a missing file has been
    // made, it adds the lock on the file to the mark beside it.
    State take();
    QString libraryFile() const { return m_library; }
    // Another file took the library's name (renamed over it): the lock goes
    // from the file that had the name to the one that has it now.
    void fileReplaced();
    // The lock on the file is held, and `path` names that file (by device and inode).
    bool holdsFile(const QString &path) const;
    static QString markOf(const QString &libraryFile);

private:
    void releaseFileLock();

    QString m_library;
    std::unique_ptr<QLockFile> m_mark;
    bool m_markHeld = false;
    int m_fd = -1;   // the library file, while its lock is held
    unsigned long long m_device = 0, m_inode = 0;
};
