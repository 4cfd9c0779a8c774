#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "core/Library.h"

class EditHistory;

// The library a front end shows and works on, and its edit history. The core
// is handed its library by whoever calls it; this is where a front end keeps
// the one the user has open. Replacing it is said once (changed), so whoever
// watches the library's signals follows it.
class Workspace : public QObject {
    Q_OBJECT
public:
    explicit Workspace(QObject *parent = nullptr);
    ~Workspace() override;

    // The library shown; nullptr when none is open.
    Library *library() const { return m_library.get(); }
    // Its edit history (an empty one that does nothing when none is open).
    EditHistory *history() const;

    // Shows `library`; the one before is closed without saving (save it
    // first). Rows still being read from the old file are no longer wanted.
    void show(std::unique_ptr<Library> library);
    // Takes the library out (nothing is shown then).
    std::unique_ptr<Library> take();

    // Opens the library file `path` and shows it, asking the user (Notice)
    // about a problem as the windows do (openAsking). An empty path (a name
    // that could not be used) is said as such. The library shown is saved
    // first and replaced only once the new one is open: when its changes
    // cannot be saved, or the new file cannot be opened, it stays as it was
    // and the result is false (after a message); chooseAnotherRequested() then
    // says whether the user asked for another database.
    bool open(const QString &path, const LibrarySettings &settings);
    bool chooseAnotherRequested() const { return m_chooseAnother; }

    // Opens the library file `path` (Library::open) and asks the user about a
    // problem: another Trovella writing it (open it for reading only, or
    // `stay`), a file that cannot be written (try again, read only, or another
    // database), a file that cannot be made, is damaged, is no library or
    // lacks what the program needs (another database, or `stay`); it opens
    // again with the options the answer picks. `replacing` is the library
    // shown now (its mark is handed over when it is the same file); `stay` is
    // "Keep This Database" while it is open, else "Quit". Null when nothing
    // opened; `chooseAnother` then says whether the user asked for another database.
    static std::unique_ptr<Library> openAsking(const QString &path, const LibrarySettings &settings,
                                               bool *chooseAnother = nullptr, Library *replacing = nullptr);

signals:
    // Another library (or none) is shown now; the one before is gone.
    void changed(Library *library);

private:
    std::unique_ptr<Library> m_library;
    bool m_chooseAnother = false;
};
