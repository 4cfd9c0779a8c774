#include "core/library/ZipUnpack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <zzip/zzip.h>

#include <limits>

namespace ZipUnpack {

namespace {

// The member's file name without its folder path; empty when it names no file.
QString flatName(const char *memberName)
{
    QString name = QString::fromUtf8(memberName);
    const int cut = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    name = name.mid(cut + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QString();
    return name;
}

// Sizes in whole megabytes, rounded up for what is needed and down for what is free.
QString megabytesUp(qint64 bytes)
{
    return QString::number((bytes + (qint64(1) << 20) - 1) >> 20);
}

QString megabytesDown(qint64 bytes)
{
    return QString::number(qMax<qint64>(0, bytes) >> 20);
}

// Why a member of `compressed` bytes may not expand to `expanded` bytes when
// `available` bytes are free for it; empty when it may.
QString refusal(const QString &name, qint64 expanded, qint64 compressed, qint64 available, const Limits &limits)
{
    const QString member = QLatin1Char('"') + name + QStringLiteral("\" was not unpacked: ");
    if (expanded > limits.maxExpanded)
        return member + QStringLiteral("it expands to more than ") + megabytesDown(limits.maxExpanded)
               + QStringLiteral(" MB, more than any geocache file holds.");
    if (expanded > limits.ratioFloor && expanded > limits.maxRatio * compressed)
        return member + QStringLiteral("it expands to more than ") + QString::number(limits.maxRatio)
               + QStringLiteral(" times its compressed size, far more than a geocache file does.");
    if (expanded > available)
        return member + QStringLiteral("it needs ") + megabytesUp(expanded) + QStringLiteral(" MB and only ")
               + megabytesDown(available) + QStringLiteral(" MB can be spared in the temporary folder.");
    return QString();
}

} // namespace

Result unpack(const QString &archive, const QString &folder, const Limits &limits)
{
    Result r;
    if (!QDir().mkpath(folder)) {
        r.error = QStringLiteral("cannot make ") + folder;
        return r;
    }
    zzip_error_t err = ZZIP_NO_ERROR;
    ZZIP_DIR *dir = zzip_dir_open(QFile::encodeName(archive).constData(), &err);
    if (!dir) {
        r.error = QStringLiteral("not a readable zip archive");
        return r;
    }
    r.opened = true;
    // What the members may take of the disk, the library's reserve kept back.
    qint64 available = limits.freeSpace >= 0 ? limits.freeSpace : QStorageInfo(folder).bytesAvailable();
    available = available < 0 ? std::numeric_limits<qint64>::max() : available - limits.reserve;   // < 0: not known
    ZZIP_DIRENT entry;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    while (zzip_dir_read(dir, &entry)) {
        const QByteArray raw(entry.d_name);
        if (raw.endsWith('/'))
            continue;   // a folder
        const QString name = flatName(entry.d_name);
        if (name.isEmpty())
            continue;
        const QString target = folder + QLatin1Char('/') + name;
        const QFileInfo existing(target);
        if (existing.isDir() && !existing.isSymLink())
            continue;
        // The sizes the archive states refuse a bomb before anything is expanded.
        // The library hands the directory's 32-bit sizes over as int.
        const qint64 compressed = quint32(entry.d_csize);
        QString refused = refusal(name, quint32(entry.st_size), compressed, available, limits);
        if (!refused.isEmpty()) {
            r.refused << refused;
            continue;
        }
        ZZIP_FILE *member = zzip_file_open(dir, entry.d_name, 0);
        if (!member)
            continue;
        if (existing.isSymLink() || existing.exists()) {
            QFile::remove(target);
            r.written.removeAll(name);
        }
        QFile out(target);
        bool ok = out.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        qint64 expanded = 0;
        zzip_ssize_t n = 0;
        while (ok && (n = zzip_file_read(member, buffer.data(), zzip_size_t(buffer.size()))) > 0) {
            // The stated size may understate what the data expands to: count what it does.
            expanded += n;
            refused = refusal(name, expanded, compressed, available, limits);
            ok = refused.isEmpty() && out.write(buffer.constData(), n) == n;
        }
        if (ok && !out.flush())
            ok = false;   // a full disk shows when the last bytes go out
        if (n < 0) {
            ok = false;
            refused = QLatin1Char('"') + name + QStringLiteral("\" could not be unpacked: its data is damaged.");
        } else if (!ok && refused.isEmpty()) {
            refused = QLatin1Char('"') + name + QStringLiteral("\" could not be unpacked: ") + out.errorString();
        }
        zzip_file_close(member);
        out.close();
        if (ok) {
            available -= expanded;
            r.written << name;
        } else {
            QFile::remove(target);
            if (!refused.isEmpty())
                r.refused << refused;
        }
    }
    zzip_dir_close(dir);
    if (!r.refused.isEmpty())
        r.error = r.refused.join(QLatin1Char('\n'));
    return r;
}

} // namespace ZipUnpack
