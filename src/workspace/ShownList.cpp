#include "workspace/ShownList.h"

#include <QItemSelectionModel>
#include <algorithm>
#include <unordered_map>

#include "core/Library.h"
#include "core/database/CacheQueries.h"
#include "core/library/LibraryManager.h"
#include "workspace/CacheListFill.h"
#include "workspace/CacheListModel.h"

ShownList::ShownList(CacheListModel *model, QObject *parent) : QObject(parent), m_model(model) {}

ShownList::~ShownList() = default;

void ShownList::setSelectionModel(QItemSelectionModel *selection) { m_selection = selection; }

void ShownList::setLibrary(Library *library)
{
    if (m_library == library)
        return;
    disconnect(m_written);
    m_library = library;
    if (library)
        m_written = connect(library, &Library::cachesWritten, this, [this](const QStringList &codes) { reread(codes); });
}

void ShownList::setShown(const QString &list, const QString &search)
{
    m_list = list;
    m_search = search;
}

bool ShownList::show(const QString &list, const QString &search)
{
    Library *library = m_library.data();
    if (!library)
        return false;
    CacheListFill fill(*library, m_model);
    if (m_display)
        fill.setDisplay(m_display());
    if (!fill.start(list, search))
        return false;
    fill.fillAll();
    setShown(list, search);
    return true;
}

int ShownList::rowOf(const QString &code) const
{
    if (code.isEmpty())
        return -1;
    const QByteArray wanted = code.toUtf8();
    const std::vector<QByteArray> codes = m_model->codes();
    for (size_t r = 0; r < codes.size(); ++r)
        if (codes[r].compare(wanted, Qt::CaseInsensitive) == 0)
            return int(r);
    return -1;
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
        emit refillWanted();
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
    // The caches as the list's statement gives them now, their cells made by the fill.
    const QString statement = CacheQueries::listStatement(*library, m_list, m_search);
    if (statement.isEmpty())
        return true;
    std::unique_ptr<CacheQueries::CacheRows> records = CacheQueries::rowsAmong(*library, statement, codes);
    if (!records)
        return true;
    CacheListModel fresh;
    fresh.setColumnCount(m_model->columns());
    for (int c = 0; c < m_model->columns(); ++c)
        fresh.setHeading(c, m_model->heading(c));
    CacheListFill fill(*library, &fresh);
    if (m_display)
        fill.setDisplay(m_display());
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
        emit refillWanted();
    return !joined;
}
