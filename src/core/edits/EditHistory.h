#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

#include "core/edits/Edits.h"
#include "core/platform/CooperativeJob.h"
#include "core/platform/Writes.h"

class HistoryStepJob;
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
    WRITES_LIBRARY Edits::Result apply(const Edits::Edit &edit);
    // The edit was carried out on another connection of the library's file
    // (a long merge on a thread of its own) and committed there: its result
    // is kept (its inverse moved here) and told as apply() keeps and tells it.
    WRITES_LIBRARY void carriedOut(const Edits::Edit &edit, Edits::Result &&result);
    // An import ended normally: its record becomes the undo of "Import".
    WRITES_LIBRARY void importDone(const std::shared_ptr<ImportUndo> &record);

    bool canUndo();
    bool canRedo();
    // What the next undo or redo takes back or does again ("Delete 3 Caches"); empty when none.
    QString undoName();
    QString redoName();
    // Takes back the last edit (or does the last one undone again). False
    // when there was none or it could not be done (told).
    WRITES_LIBRARY bool undo();
    WRITES_LIBRARY bool redo();
    // The next undo (or redo) as a job the caller runs (a large one under a
    // progress window); null when there is none, or one runs already. While
    // it runs, the history applies no other edit and offers no undo or redo;
    // a cancel leaves the library and the history as they were, so it can be
    // tried again. undo() and redo() run one to its end.
    WRITES_LIBRARY HistoryStepJob *stepJob(bool undo, QObject *parent = nullptr);
    // Whether the next undo (or redo) touches so many rows that it is worth its progress window.
    bool nextIsLarge(bool undo);
    bool isStepping() const { return m_stepping != nullptr; }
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
        WRITES_LIBRARY Group(EditHistory &history, const QString &name);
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
    // An edit (not a merge of another machine's statements), an undo or a
    // redo was carried out and committed: the caches whose rows it changed,
    // and whether list names or memberships changed.
    void applied(const QStringList &codes, bool listsChanged);

private:
    friend class HistoryStepJob;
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
    HistoryStepJob *m_stepping = nullptr;
};

// One undo or redo of an EditHistory, carried out a step at a time (see
// Edits::Application). When it has ended, the history has moved on (done()),
// or said why it could not, as undo() and redo() do.
class HistoryStepJob : public CooperativeJob {
    Q_OBJECT
public:
    ~HistoryStepJob() override;

    // Stops before the next step and rolls back what was done.
    void cancel();
    bool done() const { return m_done; }
    bool cancelled() const { return m_cancelled; }
    // What it undoes or does again ("Delete 3 Caches").
    const QString &name() const { return m_name; }

signals:
    // How far it is, 0 to 100, as it changes.
    void progress(int percent);

protected:
    void begin() override;
    bool step() override;
    void finish() override;

private:
    friend class EditHistory;
    HistoryStepJob(EditHistory &history, bool undo, QObject *parent);
    void release();

    QPointer<EditHistory> m_history;
    bool m_undo;
    QString m_name;
    Edits::Edit m_edit;
    std::unique_ptr<Edits::Application> m_run;
    int m_percent = -1;
    bool m_done = false;
    bool m_cancelled = false;
};
