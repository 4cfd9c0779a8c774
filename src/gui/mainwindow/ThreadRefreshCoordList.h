#pragma once

#include "core/platform/CooperativeJob.h"

#include <QString>

#include <memory>

class CacheListFill;
namespace CacheQueries {
class CacheRows;
}
class MainWindow;

// The cache-list refresh: shows one list in the main window's cache list
// (query and fill, enabled controls, LastRefresh, status line, saved sort,
// row 0 selected and its details, or the cache selected before when the
// list shown changed under the user). Runs as a cooperative job on the GUI
// thread, filling the list a slice of rows per step. A request made while a
// refresh runs is kept, and the newest such request runs as soon as the
// current one has ended.
class ThreadRefreshCoordList : public CooperativeJob {
    Q_OBJECT
public:
    explicit ThreadRefreshCoordList(MainWindow *window);
    ~ThreadRefreshCoordList() override;

    // Starts a refresh of the named list, or remembers it while one runs.
    // `typing`: the request comes from a change of the search text, so when the
    // text only grew since the last refresh of the same list, the new rows are
    // sought among the rows shown (the same rows a full query gives, found
    // without reading the whole library again).
    // `keepSelection`: the list shown changed under the user (an undo, a
    // redo): when it is shown again with the same search, the cache selected
    // stays selected instead of the first row.
    void request(const QString &listName, bool typing = false, bool keepSelection = false);
    bool hasPending() const { return m_hasPending; }
    // Runs the current refresh and any remembered one to their end.
    void finishAll();
    // Stops a running refresh and forgets a remembered one; the list keeps
    // the rows filled so far.
    void stop();

    QString listname;   // the list being shown by the running refresh
    // The search text the running fill narrows the list by.
    const QString &searchFilling() const { return m_search; }

protected:
    void begin() override;
    bool step() override;
    void finish() override;

private:
    enum class Stage { Query, Fill, Show, Done };
    void startPending();
    void endFill();
    bool startNarrowed();
    bool showFromHeld();
    // What the rows of a list depend on besides its statement: the library
    // file and its changes, the display settings and the columns.
    QByteArray readState() const;

    struct Shown {
        bool complete = false;
        QString list;
        QString search;
        quint64 generation = 0;
    };

    MainWindow *m_window;
    Stage m_stage = Stage::Query;
    std::unique_ptr<CacheListFill> m_fill;
    std::unique_ptr<CacheQueries::CacheRows> m_records;   // the rows of a narrowed fill
    quint64 m_generation = 0;
    bool m_typing = false;
    QString m_search;                       // the search text the running fill was built with
    QString m_unfiltered;                   // the running fill's list statement without a search, when it
                                            // shows the list unfiltered (its rows are then held)
    QByteArray m_state;                     // readState() when the running fill began
    Shown m_shown;                          // what the last finished refresh showed
    QString m_keepCode;                     // the cache to select again at the end (else the first row)
    bool m_hasPending = false;
    bool m_pendingTyping = false;
    bool m_keepSelection = false;
    bool m_pendingKeep = false;
    QString m_pending;
};
