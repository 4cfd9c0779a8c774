/*
 * Unpacks a zip archive flat into one folder, creating the folder first. Each member is read in
 * turn, and folder entries are skipped. So are members whose flattened name is empty, a dot name
 * or holds control characters, so every file lands directly in the folder. An existing file or
 * link of the same name is removed before writing, and a member that fails to open, read or write
 * leaves no file behind. The result tells whether the archive opened and lists each written name
 * once, in the order of its last write.
 */
#include "library/ZipUnpack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zzip/zzip.h>

namespace ZipUnpack {

namespace {

// The member's file name without its folder path; empty when it names no file.
QString flatName(const char *memberName)
{
    QString name = QString::fromUtf8(memberName);
    // The later of the last forward slash or backslash marks where the name starts. With neither,
    // cut is -1 and the whole name stays: "maps/old\\a.gpx" gives "a.gpx".
    const int cut = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    name = name.mid(cut + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    // Names holding a control character (below 0x20, or DEL) are refused.
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QString();
    return name;
}

} // namespace

Result unpack(const QString &archive, const QString &folder)
{
    Result r;
    // mkpath also succeeds when the folder already exists.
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
    ZZIP_DIRENT entry;
    // One 64 KiB buffer is reused for every member.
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
        // A link is removed instead of followed, and an older file is removed so the NewOnly open
        // below can create the target. A real directory of that name is kept and the member
        // skipped.
        if (existing.isSymLink() || existing.exists()) {
            if (existing.isDir() && !existing.isSymLink())
                continue;
            QFile::remove(target);
        }
        ZZIP_FILE *member = zzip_file_open(dir, entry.d_name, 0);
        if (!member)
            continue;
        QFile out(target);
        bool ok = out.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        zzip_ssize_t n = 0;
        // Copies until read returns 0 at the member's end, a write comes up short, or read fails.
        while (ok && (n = zzip_file_read(member, buffer.data(), zzip_size_t(buffer.size()))) > 0)
            ok = out.write(buffer.constData(), n) == n;
        if (n < 0)
            ok = false;   // damaged member data
        zzip_file_close(member);
        out.close();
        if (ok) {
            // Dropping an earlier entry first keeps each name once, placed at its last write:
            // members "a", "b", "a" give ["b", "a"].
            r.written.removeAll(name);
            r.written << name;
        } else {
            // A failed member's partly written file is removed.
            QFile::remove(target);
        }
    }
    zzip_dir_close(dir);
    return r;
}

} // namespace ZipUnpack
