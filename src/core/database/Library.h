#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "core/database/LibrarySettings.h"
#include "core/platform/SqlDatabase.h"

class LibraryLock;
class PreparedStatements;
class ThreadParseGPX;

// One open cache library: its database connection, the mark that this program
// writes it, its import job, the settings it was handed and the signals that
// say what happened to it. Two libraries may be open at once; each one's work
// (an import, a clean-up) stays on its own file and its signals speak of it
// alone. The windows show the current library (current()); the module
// functions of tvDatabase, CacheQueries and LibraryManager work on the library
// in use (inUse(): the current one, or the one whose work runs now).
class Library : public QObject {
    Q_OBJECT
public:
    // Work that shows no progress bar: files being made ready for an import
    // (unpacked, gathered), and an export being written.
    enum class Work { Unpacking, Exporting };
    Q_ENUM(Work)

    // Opens the library file `path`, making the file and its tables when it
    // is missing. The file is not read whole: a damaged page is found where a
    // statement meets it (damaged()); a file that is no library at all is
    // found here. A file that cannot be written is said with the reason (for
    // a file whose folder or medium cannot be written, "a read-only folder");
    // the user then opens it for reading only (the default), tries again
    // (without waiting; a try that fails again says so), or asks for another
    // library (nothing, and `chooseAnother` is set). Another Trovella writing
    // the file is said before anything is opened. A library that lacks tables
    // or columns the program reads and writes, beyond those the open adds, is
    // said once with them named and the damaged library's choice, and is not
    // opened; the file stays as it is. Messages name the library by
    // settings.name; their "stay" answer is "Keep This Database" while a
    // current library is open, else "Quit".
    static std::unique_ptr<Library> open(const QString &path, const LibrarySettings &settings,
                                         bool *chooseAnother = nullptr);
    // A library around a connection that is open already (no checks, no mark).
    static std::unique_ptr<Library> adopt(std::unique_ptr<SqlDatabase> connection,
                                          const LibrarySettings &settings = LibrarySettings());
    ~Library() override;

    QString path() const { return m_path; }
    SqlDatabase &connection() { return *m_db; }
    bool isReadOnly() const { return m_db->isReadOnly(); }
    // The statements of the library's hot paths, prepared once on its connection.
    PreparedStatements &statements() { return *m_statements; }

    const LibrarySettings &settings() const { return m_settings; }
    void setSettings(const LibrarySettings &settings) { m_settings = settings; }

    // The library's import job, made (a child of the library) on first use.
    // Imports run one at a time on it; a request made while one runs waits its turn.
    ThreadParseGPX *importJob();
    // The import job when it has been made, else nullptr.
    ThreadParseGPX *existingImportJob() const;

    // A statement met a damaged page of this library (`reason`, SQLite's
    // message): said once as open() says it of a file it cannot open. The user
    // chooses another library (libraryChoiceRequested) or quits (quitRequested);
    // the file stays as it is.
    void damaged(const QString &reason);

    // ---- the library the windows show (one per process)
    static Library *current();
    // Makes `library` the current one; the one before is closed without saving
    // (save it first). Rows still being read from the old file are no longer wanted.
    static void setCurrent(std::unique_ptr<Library> library);
    // Takes the current library out of its place (nothing is current then).
    static std::unique_ptr<Library> takeCurrent();
    // The library the module functions that are not handed one work on: the
    // current one; nullptr when none is open.
    static Library *inUse();

signals:
    // Cache lists were made, renamed or removed: the library pane reads them again.
    void listsChanged();
    // Caches were stored, replaced or removed: the cache list shows `list`
    // afresh (empty: the list shown now).
    void cachesChanged(const QString &list);
    // The library is about to be written in a way that a statement still
    // reading it would block (a clean-up, a compaction): finish reading first.
    void aboutToWrite();
    // Work without a progress bar begins (`what` says what it is, as the
    // status line would) and ends.
    void busy(Library::Work work, const QString &what);
    void idle(Library::Work work);
    // A failure after which the program cannot go on (a list it cannot read):
    // the application quits in order with this exit code.
    void quitRequested(int exitCode);
    // The library is damaged and the user wants to open another one: the
    // database chooser is shown (after the work under way has returned).
    void libraryChoiceRequested();
    // An import copied a database file into the database folder: the user
    // chooses among the databases now.
    void databaseAdded(const QString &file);

private:
    Library(const QString &path, std::unique_ptr<SqlDatabase> connection, const LibrarySettings &settings);

    QString m_path;
    std::unique_ptr<SqlDatabase> m_db;
    std::unique_ptr<PreparedStatements> m_statements;
    std::unique_ptr<LibraryLock> m_lock;
    LibrarySettings m_settings;
    QObject *m_import = nullptr;   // the ThreadParseGPX, once made
    bool m_damageSaid = false;
};

// Which library the windows show, and which one the module functions work on
// at the moment: the two process-wide facts of the core's data (see Library).
// It says when the current library changes, so those who watch a library's
// signals follow it.
class CurrentLibrary : public QObject {
    Q_OBJECT
public:
    static CurrentLibrary *instance();

signals:
    // Another library (or none) is current now; the one before is gone.
    void changed(Library *library);

private:
    CurrentLibrary() = default;
    friend class Library;
    std::unique_ptr<Library> m_current;
};
