#include "gui/database/CacheListFill.h"

#include <algorithm>
#include <limits>

#include "core/database/CacheQueries.h"
#include "core/database/tvDatabase.h"
#include "gui/mainwindow/CacheListBox.h"
#include "gui/mainwindow/CacheListModel.h"
#include "gui/mainwindow/CacheListSearch.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/platform/Dialogs.h"
#include "core/platform/NumberText.h"
#include "core/preferences/Preferences.h"
#include "core/tools/GPSConvert.h"

namespace {

// The UTF-8 form of a short formatted text, written into a buffer that is
// kept from row to row.
void setUtf8(QByteArray &out, const QString &text)
{
    const qsizetype len = text.size();
    out.resize(len * 3);   // room for any text without surrogate pairs
    char *o = out.data();
    const char16_t *s = reinterpret_cast<const char16_t *>(text.utf16());
    for (qsizetype i = 0; i < len; ++i) {
        const char16_t u = s[i];
        if (u < 0x80) {
            *o++ = char(u);
        } else if (u < 0x800) {
            *o++ = char(0xC0 | (u >> 6));
            *o++ = char(0x80 | (u & 0x3F));
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            out = text.toUtf8();
            return;
        } else {
            *o++ = char(0xE0 | (u >> 12));
            *o++ = char(0x80 | ((u >> 6) & 0x3F));
            *o++ = char(0x80 | (u & 0x3F));
        }
    }
    out.resize(o - out.constData());
}

} // namespace

CacheListFill::CacheListFill(CacheListBox *list) : m_list(list) {}

CacheListFill::~CacheListFill()
{
    if (m_filling)
        finish();
}

std::unique_ptr<HeldCacheRows> CacheListFill::takeHeld()
{
    if (!m_held || !m_records || !m_records->eof())
        return nullptr;
    return std::move(m_held);
}

