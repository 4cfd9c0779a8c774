#include "core/platform/SqlDatabase.h"
#include "core/platform/WriteAheadLogLimit.h"

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sqlite3.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

#include "core/platform/CaseBlind.h"

namespace {

// SQLite counts the memory it takes under one lock that every connection
// shares, so threads that read at once (the list's readers, the GGZ export's
// writers) wait on each other for it; the program never asks for those
// counts. (Set before SQLite starts: at the program's start.)
[[maybe_unused]] const bool g_memoryUncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;

int g_defaultBusyWaitMs = 2000;
std::function<void(int)> g_sleeper;
std::function<SqlDatabase::Site(const QString &)> g_siteProbe;
constexpr int kBusyStepMs = 20;

// Whether the folder of the file (of the file a link leads to: SQLite puts
// its own files there) takes new files, and whether its medium can be written.
SqlDatabase::Site lookAtSite(const QString &file)
{
    const QFileInfo info(file);
    const QString real = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    const QByteArray folder = QFile::encodeName(QFileInfo(real).absolutePath());
    struct statvfs fs {};
    if (::statvfs(folder.constData(), &fs) == 0 && (fs.f_flag & ST_RDONLY))
        return SqlDatabase::Site::ReadOnlyMedium;
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0 && errno != ENOENT)
        return SqlDatabase::Site::ReadOnlyFolder;
    return SqlDatabase::Site::Writable;
}

// The file's header says that it runs with a write-ahead log (reading it
// needs the log's index beside it).
bool headerSaysWal(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = f.read(20);
    return header.size() == 20 && header.startsWith("SQLite format 3") && header[18] == 2 && header[19] == 2;
}

// A new connection to the file; `immutable` reads it as one that nobody
// changes (no lock, no log, nothing made beside it).
int openConnection(const QString &path, bool readOnly, bool immutable, sqlite3 **out)
{
    if (!immutable)
        return sqlite3_open_v2(path.toUtf8().constData(), out, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE,
                               nullptr);
    const QByteArray uri = "file:" + QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/")
                           + "?immutable=1";
    return sqlite3_open_v2(uri.constData(), out, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
}

QString trimmedStatement(const QString &sql)
{
    QString s = sql.trimmed();
    while (s.endsWith(QLatin1Char(';')))
        s = s.left(s.size() - 1).trimmed();
    return s;
}

bool isVacuum(const QString &sql)
{
    return sql.trimmed().startsWith(QLatin1String("vacuum"), Qt::CaseInsensitive);
}

void bindValue(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, value.toDouble());
        break;
    default: {
        const QByteArray utf8 = value.toString().toUtf8();
        sqlite3_bind_text(stmt, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
    }
    }
}

QString columnText(sqlite3_stmt *stmt, int i)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
    if (!p)
        return QString();
    return QString::fromUtf8(p, sqlite3_column_bytes(stmt, i));
}

} // namespace

// ---------------------------------------------------------------- DatabaseRecord

int DatabaseRecord::indexOf(const QString &name) const
{
    for (int i = 0; i < m_names.size(); ++i)
        if (CaseBlind::equal(m_names[i], name))
            return i;
    return -1;
}

void DatabaseRecord::setColumn(const QString &name, const QVariant &value)
{
    const int i = indexOf(name);
    if (i >= 0) {
        m_values[i] = value;
        if (i < m_madeUtf8.size() && m_madeUtf8.at(i)) {
            m_madeUtf8[i] = false;
            m_utf8[i] = QByteArray();
        }
    } else {
        m_names.append(name);
        m_values.append(value);
    }
}

void DatabaseRecord::makeUtf8()
{
    m_utf8.resize(m_values.size());
    m_madeUtf8.resize(m_values.size());
    for (int i = 0; i < m_values.size(); ++i) {
        const QVariant &v = m_values[i];
        m_madeUtf8[i] = v.typeId() == QMetaType::QString && !v.isNull();
        m_utf8[i] = m_madeUtf8[i] ? static_cast<const QString *>(v.constData())->toUtf8() : QByteArray();
    }
}

const QByteArray *DatabaseRecord::utf8At(int position) const
{
    return position >= 0 && position < m_madeUtf8.size() && m_madeUtf8[position] ? &m_utf8[position] : nullptr;
}

