/*
 * Drives a cache-list refresh as a sequence of stages. Query starts a CacheListFill for the list
 * name, and Fill adds rows a slice at a time. Show restores the saved sort, selects the first row
 * and loads its details, and Done ends the job. The list's fill generation, taken when the query
 * starts, shows whether another fill replaced the rows meanwhile; if so, the query starts over. A
 * request made while the job runs is only remembered, and finish starts the newest one.
 */
#include "mainwindow/ThreadRefreshCoordList.h"

#include "database/CacheListFill.h"
#include "mainwindow/CacheListBox.h"
#include "mainwindow/MainWindow.h"
#include "preferences/Preferences.h"

namespace {
// Caps the rows added in one Fill step, so a long list is filled over several steps.
const int kRowsPerStep = 400;
}

ThreadRefreshCoordList::ThreadRefreshCoordList(MainWindow *window) : CooperativeJob(window), m_window(window) {}

ThreadRefreshCoordList::~ThreadRefreshCoordList()
{
    // Stops before the members are destroyed, so no open fill outlives the job.
    stop();
}

void ThreadRefreshCoordList::request(const QString &listName)
{
    // Only the newest remembered name is kept; an earlier one is overwritten.
    if (isRunning()) {
        m_pending = listName;
        m_hasPending = true;
        return;
    }
    // listname must be set before run, because the Query stage reads it.
    listname = listName;
    run();
}

void ThreadRefreshCoordList::finishAll()
{
    // Repeats because finish can start a remembered request, which leaves the job running again.
    while (isRunning())
        runToEnd();
}

void ThreadRefreshCoordList::stop()
{
    // Forgetting the remembered request first means no later finish can start it.
    m_hasPending = false;
    m_pending.clear();
    kill();
    // endFill does nothing when no fill is open, for example after a normal end.
    endFill();
}

void ThreadRefreshCoordList::begin()
{
    // Each run starts at Query, whatever stage the previous run stopped in.
    m_stage = Stage::Query;
}

void ThreadRefreshCoordList::endFill()
{
    if (m_fill) {
        m_fill->finish();
        m_fill.reset();
    }
}

bool ThreadRefreshCoordList::step()
{
    MainWindow *w = m_window;
    CacheListBox *list = w->CoordList;
    switch (m_stage) {
    case Stage::Query:
        // Commit, build and run the list's statement; the list is emptied.
        m_fill = std::make_unique<CacheListFill>(list);
        // When the statement cannot start, the job ends at once and skips Show.
        if (!m_fill->start(listname)) {
            m_fill.reset();
            m_stage = Stage::Done;
            return false;
        }
        // Recorded right after start, so later comparisons only see fills made afterwards.
        m_generation = list->fillGeneration();
        m_stage = Stage::Fill;
        return true;
    case Stage::Fill:
        if (list->fillGeneration() != m_generation) {
            // Someone else filled the list meanwhile (the end of an import):
            // start over, so the list shows what was asked for.
            m_fill.reset();
            m_stage = Stage::Query;
            return true;
        }
        // fillRows returns true while rows remain, so the Fill stage repeats.
        if (m_fill->fillRows(kRowsPerStep))
            return true;
        endFill();
        w->ShowListCount();
        m_stage = Stage::Show;
        return true;
    case Stage::Show: {
        w->ToggleUI(true);
        w->LastRefresh = listname;
        w->ShowListCount();
        const int column = Preferences::prefLastSort;
        // A saved column of 0 or one past the last column never sorts, leaving rows in query
        // order.
        if (column > 0 && column < list->columnCount()) {
            list->setSortedColumn(column);
            list->setColumnSortDirection(column, Preferences::prefSortDir);
            list->sort();
        }
        // Selects row 0, or -1 when the list is empty.
        list->setListIndex(list->rowCount() > 0 ? 0 : -1);
        w->loadDetails();
        m_stage = Stage::Done;
        return false;
    }
    case Stage::Done:
        return false;
    }
    return false;
}

void ThreadRefreshCoordList::finish()
{
    // A remembered request starts as soon as the current one ends.
    startPending();
}

void ThreadRefreshCoordList::startPending()
{
    if (!m_hasPending)
        return;
    m_hasPending = false;
    listname = m_pending;
    m_pending.clear();
    run();
}
