#include "core/Library.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include "core/database/DatabaseFiles.h"
#include "core/database/DueIndexes.h"
#include "core/database/LibraryLock.h"
#include "core/database/tvDatabase.h"

Library::Library(const QString &path, std::unique_ptr<SqlDatabase> connection, const LibrarySettings &settings)
    : LibraryHandle(std::move(connection), settings), m_path(path)
{
}

Library::~Library()
{
    // The import job goes first: it may still hold statements of the connection.
    delete m_import;
    m_import = nullptr;
    // So does the work reading the library on a connection of its own (an
    // import's undo record) and any other that works on it: the connection closes.
    emit closing();
    closeConnection();
    m_lock.reset();
}

std::unique_ptr<Library> Library::adopt(std::unique_ptr<SqlDatabase> connection, const LibrarySettings &settings)
{
    if (!connection)
        return nullptr;
    const QString path = connection->databaseFile();
    return std::unique_ptr<Library>(new Library(path, std::move(connection), settings));
}


QString Library::firstImportFile(const QString &libraryFile) { return DatabaseFiles::firstImportFile(libraryFile); }

namespace {

// Syncs the file (or folder) at `path` to its disk; empty, else the reason.
QString syncToDisk(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    return synced ? QString() : QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

bool Library::beginFirstImport(QString *reason)
{
    SqlDatabase &db = connection();
    const auto refuse = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (m_inFirstImport)
        return refuse(QStringLiteral("a first import is under way"));
    if (isReadOnly() || m_path.isEmpty() || db.databaseFile() != m_path || !QFileInfo(m_path).isFile()
        || db.site() != SqlDatabase::Site::Writable)
        return refuse(QStringLiteral("the library has no file of its own to be written"));
    if (!db.commit())
        return refuse(db.errorMessage());
    const QString scratch = firstImportFile(m_path);
    QFile::remove(scratch);
    // The library as it is, into the new file (VACUUM INTO writes it whole, in one go).
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db.handle(), "VACUUM INTO ?1", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray name = scratch.toUtf8();
        sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(stmt);
    }
    const QString failure = QString::fromUtf8(sqlite3_errmsg(db.handle()));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        QFile::remove(scratch);
        return refuse(failure);
    }
    if (!db.moveTo(scratch, SqlDatabase::FileUse::Scratch)) {
        const QString why = db.errorMessage();
        // Back on the library, whatever became of the move.
        if (db.databaseFile() != m_path || !db.isConnected())
            db.moveTo(m_path, SqlDatabase::FileUse::Library) || (db.setDatabaseFile(m_path), db.connect());
        QFile::remove(scratch);
        return refuse(why);
    }
    m_inFirstImport = true;
    return true;
}

bool Library::endFirstImport(bool keep, QString *reason)
{
    if (!m_inFirstImport)
        return true;
    m_inFirstImport = false;
    SqlDatabase &db = connection();
    const QString scratch = firstImportFile(m_path);
    if (keep && !db.commit()) {
        if (reason)
            *reason = db.errorMessage();
        keep = false;
    }
    const QString library = m_path;
    bool placed = false;
    const auto place = [&]() -> QString {
        if (!keep)
            return QString();
        // Synced before it takes the name: after the rename the library is the new file, whole.
        QString why = syncToDisk(scratch);
        if (!why.isEmpty())
            return why;
        // The library's log and its index belong to the file that goes: none may meet the new one.
        for (const char *companion : {"-wal", "-shm"})
            if (QFileInfo::exists(library + QLatin1String(companion)) && !QFile::remove(library + QLatin1String(companion)))
                return QStringLiteral("the file %1 cannot be removed").arg(library + QLatin1String(companion));
        if (std::rename(QFile::encodeName(scratch).constData(), QFile::encodeName(library).constData()) != 0)
            return QString::fromLocal8Bit(std::strerror(errno));
        placed = true;
        return syncToDisk(QFileInfo(library).absolutePath());
    };
    bool moved = db.moveTo(library, SqlDatabase::FileUse::Library, place);
    if (!moved && !db.isConnected()) {
        db.setDatabaseFile(library);
        db.connect();
    }
    if (placed && m_lock)
        m_lock->fileReplaced();
    QFile::remove(scratch);
    if (keep && !placed) {
        if (reason && reason->isEmpty())
            *reason = db.errorMessage();
        return false;
    }
    return keep ? true : moved;
}

