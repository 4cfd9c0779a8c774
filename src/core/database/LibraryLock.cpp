#include "core/database/LibraryLock.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The byte locked in the library file: far beyond any page, and beyond the
// bytes SQLite locks (at 1 GiB), so the lock never meets a connection's.
constexpr off_t kLockedByte = off_t(1) << 62;

// The files whose lock this program holds (device, inode): a lock the
// program holds already is one the system would grant it again.
QMutex g_heldMutex;
QSet<QPair<unsigned long long, unsigned long long>> g_held;

bool lockByte(int fd, short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kLockedByte;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

} // namespace

LibraryLock::LibraryLock(const QString &libraryFile)
    : m_library(libraryFile), m_mark(std::make_unique<QLockFile>(markOf(libraryFile)))
{
    // Never stale by its age: only a mark whose program is gone is taken over.
    m_mark->setStaleLockTime(0);
}

LibraryLock::~LibraryLock()
{
    releaseFileLock();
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

bool LibraryLock::holdsFile(const QString &path) const
{
    struct stat st = {};
    return m_fd >= 0 && ::stat(QFile::encodeName(path).constData(), &st) == 0 && st.st_dev == m_device
           && st.st_ino == m_inode;
}

void LibraryLock::releaseFileLock()
{
    if (m_fd < 0)
        return;
    {
        QMutexLocker held(&g_heldMutex);
        g_held.remove({m_device, m_inode});
    }
    lockByte(m_fd, F_UNLCK);
    ::close(m_fd);
    m_fd = -1;
}

void LibraryLock::fileReplaced()
{
    if (m_fd < 0)
        return;
    releaseFileLock();
    take();
}

LibraryLock::State LibraryLock::take()
{
    // The file's lock first: it is the same under every name of the file.
    if (m_fd < 0 && QFileInfo::exists(m_library)) {
        const int fd = ::open(QFile::encodeName(m_library).constData(), O_RDWR | O_CLOEXEC);
        struct stat st = {};
        if (fd >= 0 && ::fstat(fd, &st) == 0) {
            QMutexLocker held(&g_heldMutex);
            const QPair<unsigned long long, unsigned long long> id(st.st_dev, st.st_ino);
            if (g_held.contains(id)) {
                ::close(fd);
                return State::HeldElsewhere;
            }
            if (lockByte(fd, F_WRLCK)) {
                g_held.insert(id);
                m_fd = fd;
                m_device = st.st_dev;
                m_inode = st.st_ino;
            } else if (errno == EAGAIN || errno == EACCES) {
                ::close(fd);
                return State::HeldElsewhere;
            }
        }
        // A file this program cannot write (or a file system without such
        // locks) has no lock of its own: the mark beside it says what it can.
        if (fd >= 0 && fd != m_fd)
            ::close(fd);
    }
    if (!m_markHeld) {
        if (m_mark->tryLock(0)) {
            m_markHeld = true;
        } else if (m_mark->error() == QLockFile::LockFailedError) {
            releaseFileLock();
            return State::HeldElsewhere;
        }
    }
    return m_markHeld || m_fd >= 0 ? State::Taken : State::Unavailable;
}
