#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

class CacheListBox;
class RecordSet;
struct HeldCacheRows;

// Fills the main window's cache list with the caches of one list: one row per
// record, coordinates in the chosen display format, ratings with one decimal
// and the distance from home. The work can be done in slices (start, fillRows
// until it returns false, finish), so a cooperative job can keep the window
// responsive; between start() and finish() the list is in its bulk-fill state.
class CacheListFill {
public:
    explicit CacheListFill(CacheListBox *list);
    ~CacheListFill();
    CacheListFill(const CacheListFill &) = delete;
    CacheListFill &operator=(const CacheListFill &) = delete;

    // Commits the connection, builds the list's statement (narrowed by the
    // search text) and runs it, and empties the list. A failed statement is
    // reported ("Error with query: ") and leaves the list empty. False when the
    // statement could not be built (a failed list lookup; the list is then left
    // untouched).
    bool start(const QString &listName, const QString &searchText);
    // Empties the list and fills it from records already selected (not owned;
    // null for none). The record set must live until finish().
    void start(RecordSet *records);
    // Adds up to maxRows rows; true while records remain.
    bool fillRows(int maxRows);
    // Shows the rows filled.
    void finish();

    int rowsFilled() const { return m_rows; }

    // Shows a list in the main window's cache list at once, narrowed by the
    // window's search text, and updates the status line.
    static void runQuery(const QString &listName);
    // Replaces every row of the list with one row per record (null: no records).
    static void populateListbox(CacheListBox *list, RecordSet *records);

    // Keeps the rows filled, with the raw text of the search columns, for
    // searches among them (CacheListSearch.h). Set before start().
    void holdRows(bool on) { m_hold = on; }
    // The rows kept, once every record is in; null when holding was off, the
    // statement failed or a row could not be kept faithfully.
    std::unique_ptr<HeldCacheRows> takeHeld();

private:
    struct Column {
        enum Kind { Text, Latitude, Longitude, Rating, Distance } kind = Text;
        int field = -1;   // 1-based position in the records, -1 when missing
    };
    void prepareColumns();
    void prepareHeld();
    void holdRow();
    QByteArrayView ratingCell(QByteArrayView value, QByteArray &formatted);

    CacheListBox *m_list;
    std::unique_ptr<RecordSet> m_owned;
    RecordSet *m_records = nullptr;
    std::vector<Column> m_columns;
    // The cells of the row being added: the database's own bytes, or the
    // UTF-8 form of a formatted cell kept in m_formatted.
    std::vector<QByteArrayView> m_cells;
    std::vector<QByteArray> m_formatted;
    // Ratings take few values: the first 64 met are formatted once per fill.
    std::vector<std::pair<QByteArray, QByteArray>> m_ratings;
    bool m_readCoordinates = false;
    int m_latField = -1;
    int m_lonField = -1;
    int m_rows = 0;
    bool m_filling = false;
    bool m_hold = false;
    std::unique_ptr<HeldCacheRows> m_held;
    std::vector<int> m_rawFields;   // 1-based record positions of the held raw slots
};
