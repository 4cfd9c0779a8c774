#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "core/edits/Edits.h"

class ImportUndo;
class Library;
class SqlDatabase;

// The Undo and Redo of an open library: every edit applied through it keeps
// its inverse here, in memory; each open library has its own (a child of the
// Library), so it goes with the library, and opening another library (or a
// new start) begins an empty history. An undo first checks that the rows it would put
// back are still as the edit left them; when something outside the history
// changed them since (an import, another program), it says so and does
// nothing, and what cannot be undone any more leaves the history.
class EditHistory : public QObject {
    Q_OBJECT
public:
    // The history of `library` (made on first use); for none, an empty one that does nothing.
    static EditHistory *of(Library *library);

    // Applies the edit to its library and keeps its inverse when it changed something.
    Edits::Result apply(const Edits::Edit &edit);
    // An import ended normally: its record becomes the undo of "Import".
    void importDone(const std::shared_ptr<ImportUndo> &record);

    bool canUndo();
    bool canRedo();
    // What the next undo or redo takes back or does again ("Delete 3 Caches"); empty when none.
    QString undoName();
    QString redoName();
    // Takes back the last edit (or does the last one undone again). False
    // when there was none or it could not be done (told).
    bool undo();
    bool redo();
    void clear();
    // Waits for the work an import's record does on a connection of its own.
    void settle();
    // Stops that work and waits for it: the library's connection closes, and
    // the record goes with it.
    void libraryClosing();

    // The edits applied while a group lives are one step of the history,
    // named `name` (the cache editor's save: its fields, note and correction).
    class Group {
    public:
        Group(EditHistory &history, const QString &name);
        ~Group();
        Group(const Group &) = delete;
        Group &operator=(const Group &) = delete;

    private:
        EditHistory &m_history;
        std::size_t m_start;
        QString m_name;
    };

signals:
    // What undo and redo offer changed.
    void changed();

private:
    explicit EditHistory(Library *library);
    struct Entry {
        QString name;
        Edits::Edit edit;
    };
    // Begins an empty history when another library is open.
    void follow();
    bool step(bool undo);
    static void drop(std::vector<Entry> &entries);

    std::vector<Entry> m_undo, m_redo;
    Library *m_library = nullptr;   // null: the history of no library
    SqlDatabase *m_db = nullptr;
    QString m_file;
    int m_groups = 0;
};
