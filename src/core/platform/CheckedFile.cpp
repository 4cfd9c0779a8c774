#include "core/platform/CheckedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kFlushSize = 1 << 20;
constexpr int kMaxTemporaryBase = 200;   // ".name.XXXXXX" stays within a file name's 255 bytes

QString systemWords(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// The file a write to `path` lands in: a link is followed to the file it names.
QString resolved(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.isSymLink())
        return fi.absoluteFilePath();
    const QString canonical = fi.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // A link to a file that does not exist yet: the file is made where it points.
    return fi.symLinkTarget();
}

// The first link on the way from `path` to the file it names that another
// user planted in a folder others may write to (a sticky or world-writable
// folder such as /tmp), when the link's owner is neither this user nor the
// folder's; empty when there is none. Such a link is not followed: it could
// send a write over any file of this user's (the kernel refuses the same when
// it follows links itself).
QString plantedLink(const QString &path)
{
    QByteArray hop = native(QFileInfo(path).absoluteFilePath());
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link {};
        if (::lstat(hop.constData(), &link) != 0 || !S_ISLNK(link.st_mode))
            return QString();
        const int slash = hop.lastIndexOf('/');
        const QByteArray folder = slash > 0 ? hop.left(slash) : QByteArray("/");
        struct stat dir {};
        if (::stat(folder.constData(), &dir) == 0 && (dir.st_mode & (S_ISVTX | S_IWOTH)) != 0
            && link.st_uid != ::geteuid() && link.st_uid != dir.st_uid)
            return QFile::decodeName(hop);
        QByteArray to(4096, Qt::Uninitialized);
        const ssize_t n = ::readlink(hop.constData(), to.data(), size_t(to.size()));
        if (n <= 0 || n >= to.size())
            return QString();
        to.truncate(n);
        hop = to.startsWith('/') ? to : folder + '/' + to;
    }
    return QString();
}

bool syncErrorMatters(int error)
{
    // File systems that cannot sync (some devices, FUSE mounts) are not a failed write.
    return error != EINVAL && error != ENOTSUP && error != ENOSYS && error != EROFS;
}

} // namespace

CheckedFile::CheckedFile(const QString &target, QObject *parent) : QIODevice(parent), m_target(target) {}

CheckedFile::~CheckedFile()
{
    dropTemporary();
}

int CheckedFile::usualMode()
{
    // The umask read without changing it (Linux names it in the process status).
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const int mask = line.mid(6).trimmed().toInt(&ok, 8);
                if (ok)
                    return 0666 & ~mask;
            }
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~int(mask);
}

bool CheckedFile::open(OpenMode mode)
{
    if (m_fd >= 0 || !(mode & WriteOnly) || (mode & ReadOnly)) {
        m_reason = QStringLiteral("The file can only be opened once, for writing.");
        return false;
    }
    m_reason.clear();
    m_buffer.clear();
    if (m_followLinks) {
        const QString planted = plantedLink(m_target);
        if (!planted.isEmpty()) {
            m_reason = planted + QStringLiteral(" is a link another user made in a folder others can write to;"
                                                " it is not followed, and nothing was written.");
            setErrorString(m_reason);
            return false;
        }
    }
    m_target = m_followLinks ? resolved(m_target) : QFileInfo(m_target).absoluteFilePath();

    struct stat st {};
    const QByteArray target = native(m_target);
    bool exists = (m_followLinks ? ::stat(target.constData(), &st) : ::lstat(target.constData(), &st)) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        fail(EISDIR);
        return false;
    }
    if (exists && !m_followLinks && !S_ISREG(st.st_mode))
        exists = false;   // the rename puts the file in its place
    if (exists && !S_ISREG(st.st_mode)) {
        m_fd = ::open(target.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (m_fd < 0) {
            fail(errno);
            return false;
        }
        m_direct = true;
        return QIODevice::open(WriteOnly | Unbuffered);
    }
    // A file that may not be written stays as it is.
    if (exists && ::access(target.constData(), W_OK) != 0) {
        fail(errno);
        return false;
    }

    const QFileInfo fi(m_target);
    QByteArray base = native(fi.fileName());
    if (base.size() > kMaxTemporaryBase)
        base.truncate(kMaxTemporaryBase);
    QByteArray temporary = native(fi.absolutePath()) + "/." + base + ".XXXXXX";
    m_fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (m_fd < 0) {
        fail(errno);
        return false;
    }
    m_temporary = QFile::decodeName(temporary);
    if (exists) {
        // The new file keeps the old one's mode and, where allowed, its owner.
        ::fchmod(m_fd, st.st_mode & 07777);
        if (::fchown(m_fd, st.st_uid, st.st_gid) != 0) {
            // Not the owner: the file becomes the writer's own, as any new file does.
        }
    } else {
        ::fchmod(m_fd, mode_t(usualMode()));
    }
    return QIODevice::open(WriteOnly | Unbuffered);
}