namespace {

// A problem of opening the library `name`, with what is said of it.
Library::Opened refused(Library::Problem problem, const QString &name, const QString &reason)
{
    using Problem = Library::Problem;
    Library::Opened out;
    out.problem = problem;
    out.reason = reason;
    switch (problem) {
    case Problem::HeldElsewhere:
        out.text = QCoreApplication::translate("Library", "The library \"%1\" is open in another Trovella.").arg(name);
        out.explanation = QCoreApplication::translate("Library", "Two programs writing one library would lose each other's changes. "
                                         "You can open it for reading only here.");
        break;
    case Problem::CannotMake:
        out.text = QCoreApplication::translate("Library", "The library \"%1\" cannot be made: %2").arg(name, reason);
        out.explanation = QCoreApplication::translate("Library", "You can choose another library.");
        break;
    case Problem::Unwritable:
        out.text = tvDatabase::cannotBeWritten(name, reason, false);
        out.explanation = QCoreApplication::translate("tvDatabase", tvDatabase::kUnwritableExplanation.toUtf8().constData());
        break;
    case Problem::Failed:
        out.text = QCoreApplication::translate("Library", "Database Connection Error:\n") + reason;
        break;
    default:   // Missing, NotALibrary, Damaged (Lacking is made by lackingLibrary)
        out.text = tvDatabase::cannotBeOpened(name, reason);
        out.explanation = QCoreApplication::translate("tvDatabase", tvDatabase::kDamagedExplanation.toUtf8().constData());
        break;
    }
    return out;
}

// A library that lacks tables or columns the program needs (`lacking`, see
// lackingParts): it stays as it is.
Library::Opened lackingLibrary(const QString &name, const QStringList &lacking, bool readOnly)
{
    Library::Opened out;
    out.problem = Library::Problem::Lacking;
    out.lacking = lacking;
    out.reason = QCoreApplication::translate("Library", "it lacks ") + lacking.join(QStringLiteral("; ")) + QLatin1Char('.');
    out.text = tvDatabase::cannotBeOpened(name, out.reason);
    out.explanation = (readOnly ? QCoreApplication::translate("Library", "The library can only be read, so nothing can be added to it; ")
                                : QCoreApplication::translate("Library", "The file is from an older or another program; "))
                      + QCoreApplication::translate("Library", "it stays as it is. You can choose another library or make a new one.");
    return out;
}

// What a connection that failed to open or read the file says of it.
Library::Problem problemOfFailure(const SqlDatabase &conn)
{
    if ((conn.errorCode() & 0xff) == SQLITE_NOTADB)
        return Library::Problem::NotALibrary;
    if (conn.errorIsLock())
        return Library::Problem::Unwritable;
    return Library::Problem::Damaged;
}

} // namespace

