#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class RecordSet;

// A column-name -> value collection that is inserted into a table in one step.
class DatabaseRecord {
public:
    void setColumn(const QString &name, const QVariant &value);
    QVariant column(const QString &name) const;   // names compared ignoring case
    bool has(const QString &name) const;
    const QStringList &names() const { return m_names; }
    const QVector<QVariant> &values() const { return m_values; }
    void clear();
    // Makes the UTF-8 of the texts now (on another thread, say), so that storing
    // the record does not convert them; a column set afterwards has none.
    void makeUtf8();
    // The UTF-8 of the value at a position (from 0) that makeUtf8() made; null when there is none.
    const QByteArray *utf8At(int position) const;

private:
    int indexOf(const QString &name) const;
    QStringList m_names;
    QVector<QVariant> m_values;
    QVector<QByteArray> m_utf8;   // by position, while m_madeUtf8 says so
    QVector<bool> m_madeUtf8;
};

// A prepared statement that can be run many times with new bound values.
class SqlStatement {
public:
    SqlStatement() = default;
    ~SqlStatement();
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    bool isValid() const { return m_stmt != nullptr; }
    void bind(int index, const QVariant &value);   // 1-based
    void bindText(int index, const QString &value);
    // Binds a text that is UTF-8 already, read where it is: the bytes must stay
    // as they are until exec() has run (which clears the bindings).
    void bindUtf8(int index, const QByteArray &utf8);
    void bindInt(int index, qint64 value);
    // Runs a statement that returns no rows; false on error (the connection keeps the message).
    bool exec();
    // Steps a SELECT: true while a row is available.
    bool next();
    QString text(int column) const;                // 0-based
    QByteArray bytes(int column) const;            // the text as SQLite stores it (UTF-8)
    // The same, read where SQLite keeps it: valid until the next step or reset.
    QByteArrayView view(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    bool isNull(int column) const;
    int columnCount() const;
    void reset();

private:
    friend class SqlDatabase;
    void detach();   // the connection closed: the statement is gone
    class SqlDatabase *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    // The UTF-8 of the texts bound, one buffer a parameter, kept and reused
    // from one run to the next (SQLite reads them in place).
    std::vector<QByteArray> m_texts;
};

// The one connection to an SQLite file as the program expects it:
// changes gather in a transaction (begun lazily) until commit(); rollback()
// undoes them; errors are read back as a flag, a code and a message.
//
// The file runs in SQLite's write-ahead-log mode with full synchronous
// commits: another program reading it never blocks a save, and closing the
// connection checkpoints the log, so the library is one file again. A file
// in a folder that takes no new file, or on a read-only medium, is only read
// (see site()).
// A commit is saved once its log is synced; copying the log into the file
// (the checkpoint, once the log holds 1000 pages or more) runs beside the
// connection's thread on a connection of its own, so a large save (an
// import) does not wait for it.
// While another program writes the file, a statement waits for it in short
// sleeps up to busyWait() milliseconds in all, then fails with SQLite's
// "database is locked"; a commit that fails so keeps its transaction, so it
// can be tried again.
class SqlDatabase {
public:
    SqlDatabase();
    ~SqlDatabase();   // commits what is pending, then closes
    SqlDatabase(const SqlDatabase &) = delete;
    SqlDatabase &operator=(const SqlDatabase &) = delete;

    void setDatabaseFile(const QString &path) { m_path = path; }
    QString databaseFile() const { return m_path; }

