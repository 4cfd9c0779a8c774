/*
 * Fills a CacheListBox from a RecordSet in slices. start resets state, puts the list into its fill
 * state and, given records, prepare maps the dictionary columns into a new CacheListStore. Each
 * fillRows call appends a row of raw column bytes plus a corrected flag per record. finish hands
 * the store and column sources to the list model and ends the fill. runQuery and populateListbox
 * drive the whole sequence in one go, and the destructor finishes a fill left open.
 */
#include "gui/database/CacheListFill.h"

#include <limits>

#include "core/database/CacheListStore.h"
#include "core/database/CacheQueries.h"
#include "core/database/tvDatabase.h"
#include "core/platform/NumberText.h"
#include "core/preferences/Preferences.h"
#include "gui/mainwindow/CacheListBox.h"
#include "gui/mainwindow/CacheListSearch.h"
#include "gui/mainwindow/MainWindow.h"

CacheListFill::CacheListFill(CacheListBox *list) : m_list(list) {}

CacheListFill::~CacheListFill()
{
    // Ends a fill left open, so the list does not stay in its fill state.
    if (m_filling)
        finish();
}

std::unique_ptr<HeldCacheRows> CacheListFill::takeHeld()
{
    // Null unless holding was on and a fill was finished, shown and complete with every search
    // column present.
    if (!m_hold || !m_shown || !m_store || !m_searchable || !m_records || !m_records->eof())
        return nullptr;
    auto held = std::make_unique<HeldCacheRows>();
    held->cells = m_cells;
    return held;
}

void CacheListFill::runQuery(const QString &listName)
{
    MainWindow *window = MainWindow::instance();
    {
        // The inner block destroys the fill, and the records it owns, before the count is shown.
        CacheListFill fill(window->CoordList);
        // If the statement cannot be built, nothing changes, including the status line.
        if (!fill.start(listName, window->getSearch()))
            return;
        // The largest int makes one call take every record; the loop stops when it returns false.
        while (fill.fillRows(std::numeric_limits<int>::max())) {
        }
        fill.finish();
    }
    window->ShowListCount();
}

void CacheListFill::populateListbox(CacheListBox *list, RecordSet *records)
{
    CacheListFill fill(list);
    fill.start(records);
    while (fill.fillRows(std::numeric_limits<int>::max())) {
    }
    fill.finish();
}

bool CacheListFill::start(const QString &listName, const QString &searchText)
{
    bool built = false;
    // m_owned keeps the records alive as long as this fill.
    m_owned = CacheQueries::listRows(listName, searchText, built);
    if (!built)
        return false;
    start(m_owned.get());
    return true;
}

void CacheListFill::start(RecordSet *records)
{
    m_records = records;
    m_rows = 0;
    m_shown = false;
    m_store.reset();
    m_cells = CacheListModel::Cells();
    // Entered even with null records; with no store made, finish then only ends the fill.
    m_list->beginFill();
    m_filling = true;
    if (m_records)
        prepare();
}

void CacheListFill::prepare()
{
    // The store keeps the columns of the list statement's search condition,
    // in its order; the descriptions are its long texts.
    QStringList columns;
    for (int k = 0; k < tvDatabase::dictTable.count(); ++k)
        columns << tvDatabase::dictTable.key(k);
    m_store = std::make_shared<CacheListStore>(columns, QStringList{QStringLiteral("shortdesc"), QStringLiteral("longdesc")});
    m_fields.assign(size_t(columns.size()), 0);
    m_values.assign(size_t(columns.size()), QByteArrayView());
    m_searchable = true;
    for (int k = 0; k < columns.size(); ++k) {
        // columnIndex plus 1 gives 1-based positions with 0 for a missing column. Example: index 4
        // gives 5, missing (-1) gives 0.
        m_fields[size_t(k)] = m_records->columnIndex(columns[k]) + 1;
        if (m_fields[size_t(k)] <= 0)
            m_searchable = false;   // the statement lacks a column its search reads
    }
    m_correctedField = m_records->columnIndex(QStringLiteral("corrected")) + 1;

    // Which stored column each list column shows, and how.
    const int n = tvDatabase::dictColHeadings.count();
    m_cells.sources.assign(size_t(n), CacheListModel::Cells::Source());
    int distanceColumn = -1;
    for (int j = 0; j < n; ++j) {
        CacheListModel::Cells::Source &s = m_cells.sources[size_t(j)];
        // Case-insensitive; if several headings match, the last one wins.
        if (m_list->heading(j).toLower() == QLatin1String("distance"))
            distanceColumn = j;
        // Only list columns within the dictionary's range get a source; the rest keep the default.
        if (tvDatabase::dictColHeadings.key(j) - 1 < tvDatabase::dictTable.count() && j < tvDatabase::dictTable.count()) {
            const QString lower = tvDatabase::dictTable.key(j).toLower();
            s.column = j;
            if (lower == QLatin1String("latitude"))
                s.kind = CacheListModel::Cells::Latitude;
            else if (lower == QLatin1String("longitude"))
                s.kind = CacheListModel::Cells::Longitude;
            else if (lower == QLatin1String("terrain") || lower == QLatin1String("difficulty"))
                s.kind = CacheListModel::Cells::Rating;
            else
                s.kind = CacheListModel::Cells::Text;
        }
    }
    // The distance column always replaces whatever mapping it got, and reads no stored column
    // (-1).
    if (distanceColumn >= 0)
        m_cells.sources[size_t(distanceColumn)] = CacheListModel::Cells::Source{CacheListModel::Cells::Distance, -1};
    // The settings the rows are shown with, as they are now.
    m_cells.homeLat = Preferences::prefHomeLat;
    m_cells.homeLong = Preferences::prefHomeLong;
    m_cells.units = Preferences::prefDisplayUnits;
    m_cells.coordFormat = Preferences::prefCoordFormat;
}

bool CacheListFill::fillRows(int maxRows)
{
    if (!m_records)
        return false;
    for (int done = 0; done < maxRows; ++done) {
        // Checked before every read, so a row is never taken from past the end.
        if (m_records->eof())
            return false;
        for (size_t k = 0; k < m_fields.size(); ++k)
            m_values[k] = m_fields[k] > 0 ? m_records->idxFieldUtf8(m_fields[k]) : QByteArrayView();
        bool corrected = false;
        if (m_correctedField > 0) {
            const QByteArrayView flag = m_records->idxFieldUtf8(m_correctedField);
            // "1" is true; empty or "0" is false; any other text is true when NumberText::val of
            // it is non-zero.
            corrected = !flag.isEmpty() && flag != "0" && (flag == "1" || NumberText::val(QString::fromUtf8(flag)) != 0);
        }
        m_store->append(m_values.data(), corrected);
        ++m_rows;
        m_records->moveNext();
    }
    // Example: maxRows 100 with exactly 100 records left: the last moveNext reaches eof, so this
    // returns false.
    return !m_records->eof();
}

void CacheListFill::finish()
{
    // A second call does nothing, so finishing explicitly and then destroying is fine.
    if (!m_filling)
        return;
    m_filling = false;
    // No store exists when the fill started without records.
    if (m_store) {
        m_store->finish();
        m_cells.store = m_store;
        m_list->listModel()->showStore(m_cells);
        m_shown = true;
    }
    m_list->endFill();
}
