#include "workspace/ShownListRefresh.h"

#include "core/Library.h"
#include "core/database/CacheQueries.h"
#include "core/database/Columns.h"
#include "core/database/SmartListEvaluation.h"
#include "core/database/tvDatabase.h"
#include "core/platform/Notice.h"
#include "workspace/CacheListFill.h"
#include "workspace/CacheListModel.h"
#include "workspace/CacheListSearch.h"
#include "workspace/ShownList.h"

namespace {
const int kRowsPerStep = 400;
// How long a step waits for a smart list's statement being made, in milliseconds.
const int kRulesWaitMs = 5;
} // namespace

bool ShownListRefresh::limited(const QString &statement)
{
    return statement.contains(QLatin1String(" limit "), Qt::CaseInsensitive);
}

ShownListRefresh::ShownListRefresh(ShownList &shown) : CooperativeJob(&shown), m_list(shown) {}

ShownListRefresh::~ShownListRefresh()
{
    stop();
}

void ShownListRefresh::request(const QString &listName, const QString &search, bool typing, bool keepSelection)
{
    if (isRunning() && m_stage == Stage::Rules && m_evaluation) {
        // Nothing of the running fill is shown yet: the newer request takes its place.
        m_evaluation.reset();
        m_hasPending = false;
        m_pending.clear();
        take(listName, search, typing, keepSelection);
        begin();
        return;
    }
    if (isRunning()) {
        m_pending = listName;
        m_pendingSearch = search;
        m_pendingTyping = typing;
        m_pendingKeep = keepSelection;
        m_hasPending = true;
        return;
    }
    take(listName, search, typing, keepSelection);
    run();
}

void ShownListRefresh::take(const QString &listName, const QString &search, bool typing, bool keepSelection)
{
    listname = listName;
    m_wanted = search;
    m_typing = typing;
    m_keepSelection = keepSelection;
}

void ShownListRefresh::finishAll()
{
    while (isRunning())
        runToEnd();
}

void ShownListRefresh::stop()
{
    m_hasPending = false;
    m_pending.clear();
    kill();
    m_evaluation.reset();
    endFill();
}

void ShownListRefresh::begin()
{
    m_stage = Stage::Rules;
    // The list shown, changed under the user and shown again with the same
    // search: the cache selected stays selected, so such an update never takes
    // the user (or the cache editor) back to the first row.
    m_keepCode.clear();
    if (m_keepSelection && m_shown.complete && listname == m_list.list() && m_wanted == m_shown.search
        && !m_list.model()->isFilling())
        m_keepCode = m_list.currentCode();
}

void ShownListRefresh::endFill()
{
    if (m_fill) {
        m_fill->finish();
        m_fill.reset();
    }
    m_records.reset();
}

bool ShownListRefresh::startNarrowed()
{
    // Only a longer search text for the list shown, right after a fill of ours.
    CacheListModel *model = m_list.model();
    Library *library = m_list.library();
    if (!m_typing || !m_shown.complete || m_shown.list != listname || m_shown.search.isEmpty()
        || m_search == m_shown.search || !m_search.contains(m_shown.search)
        || model->fillGeneration() != m_shown.generation || model->isFilling() || !library)
        return false;
    tvDatabase::saveChangesQuietly(*library);
    const QString sql = CacheQueries::listStatement(*library, listname, m_search);
    if (sql.isEmpty() || limited(sql))
        return false;
    // The rows shown that the longer text keeps, in the order they are shown.
    QStringList shown;
    shown.reserve(model->rows());
    for (int r = 0; r < model->rows(); ++r)
        shown << m_list.codeAt(r);
    m_records = CacheQueries::rowsAmong(*library, sql, shown);
    if (!m_records)
        return false;
    m_shown.complete = false;
    m_fill = std::make_unique<CacheListFill>(*library, model);
    m_fill->setDisplay(m_list.display());
    m_fill->setList(listname);
    m_fill->start(m_records.get());
    return true;
}

QByteArray ShownListRefresh::readState() const
{
    // The library as it reads now, and the settings and columns the rows are shown with.
    Library *library = m_list.library();
    QByteArray state = library ? CacheQueries::libraryStamp(*library) : QByteArray();
    if (state.isEmpty())
        return state;
    const CacheListFill::Display display = m_list.display();
    state += ' ';
    state += QByteArray::number(display.homeLat, 'g', 17) + ' ' + QByteArray::number(display.homeLong, 'g', 17) + ' '
             + QByteArray::number(display.units, 'g', 17) + ' ' + QByteArray::number(display.coordFormat) + '\n';
    const CacheListModel *model = m_list.model();
    for (int c = 0; c < model->columns(); ++c)
        state += model->heading(c).toUtf8() + '\t';
    for (const QString &column : Columns::listSqlColumns())
        state += column.toUtf8() + ',';
    return state;
}

