#include "workspace/ShownList.h"

#include <QItemSelectionModel>
#include <algorithm>
#include <unordered_map>

#include "core/Library.h"
#include "core/database/CacheQueries.h"
#include "core/library/LibraryManager.h"
#include "core/smartlists/SmartListManager.h"
#include "workspace/CacheListFill.h"
#include "workspace/CacheListModel.h"
#include "workspace/ShownListRefresh.h"

namespace {

// The most caches of one write a smart list's rules judge here, on the
// window's thread; a write of more has the list's rules made again on their
// own thread, as a list shown anew.
constexpr int kJudgedHereAtMost = 200;

} // namespace

ShownList::ShownList(CacheListModel *model, QObject *parent)
    : QObject(parent), m_model(model), m_refresh(new ShownListRefresh(*this))
{
}

ShownList::~ShownList()
{
    // The fill ends before the rows it fills can go.
    delete m_refresh;
}

void ShownList::setSelectionModel(QItemSelectionModel *selection) { m_selection = selection; }

void ShownList::setLibrary(Library *library)
{
    if (m_library == library)
        return;
    disconnect(m_written);
    m_library = library;
    if (library)
        m_written = connect(library, &Library::cachesWritten, this, &ShownList::written);
}

QString ShownList::listToShow() const
{
    // A list that is gone (an undo took it back) leaves the library shown.
    Library *library = m_library.data();
    if (!library || LibraryManager::isAll(m_list) || LibraryManager::listExists(*library, m_list))
        return m_list.isEmpty() ? QStringLiteral("All") : m_list;
    return QStringLiteral("All");
}

void ShownList::written(const Library::Written &written)
{
    if (!written.show.isEmpty()) {
        refill(written.show, false);
        return;
    }
    if (written.every) {
        // The list shown changed under the user: the cache selected stays selected.
        refill(listToShow(), true);
        return;
    }
    reread(written.codes);
}

void ShownList::refill(const QString &list, bool keepSelection)
{
    request(list, m_searchWanted, false, keepSelection);
}

CacheListFill::Display ShownList::display() const
{
    if (m_display)
        return m_display();
    return m_library ? CacheListFill::Display::of(m_library->settings()) : CacheListFill::Display();
}

void ShownList::sortBy(int column, bool descending, bool justFilled)
{
    if (column >= 0 && column < m_model->columns())
        m_model->sortRows(column, descending, m_selection, justFilled);
}

void ShownList::request(const QString &list, const QString &search, bool typing, bool keepSelection)
{
    m_searchWanted = search;
    m_refresh->request(list, search, typing, keepSelection);
}

bool ShownList::isRefreshing() const { return m_refresh->isRunning() || m_refresh->hasPending(); }

bool ShownList::isWaiting() const { return m_refresh->hasPending(); }

void ShownList::finishRefresh() { m_refresh->finishAll(); }

bool ShownList::filling(QString &list, QString &search) const
{
    if (!m_refresh->isRunning() || !m_model->isFilling())
        return false;
    list = m_refresh->listname;
    search = m_refresh->searchFilling();
    return true;
}

void ShownList::setShown(const QString &list, const QString &search)
{
    m_list = list;
    m_search = search;
    emit listShown(list);
}

bool ShownList::show(const QString &list, const QString &search)
{
    Library *library = m_library.data();
    if (!library)
        return false;
    CacheListFill fill(*library, m_model);
    fill.setDisplay(display());
    if (!fill.start(list, search))
        return false;
    fill.fillAll();
    setShown(list, search);
    m_searchWanted = search;
    return true;
}

int ShownList::rowOf(const QString &code, bool last) const
{
    if (code.isEmpty())
        return -1;
    const QByteArray wanted = code.toUtf8();
    const std::vector<QByteArray> codes = m_model->codes();
    int found = -1;
    for (size_t r = 0; r < codes.size(); ++r)
        if (codes[r].compare(wanted, Qt::CaseInsensitive) == 0) {
            found = int(r);
            if (!last)
                break;
        }
    return found;
}

QString ShownList::codeAt(int row) const { return QString::fromUtf8(m_model->codeAt(row)); }