QVariant DatabaseRecord::column(const QString &name) const
{
    const int i = indexOf(name);
    return i >= 0 ? m_values[i] : QVariant();
}

bool DatabaseRecord::has(const QString &name) const { return indexOf(name) >= 0; }

void DatabaseRecord::clear()
{
    m_names.clear();
    m_values.clear();
    m_utf8.clear();
    m_madeUtf8.clear();
}

// ---------------------------------------------------------------- SqlStatement

SqlStatement::~SqlStatement()
{
    if (m_stmt) {
        sqlite3_finalize(m_stmt);
        m_db->release(this);
    }
}

void SqlStatement::detach()
{
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
}

void SqlStatement::bind(int index, const QVariant &value)
{
    if (!m_stmt)
        return;
    if (value.typeId() == QMetaType::QString && !value.isNull())
        bindText(index, *static_cast<const QString *>(value.constData()));
    else
        bindValue(m_stmt, index, value);
}

void SqlStatement::bindText(int index, const QString &value)
{
    if (!m_stmt)
        return;
    // Long texts are rare: their UTF-8 is not kept.
    constexpr qsizetype kKeptUpTo = 64 * 1024;
    if (index < 1 || index > sqlite3_bind_parameter_count(m_stmt) || value.size() > kKeptUpTo) {
        const QByteArray utf8 = value.toUtf8();
        sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return;
    }
    if (m_texts.size() < std::size_t(index))
        m_texts.resize(std::size_t(index));
    QByteArray &utf8 = m_texts[std::size_t(index - 1)];
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    utf8.resize(encoder.requiredSpace(value.size()));
    char *end = encoder.appendToBuffer(utf8.data(), value);
    if (encoder.hasError())
        utf8 = value.toUtf8();   // what a text that is no whole UTF-16 becomes, as everywhere else
    else
        utf8.truncate(end - utf8.constData());
    sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
}

void SqlStatement::bindUtf8(int index, const QByteArray &utf8)
{
    // Read in place: nothing is copied and no reference is taken (a reference
    // would have this thread free, in the end, what a reading thread made).
    if (m_stmt)
        sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
}

void SqlStatement::bindInt(int index, qint64 value)
{
    if (m_stmt)
        sqlite3_bind_int64(m_stmt, index, value);
}

bool SqlStatement::exec()
{
    if (!m_stmt)
        return false;
    m_db->clearError();
    if (!sqlite3_stmt_readonly(m_stmt) && !m_db->beginIfNeeded(QString()))
        return false;
    int rc;
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
    }
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    if (rc != SQLITE_DONE) {
        m_db->setErrorFromDb(rc);
        return false;
    }
    return true;
}

bool SqlStatement::next()
{
    if (!m_stmt)
        return false;
    m_db->clearError();
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        m_db->setErrorFromDb(rc);
    return false;
}

QString SqlStatement::text(int column) const { return m_stmt ? columnText(m_stmt, column) : QString(); }
QByteArray SqlStatement::bytes(int column) const
{
    const auto *p = m_stmt ? reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column)) : nullptr;
    return p ? QByteArray(p, sqlite3_column_bytes(m_stmt, column)) : QByteArray();
}
QByteArrayView SqlStatement::view(int column) const
{
    const auto *p = m_stmt ? reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column)) : nullptr;
    return p ? QByteArrayView(p, sqlite3_column_bytes(m_stmt, column)) : QByteArrayView();
}
qint64 SqlStatement::integer(int column) const { return m_stmt ? sqlite3_column_int64(m_stmt, column) : 0; }
double SqlStatement::real(int column) const { return m_stmt ? sqlite3_column_double(m_stmt, column) : 0.0; }
bool SqlStatement::isNull(int column) const { return !m_stmt || sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
int SqlStatement::columnCount() const { return m_stmt ? sqlite3_column_count(m_stmt) : 0; }

void SqlStatement::reset()
{
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
}

// ---------------------------------------------------------------- the checkpoint

// Copies the write-ahead log into the library file on a thread and a
// connection of its own. A passive checkpoint waits for nobody: what a
// reader or the next write still needs stays in the log for the next round.
class SqlDatabase::Checkpointer {
public:
    Checkpointer(const QByteArray &path, qint64 sizeLimit)
        : m_path(path), m_sizeLimit(sizeLimit), m_thread([this] { work(); })
    {
    }
    ~Checkpointer()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    void request()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_requested;
        }
        m_changed.notify_all();
    }
    void waitUntilDone()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const quint64 wanted = m_requested;
        m_changed.wait(lock, [&] { return m_done >= wanted; });
    }

