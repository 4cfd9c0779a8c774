#include "LibraryBackup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>
#include <algorithm>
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

// The backup's steps to their end; the source's read transaction, held since
// the copy began, keeps every step at the same moment while others write.
// SQLITE_DONE when whole; a cancel between two steps sets `cancelled`.
int stepThrough(sqlite3_backup *backup, const Steps &steps, bool &cancelled)
{
    int busy = 0;
    for (;;) {
        const int rc = sqlite3_backup_step(backup, std::max(1, steps.pages));
        if (rc == SQLITE_OK) {
            busy = 0;
            const int total = sqlite3_backup_pagecount(backup);
            if (steps.between && !steps.between(total - sqlite3_backup_remaining(backup), total)) {
                cancelled = true;
                return rc;
            }
        } else if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && ++busy <= 100) {
            QThread::msleep(50);
        } else {
            return rc;
        }
    }
}

// Copies the source into the file at `into` (an empty file) step by step, and
// makes the copy a single file (no write-ahead log beside it). Empty when done
// or cancelled (`cancelled` then says so).
QString copyInto(sqlite3 *source, const QString &into, const Steps &steps, bool &cancelled)
{
    sqlite3 *dest = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(into).constData(), &dest, SQLITE_OPEN_READWRITE, nullptr);
    QString problem;
    if (rc == SQLITE_OK) {
        sqlite3_backup *backup = sqlite3_backup_init(dest, "main", source, "main");
        if (!backup) {
            problem = sqliteProblem(dest, SQLITE_ERROR);
        } else {
            rc = stepThrough(backup, steps, cancelled);
            const int finished = sqlite3_backup_finish(backup);
            if (!cancelled && rc != SQLITE_DONE)
                problem = QString::fromUtf8(sqlite3_errstr(rc));
            else if (!cancelled && finished != SQLITE_OK)
                problem = sqliteProblem(dest, finished);
        }
        // The pages carry the library's mark of a write-ahead log: through it and out again, the copy says it has none.
        if (problem.isEmpty() && !cancelled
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

Source begin(SqlDatabase &library, const QString &target)
{
    Source source;
    if (!library.isConnected()) {
        source.problem = QCoreApplication::translate("LibraryBackup", "No library is open.");
        return source;
    }
    source.problem = refusal(library.databaseFile(), target);
    if (!source.problem.isEmpty())
        return source;
    const QFileInfo fi(target);
    if (fi.isDir() || !QFileInfo(fi.absolutePath()).isDir()) {
        source.problem = fi.isDir() ? QCoreApplication::translate("LibraryBackup", "%1 is a folder.").arg(target) : QCoreApplication::translate("LibraryBackup", "The folder %1 does not exist.").arg(fi.absolutePath());
        return source;
    }
    if (library.inTransaction() && !library.savesHeld())
        library.commit();
    source.reader.reset(library.openReader(), [](sqlite3 *db) { sqlite3_close_v2(db); });
    // A read transaction from now to the copy's end: the moment copied.
    if (!source.reader
        || sqlite3_exec(source.reader.get(), "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr)
               != SQLITE_OK) {
        source.reader.reset();
        source.problem = QCoreApplication::translate("LibraryBackup", "The library cannot be read.");
        return source;
    }
    source.target = fi.absoluteFilePath();
    return source;
}

Result copy(const Source &source, const Steps &steps)
{
    Result r;
    if (!source.reader) {
        r.problem = source.problem;
        return r;
    }
    const QFileInfo fi(source.target);
    QTemporaryFile temporary(fi.absolutePath() + QLatin1String("/.") + fi.fileName() + QLatin1String(".XXXXXX"));
    if (!temporary.open()) {
        r.problem = QCoreApplication::translate("LibraryBackup", "%1 cannot be written: %2").arg(source.target, temporary.errorString());
        return r;
    }
    temporary.close();   // SQLite opens it on its own; the name stays until the copy is renamed or dropped
    const QString problem = copyInto(source.reader.get(), temporary.fileName(), steps, r.cancelled);
    sqlite3_exec(source.reader.get(), "COMMIT", nullptr, nullptr, nullptr);
    if (r.cancelled)
        return r;
    if (!problem.isEmpty()) {
        r.problem = QCoreApplication::translate("LibraryBackup", "%1 cannot be written: %2").arg(source.target, problem);
        return r;
    }
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(source.target).constData())
        != 0) {
        r.problem = QCoreApplication::translate("LibraryBackup", "%1 cannot be written: %2").arg(source.target, QString::fromLocal8Bit(std::strerror(errno)));
        return r;
    }
    temporary.setAutoRemove(false);
    syncFolder(fi.absolutePath());
    r.ok = true;
    r.bytes = QFileInfo(source.target).size();
    return r;
}

Result write(SqlDatabase &library, const QString &target, const Steps &steps)
{
    return copy(begin(library, target), steps);
}

} // namespace LibraryBackup
