#include "gui/mainwindow/ThreadRefreshCoordList.h"
#include "core/Library.h"

#include "workspace/CacheListFill.h"
#include "workspace/ShownList.h"
#include "core/platform/Notice.h"
#include "core/database/Columns.h"
#include "core/database/CacheQueries.h"
#include "core/database/tvDatabase.h"
#include "gui/mainwindow/CacheListBox.h"
#include "workspace/CacheListModel.h"
#include "workspace/CacheListSearch.h"
#include "gui/mainwindow/MainWindow.h"
#include "settings/Preferences.h"

#include <algorithm>
#include "gui/shown/ShownForms.h"



namespace {
const int kRowsPerStep = 400;
}

ThreadRefreshCoordList::ThreadRefreshCoordList(MainWindow *window) : CooperativeJob(window), m_window(window) {}

ThreadRefreshCoordList::~ThreadRefreshCoordList()
{
    stop();
}

void ThreadRefreshCoordList::request(const QString &listName, bool typing, bool keepSelection)
{
    if (isRunning()) {
        m_pending = listName;
        m_pendingTyping = typing;
        m_pendingKeep = keepSelection;
        m_hasPending = true;
        return;
    }
    listname = listName;
    m_typing = typing;
    m_keepSelection = keepSelection;
    run();
}

void ThreadRefreshCoordList::finishAll()
{
    while (isRunning())
        runToEnd();
}

void ThreadRefreshCoordList::stop()
{
    m_hasPending = false;
    m_pending.clear();
    kill();
    endFill();
}

void ThreadRefreshCoordList::begin()
{
    m_stage = Stage::Query;
    // The list shown, changed under the user and shown again with the same
    // search: the cache selected stays selected, so such an update never takes
    // the user (or the cache editor) back to the first row.
    m_keepCode.clear();
    CacheListBox *list = m_window->CoordList;
    if (m_keepSelection && m_shown.complete && listname == m_window->LastRefresh
        && m_window->getSearch() == m_shown.search && !list->isFilling())
        if (const int row = list->listIndex(); row >= 0)
            m_keepCode = list->cell(row, 0);
}

void ThreadRefreshCoordList::endFill()
{
    if (m_fill) {
        m_fill->finish();
        m_fill.reset();
    }
    m_records.reset();
}

bool ThreadRefreshCoordList::startNarrowed()
{
    // Only a longer search text for the list shown, right after a refresh of ours.
    CacheListBox *list = m_window->CoordList;
    if (!m_typing || !m_shown.complete || m_shown.list != listname || m_shown.search.isEmpty()
        || m_search == m_shown.search || !m_search.contains(m_shown.search)
        || list->fillGeneration() != m_shown.generation || list->isFilling() || !shownLibrary())
        return false;
    tvDatabase::saveChangesQuietly();
    const QString sql = CacheQueries::listStatement(listname, m_search);
    if (sql.isEmpty() || sql.contains(QLatin1String(" limit "), Qt::CaseInsensitive))
        return false;
    // The rows shown that the longer text keeps, in the order they are shown.
    QStringList shown;
    for (int r = 0; r < list->rowCount(); ++r)
        shown << list->cell(r, 0);
    m_records = CacheQueries::rowsAmong(sql, shown);
    if (!m_records)
        return false;
    m_shown.complete = false;
    m_fill = std::make_unique<CacheListFill>(*shownLibrary(), list->listModel());
    m_fill->setDisplay(shownDisplay());
    m_fill->start(m_records.get());
    return true;
}

QByteArray ThreadRefreshCoordList::readState() const
{
    // The library as it reads now, and the settings and columns the rows are shown with.
    QByteArray state = CacheQueries::libraryStamp();
    if (state.isEmpty())
        return state;
    state += ' ';
    state += QByteArray::number(Preferences::settings().prefHomeLat, 'g', 17) + ' '
             + QByteArray::number(Preferences::settings().prefHomeLong, 'g', 17) + ' '
             + QByteArray::number(Preferences::settings().prefDisplayUnits, 'g', 17) + ' '
             + QByteArray::number(Preferences::settings().prefCoordFormat) + '\n';
    CacheListBox *list = m_window->CoordList;
    for (int c = 0; c < list->columnCount(); ++c)
        state += list->heading(c).toUtf8() + '\t';
    for (const QString &column : Columns::listSqlColumns())
        state += column.toUtf8() + ',';
    return state;
}

bool ThreadRefreshCoordList::showFromHeld()
{
    // A keystroke in the search box, for the list whose unfiltered rows are
    // held, while nothing they were read from has changed.
    CacheListBox *list = m_window->CoordList;
    CacheListModel *model = list->listModel();
    HeldCacheRows *held = model->heldRows();
    if (!m_typing || !held || held->list != listname || list->isFilling() || !shownLibrary())
        return false;
    // A search looks at every column: the rows' store, once it is read.
    if (model->storePending())
        model->waitForStore();
    held = model->heldRows();
    if (!held || !held->cells.store)
        return false;
    tvDatabase::saveChangesQuietly();
    const QString unfiltered = CacheQueries::listStatement(listname, QString());
    if (unfiltered.isEmpty() || unfiltered != held->statement || readState() != held->state)
        return false;
    const QString sql = CacheQueries::listStatement(listname, m_search);
    if (sql.isEmpty())
        return false;

    std::vector<quint32> result;
    if (sql == unfiltered) {
        result.resize(held->cells.store->size());
        for (quint32 r = 0; r < quint32(result.size()); ++r)
            result[r] = r;
    } else {
        result = searchHeldRows(*held, m_search);
    }
    model->showStoreRows(held->cells, result);
    held->search = m_search;
    held->result = std::move(result);
    m_shown = Shown{true, listname, m_search, list->fillGeneration()};
    return true;
}