private:
    void work()
    {
        sqlite3 *db = nullptr;
        std::unique_lock<std::mutex> lock(m_mutex);
        // A log to be cut back that a reader still held is tried again after
        // a while, the waits growing, until it is cut or a commit asks anew.
        int retries = 0;
        for (;;) {
            const auto due = [this] { return m_stop || m_requested > m_done; };
            if (retries == 0 || retries > kCutRetries)
                m_changed.wait(lock, due);
            else
                m_changed.wait_for(lock, std::chrono::milliseconds(std::min(50 << std::min(retries, 8), 10000)), due);
            if (m_stop)
                break;
            const quint64 round = m_requested;
            lock.unlock();
            if (!db) {
                if (sqlite3_open_v2(m_path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
                    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
                    m_frameBytes = pageSize(db) + 24;   // a frame: its page and its header
                } else {
                    sqlite3_close(db);   // the next round tries again
                    db = nullptr;
                }
            }
            const bool asked = round > m_done;
            if (db && !copyAndCutBack(db))
                retries = asked ? 1 : retries + 1;
            else
                retries = 0;
            lock.lock();
            m_done = round;
            m_changed.notify_all();
        }
        lock.unlock();
        sqlite3_close_v2(db);   // never the last connection: the log stays for the owner's own close
    }

    static qint64 pageSize(sqlite3 *db)
    {
        sqlite3_stmt *st = nullptr;
        qint64 size = 4096;
        if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            size = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return size;
    }

    // The log's pages go into the file without waiting for anyone. A log
    // copied whole that is larger than the limit (a large transaction's) is
    // then cut to nothing: the copy is done, so this holds the writer's lock
    // only for the truncation, and it gives way (SQLite's own fallback to the
    // plain copy) to a writer or a reader still in the log. False when such a
    // log stays (to be tried again); the writer's journal_size_limit cuts it
    // back at its next commit in any case.
    bool copyAndCutBack(sqlite3 *db)
    {
        int frames = 0, copied = 0;
        if (sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, &frames, &copied) != SQLITE_OK)
            return true;
        if (m_sizeLimit < 0 || frames <= 0 || frames * m_frameBytes <= m_sizeLimit)
            return true;
        if (copied < frames)
            return false;
        return sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) == SQLITE_OK;
    }

    static constexpr int kCutRetries = 20;   // about two minutes of waits in all
    QByteArray m_path;
    qint64 m_sizeLimit;
    qint64 m_frameBytes = 4096 + 24;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    quint64 m_requested = 0;
    quint64 m_done = 0;
    bool m_stop = false;
    std::thread m_thread;   // last: it starts once the rest is made
};

// After each commit in write-ahead-log mode, with the log's size in pages:
// SQLite's own threshold for a checkpoint, done beside the connection.
int SqlDatabase::walCommitted(void *self, sqlite3 *, const char *, int pages)
{
    auto *db = static_cast<SqlDatabase *>(self);
    if (pages >= 1000) {
        if (!db->m_checkpointer)
            db->m_checkpointer = std::make_unique<Checkpointer>(db->m_path.toUtf8(), WriteAheadLogLimit::bytes());
        db->m_checkpointer->request();
    }
    return SQLITE_OK;
}

void SqlDatabase::waitForCheckpoint()
{
    if (m_checkpointer)
        m_checkpointer->waitUntilDone();
}

void SqlDatabase::stopCheckpointer() { m_checkpointer.reset(); }

// ---------------------------------------------------------------- SqlDatabase

SqlDatabase::SqlDatabase() : m_busyWaitMs(g_defaultBusyWaitMs) {}

void SqlDatabase::setDefaultBusyWait(int ms) { g_defaultBusyWaitMs = ms; }
int SqlDatabase::defaultBusyWait() { return g_defaultBusyWaitMs; }
void SqlDatabase::setSleeper(std::function<void(int)> sleeper) { g_sleeper = std::move(sleeper); }


