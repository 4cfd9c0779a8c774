#pragma once

#include <QString>

#include <array>
#include <vector>

// The map window's working list of every cache in the library (never shown):
// column 0 the cache code, columns 1 and 2 the latitude and longitude as
// stored (decimal-degree text), column 3 the distance text from the cache
// being mapped. Rows and columns count from 0; every cell is text.
class SortList {
public:
    static constexpr int kColumns = 4;

    int rowCount() const { return int(m_rows.size()); }
    void addRow(const QString &code, const QString &latitude, const QString &longitude);
    QString cell(int row, int column) const;   // "" outside the list
    void setCell(int row, int column, const QString &text);
    void clear() { m_rows.clear(); }

    int sortedColumn() const { return m_sortColumn; }
    void setSortedColumn(int column) { m_sortColumn = column; }
    // Sorts the rows ascending by the number each cell of the sorted column
    // holds (10.2 after 2.5). Cells without a number (still empty, or not a
    // finite number) come last; rows that compare equal keep their order.
    void sort();

private:
    std::vector<std::array<QString, kColumns>> m_rows;
    int m_sortColumn = 0;
};