bool ThreadRefreshCoordList::step()
{
    MainWindow *w = m_window;
    CacheListBox *list = w->CoordList;
    switch (m_stage) {
    case Stage::Query:
        // Commit, build and run the list's statement; the list is emptied.
        m_search = w->getSearch();
        m_unfiltered.clear();
        if (showFromHeld()) {
            w->ShowListCount();
            m_stage = Stage::Show;
            return true;
        }
        if (!startNarrowed()) {
            m_shown.complete = false;
            if (!shownLibrary()) {
                Notice::tell(tr("The database is not connected."));
                m_stage = Stage::Done;
                return false;
            }
            m_fill = std::make_unique<CacheListFill>(*shownLibrary(), list->listModel());
            m_fill->setDisplay(shownDisplay());
            // A list shown without a search keeps its rows for the searches that
            // follow; rows of another list, or read before a change, go.
            m_state = readState();
            if (HeldCacheRows *held = list->listModel()->heldRows();
                held && (held->list != listname || held->state != m_state))
                list->listModel()->dropHeldRows();
            if (shownLibrary()) {
                const QString unfiltered = CacheQueries::listStatement(listname, QString());
                if (!unfiltered.isEmpty() && !unfiltered.contains(QLatin1String(" limit "), Qt::CaseInsensitive)
                    && CacheQueries::listStatement(listname, m_search) == unfiltered) {
                    m_unfiltered = unfiltered;
                    m_fill->holdRows(true);
                    // The rows read now take the place of the ones held: the
                    // old ones go first, so the two are never in memory together.
                    list->listModel()->dropHeldRows();
                }
            }
            // The whole library is read on threads of its own; any other list here.
            const int sortColumn = Preferences::settings().prefLastSort > 0 && Preferences::settings().prefLastSort < list->columnCount()
                                       ? Preferences::settings().prefLastSort
                                       : -1;
            if (!m_fill->startReading(listname, m_search, sortColumn) && !m_fill->start(listname, m_search)) {
                m_fill.reset();
                m_stage = Stage::Done;
                return false;
            }
        }
        m_generation = list->fillGeneration();
        m_stage = Stage::Fill;
        return true;
    case Stage::Fill:
        if (list->fillGeneration() != m_generation) {
            // Someone else filled the list meanwhile (the end of an import):
            // start over, so the list shows what was asked for.
            m_fill.reset();
            m_records.reset();
            m_stage = Stage::Query;
            return true;
        }
        if (m_fill->fillRows(kRowsPerStep))
            return true;
        m_fill->finish();
        if (std::unique_ptr<HeldCacheRows> held = m_fill->takeHeld(); held && !m_unfiltered.isEmpty()
                                                                       && readState() == m_state) {
            held->list = listname;
            held->statement = m_unfiltered;
            held->state = m_state;
            held->search = m_search;
            held->result.resize(held->cells.store ? held->cells.store->size() : held->cells.first->size());
            for (quint32 r = 0; r < quint32(held->result.size()); ++r)
                held->result[r] = r;
            list->listModel()->setHeldRows(std::move(held));
        }
        endFill();
        tvDatabase::saveChangesQuietly();
        m_shown = Shown{true, listname, m_search, list->fillGeneration()};
        w->ShowListCount();
        // Sorted before the window draws them.
        m_stage = Stage::Show;
        [[fallthrough]];
    case Stage::Show: {
        w->ToggleUI(true);
        w->LastRefresh = listname;
        w->shownList().setShown(listname, m_search);
        w->selectShownListInPane();
        w->ShowListCount();
        const int column = Preferences::settings().prefLastSort;
        if (column > 0 && column < list->columnCount()) {
            list->setSortedColumn(column);
            list->setColumnSortDirection(column, Preferences::settings().prefSortDir);
            list->sort();
        }
        int row = list->rowCount() > 0 ? 0 : -1;
        if (!m_keepCode.isEmpty() && row == 0 && list->cell(0, 0).compare(m_keepCode, Qt::CaseInsensitive) != 0) {
            for (int r = 1; r < list->rowCount(); ++r)
                if (list->cell(r, 0).compare(m_keepCode, Qt::CaseInsensitive) == 0) {
                    row = r;
                    break;
                }
        }
        // The details first: the selection that follows finds them showing its cache.
        w->loadDetails(std::max(row, 0));
        list->setListIndex(row);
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
    startPending();
}

void ThreadRefreshCoordList::startPending()
{
    if (!m_hasPending)
        return;
    m_hasPending = false;
    listname = m_pending;
    m_typing = m_pendingTyping;
    m_keepSelection = m_pendingKeep;
    m_pending.clear();
    run();
}