// Waits in short sleeps; the time counted is the time slept, so a lock that
// stays gives up after busyWait() whatever else the machine does.
int SqlDatabase::busyHandler(void *self, int count)
{
    auto *db = static_cast<SqlDatabase *>(self);
    if (count == 0)
        db->m_waitedMs = 0;
    if (db->m_waitedMs >= db->m_busyWaitMs)
        return 0;
    const int step = std::min(kBusyStepMs, db->m_busyWaitMs - db->m_waitedMs);
    if (g_sleeper)
        g_sleeper(step);
    else
        QThread::msleep(step);
    db->m_waitedMs += step;
    return 1;
}

void SqlDatabase::configure(sqlite3 *db)
{
    sqlite3_busy_handler(db, &SqlDatabase::busyHandler, this);
}

// Write-ahead log: readers of the file (a backup, the sqlite3 shell) and this
// connection's saves never block one another; every commit is synced in full.
// A file another program is reading as it opens keeps its rollback journal
// this time (the switch needs the file to itself and does not wait for it).
void SqlDatabase::useWriteAheadLog(sqlite3 *db)
{
    const int wait = m_busyWaitMs;
    m_busyWaitMs = 0;
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    m_busyWaitMs = wait;
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    // A log left larger than the limit by a transaction is cut back to it
    // when this connection next commits after the log was copied whole.
    const qint64 limit = std::max<qint64>(WriteAheadLogLimit::bytes(), -1);
    sqlite3_exec(db, (QByteArray("PRAGMA journal_size_limit=") + QByteArray::number(limit)).constData(), nullptr, nullptr,
                 nullptr);
    // In place of SQLite's checkpoint at the end of a commit (a no-op in another journal mode).
    sqlite3_wal_hook(db, &SqlDatabase::walCommitted, this);
}

bool SqlDatabase::errorIsLock() const
{
    const int primary = m_errorCode & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool SqlDatabase::isReadOnly() const { return m_db && (m_readOnly || sqlite3_db_readonly(m_db, "main") == 1); }

SqlDatabase::Site SqlDatabase::siteOf(const QString &file)
{
    return g_siteProbe ? g_siteProbe(file) : lookAtSite(file);
}

bool SqlDatabase::isWriteAheadLogFile(const QString &file) { return headerSaysWal(file); }

void SqlDatabase::setSiteProbe(std::function<Site(const QString &)> probe) { g_siteProbe = std::move(probe); }

sqlite3 *SqlDatabase::openReader() const
{
    sqlite3 *db = nullptr;
    if (m_db && openConnection(m_path, true, m_immutable, &db) == SQLITE_OK)
        return db;
    sqlite3_close_v2(db);
    return nullptr;
}

QString SqlDatabase::writeProblem()
{
    clearError();
    if (!m_db)
        return QStringLiteral("The database is not connected.");
    if (m_site == Site::ReadOnlyFolder)
        return QStringLiteral("it is in a read-only folder");
    if (m_site == Site::ReadOnlyMedium)
        return QStringLiteral("it is in a read-only folder (its disk is mounted read-only)");
    if (sqlite3_db_readonly(m_db, "main") == 1)
        return QString::fromUtf8(sqlite3_errstr(SQLITE_READONLY));
    if (!sqlite3_get_autocommit(m_db))
        return QString();   // a write is under way already
    // Writing the header's own value back makes SQLite take the write lock
    // and create its journal beside the file, as every real change does.
    int rc = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        int version = 0;
        if (sqlite3_prepare_v2(m_db, "PRAGMA main.user_version", -1, &stmt, nullptr) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW)
            version = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        const QByteArray sql = "PRAGMA main.user_version=" + QByteArray::number(version);
        rc = sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr);
    }
    QString problem;
    if (rc != SQLITE_OK)
        problem = QString::fromUtf8(sqlite3_errmsg(m_db));
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_inTransaction = false;
    return problem;
}

SqlDatabase::~SqlDatabase() { close(); }

void SqlDatabase::clearError()
{
    m_errorCode = 0;
    m_errorMessage.clear();
}

void SqlDatabase::setError(int code, const QString &message)
{
    m_errorCode = code;
    m_errorMessage = message;
}

void SqlDatabase::setErrorFromDb(int code)
{
    setError(code ? code : SQLITE_ERROR,
             m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(code)));
}