qint64 CheckedFile::readData(char *, qint64)
{
    return -1;
}

qint64 CheckedFile::writeData(const char *data, qint64 size)
{
    if (m_fd < 0 || failed())
        return -1;
    if (m_buffer.size() + size > kFlushSize && !flushBuffer())
        return -1;
    if (size >= kFlushSize)
        return writeAll(data, size) ? size : -1;
    if (m_buffer.capacity() < kFlushSize)
        m_buffer.reserve(kFlushSize);
    m_buffer.append(data, size);
    return size;
}

bool CheckedFile::writeAll(const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            fail(n < 0 ? errno : ENOSPC);
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

bool CheckedFile::flushBuffer()
{
    const bool ok = m_buffer.isEmpty() || writeAll(m_buffer.constData(), m_buffer.size());
    m_buffer.truncate(0);   // keeps its room for the next writes
    return ok;
}

void CheckedFile::fail(int error)
{
    if (m_reason.isEmpty())
        m_reason = systemWords(error);
    setErrorString(m_reason);
}

bool CheckedFile::commit()
{
    if (m_fd < 0) {
        if (m_reason.isEmpty())
            m_reason = QStringLiteral("The file was not open.");
        return false;
    }
    bool ok = !failed() && flushBuffer();
    if (ok && !m_direct && ::fsync(m_fd) != 0 && syncErrorMatters(errno)) {
        fail(errno);
        ok = false;
    }
    if (::close(m_fd) != 0 && ok) {
        fail(errno);
        ok = false;
    }
    m_fd = -1;
    QIODevice::close();
    if (m_direct) {
        m_direct = false;
        return ok;
    }
    const QByteArray temporary = native(m_temporary);
    if (ok && ::rename(temporary.constData(), native(m_target).constData()) != 0) {
        fail(errno);
        ok = false;
    }
    if (!ok) {
        ::unlink(temporary.constData());
    } else {
        // The rename itself lasts across a crash.
        const int dir = ::open(native(QFileInfo(m_target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    m_temporary.clear();
    return ok;
}

void CheckedFile::dropTemporary()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_direct = false;
    m_buffer.clear();
    if (!m_temporary.isEmpty())
        ::unlink(native(m_temporary).constData());
    m_temporary.clear();
}

void CheckedFile::cancel()
{
    dropTemporary();
    if (isOpen())
        QIODevice::close();
}

void CheckedFile::close()
{
    cancel();
}

bool CheckedFile::save(const QString &path, const QByteArray &bytes, QString *reason)
{
    CheckedFile file(path);
    const bool ok = file.open() && file.write(bytes) == bytes.size() && file.commit();
    if (!ok && reason)
        *reason = file.reason();
    return ok;
}

bool CheckedFile::copy(const QString &from, const QString &to, QString *reason)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = source.errorString();
        return false;
    }
    CheckedFile file(to);
    bool ok = file.open();
    while (ok && !source.atEnd()) {
        const QByteArray chunk = source.read(kFlushSize);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
            file.m_reason = source.errorString();
            ok = false;
            break;
        }
        ok = file.write(chunk) == chunk.size();
    }
    ok = ok && file.commit();
    if (!ok && reason)
        *reason = file.reason();
    return ok;
}

QString CheckedFile::uniqueFile(const QString &folder, const QString &stem, const QString &suffix)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    if (folder.isEmpty())
        return QString();
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = stem + QLatin1Char('-');
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(kLetters[QRandomGenerator::system()->bounded(int(sizeof kLetters) - 1)]);
        const QString path = QDir(folder).filePath(name + suffix);
        const int fd = ::open(native(path).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode_t(usualMode()));
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST)
            return QString();
    }
    return QString();
}
