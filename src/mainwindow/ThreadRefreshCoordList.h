#pragma once

#include "platform/CooperativeJob.h"

#include <QString>

class MainWindow;

// The cache-list refresh: shows one list in the main window's cache list
// (query and fill, enabled controls, LastRefresh, status line, saved sort,
// row 0 selected and its details). Runs as a cooperative job on the GUI
// thread. A request made while a refresh runs is kept, and the newest such
// request runs as soon as the current one has ended.
class ThreadRefreshCoordList : public CooperativeJob {
    Q_OBJECT
public:
    explicit ThreadRefreshCoordList(MainWindow *window);

    // Starts a refresh of the named list, or remembers it while one runs.
    void request(const QString &listName);
    bool hasPending() const { return m_hasPending; }
    // Runs the current refresh and any remembered one to their end.
    void finishAll();

    QString listname;   // the list being shown by the running refresh

protected:
    void begin() override;
    bool step() override;
    void finish() override;

private:
    void startPending();

    MainWindow *m_window;
    int m_step = 0;
    bool m_hasPending = false;
    QString m_pending;
};