bool SqlDatabase::createDatabaseFile()
{
    clearError();
    if (m_path.isEmpty() || QFileInfo::exists(m_path)) {
        setError(SQLITE_CANTOPEN, QStringLiteral("The database file already exists or has no name."));
        return false;
    }
    close();
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(m_path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        setError(rc, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        sqlite3_close(db);
        return false;
    }
    m_db = db;
    m_readOnly = false;
    m_immutable = false;
    m_site = Site::Writable;
    // A new library has pages of 16 KiB: a cache with its descriptions mostly
    // fits one, and a large import writes a quarter as many log frames.
    // (A library made before keeps its pages.)
    sqlite3_exec(m_db, "PRAGMA page_size=16384", nullptr, nullptr, nullptr);
    configure(m_db);
    useWriteAheadLog(m_db);
    return true;
}

int SqlDatabase::openFile(bool readOnly, bool immutable, sqlite3 **db)
{
    int rc = openConnection(m_path, readOnly, immutable, db);
    if (rc == SQLITE_OK) {
        configure(*db);
        // A foreign file opens fine and only fails at its first read: read now.
        rc = sqlite3_exec(*db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    return rc;
}

bool SqlDatabase::connect(bool readOnly, Journal journal) { return connectAt(siteOf(m_path), readOnly, journal); }

bool SqlDatabase::reconnect(bool readOnly, Journal journal) { return connectAt(m_site, readOnly, journal); }

bool SqlDatabase::connectAt(Site site, bool readOnly, Journal journal)
{
    clearError();
    if (m_db)
        close();
    m_site = site;
    const bool siteReadOnly = m_site != Site::Writable;
    readOnly = readOnly || siteReadOnly;
    // Nobody writes a read-only medium: its file is read as it is, unless a
    // log left beside it holds saves (read with the file when SQLite can).
    // In a folder that takes no file, a file in write-ahead-log mode is read
    // so when no index of its log lies there already.
    bool immutable = m_site == Site::ReadOnlyMedium ? QFileInfo(m_path + QStringLiteral("-wal")).size() == 0
                     : m_site == Site::ReadOnlyFolder
                         ? headerSaysWal(m_path) && !QFileInfo::exists(m_path + QStringLiteral("-shm"))
                         : false;
    sqlite3 *db = nullptr;
    int rc = openFile(readOnly, immutable, &db);
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    if (rc != SQLITE_OK && siteReadOnly && !immutable
        && ((extended & 0xff) == SQLITE_CANTOPEN || (extended & 0xff) == SQLITE_READONLY)
        && extended != SQLITE_READONLY_ROLLBACK) {
        // The log and its index beside the file cannot be used there: the file as it is.
        sqlite3_close(db);
        db = nullptr;
        immutable = true;
        rc = openFile(true, true, &db);
    }
    if (rc != SQLITE_OK) {
        setError(rc, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        sqlite3_close(db);
        return false;
    }
    m_db = db;
    m_readOnly = readOnly;
    m_immutable = immutable;
    if (!readOnly && sqlite3_db_readonly(db, "main") != 1 && journal == Journal::WriteAheadLog)
        useWriteAheadLog(db);
    else
        sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    return true;
}

void SqlDatabase::useWriteAheadLog()
{
    if (m_db && !isReadOnly())
        useWriteAheadLog(m_db);
}

void SqlDatabase::detachAll()
{
    for (RecordSet *rs : m_openRecordSets)
        rs->detach();
    m_openRecordSets.clear();
    for (SqlStatement *st : m_openStatements)
        st->detach();
    m_openStatements.clear();
}

void SqlDatabase::borrow(sqlite3 *handle)
{
    close();
    clearError();
    m_db = handle;
    m_borrowed = handle != nullptr;
    m_readOnly = true;
}

void SqlDatabase::close()
{
    if (!m_db)
        return;
    detachAll();
    if (m_borrowed) {
        m_db = nullptr;
        m_borrowed = false;
        m_readOnly = false;
        return;
    }
    if (!commit() && !sqlite3_get_autocommit(m_db)) {
        const int code = m_errorCode;
        const QString message = m_errorMessage;
        rollback();
        setError(code, message);
    }
    // The log's pages go into the file, so the library is one file again once
    // the last connection has gone (SQLite then removes the log and its index).
    stopCheckpointer();
    if (!isReadOnly()) {
        const int code = m_errorCode;
        const QString message = m_errorMessage;
        const int wait = m_busyWaitMs;
        m_busyWaitMs = 0;
        sqlite3_exec(m_db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        m_busyWaitMs = wait;
        m_errorCode = code;
        m_errorMessage = message;
    }
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_inTransaction = false;
    m_immutable = false;
}

namespace {

QByteArray quotedName(const QString &name)
{
    return '"' + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")).toUtf8() + '"';
}

// Runs one statement with the text bound to ?1 (a file name); SQLite's result.
int runWithText(sqlite3 *db, const char *sql, const QString &text)
{
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(stmt, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW)
            rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
}

} // namespace

bool SqlDatabase::moveTo(const QString &path, FileUse use, const std::function<QString()> &between)
{
    clearError();
    if (!m_db || m_borrowed) {
        setError(SQLITE_MISUSE, QStringLiteral("The database is not connected."));
        return false;
    }
    if (!commit())
        return false;
    // The temporary tables, by name with the statement that made them.
    std::vector<std::pair<QString, QByteArray>> temps;
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, "select name, sql from temp.sqlite_master where type='table' and sql is not null "
                                     "order by rowid", -1, &stmt, nullptr) == SQLITE_OK)
            while (sqlite3_step(stmt) == SQLITE_ROW)
                temps.emplace_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))),
                                   QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1))));
        sqlite3_finalize(stmt);
    }
    // Copied through a file beside the new one (made empty here: the
    // connection makes no new file of its own).
    const QString carry = path + QStringLiteral("-carry");
    QString carryFailed;
    const auto attachCarry = [&carry](sqlite3 *db) {
        if (runWithText(db, "attach ?1 as tv_carry", carry) != SQLITE_OK)
            return false;
        // A file for the moment: nothing of it needs to outlive a crash.
        sqlite3_exec(db, "PRAGMA tv_carry.journal_mode=OFF; PRAGMA tv_carry.synchronous=OFF", nullptr, nullptr, nullptr);
        return true;
    };
    const auto carryFailure = [&carryFailed](sqlite3 *db) {
        carryFailed = QStringLiteral("the temporary tables could not be carried over: ")
                      + QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_exec(db, "detach tv_carry", nullptr, nullptr, nullptr);
    };
    if (!temps.empty()) {
        QFile::remove(carry);
        QFile made(carry);
        if (!made.open(QIODevice::WriteOnly) || !attachCarry(m_db)) {
            carryFailed = QStringLiteral("the temporary tables could not be carried over: ") + made.errorString();
        } else {
            for (const auto &[name, sql] : temps) {
                const QByteArray q = quotedName(name);
                if (sqlite3_exec(m_db, "create table tv_carry." + q + " as select * from temp." + q + " order by rowid",
                                 nullptr, nullptr, nullptr) != SQLITE_OK) {
                    carryFailure(m_db);
                    break;
                }
            }
            if (carryFailed.isEmpty())
                sqlite3_exec(m_db, "detach tv_carry", nullptr, nullptr, nullptr);
        }
    }
    close();
    QString betweenFailed;
    if (between)
        betweenFailed = between();
    m_path = path;
    if (!connect(false, use == FileUse::Scratch ? Journal::AsItIs : Journal::WriteAheadLog)) {
        QFile::remove(carry);
        return false;
    }
    if (use == FileUse::Scratch) {
        sqlite3_exec(m_db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "PRAGMA journal_mode=MEMORY", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    }
    if (!temps.empty() && carryFailed.isEmpty()) {
        if (!attachCarry(m_db)) {
            carryFailure(m_db);
        } else {
            for (const auto &[name, sql] : temps) {
                // Kept as "CREATE TABLE name(...)": made again among the temporary ones.
                QByteArray make = sql;
                if (make.startsWith("CREATE TABLE"))
                    make.insert(6, " TEMP");
                const QByteArray q = quotedName(name);
                if (sqlite3_exec(m_db, make.constData(), nullptr, nullptr, nullptr) != SQLITE_OK
                    || sqlite3_exec(m_db, "insert into temp." + q + " select * from tv_carry." + q + " order by rowid",
                                    nullptr, nullptr, nullptr) != SQLITE_OK) {
                    carryFailure(m_db);
                    break;
                }
            }
            if (carryFailed.isEmpty())
                sqlite3_exec(m_db, "detach tv_carry", nullptr, nullptr, nullptr);
        }
    }
    QFile::remove(carry);
    if (!betweenFailed.isEmpty() || !carryFailed.isEmpty()) {
        setError(SQLITE_IOERR, !betweenFailed.isEmpty() ? betweenFailed : carryFailed);
        return false;
    }
    return true;
}