bool ShownListRefresh::showFromHeld()
{
    // A keystroke in the search box, for the list whose unfiltered rows are
    // held, while nothing they were read from has changed.
    CacheListModel *model = m_list.model();
    Library *library = m_list.library();
    HeldCacheRows *held = model->heldRows();
    if (!m_typing || !held || held->list != listname || model->isFilling() || !library)
        return false;
    // A search looks at every column: the rows' store, once it is read.
    if (model->storePending())
        model->waitForStore();
    held = model->heldRows();
    if (!held || !held->cells.store)
        return false;
    tvDatabase::saveChangesQuietly(*library);
    const QString unfiltered = CacheQueries::listStatement(*library, listname, QString());
    if (unfiltered.isEmpty() || unfiltered != held->statement || readState() != held->state)
        return false;
    const QString sql = CacheQueries::listStatement(*library, listname, m_search);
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
    m_shown = Shown{true, listname, m_search, model->fillGeneration()};
    return true;
}

bool ShownListRefresh::startQuery()
{
    Library *library = m_list.library();
    if (!library) {
        Notice::tell(tr("The database is not connected."));
        return false;
    }
    CacheListModel *model = m_list.model();
    m_fill = std::make_unique<CacheListFill>(*library, model);
    m_fill->setDisplay(m_list.display());
    // A list shown without a search keeps its rows for the searches that
    // follow; rows of another list, or read before a change, go.
    m_state = readState();
    if (HeldCacheRows *held = model->heldRows(); held && (held->list != listname || held->state != m_state))
        model->dropHeldRows();
    const QString unfiltered = CacheQueries::listStatement(*library, listname, QString());
    if (!unfiltered.isEmpty() && !limited(unfiltered)
        && CacheQueries::listStatement(*library, listname, m_search) == unfiltered) {
        m_unfiltered = unfiltered;
        m_fill->holdRows(true);
        // The rows read now take the place of the ones held: the old ones go
        // first, so the two are never in memory together.
        model->dropHeldRows();
    }
    // The whole library is read on threads of its own; any other list here.
    const ShownList::Sort sort = m_list.sortOrder();
    const int sortColumn = sort.column > 0 && sort.column < model->columns() ? sort.column : -1;
    if (!m_fill->startReading(listname, m_search, sortColumn) && !m_fill->start(listname, m_search)) {
        m_fill.reset();
        return false;
    }
    return true;
}

void ShownListRefresh::endRows()
{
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
        m_list.model()->setHeldRows(std::move(held));
    }
    endFill();
    if (Library *library = m_list.library())
        tvDatabase::saveChangesQuietly(*library);
    m_shown = Shown{true, listname, m_search, m_list.model()->fillGeneration()};
}

void ShownListRefresh::show()
{
    m_list.setShown(listname, m_search);
    // Sorted before the window draws them (a long list: the rows it draws
    // first, the rest behind them).
    const ShownList::Sort sort = m_list.sortOrder();
    if (sort.column > 0 && sort.column < m_list.model()->columns())
        m_list.sortBy(sort.column, sort.descending, true);
    // The cells of the rows drawn first, while every column is still being read.
    m_list.model()->lookUpFirstRows();
    int row = m_list.model()->rows() > 0 ? 0 : -1;
    if (!m_keepCode.isEmpty() && row == 0)
        if (const int kept = m_list.rowOf(m_keepCode); kept > 0)
            row = kept;
    m_stage = Stage::Done;
    emit m_list.filled(row);
}

bool ShownListRefresh::rulesMade()
{
    Library *library = m_list.library();
    if (!library)
        return true;
    if (!m_evaluation) {
        m_evaluation = SmartListEvaluation::start(*library, listname);
        if (!m_evaluation)
            return true;
    }
    if (!m_evaluation->wait(kRulesWaitMs))
        return false;
    m_evaluation->keep(*library);
    m_evaluation.reset();
    return true;
}

bool ShownListRefresh::step()
{
    CacheListModel *model = m_list.model();
    switch (m_stage) {
    case Stage::Rules:
        if (rulesMade())
            m_stage = Stage::Query;
        return true;
    case Stage::Query:
        // Commit, build and run the list's statement; the list is emptied.
        m_search = m_wanted;
        m_unfiltered.clear();
        if (showFromHeld()) {
            emit m_list.counted();
            m_stage = Stage::Show;
            return true;
        }
        if (!startNarrowed()) {
            m_shown.complete = false;
            if (!startQuery()) {
                m_stage = Stage::Done;
                return false;
            }
        }
        m_generation = model->fillGeneration();
        m_stage = Stage::Fill;
        return true;
    case Stage::Fill:
        if (model->fillGeneration() != m_generation) {
            // Someone else filled the list meanwhile: start over, so the list
            // shows what was asked for.
            m_fill.reset();
            m_records.reset();
            m_stage = Stage::Query;
            return true;
        }
        if (m_fill->fillRows(kRowsPerStep))
            return true;
        endRows();
        emit m_list.counted();
        [[fallthrough]];
    case Stage::Show:
        show();
        return false;
    case Stage::Done:
        return false;
    }
    return false;
}

void ShownListRefresh::finish()
{
    startPending();
}

void ShownListRefresh::startPending()
{
    if (!m_hasPending)
        return;
    m_hasPending = false;
    take(m_pending, m_pendingSearch, m_pendingTyping, m_pendingKeep);
    m_pending.clear();
    run();
}
