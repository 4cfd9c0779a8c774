#include "core/database/DatabaseFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/database/CacheListReader.h"
#include "core/database/LibraryHandle.h"
#include "core/database/tvDatabase.h"
#include "core/platform/SpecialFolders.h"
#include "core/platform/SqlDatabase.h"

#include <sys/stat.h>

namespace DatabaseFiles {

namespace {
// The files SQLite keeps beside a database while it works on it.
const char *const kCompanions[] = {"-journal", "-wal", "-shm"};
} // namespace

QString firstImportFile(const QString &libraryFile) { return libraryFile + QStringLiteral("-firstimport"); }

QString folder() { return SpecialFolders::applicationData() + QStringLiteral("/Dovrik/Trovella"); }

QStringList names()
{
    QStringList out;
    const QFileInfoList items =
        QDir(folder()).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &item : items) {
        if (item.isDir())
            continue;
        const QStringList fields = item.fileName().split(QLatin1Char('.'));
        if (fields.size() < 2 || fields[1].toLower() != QLatin1String("rsd") || fields[0].isEmpty())
            continue;
        out << fields[0];
    }
    return out;
}

bool sameFile(const QString &a, const QString &b)
{
    // By device and inode: a second hard link, a bind mount or another path
    // to the file is the same file, whatever its name.
    struct stat sa = {}, sb = {};
    return !a.isEmpty() && !b.isEmpty() && ::stat(QFile::encodeName(a).constData(), &sa) == 0
           && ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool isOpen(LibraryHandle &library, const QString &name)
{
    SqlDatabase &db = library.connection();
    if (!db.isConnected())
        return false;
    const QString path = tvDatabase::findDbFile(name);
    return !path.isEmpty() && sameFile(path, db.databaseFile());
}

QString settle(const QString &path)
{
    SqlDatabase probe;
    probe.setDatabaseFile(path);
    // The file's journal stays as it is: it may be no library at all.
    if (!probe.connect(false, SqlDatabase::Journal::AsItIs))
        return QString();   // not a database SQLite can open: nothing of its own to settle
    const QString problem = probe.writeProblem();
    if (!problem.isEmpty() && probe.isReadOnly())
        return QString();
    return problem;
}

bool renameWithCompanions(const QString &from, const QString &to)
{
    for (const char *suffix : kCompanions)
        if (QFileInfo::exists(to + QLatin1String(suffix)))
            return false;
    if (!QFile::rename(from, to))
        return false;
    QStringList moved;
    for (const char *suffix : kCompanions) {
        const QString companion = from + QLatin1String(suffix);
        if (!QFileInfo::exists(companion))
            continue;
        if (!QFile::rename(companion, to + QLatin1String(suffix))) {
            for (const QString &m : moved)
                QFile::rename(to + m, from + m);
            QFile::rename(to, from);
            return false;
        }
        moved << QLatin1String(suffix);
    }
    return true;
}

bool create(const QString &path)
{
    if (path.isEmpty())
        return false;
    SqlDatabase fresh;
    fresh.setDatabaseFile(path);
    return fresh.createDatabaseFile();
}

bool remove(const QString &path)
{
    if (!QFile::remove(path))
        return false;
    for (const char *suffix : kCompanions)
        QFile::remove(path + QLatin1String(suffix));
    // And what a first import stopped dead left beside it.
    QFile::remove(firstImportFile(path));
    return true;
}

void closeOpen(LibraryHandle &library)
{
    // Nothing reads the file beside the program's connection once it is closed.
    CacheListReader::stopAll();
    library.connection().close();
}
} // namespace DatabaseFiles