bool SqlDatabase::beginIfNeeded(const QString &sql)
{
    if (!m_db)
        return false;
    if (!sql.isEmpty() && isVacuum(sql))
        return commit();   // VACUUM runs outside any transaction
    if (!sqlite3_get_autocommit(m_db))
        return true;
    const int rc = sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        setErrorFromDb(rc);
        return false;
    }
    m_inTransaction = true;
    return true;
}

bool SqlDatabase::executeEach(const QStringList &statements, QString *error)
{
    for (const QString &sql : statements) {
        execute(sql);
        if (this->error()) {
            if (error)
                *error = errorMessage();
            return false;
        }
    }
    return true;
}

bool SqlDatabase::commitOrRollBack(bool done, const QString &reason, QString *error)
{
    QString why = reason;
    if (done && !tryCommit()) {
        why = errorMessage();
        done = false;
    }
    if (done)
        return true;
    if (inTransaction())
        rollback();
    if (error)
        *error = why;
    return false;
}

void SqlDatabase::execute(const QString &sql)
{
    clearError();
    if (!m_db) {
        setError(SQLITE_MISUSE, QStringLiteral("The database is not connected."));
        return;
    }
    const QByteArray utf8 = sql.toUtf8();
    const char *p = utf8.constData();
    const char *end = p + utf8.size();
    while (p < end) {
        sqlite3_stmt *stmt = nullptr;
        const char *tail = nullptr;
        int rc = sqlite3_prepare_v2(m_db, p, int(end - p), &stmt, &tail);
        if (rc != SQLITE_OK) {
            setErrorFromDb(rc);
            return;
        }
        if (!stmt) // blank text or a comment
            break;
        const QString one = QString::fromUtf8(p, int(tail - p));
        if (!sqlite3_stmt_readonly(stmt) && !beginIfNeeded(one)) {
            sqlite3_finalize(stmt);
            return;
        }
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) {
            setErrorFromDb(rc);
            return;
        }
        m_inTransaction = !sqlite3_get_autocommit(m_db);
        p = tail;
    }
}