    // Creates a new empty database file (and connects to it). False when it exists or cannot be made.
    bool createDatabaseFile();
    // What connect() does with the journal mode of a file it may write.
    enum class Journal {
        WriteAheadLog,   // switched to the write-ahead log at once
        AsItIs,          // left as the file's header says (switch later with useWriteAheadLog)
    };
    // Opens the file; also checks that it really is an SQLite database, so a
    // foreign file never counts as connected and nothing is written into it.
    // `readOnly` opens the file for reading only: every write then fails.
    bool connect(bool readOnly = false, Journal journal = Journal::WriteAheadLog);
    // Opens the file again as connect() does, at the site the last connect
    // found (no new look at it): a file judged on a connection that only
    // reads, then opened to be written.
    bool reconnect(bool readOnly, Journal journal);
    // How a file opened by moveTo is written.
    enum class FileUse {
        Library,   // as connect() opens it: the write-ahead log, every commit synced
        Scratch,   // a file of the program's own that nobody else reads (a first
                   // import's): held alone, its journal in memory, nothing synced;
                   // a crash leaves it unusable, so it is thrown away then
    };
    // Closes the file (its changes committed) and opens `path` in its place,
    // this same object: statements and record sets of the file before are
    // ended as on a close. The connection's temporary tables come along with
    // their rows in their order (copied through a file beside `path`).
    // `between`, when given, runs once the first file is closed and before
    // `path` is opened (a rename); its failure is said in the error, and
    // `path` is opened all the same. False (the reason in the error) when the
    // first file's changes could not be committed (the connection stays on
    // it), when `path` could not be opened (not connected then), when
    // `between` failed, or when the temporary tables could not come along
    // (the connection is on `path` all the same).
    bool moveTo(const QString &path, FileUse use, const std::function<QString()> &between = {});
    // Switches a connection that may write to the write-ahead log (after
    // connect with Journal::AsItIs, once the file is known to be the program's).
    void useWriteAheadLog();
    bool isConnected() const { return m_db != nullptr; }
    // Reads through a connection opened elsewhere (one of ReadConnections, on
    // a thread of its own) that stays its opener's: close() lets it go with
    // nothing committed, copied or closed.
    void borrow(sqlite3 *handle);
    // Commits first; a commit that fails leaves the changes out (error() tells).
    void close();
    // True when the connection can only read (opened so, or the file is write protected).
    bool isReadOnly() const;
    // Tries a write of the file and undoes it at once: empty when the file
    // can be written, else the reason (a read-only folder, else SQLite's: a
    // read-only file, a lock another program holds). Only on a connection
    // with nothing pending.
    QString writeProblem();

    // Where a file lies: in a folder that takes new files, in one that does
    // not (SQLite makes its log and the log's index beside the file), or on a
    // medium mounted read-only.
    enum class Site { Writable, ReadOnlyFolder, ReadOnlyMedium };
    // The site of the file as connect() found it. A file whose site is not
    // writable is opened for reading only, in the journal mode its header
    // says (never switched): where SQLite could make no index of the log
    // beside it, or nobody can write the medium, the file is read as one
    // that does not change (SQLite's immutable open), so nothing is made
    // beside it.
    Site site() const { return m_site; }
    // The connection reads the file as one that nobody changes.
    bool isImmutable() const { return m_immutable; }
    // Another connection that reads the file the way this one does (as one
    // that does not change when this one does); null when it cannot be opened.
    sqlite3 *openReader() const;
    // The site of a file, found by the probe tests may put in place (null
    // restores the look at the file system).
    static Site siteOf(const QString &file);
    // The file's header says that it runs with a write-ahead log.
    static bool isWriteAheadLogFile(const QString &file);
    static void setSiteProbe(std::function<Site(const QString &file)> probe);

    // Runs one or more statements that return no rows.
    void execute(const QString &sql);
    // Runs each statement in turn until one fails; its reason in `error`.
    bool executeEach(const QStringList &statements, QString *error);
    // Ends the transaction under way: commits it when `done` (not waiting for
    // another program's lock), else, or when that fails, rolls it back with
    // `reason` (or the commit's) in `error`. Whether it was committed.
    bool commitOrRollBack(bool done, const QString &reason, QString *error);
    // Runs a query; never returns null. Check error() afterwards.
    std::unique_ptr<RecordSet> select(const QString &sql);
    // Inserts the record's columns into the table as bound values.
    void insertRecord(const QString &table, const DatabaseRecord &rec);
    // A statement for repeated use; invalid (and error() set) when it does not compile.
    std::unique_ptr<SqlStatement> prepare(const QString &sql);

    // Begins the transaction now instead of at the first change: the reads
    // that follow share one snapshot and take the file's lock once, not one
    // statement at a time. commit() or rollback() ends it as any other.
    bool begin() { return beginIfNeeded(QString()); }
    // True when nothing is pending afterwards. A failed commit keeps its
    // transaction when SQLite kept it (a lock: try again later), else the
    // changes are gone and inTransaction() is false.
    bool commit();
    // A commit that does not wait for a lock another program holds: on a
    // lock it fails at once and keeps the transaction.
    bool tryCommit();
    bool rollback();
    bool inTransaction() const { return m_inTransaction; }
    // The transaction under way is one piece of work carried out a step at a
    // time (an undo of many rows): until it ends, what would save the
    // changes pending in passing (a list read anew) leaves them pending.
    void holdSaves(bool held) { m_savesHeld = held; }
    bool savesHeld() const { return m_savesHeld; }