void CacheListFill::runQuery(const QString &listName)
{
    MainWindow *window = MainWindow::instance();
    {
        CacheListFill fill(window->CoordList);
        if (!fill.start(listName, window->getSearch()))
            return;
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
    m_list->beginFill();
    m_filling = true;
    m_held.reset();
    if (m_records && !m_records->eof())
        prepareColumns();
    if (m_hold && m_records)
        prepareHeld();
}

void CacheListFill::prepareHeld()
{
    // Each search column (the list statement's, in dictTable) is read from
    // the list column that shows it as stored, or kept raw beside the row.
    m_held = std::make_unique<HeldCacheRows>();
    m_rawFields.clear();
    if (m_records->eof())
        return;   // no rows: nothing to look at
    std::vector<std::pair<bool, int>> cells;   // (long text, cell)
    for (int k = 0; k < tvDatabase::dictTable.count(); ++k) {
        const QString name = tvDatabase::dictTable.key(k);
        const int field = m_records->columnIndex(name) + 1;
        if (field <= 0) {
            m_held.reset();   // the statement lacks a column its search reads
            return;
        }
        int cell = -1;
        for (std::size_t j = 0; j < m_columns.size(); ++j) {
            if (m_columns[j].kind == Column::Text && m_columns[j].field == field) {
                cell = int(j);
                break;
            }
        }
        if (cell < 0) {
            m_rawFields.push_back(field);
            cell = -int(m_rawFields.size());
        }
        // The long texts are looked at last: most rows that match are found before them.
        const QString lower = name.toLower();
        const bool isLong = lower == QLatin1String("longdesc") || lower == QLatin1String("shortdesc")
                            || lower == QLatin1String("hint");
        cells.emplace_back(isLong, cell);
    }
    std::stable_sort(cells.begin(), cells.end(),
                     [](const auto &a, const auto &b) { return int(a.first) < int(b.first); });
    for (const auto &c : cells)
        m_held->searchCells.push_back(c.second);
    m_held->rawSlots = int(m_rawFields.size());
}

void CacheListFill::holdRow()
{
    HeldCacheRows &h = *m_held;
    CacheListModel *model = m_list->listModel();
    h.rows.push_back(model->packedRow(model->rows() - 1));
    if (h.rawOffsets.empty())
        h.rawOffsets.push_back(0);   // each slot ends where the next begins
    for (const int field : m_rawFields) {
        const QByteArrayView v = m_records->idxFieldUtf8(field);
        h.raw.append(v.data(), std::size_t(v.size()));
        h.rawOffsets.push_back(quint32(h.raw.size()));
    }
    // A text that begins with a byte-order mark is kept in the row without it:
    // the row no longer holds what the database compares, so nothing is kept.
    for (const int c : h.searchCells) {
        if (c >= 0) {
            const QByteArrayView v = m_cells[std::size_t(c)];
            if (v.size() >= 3 && v[0] == '\xEF' && v[1] == '\xBB' && v[2] == '\xBF') {
                m_held.reset();
                return;
            }
        }
    }
}

void CacheListFill::prepareColumns()
{
    // Which database column each list column shows, found once per fill.
    const int n = tvDatabase::dictColHeadings.count();
    m_columns.assign(std::size_t(n), Column());
    m_cells.assign(std::size_t(n), QByteArrayView());
    m_formatted.assign(std::size_t(n), QByteArray());
    m_ratings.clear();
    int distanceColumn = -1;
    for (int j = 0; j < n; ++j) {
        Column &c = m_columns[std::size_t(j)];
        if (m_list->heading(j).toLower() == QLatin1String("distance"))
            distanceColumn = j;
        if (tvDatabase::dictColHeadings.key(j) - 1 < tvDatabase::dictTable.count()
            && j < tvDatabase::dictTable.count()) {
            const QString name = tvDatabase::dictTable.key(j);
            const QString lower = name.toLower();
            c.field = m_records->columnIndex(name) + 1;
            if (lower == QLatin1String("latitude"))
                c.kind = Column::Latitude;
            else if (lower == QLatin1String("longitude"))
                c.kind = Column::Longitude;
            else if (lower == QLatin1String("terrain") || lower == QLatin1String("difficulty"))
                c.kind = Column::Rating;
        } else {
            c.field = -1;
        }
    }
    if (distanceColumn >= 0)
        m_columns[std::size_t(distanceColumn)] = Column{Column::Distance, -1};
    m_latField = m_records->columnIndex(QStringLiteral("Latitude")) + 1;
    m_lonField = m_records->columnIndex(QStringLiteral("Longitude")) + 1;
    m_readCoordinates = false;
    for (const Column &c : m_columns)
        if (c.kind == Column::Latitude || c.kind == Column::Longitude || c.kind == Column::Distance)
            m_readCoordinates = true;
}

QByteArrayView CacheListFill::ratingCell(QByteArrayView value, QByteArray &formatted)
{
    for (const auto &known : m_ratings)
        if (known.first == value)
            return known.second;
    setUtf8(formatted, tvDatabase::formatFixed(NumberText::val(QString::fromUtf8(value)), 1, 1));
    if (m_ratings.size() < 64)
        m_ratings.emplace_back(value.toByteArray(), formatted);
    return formatted;
}

bool CacheListFill::fillRows(int maxRows)
{
    if (!m_records)
        return false;
    const double homeLat = Preferences::prefHomeLat;
    const double homeLong = Preferences::prefHomeLong;
    const double units = Preferences::prefDisplayUnits;
    const QString latitude = QStringLiteral("latitude");
    const QString longitude = QStringLiteral("longitude");
    CacheListModel *model = m_list->listModel();

    for (int done = 0; done < maxRows; ++done) {
        if (m_records->eof())
            return false;
        // The coordinates are read once for their cells and the distance.
        QString latText, lonText;
        if (m_readCoordinates) {
            latText = m_records->idxField(m_latField);
            lonText = m_records->idxField(m_lonField);
        }
        // Text cells go to the list as the database's own bytes.
        for (std::size_t j = 0; j < m_columns.size(); ++j) {
            const Column &c = m_columns[j];
            QByteArrayView &cell = m_cells[j];
            QByteArray &formatted = m_formatted[j];
            switch (c.kind) {
            case Column::Text:
                cell = m_records->idxFieldUtf8(c.field);
                continue;
            case Column::Latitude:
                setUtf8(formatted,
                        tvDatabase::convertStrFormat(c.field == m_latField ? latText : m_records->idxField(c.field),
                                                     latitude));
                break;
            case Column::Longitude:
                setUtf8(formatted,
                        tvDatabase::convertStrFormat(c.field == m_lonField ? lonText : m_records->idxField(c.field),
                                                     longitude));
                break;
            case Column::Rating:
                cell = ratingCell(m_records->idxFieldUtf8(c.field), formatted);
                continue;
            case Column::Distance: {
                const double lat = NumberText::val(latText);
                const double lon = NumberText::val(lonText);
                setUtf8(formatted,
                        tvDatabase::formatFixed(GPSConvert::DistanceBetween(lat, lon, homeLat, homeLong) * units, 0, 3));
                break;
            }
            }
            cell = formatted;
        }
        model->appendRowUtf8(m_cells.data(), int(m_cells.size()));
        if (m_held)
            holdRow();
        ++m_rows;
        m_records->moveNext();
    }
    return !m_records->eof();
}

void CacheListFill::finish()
{
    if (!m_filling)
        return;
    m_filling = false;
    m_list->endFill();
}
