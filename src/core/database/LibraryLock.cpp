#include "core/database/LibraryLock.h"

#include <QFileInfo>

LibraryLock::LibraryLock(const QString &libraryFile)
    : m_library(libraryFile), m_mark(std::make_unique<QLockFile>(markOf(libraryFile)))
{
    // Never stale by its age: only a mark whose program is gone is taken over.
    m_mark->setStaleLockTime(0);
}

LibraryLock::~LibraryLock()
{
    // A mark someone else removed (its folder gone) has nothing left to take away.
    if (m_mark->isLocked() && !QFileInfo::exists(markOf(m_library)))
        (void)m_mark.release();
}

QString LibraryLock::markOf(const QString &libraryFile)
{
    // Hidden, and never read as a library name by the chooser.
    const QFileInfo f(libraryFile);
    return f.absolutePath() + QStringLiteral("/.") + f.fileName() + QStringLiteral(".lock");
}

LibraryLock::State LibraryLock::take()
{
    if (m_mark->tryLock(0))
        return State::Taken;
    return m_mark->error() == QLockFile::LockFailedError ? State::HeldElsewhere : State::Unavailable;
}
