#pragma once

// Other programs at a library file, for the tests of both layers: a second
// connection holding a lock, waits that take no time, a write-protected file,
// a folder that takes no file.

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "core/platform/SqlDatabase.h"

// What another connection finds committed in a library file: the first
// column of the first row, or why it could not be read, in angle brackets.
inline QString committedIn(const QString &path, const QString &sql)
{
    SqlDatabase other;
    other.setDatabaseFile(path);
    if (!other.connect())
        return "<no connection: " + other.errorMessage() + ">";
    auto rs = other.select(sql);
    return other.error() ? "<" + other.errorMessage() + ">" : rs->idxField(1);
}

// The journal mode of a library file as another program reads it ("wal", "delete").
inline QString journalModeOf(const QString &path)
{
    sqlite3 *h = nullptr;
    QString mode;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(h, "PRAGMA journal_mode", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        mode = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(h);
    return mode;
}

// A library as an older Trovella left it: in the rollback-journal mode. Only
// for a file no connection has open; it opens so again while another
// program reads it (the switch to the write-ahead log needs the file alone).
inline bool useRollbackJournal(const QString &path)
{
    sqlite3 *h = nullptr;
    bool ok = sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
              && sqlite3_exec(h, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(h);
    return ok && journalModeOf(path) == "delete";
}

// Another program using a library file: its own SQLite connection, which can
// hold a read transaction (the file's shared lock) or a write transaction.
class OtherProgram {
public:
    explicit OtherProgram(const QString &path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~OtherProgram() { sqlite3_close(m_db); }
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

    // A read left open, as a backup or a browser of the file does.
    bool holdRead() { return run("BEGIN") && run("SELECT count(*) FROM sqlite_master"); }
    // A write under way: no one else may write the file.
    bool holdWrite() { return run("BEGIN IMMEDIATE"); }
    void release() { run("ROLLBACK"); }
    bool run(const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    sqlite3 *m_db = nullptr;
};

// Waiting for a lock without sleeping: the connections count their waits
// (in milliseconds they would have slept) while the object lives.
class CountedWaits {
public:
    CountedWaits()
    {
        SqlDatabase::setSleeper([this](int ms) { m_waitedMs += ms; ++m_waits; });
    }
    ~CountedWaits() { SqlDatabase::setSleeper(nullptr); }
    int waitedMs() const { return m_waitedMs; }
    int waits() const { return m_waits; }
    void reset() { m_waitedMs = m_waits = 0; }

private:
    int m_waitedMs = 0;
    int m_waits = 0;
};

// A library file that cannot be written: read-only permissions, and for a
// user whom permissions do not stop (root) the file system's immutable flag.
// active() is false when neither works here; the flag is cleared again.
class WriteProtected {
public:
    explicit WriteProtected(const QString &path) : m_path(path)
    {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        if (::access(path.toLocal8Bit().constData(), W_OK) != 0)
            return;
        m_immutable = setFlag(FS_IMMUTABLE_FL, true);
    }
    ~WriteProtected()
    {
        if (m_immutable)
            setFlag(FS_IMMUTABLE_FL, false);
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    bool active() const { return ::access(m_path.toLocal8Bit().constData(), W_OK) != 0 || m_immutable; }

private:
    bool setFlag(int flag, bool on)
    {
        const int fd = ::open(m_path.toLocal8Bit().constData(), O_RDONLY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | flag) : (flags & ~flag);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }
    QString m_path;
    bool m_immutable = false;
};

// The files of one folder lie where nothing can be written (`site`: a folder
// that takes no new file, or a medium mounted read-only), as the connection
// sees it while the object lives; for any user, root too (whom permissions
// do not stop).
class ReadOnlySite {
public:
    ReadOnlySite(const QString &folder, SqlDatabase::Site site)
    {
        const QString where = QFileInfo(folder).absoluteFilePath();
        SqlDatabase::setSiteProbe([where, site](const QString &file) {
            return QFileInfo(file).absolutePath() == where ? site : SqlDatabase::Site::Writable;
        });
    }
    ~ReadOnlySite() { SqlDatabase::setSiteProbe(nullptr); }
    ReadOnlySite(const ReadOnlySite &) = delete;
    ReadOnlySite &operator=(const ReadOnlySite &) = delete;
};
