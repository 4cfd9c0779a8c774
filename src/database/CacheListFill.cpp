/*
 * Fills a cache list box from a database record set in slices, so a caller can spread a long list
 * over several turns. start() either runs a list's query and keeps the resulting set, or borrows a
 * set it is given. It then puts the list into its bulk-fill state and, when there is a first
 * record, maps each list heading to a record field once. fillRows() turns records into rows of
 * formatted cells, and finish() ends the bulk fill, which the destructor also does if a fill is
 * still open.
 */
#include "database/CacheListFill.h"

#include "database/tvDatabase.h"
#include "mainwindow/CacheListBox.h"
#include "platform/Dialogs.h"
#include "platform/NumberText.h"
#include "preferences/Preferences.h"
#include "tools/GPSConvert.h"

CacheListFill::CacheListFill(CacheListBox *list) : m_list(list) {}

CacheListFill::~CacheListFill()
{
    // Keeps the list from being left in its bulk-fill state when the object goes away mid-fill.
    if (m_filling)
        finish();
}

bool CacheListFill::start(const QString &listName)
{
    if (!tvDatabase::db) {
        Dialogs::msgBox(QStringLiteral("The database is not connected."));
        return false;
    }
    tvDatabase::db->commit();
    const QString sql = tvDatabase::buildQuery(listName);
    if (sql.isEmpty())
        return false;
    // The set is owned here and lent by pointer to the other start(), so it lives until this
    // object is destroyed or the next start(listName) replaces it.
    m_owned = tvDatabase::db->select(sql);
    if (tvDatabase::db->error()) {
        Dialogs::msgBox(QStringLiteral("Error with query: ") + sql + QLatin1Char('\n') + tvDatabase::db->errorMessage());
        // On a failed query the set is dropped and the fill still starts with no records, so the
        // list ends up empty and the call returns true; only a statement that could not be built
        // returns false.
        m_owned.reset();
    }
    start(m_owned.get());
    return true;
}

void CacheListFill::start(RecordSet *records)
{
    m_records = records;
    m_rows = 0;
    m_list->beginFill();
    m_filling = true;
    // With no records the column map is not rebuilt; fillRows then stops at once, so an older map
    // is never read.
    if (m_records && !m_records->eof())
        prepareColumns();
}

void CacheListFill::prepareColumns()
{
    // Which database column each list column shows, found once per fill.
    const int n = tvDatabase::dictColHeadings.count();
    // m_cells holds one string per list column and is overwritten for every row instead of
    // building a new list each time.
    m_columns.assign(std::size_t(n), Column());
    m_cells = QStringList();
    m_cells.reserve(n);
    for (int j = 0; j < n; ++j)
        m_cells.append(QString());
    int distanceColumn = -1;
    for (int j = 0; j < n; ++j) {
        Column &c = m_columns[std::size_t(j)];
        if (m_list->heading(j).toLower() == QLatin1String("distance"))
            distanceColumn = j;
        // A column is bound to a record field only when both checks against dictTable's size pass;
        // otherwise its field is -1 and, as a Text column, its cell stays empty.
        if (tvDatabase::dictColHeadings.key(j) - 1 < tvDatabase::dictTable.count()
            && j < tvDatabase::dictTable.count()) {
            const QString name = tvDatabase::dictTable.key(j);
            const QString lower = name.toLower();
            // The +1 turns columnIndex's result into the 1-based position that idxField is called
            // with.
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
    // A heading named "distance" overrides any field mapping found above: that column is always
    // computed, never read.
    if (distanceColumn >= 0)
        m_columns[std::size_t(distanceColumn)] = Column{Column::Distance, -1};
    // The coordinate fields are found apart from the column map, since the distance needs them
    // even when no column shows them.
    m_latField = m_records->columnIndex(QStringLiteral("Latitude")) + 1;
    m_lonField = m_records->columnIndex(QStringLiteral("Longitude")) + 1;
}

bool CacheListFill::fillRows(int maxRows)
{
    if (!m_records)
        return false;
    // Preferences are read once per slice, so a change of home point or units shows from the next
    // slice on.
    const double homeLat = Preferences::prefHomeLat;
    const double homeLong = Preferences::prefHomeLong;
    const double units = Preferences::prefDisplayUnits;
    const QString latitude = QStringLiteral("latitude");
    const QString longitude = QStringLiteral("longitude");

    // Example: 120 records filled with maxRows 50 take three calls; the first two add 50 rows and
    // return true, and the third adds 20, meets eof and returns false, leaving m_rows at 120.
    for (int done = 0; done < maxRows; ++done) {
        if (m_records->eof())
            return false;
        // The coordinates are read once for their cells and the distance.
        const QString latText = m_records->idxField(m_latField);
        const QString lonText = m_records->idxField(m_lonField);
        for (std::size_t j = 0; j < m_columns.size(); ++j) {
            const Column &c = m_columns[j];
            QString &cell = m_cells[qsizetype(j)];
            switch (c.kind) {
            case Column::Text:
                cell = c.field > 0 ? m_records->idxField(c.field) : QString();
                break;
            case Column::Latitude:
                cell = tvDatabase::convertStrFormat(c.field == m_latField ? latText : m_records->idxField(c.field),
                                                    latitude);
                break;
            case Column::Longitude:
                cell = tvDatabase::convertStrFormat(c.field == m_lonField ? lonText : m_records->idxField(c.field),
                                                    longitude);
                break;
            case Column::Rating:
                cell = tvDatabase::formatFixed(NumberText::val(m_records->idxField(c.field)), 1, 1);
                break;
            case Column::Distance: {
                const double lat = NumberText::val(latText);
                const double lon = NumberText::val(lonText);
                // The distance from the home point is multiplied by the display-units factor
                // before formatting.
                cell = tvDatabase::formatFixed(GPSConvert::DistanceBetween(lat, lon, homeLat, homeLong) * units, 0, 3);
                break;
            }
            }
        }
        m_list->appendRow(m_cells);
        ++m_rows;
        m_records->moveNext();
    }
    // True only when records remain after this slice, telling the caller to ask again.
    return !m_records->eof();
}

void CacheListFill::finish()
{
    // A second call, or one without start(), does nothing; the destructor relies on this flag.
    if (!m_filling)
        return;
    m_filling = false;
    m_list->endFill();
}