Library::Opened Library::open(const QString &path, const LibrarySettings &settings, const OpenOptions &options)
{
    using namespace tvDatabase;
    const QString &name = settings.name;
    const bool exists = QFileInfo::exists(path);
    if (!exists && !options.create)
        return refused(Problem::Missing, name, QStringLiteral("there is no file ") + path + QLatin1Char('.'));

    // Another Trovella writing the library is found before anything is opened.
    // The library this one replaces hands its mark over when its file is opened again.
    Library *open = options.replacing;
    const bool markHeldHere = !options.readOnly && open && open->m_lock && open->m_lock->libraryFile() == path;
    // An open library's file under a new name (renamed while its
    // connection was closed): its lock goes, and is taken under the new name.
    if (!options.readOnly && !markHeldHere && open && open->m_lock && !open->connection().isConnected()
        && open->m_lock->holdsFile(path))
        open->m_lock.reset();
    std::unique_ptr<LibraryLock> lock;
    if (!options.readOnly && !markHeldHere) {
        lock = std::make_unique<LibraryLock>(path);
        if (lock->take() == LibraryLock::State::HeldElsewhere)
            return refused(Problem::HeldElsewhere, name, QString());
    }

    // What a first import that never ended (the program stopped dead) left beside the library.
    if (!options.readOnly && (lock || markHeldHere) && exists)
        QFile::remove(firstImportFile(path));

    // (Declared after the lock: the connection is closed before the lock goes.)
    auto fresh = std::make_unique<SqlDatabase>();
    fresh->setDatabaseFile(path);
    bool made = false;
    if (!exists && !options.readOnly) {
        if (!fresh->createDatabaseFile()) {
            const QString reason = SqlDatabase::siteOf(path) == SqlDatabase::Site::Writable
                                       ? fresh->errorMessage()
                                       : QStringLiteral("it would be in a read-only folder");
            return refused(Problem::CannotMake, name, reason);
        }
        made = true;
        if (lock)
            lock->take();   // the file's own lock, now that it is there
    }

    // The file is judged first, before anything is written to it: a file that
    // is no library (another program's database among them) is said, and
    // stays as it is. An empty one (no table at all) is made a library. The
    // connection only reads; one in the write-ahead-log mode already may be
    // one that writes (it writes nothing before it is judged), so that SQLite
    // takes away the log and its index it makes beside the file when it closes.
    const bool judgedWritable = !options.readOnly && SqlDatabase::isWriteAheadLogFile(path);
    if (!fresh->connect(!judgedWritable, SqlDatabase::Journal::AsItIs))
        return refused(problemOfFailure(*fresh), name, fresh->errorMessage());
    int tables = 0;
    bool hasWaypoints = false;
    for (auto rs = fresh->select(QStringLiteral("select name from sqlite_master where type = 'table'")); !rs->eof();
         rs->moveNext()) {
        ++tables;
        hasWaypoints = hasWaypoints || rs->idxField(1).compare(QLatin1String("waypoints"), Qt::CaseInsensitive) == 0;
    }
    if (fresh->error())
        return refused(problemOfFailure(*fresh), name, fresh->errorMessage());
    if (tables > 0 && !hasWaypoints)
        return refused(Problem::NotALibrary, name, QStringLiteral("it holds another program's tables, not a library's."));

    // A library to be written is opened so, in the journal mode its file has
    // until it is known that it can be written.
    if (!options.readOnly) {
        if (!judgedWritable && !fresh->reconnect(false, SqlDatabase::Journal::AsItIs))
            return refused(problemOfFailure(*fresh), name, fresh->errorMessage());
        const QString problem = options.noWait ? writeProblemNow(*fresh) : fresh->writeProblem();
        if (!problem.isEmpty()) {
            Opened out = refused(Problem::Unwritable, name, problem);
            out.site = fresh->site();
            return out;
        }
    }
    // A library that lacks what the program reads and writes (an old or a
    // foreign file) is said once, before anything is added to it.
    const std::optional<QStringList> lacking = lackingParts(*fresh, !fresh->isReadOnly());
    if (!lacking && isDamage(fresh->errorCode()))
        return refused(Problem::Damaged, name, fresh->errorMessage());
    if (lacking && !lacking->isEmpty())
        return lackingLibrary(name, *lacking, fresh->isReadOnly());
    Opened out;
    out.made = made;
    QStringList due;
    if (!fresh->isReadOnly()) {
        fresh->useWriteAheadLog();
        out.prepared = createDBtables(*fresh);
        // An earlier library with caches gets the indexes it lacks after it
        // opened, with the window up (DueIndexes); without caches they are
        // made at once, as quickly as on a new library.
        if (DueIndexes::later() && !made) {
            due = missingIndexes(*fresh);
            if (!due.isEmpty() && fresh->select(QStringLiteral("select 1 from waypoints limit 1"))->eof())
                due.clear();
        }
        createIndexes(*fresh, due);
    }
    out.library.reset(new Library(path, std::move(fresh), settings));
    if (!due.isEmpty())
        new DueIndexes(out.library.get(), due);
    // The mark goes with the library: kept when it is open for writing.
    if (!out.library->isReadOnly())
        out.library->m_lock = markHeldHere ? std::move(open->m_lock) : std::move(lock);
    return out;
}
