#include "mainwindow/ThreadRefreshCoordList.h"

#include "mainwindow/MainWindow.h"

ThreadRefreshCoordList::ThreadRefreshCoordList(MainWindow *window) : CooperativeJob(window), m_window(window) {}

void ThreadRefreshCoordList::request(const QString &listName)
{
    if (isRunning()) {
        m_pending = listName;
        m_hasPending = true;
        return;
    }
    listname = listName;
    run();
}

void ThreadRefreshCoordList::finishAll()
{
    while (isRunning())
        runToEnd();
}

void ThreadRefreshCoordList::begin()
{
    m_step = 0;
}

bool ThreadRefreshCoordList::step()
{
    return false;
}

void ThreadRefreshCoordList::finish()
{
    startPending();
}

void ThreadRefreshCoordList::startPending()
{
    if (!m_hasPending)
        return;
    m_hasPending = false;
    listname = m_pending;
    run();
}
