#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class CacheListBox;
class RecordSet;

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

    // Commits the connection, builds the list's statement and runs it, and
    // empties the list. A failed statement is reported ("Error with query: ")
    // and leaves the list empty. False when the statement could not be built
    // (a failed list lookup; the list is then left untouched).
    bool start(const QString &listName);
    // Empties the list and fills it from records already selected (not owned;
    // null for none). The record set must live until finish().
    void start(RecordSet *records);
    // Adds up to maxRows rows; true while records remain.
    bool fillRows(int maxRows);
    // Shows the rows filled.
    void finish();

    int rowsFilled() const { return m_rows; }

private:
    struct Column {
        enum Kind { Text, Latitude, Longitude, Rating, Distance } kind = Text;
        int field = -1;   // 1-based position in the records, -1 when missing
    };
    void prepareColumns();

    CacheListBox *m_list;
    std::unique_ptr<RecordSet> m_owned;
    RecordSet *m_records = nullptr;
    std::vector<Column> m_columns;
    QStringList m_cells;
    int m_latField = -1;
    int m_lonField = -1;
    int m_rows = 0;
    bool m_filling = false;
};