std::unique_ptr<RecordSet> SqlDatabase::select(const QString &sql)
{
    clearError();
    sqlite3_stmt *stmt = nullptr;
    if (!m_db) {
        setError(SQLITE_MISUSE, QStringLiteral("The database is not connected."));
    } else {
        const int rc = sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr);
        if (rc != SQLITE_OK) {
            setErrorFromDb(rc);
            stmt = nullptr;
        } else if (stmt && !sqlite3_stmt_readonly(stmt) && !beginIfNeeded(sql)) {
            sqlite3_finalize(stmt);
            stmt = nullptr;
        }
    }
    return std::unique_ptr<RecordSet>(new RecordSet(this, stmt, sql));
}

void SqlDatabase::insertRecord(const QString &table, const DatabaseRecord &rec)
{
    QStringList cols, marks;
    for (const QString &n : rec.names()) {
        cols << QLatin1Char('"') + QString(n).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    auto stmt = prepare(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                            .arg(QString(table).replace(QLatin1Char('"'), QLatin1String("\"\"")),
                                 cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    if (!stmt->isValid())
        return;
    for (int i = 0; i < rec.values().size(); ++i)
        stmt->bind(i + 1, rec.values()[i]);
    stmt->exec();
}

std::unique_ptr<SqlStatement> SqlDatabase::prepare(const QString &sql)
{
    clearError();
    std::unique_ptr<SqlStatement> s(new SqlStatement);
    s->m_db = this;
    if (!m_db) {
        setError(SQLITE_MISUSE, QStringLiteral("The database is not connected."));
        return s;
    }
    const int rc = sqlite3_prepare_v3(m_db, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT,
                                      &s->m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        setErrorFromDb(rc);
        s->m_stmt = nullptr;
    }
    if (s->m_stmt)
        attach(s.get());
    return s;
}

bool SqlDatabase::commit()
{
    clearError();
    if (!m_db || sqlite3_get_autocommit(m_db)) {
        m_inTransaction = false;
        return true;
    }
    const int rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        setErrorFromDb(rc);
    m_inTransaction = !sqlite3_get_autocommit(m_db);
    return rc == SQLITE_OK;
}

bool SqlDatabase::tryCommit()
{
    const int wait = m_busyWaitMs;
    m_busyWaitMs = 0;
    const bool ok = commit();
    m_busyWaitMs = wait;
    return ok;
}

bool SqlDatabase::rollback()
{
    clearError();
    if (!m_db || sqlite3_get_autocommit(m_db)) {
        m_inTransaction = false;
        return true;
    }
    const int rc = sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        setErrorFromDb(rc);
    m_inTransaction = !sqlite3_get_autocommit(m_db);
    return rc == SQLITE_OK;
}

qint64 SqlDatabase::lastInsertRowId() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }
int SqlDatabase::changes() const { return m_db ? sqlite3_changes(m_db) : 0; }

// ---------------------------------------------------------------- RecordSet

RecordSet::RecordSet(SqlDatabase *db, sqlite3_stmt *stmt, const QString &sql)
    : m_db(db), m_stmt(stmt), m_sql(sql)
{
    if (!m_stmt)
        return;
    m_db->attach(this);
    const int n = sqlite3_column_count(m_stmt);
    for (int i = 0; i < n; ++i)
        m_columns << QString::fromUtf8(sqlite3_column_name(m_stmt, i));
    m_eof = false;
    step();
}

RecordSet::~RecordSet()
{
    if (m_stmt) {
        sqlite3_finalize(m_stmt);
        m_db->release(this);
    }
}

void RecordSet::detach()
{
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_eof = true;
}

void RecordSet::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return;
    m_eof = true;
    if (rc != SQLITE_DONE)
        m_db->setErrorFromDb(rc);
}

void RecordSet::moveNext()
{
    if (!m_eof)
        step();
}

int RecordSet::recordCount()
{
    if (m_count >= 0)
        return m_count;
    if (!m_stmt || !m_db->handle())
        return m_count = 0;
    // Counted by a second run of the same query, so the rows need not be held in memory.
    sqlite3_stmt *counter = nullptr;
    const QString countSql = QStringLiteral("SELECT count(*) FROM (") + trimmedStatement(m_sql) + QLatin1Char(')');
    if (sqlite3_prepare_v2(m_db->handle(), countSql.toUtf8().constData(), -1, &counter, nullptr) == SQLITE_OK
        && sqlite3_step(counter) == SQLITE_ROW) {
        m_count = sqlite3_column_int(counter, 0);
    } else {
        sqlite3_finalize(counter);
        counter = nullptr;
        m_count = 0;
        if (sqlite3_prepare_v2(m_db->handle(), m_sql.toUtf8().constData(), -1, &counter, nullptr) == SQLITE_OK)
            while (sqlite3_step(counter) == SQLITE_ROW)
                ++m_count;
    }
    sqlite3_finalize(counter);
    return m_count;
}

QString RecordSet::columnName(int index) const { return m_columns.value(index - 1); }

int RecordSet::columnIndex(const QString &name) const
{
    // Names of another length never match (the comparison folds the case
    // of each character alone), and the test of the length is all most take.
    const qsizetype size = name.size();
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].size() == size && m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant RecordSet::columnValue(int i) const
{
    if (m_eof || i < 0 || i >= m_columns.size())
        return QVariant();
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, i));
    default:
        return QVariant(columnText(m_stmt, i));
    }
}

QString RecordSet::field(const QString &name) const
{
    const int i = columnIndex(name);
    if (m_eof || i < 0)
        return QString();
    return columnText(m_stmt, i);
}

QString RecordSet::idxField(int index) const
{
    if (m_eof || index < 1 || index > m_columns.size())
        return QString();
    return columnText(m_stmt, index - 1);
}

QByteArrayView RecordSet::idxFieldUtf8(int index) const
{
    if (m_eof || index < 1 || index > m_columns.size())
        return QByteArrayView();
    // Through the column's value: one lock of the connection for the text and
    // its length (the connection is only ever used from one thread).
    sqlite3_value *v = sqlite3_column_value(m_stmt, index - 1);
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    if (!p)
        return QByteArrayView();
    return QByteArrayView(p, sqlite3_value_bytes(v));
}

QVariant RecordSet::value(const QString &name) const { return columnValue(columnIndex(name)); }

bool RecordSet::isNull(const QString &name) const
{
    const int i = columnIndex(name);
    return m_eof || i < 0 || sqlite3_column_type(m_stmt, i) == SQLITE_NULL;
}
