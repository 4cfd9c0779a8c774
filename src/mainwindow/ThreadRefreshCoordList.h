#pragma once

#include "platform/CooperativeJob.h"

#include <QString>

#include <memory>

class CacheListFill;
class MainWindow;

// The cache-list refresh: shows one list in the main window's cache list
// (query and fill, enabled controls, LastRefresh, status line, saved sort,
// row 0 selected and its details). Runs as a cooperative job on the GUI
// thread, filling the list a slice of rows per step. A request made while a
// refresh runs is kept, and the newest such request runs as soon as the
// current one has ended.
class ThreadRefreshCoordList : public CooperativeJob {
    Q_OBJECT
public:
    explicit ThreadRefreshCoordList(MainWindow *window);
    ~ThreadRefreshCoordList() override;

    // Starts a refresh of the named list, or remembers it while one runs.
    void request(const QString &listName);
    bool hasPending() const { return m_hasPending; }
    // Runs the current refresh and any remembered one to their end.
    void finishAll();
    // Stops a running refresh and forgets a remembered one; the list keeps
    // the rows filled so far.
    void stop();

    QString listname;   // the list being shown by the running refresh

protected:
    void begin() override;
    bool step() override;
    void finish() override;

private:
    enum class Stage { Query, Fill, Show, Done };
    void startPending();
    void endFill();

    MainWindow *m_window;
    Stage m_stage = Stage::Query;
    std::unique_ptr<CacheListFill> m_fill;
    quint64 m_generation = 0;
    bool m_hasPending = false;
    QString m_pending;
};
