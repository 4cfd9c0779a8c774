#pragma once

#include <QString>

#include <array>
#include <vector>

// The map window's working list of every cache in the library (never shown):
// column 0 the cache code, columns 1 and 2 the latitude and longitude as
// stored (decimal-degree text), column 3 the distance text from the cache
// being mapped. Rows and columns count from 0; every cell is text.
//
// Each row also keeps the numbers of columns 1 to 3, read once when the cell
// is set, so a page request over a large library parses no text; a distance
// set as a number is written as text only when its cell is read.
class SortList {
public:
    static constexpr int kColumns = 4;

    int rowCount() const { return int(m_rows.size()); }
    void addRow(const QString &code, const QString &latitude, const QString &longitude);
    QString cell(int row, int column) const;   // "" outside the list
    void setCell(int row, int column, const QString &text);
    void clear() { m_rows.clear(); }

    // The numeric values of columns 1 and 2 (0 for text without a number).
    double latitude(int row) const;
    double longitude(int row) const;
    // Column 3 from a distance in miles.
    void setDistance(int row, double miles);

    int sortedColumn() const { return m_sortColumn; }
    void setSortedColumn(int column) { m_sortColumn = column; }
    // Sorts the rows ascending by the number each cell of the sorted column
    // holds (10.2 after 2.5). Cells without a number (still empty, or not a
    // finite number) come last; rows that compare equal keep their order.
    void sort();

private:
    struct Row {
        std::array<QString, kColumns> cells;
        std::array<double, kColumns> numbers{};
        std::array<bool, kColumns> hasNumber{};
        bool distanceAsNumber = false;   // column 3 is written from numbers[3] when read
    };
    static void setNumber(Row &row, int column);

    std::vector<Row> m_rows;
    int m_sortColumn = 0;
};
