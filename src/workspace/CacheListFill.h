#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "core/database/LibrarySettings.h"
#include "core/database/UserColumnValues.h"
#include "workspace/CacheListModel.h"

class Library;
class CacheListFirstRows;
class CacheListReader;
class CacheListStore;
struct HeldCacheRows;
namespace CacheQueries {
class CacheRows;
}

// Fills a cache list's rows (CacheListModel) with the caches of one list of a library: one row per
// record, coordinates in the chosen display format, ratings with one decimal
// and the distance from home. The records' stored texts go into a
// CacheListStore, from which the list makes each cell's text when it is shown.
// The work can be done in slices (start, fillRows until it returns false,
// finish), so a cooperative job can keep the window responsive; between
// start() and finish() the list is in its bulk-fill state.
class CacheListFill {
public:
    // How the rows show distances and coordinates.
    struct Display {
        double homeLat = 0;
        double homeLong = 0;
        double units = 1;      // the factor from miles to the unit shown
        int coordFormat = 2;   // as LibrarySettings::coordFormat
        // As the library's settings say (home 0, 0 when it has none).
        static Display of(const LibrarySettings &settings);
    };

    // The rows are shown as the library's settings say (setDisplay changes that).
    CacheListFill(Library &library, CacheListModel *model);
    void setDisplay(const Display &display) { m_display = display; }
    ~CacheListFill();
    CacheListFill(const CacheListFill &) = delete;
    CacheListFill &operator=(const CacheListFill &) = delete;

    // Commits the connection, builds the list's statement (narrowed by the
    // search text) and runs it, and empties the list. A failed statement is
    // reported ("Error with query: ") and leaves the list empty. False when the
    // statement could not be built (a failed list lookup; the list is then left
    // untouched).
    bool start(const QString &listName, const QString &searchText);
    // The same for the whole library without a search, read on threads of
    // their own (CacheListReader) while the window goes on: the list shows the
    // rows of a quick first reading, which holds the cells of the list column
    // `sortColumn` (the one it is about to be sorted by; -1 for none), while
    // every column is read on (CacheListModel::showFirstRows). False (nothing
    // done) when the list is another or cannot be read so: start() then.
    bool startReading(const QString &listName, const QString &searchText, int sortColumn);
    // Empties the list and fills it from rows already selected (not owned;
    // null for none). The rows must live until finish().
    void start(CacheQueries::CacheRows *records);
    // Adds up to maxRows rows (or, for rows being read, waits a few
    // milliseconds for them); true while rows remain.
    bool fillRows(int maxRows);
    // Shows the rows filled.
    void finish();
    // Fills every remaining row at once and shows them (fillRows to the end, finish).
    void fillAll();

    int rowsFilled() const { return m_rows; }

    // The list the rows given to start(records) are of (start(list, ...) says
    // it itself): its tour numbers the "Tour" column.
    void setList(const QString &listName) { m_list = listName; }
    // The rows given to start(records) are of these caches alone: only their
    // values of the user columns are read.
    void setCodes(const QStringList &codes)
    {
        m_codes = codes;
        m_codesGiven = true;
    }

    // Keeps the rows filled for searches among them (CacheListSearch.h). Set before start().
    void holdRows(bool on) { m_hold = on; }
    // How the rows' store is packed (set before start()): by worker threads of
    // its own (a whole list), or not at all for a fill of a slice of rows at a
    // time, each read once.
    void setPacking(CacheListStore::Packing packing) { m_packing = packing; }
    // Reads only these of the store's columns (their names in the statement;
    // set before start()), besides the code and the state: the other cells
    // stay empty, and the rows are none a search can look through. Empty: every column.
    void readOnly(const QStringList &columns) { m_readOnly = columns; }
    // The rows kept, once every record is in and shown; null when holding was
    // off, the statement failed or lacks a column a search looks at.
    std::unique_ptr<HeldCacheRows> takeHeld();

private:
    void prepare();
    void prepareCells(const QStringList &columns);
    // The library's user columns after the catalogue's (a list of every column
    // only), their values read meanwhile.
    void prepareUserColumns();
    QStringList storeColumns() const;

    Library &m_library;
    CacheListModel *m_model;
    Display m_display;
    std::unique_ptr<CacheQueries::CacheRows> m_owned;
    std::unique_ptr<CacheListReader> m_reader;
    QString m_statement;                    // the statement being read by m_reader
    std::shared_ptr<CacheListFirstRows> m_first;   // the rows of its first reading
    bool m_read = false;                    // m_reader has given every row's first reading
    CacheQueries::CacheRows *m_records = nullptr;
    std::shared_ptr<CacheListStore> m_store;
    CacheListModel::Cells m_cells;
    std::vector<int> m_fields;              // 1-based record positions of the store's columns, 0 when missing
    std::vector<QByteArrayView> m_values;   // the stored texts of the record being added
    int m_correctedField = 0;
    int m_availableField = 0;   // the state columns, 0 when the statement lacks them
    int m_archivedField = 0;
    bool m_searchable = false;              // the records hold every column a search looks at
    QStringList m_readOnly;                 // the store's columns read (empty: all)
    QString m_list;                         // the list filled (its tour)
    QStringList m_codes;                    // the caches of the rows, when given (setCodes)
    bool m_codesGiven = false;
    std::unique_ptr<UserColumnValues> m_userValues;   // reads the user columns' values
    std::shared_ptr<const UserColumnValues::Values> m_userKept;   // and what it read
    int m_rows = 0;
    bool m_filling = false;
    bool m_shown = false;
    bool m_hold = false;
    CacheListStore::Packing m_packing = CacheListStore::Packing::Threads;
};