int ShownList::columnOf(const QString &heading) const
{
    for (int c = 0; c < m_model->columns(); ++c)
        if (m_model->heading(c).compare(heading, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QString ShownList::textAt(int row, int column) const
{
    if (row < 0 || row >= m_model->rows() || column < 0 || column >= m_model->columns())
        return QString();
    return m_model->cell(row, column);
}

QString ShownList::currentCode() const
{
    if (!m_selection)
        return QString();
    // The current row when it is selected, else the first selected row.
    int row = -1;
    const QModelIndex current = m_selection->currentIndex();
    if (current.isValid() && m_selection->isRowSelected(current.row(), QModelIndex())) {
        row = current.row();
    } else {
        for (const QItemSelectionRange &r : m_selection->selection())
            if (row < 0 || r.top() < row)
                row = r.top();
    }
    return QString::fromUtf8(m_model->codeAt(row));
}

QStringList ShownList::selectedCodes() const
{
    QStringList out;
    if (!m_selection)
        return out;
    QList<int> rows;
    for (const QModelIndex &i : m_selection->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    for (const int r : rows)
        out << QString::fromUtf8(m_model->codeAt(r));
    return out;
}

bool ShownList::select(const QString &code)
{
    const int row = rowOf(code);
    if (row < 0 || !m_selection)
        return false;
    m_selection->setCurrentIndex(m_model->index(row, 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
}

int ShownList::selectAll(const QStringList &codes)
{
    if (!m_selection)
        return 0;
    QSet<QByteArray> wanted;
    for (const QString &code : codes)
        wanted.insert(code.toUpper().toUtf8());
    const std::vector<QByteArray> shown = m_model->codes();
    QItemSelection rows;
    int first = -1;
    int found = 0;
    for (size_t r = 0; r < shown.size(); ++r) {
        if (!wanted.contains(shown[r].toUpper()))
            continue;
        ++found;
        if (first < 0)
            first = int(r);
        rows.select(m_model->index(int(r), 0), m_model->index(int(r), 0));
    }
    m_selection->clearSelection();
    if (first >= 0) {
        m_selection->setCurrentIndex(m_model->index(first, 0), QItemSelectionModel::NoUpdate);
        m_selection->select(rows, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    return found;
}

bool ShownList::reread(const QStringList &codes)
{
    Library *library = m_library.data();
    if (!library || codes.isEmpty() || m_list.isEmpty())
        return true;
    // Rows being filled are read anew, and a list that is gone (an undo took
    // it back) is shown no more: the list is to be filled again.
    if (m_model->isFilling() || (!LibraryManager::isAll(m_list) && !LibraryManager::listExists(*library, m_list))) {
        refill(listToShow(), true);
        return false;
    }
    if (codes.size() > kJudgedHereAtMost && !LibraryManager::isAll(m_list)
        && !SmartListManager::GetXMLDesc(library->connection(), m_list).isEmpty()) {
        refill(listToShow(), true);
        return false;
    }
    // Which rows show the written caches now.
    std::unordered_map<QByteArray, int> rowOfCode;
    {
        const std::vector<QByteArray> shownCodes = m_model->codes();
        QSet<QByteArray> wanted;
        for (const QString &code : codes)
            wanted.insert(code.toUtf8().toUpper());
        for (size_t r = 0; r < shownCodes.size(); ++r) {
            const QByteArray upper = shownCodes[r].toUpper();
            if (wanted.contains(upper))
                rowOfCode.emplace(upper, int(r));
        }
    }
    // The caches as the list's statement gives them now, their cells made by
    // the fill; a smart list's place rules judge the written caches alone. A
    // list of a limit may take in or leave out any other cache: it is filled again.
    const QString statement = CacheQueries::listStatementAmong(*library, m_list, m_search, codes);
    if (statement.isEmpty())
        return true;
    if (ShownListRefresh::limited(statement)) {
        refill(listToShow(), true);
        return false;
    }
    std::unique_ptr<CacheQueries::CacheRows> records = CacheQueries::rowsAmong(*library, statement, codes);
    if (!records)
        return true;
    CacheListModel fresh;
    fresh.setColumnCount(m_model->columns());
    for (int c = 0; c < m_model->columns(); ++c)
        fresh.setHeading(c, m_model->heading(c));
    CacheListFill fill(*library, &fresh);
    fill.setDisplay(display());
    fill.setList(listToShow());
    fill.setCodes(codes);
    fill.start(records.get());
    fill.fillAll();

    const std::vector<QByteArray> freshCodes = fresh.codes();
    bool joined = false;
    for (size_t f = 0; f < freshCodes.size(); ++f) {
        const auto it = rowOfCode.find(freshCodes[f].toUpper());
        if (it == rowOfCode.end()) {
            joined = true;
            continue;
        }
        const int row = it->second;
        for (int c = 0; c < m_model->columns(); ++c) {
            const QString text = fresh.cell(int(f), c);
            if (m_model->cell(row, c) != text)
                m_model->setCell(row, c, text);
        }
        m_model->setCorrected(row, fresh.isCorrected(int(f)));
        rowOfCode.erase(it);
    }
    // What is left was shown and is no longer in the list: its rows go, the
    // last first, in runs.
    std::vector<int> gone;
    for (const auto &entry : rowOfCode)
        gone.push_back(entry.second);
    std::sort(gone.rbegin(), gone.rend());
    for (size_t i = 0; i < gone.size(); ++i) {
        const int last = gone[i];
        int first = last;
        while (i + 1 < gone.size() && gone[i + 1] == first - 1)
            first = gone[++i];
        m_model->removeRows(first, last - first + 1);
    }
    emit rowsReread(codes);
    if (joined)
        refill(listToShow(), true);
    return !joined;
}
