#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// The mark beside a library file (".<file>.lock") that a Trovella has it open
// for writing, so that a second Trovella on the same library is told instead
// of writing beside it. The mark names the program's process: one left by a
// program that ended without taking it away (a crash) is taken over.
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
    State take();
    QString libraryFile() const { return m_library; }
    static QString markOf(const QString &libraryFile);

private:
    QString m_library;
    std::unique_ptr<QLockFile> m_mark;
};