    // How long in all one statement waits for another program's lock.
    void setBusyWait(int ms) { m_busyWaitMs = ms; }
    int busyWait() const { return m_busyWaitMs; }
    // The wait of a new connection (tests shorten it).
    static void setDefaultBusyWait(int ms);
    static int defaultBusyWait();
    // How the connection sleeps between tries (tests count the sleeps
    // instead of sleeping); null restores the real sleep.
    static void setSleeper(std::function<void(int ms)> sleeper);

    bool error() const { return m_errorCode != 0; }
    // The last error is another program's lock (busy or locked).
    bool errorIsLock() const;
    int errorCode() const { return m_errorCode; }
    QString errorMessage() const { return m_errorMessage; }

    // Waits until the log's pages that a commit asked to be copied into the
    // file are there (a copy of the file alone then holds them).
    void waitForCheckpoint();

    qint64 lastInsertRowId() const;
    int changes() const;
    sqlite3 *handle() const { return m_db; }

private:
    friend class SqlStatement;
    friend class RecordSet;
    void clearError();
    void setError(int code, const QString &message);
    void setErrorFromDb(int code);
    bool beginIfNeeded(const QString &sql);

    // Record sets and statements still open on this connection. Closing the
    // connection ends them (a record set then reads as ended), so none is
    // left pointing at a connection that has gone.
    void attach(RecordSet *rs) { m_openRecordSets.insert(rs); }
    void release(RecordSet *rs) { m_openRecordSets.erase(rs); }
    void attach(SqlStatement *st) { m_openStatements.insert(st); }
    void release(SqlStatement *st) { m_openStatements.erase(st); }
    void detachAll();
    void configure(sqlite3 *db);
    // Opens the file into `db` and reads its schema; SQLite's result.
    int openFile(bool readOnly, bool immutable, sqlite3 **db);
    void useWriteAheadLog(sqlite3 *db);
    bool connectAt(Site site, bool readOnly, Journal journal);
    static int busyHandler(void *self, int count);
    static int walCommitted(void *self, sqlite3 *db, const char *name, int pages);
    class Checkpointer;
    void stopCheckpointer();

    std::unordered_set<RecordSet *> m_openRecordSets;
    std::unordered_set<SqlStatement *> m_openStatements;
    std::unique_ptr<Checkpointer> m_checkpointer;
    sqlite3 *m_db = nullptr;
    QString m_path;
    bool m_inTransaction = false;
    bool m_borrowed = false;
    bool m_savesHeld = false;
    bool m_readOnly = false;
    bool m_immutable = false;
    Site m_site = Site::Writable;
    int m_busyWaitMs;
    int m_waitedMs = 0;
    int m_errorCode = 0;
    QString m_errorMessage;
};

// Rows of a query, read one at a time: the current row's columns by name
// (ignoring case) or by 1-based position, an end test and a row count.
class RecordSet {
public:
    ~RecordSet();
    RecordSet(const RecordSet &) = delete;
    RecordSet &operator=(const RecordSet &) = delete;

    bool eof() const { return m_eof; }
    void moveNext();
    int recordCount();   // number of rows the query gives in all
    int fieldCount() const { return m_columns.size(); }
    QString columnName(int index) const;   // 1-based
    int columnIndex(const QString &name) const;   // 0-based, -1 when missing
    // Value of the current row as text; empty when the column is missing or at the end.
    QString field(const QString &name) const;
    QString idxField(int index) const;   // 1-based
    // The same value as its UTF-8 bytes, without a copy (1-based). The bytes
    // stay valid until the record set moves on; empty when idxField is.
    QByteArrayView idxFieldUtf8(int index) const;
    QVariant value(const QString &name) const;
    bool isNull(const QString &name) const;

private:
    friend class SqlDatabase;
    RecordSet(SqlDatabase *db, sqlite3_stmt *stmt, const QString &sql);
    void step();
    void detach();   // the connection closed: the rows are gone
    QVariant columnValue(int i) const;

    SqlDatabase *m_db;
    sqlite3_stmt *m_stmt;
    QString m_sql;
    QStringList m_columns;
    bool m_eof = true;
    int m_count = -1;
};
