#include "LibraryBackup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/platform/SqlDatabase.h"

namespace LibraryBackup {

namespace {

// The file a path names once its links are followed: the path of the file
// itself, or, for a file not yet there, its folder's real path and its name.
QString realPath(const QString &path)
{
    const QFileInfo fi(path);
    if (fi.exists())
        return fi.canonicalFilePath();
    const QString folder = QFileInfo(fi.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? fi.absoluteFilePath() : folder + QLatin1Char('/') + fi.fileName();
}

bool sameInode(const QString &a, const QString &b)
{
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
           && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QString sqliteProblem(sqlite3 *db, int rc)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
}

// Copies the source into the file at `into` (an empty file) in one step, and
// makes the copy a single file (no write-ahead log beside it). Empty when done.
QString copyInto(sqlite3 *source, const QString &into)
{
    sqlite3 *dest = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(into).constData(), &dest, SQLITE_OPEN_READWRITE, nullptr);
    QString problem;
    if (rc == SQLITE_OK) {
        sqlite3_backup *backup = sqlite3_backup_init(dest, "main", source, "main");
        if (!backup) {
            problem = sqliteProblem(dest, SQLITE_ERROR);
        } else {
            // -1: every page in one step, so one read transaction sees the whole file.
            for (int tries = 0; (rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED; ++tries) {
                if (tries >= 100)
                    break;
                QThread::msleep(50);
            }
            const int finished = sqlite3_backup_finish(backup);
            if (rc != SQLITE_DONE)
                problem = QString::fromUtf8(sqlite3_errstr(rc));
            else if (finished != SQLITE_OK)
                problem = sqliteProblem(dest, finished);
        }
        // The pages carry the library's mark of a write-ahead log: through it and out again, the copy says it has none.
        if (problem.isEmpty()
            && sqlite3_exec(dest, "PRAGMA journal_mode=WAL; PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
            problem = sqliteProblem(dest, SQLITE_ERROR);
    } else {
        problem = sqliteProblem(dest, rc);
    }
    if (sqlite3_close(dest) != SQLITE_OK && problem.isEmpty())
        problem = QCoreApplication::translate("LibraryBackup", "the copy could not be closed");
    return problem;
}

} // namespace

QString refusal(const QString &libraryFile, const QString &target)
{
    const QString library = realPath(libraryFile);
    const QString written = realPath(target);
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        if (written == library + QLatin1String(suffix))
            return QCoreApplication::translate("LibraryBackup", "A backup never goes over the open library: choose another file.");
    if (QFileInfo::exists(target) && sameInode(libraryFile, target))
        return QCoreApplication::translate("LibraryBackup", "A backup never goes over the open library: choose another file.");
    return QString();
}

Result write(SqlDatabase &library, const QString &target)
{
    Result r;
    if (!library.isConnected()) {
        r.problem = QCoreApplication::translate("LibraryBackup", "No library is open.");
        return r;
    }
    r.problem = refusal(library.databaseFile(), target);
    if (!r.problem.isEmpty())
        return r;
    const QFileInfo fi(target);
    if (fi.isDir() || !QFileInfo(fi.absolutePath()).isDir()) {
        r.problem = fi.isDir() ? QCoreApplication::translate("LibraryBackup", "%1 is a folder.").arg(target) : QCoreApplication::translate("LibraryBackup", "The folder %1 does not exist.").arg(fi.absolutePath());
        return r;
    }
    if (library.inTransaction() && !library.savesHeld())
        library.commit();
    QTemporaryFile temporary(fi.absolutePath() + QLatin1String("/.") + fi.fileName() + QLatin1String(".XXXXXX"));
    if (!temporary.open()) {
        r.problem = QCoreApplication::translate("LibraryBackup", "%1 cannot be written: %2").arg(target, temporary.errorString());
        return r;
    }
    temporary.close();   // SQLite opens it on its own; the name stays until the copy is renamed or dropped
    sqlite3 *source = library.openReader();
    if (!source) {
        r.problem = QCoreApplication::translate("LibraryBackup", "The library cannot be read.");
        return r;
    }
    const QString problem = copyInto(source, temporary.fileName());
    sqlite3_close_v2(source);
    if (!problem.isEmpty()) {
        r.problem = QCoreApplication::translate("LibraryBackup", "%1 cannot be written: %2").arg(target, problem);
        return r;
    }
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(fi.absoluteFilePath()).constData())
        != 0) {
        r.problem = QCoreApplication::translate("LibraryBackup", "%1 cannot be written: %2").arg(target, QString::fromLocal8Bit(std::strerror(errno)));
        return r;
    }
    temporary.setAutoRemove(false);
    syncFolder(fi.absolutePath());
    r.ok = true;
    r.bytes = QFileInfo(fi.absoluteFilePath()).size();
    return r;
}

} // namespace LibraryBackup
