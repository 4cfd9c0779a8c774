#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/database/LibraryHandle.h"
#include "core/platform/Writes.h"

class LibraryLock;

// One open cache library: its database connection, the mark that this program
// writes it, its import job, the settings it was handed and the signals that
// say what happened to it. The connection, its statements, the settings and
// the word on damage are its handle (LibraryHandle), all that the code below
// it is handed. Two libraries may be open at once; each one's work (an
// import, a clean-up) stays on its own file and its signals speak of it
// alone. Every function of the core that reads or writes a library is handed
// the one it works on; which library the windows show is the front end's
// business (Workspace).
class Library : public LibraryHandle {
    Q_OBJECT
public:
    // Work that shows no progress bar: files being made ready for an import
    // (unpacked, gathered), and an export being written.
    enum class Work { Unpacking, Exporting };
    Q_ENUM(Work)

    // What a write changed (cachesWritten).
    struct Written {
        // The caches written: their rows, logs, waypoints, list memberships or verdicts.
        QStringList codes;
        // Any cache may read otherwise: an import, its undo (which names no
        // caches), a change of the settings the rows are shown with.
        bool every = false;
        // The list the user is to see afterwards ("All" at the end of an
        // import); empty: the list shown stays.
        QString show;
    };

    // How a library is to be opened.
    struct OpenOptions {
        // For reading only: no mark is taken and nothing is written (another
        // Trovella writes it, or the user chose to read a file that cannot be written).
        bool readOnly = false;
        // A missing file is made (and then, as an empty file is, made a library).
        bool create = true;
        // The look at whether the file can be written does not wait for
        // another program's lock (a try again must not freeze the window).
        bool noWait = false;
        // The open library the new one is to take the place of (the one the
        // windows show): when it is the same file, or the file it held under
        // another name, its mark is handed over rather than refused as held.
        Library *replacing = nullptr;
    };

    // Why a library was not opened.
    enum class Problem {
        None,
        HeldElsewhere,   // another Trovella writes it (said before anything is opened)
        Missing,         // no file there, and none was to be made
        CannotMake,      // the missing file cannot be made (reason)
        NotALibrary,     // a file that is no SQLite database, or a database of another program
        Damaged,         // SQLite finds the file damaged (reason)
        Unwritable,      // it cannot be written (reason, site): read it only, or try again
        Lacking,         // it lacks tables or columns the program needs (lacking)
        Failed,          // it cannot be opened for another reason (reason)
    };

    // What an open gives: the library, or the problem with what the user is
    // to be told of it (`text`, and `explanation` of what can be done).
    struct Opened {
        std::unique_ptr<Library> library;
        Problem problem = Problem::None;
        QString reason;        // the cause alone: SQLite's message, "it is in a read-only folder"
        QString text;          // The library "<name>" cannot be opened: <reason>
        QString explanation;
        SqlDatabase::Site site = SqlDatabase::Site::Writable;   // of an unwritable file
        QStringList lacking;   // "the table logs", "the column x of the table waypoints"
        bool made = false;     // the file was missing and was made
        bool prepared = true;  // the tables and indexes the program adds were made
        explicit operator bool() const { return library != nullptr; }
    };

    // Opens the library file `path` and asks nothing: a problem comes back in
    // the result, and the front end asks the user and opens again with the
    // options the answer picks. The file is judged before anything is written
    // to it, on a connection that only reads: only a Trovella library (it has
    // the table waypoints), a new empty file or a missing one (made when
    // options.create) is opened for writing; a database of another program
    // stays byte for byte as it was. Only then does the library take the
    // write-ahead log, its missing tables and indexes. The file is not read
    // whole: a damaged page is found where a statement meets it (damaged()).
    // Another Trovella writing the file is found before anything is opened
    // (not when options.readOnly). Texts name the library by settings.name.
    static Opened open(const QString &path, const LibrarySettings &settings, const OpenOptions &options);
    static Opened open(const QString &path, const LibrarySettings &settings) { return open(path, settings, OpenOptions()); }
    // A library around a connection that is open already (no checks, no mark).
    static std::unique_ptr<Library> adopt(std::unique_ptr<SqlDatabase> connection,
                                          const LibrarySettings &settings = LibrarySettings());
    ~Library() override;

    QString path() const { return m_path; }
    // The local time the library stamps the user's own moments with (a find
    // marked by hand); the system's clock unless another was set.
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // The library's import job (ThreadParseGPX::of makes it, a child of the
    // library) once made, else nullptr. It goes first when the library goes:
    // it may hold statements of the connection.
    QObject *heldImportJob() const { return m_import; }
    void holdImportJob(QObject *job) { m_import = job; }

    // ---- a first import, written once
    // An import into a library that holds no caches writes a new file beside
    // it instead (firstImportFile), made from the library as it is (its lists,
    // user columns and settings come along): no write-ahead log, nothing
    // synced, every index made once at the end. At the end that file takes
    // the library's place in one rename; a cancel throws it away. A program
    // stopped dead leaves the library as it was; the file left beside it is
    // removed when the library is next opened for writing.
    static QString firstImportFile(const QString &libraryFile);
    // Moves the connection to the new file (its pending changes saved first).
    // False, with the reason, when the connection stays on the library (one
    // open for reading only, one without a file of its own, a file that
    // cannot be made).
    bool beginFirstImport(QString *reason);
    // The connection is on the new file of a first import.
    bool inFirstImport() const { return m_inFirstImport; }
    // Ends a first import: `keep`, its file (saved and synced) takes the
    // library's place; else it is thrown away. Either way the connection is
    // on the library again, with its temporary tables. False, with the
    // reason, when the file could not take the library's place (the library
    // is then as it was before the import).
    WRITES_LIBRARY bool endFirstImport(bool keep, QString *reason);

signals:
    // Cache lists were made, renamed or removed: the library pane reads them again.
    void listsChanged();
    // Caches were written (stored, replaced, edited, removed, judged; an
    // edit, its undo or its redo; an import, a copy into this library) or
    // read otherwise (the display settings changed): whoever shows them
    // reads them again. Every write says so here, and only here.
    void cachesWritten(const Library::Written &written);
    // Work without a progress bar begins (`what` says what it is, as the
    // status line would) and ends.
    void busy(Library::Work work, const QString &what);
    void idle(Library::Work work);
    // An import copied a database file into the database folder: the user
    // chooses among the databases now.
    void databaseAdded(const QString &file);

private:
    Library(const QString &path, std::unique_ptr<SqlDatabase> connection, const LibrarySettings &settings);

    QString m_path;
    std::function<QDateTime()> m_clock;
    std::unique_ptr<LibraryLock> m_lock;
    QObject *m_import = nullptr;   // the ThreadParseGPX, once made
    bool m_inFirstImport = false;
};
