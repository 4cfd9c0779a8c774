/*
 * Holds rows of four text cells in a vector and sorts them by the numeric value of one column.
 * Cell reads and writes outside the list are ignored, with reads giving an empty string. Sorting
 * builds a key per row, orders the keys stably with numbers first, then moves the rows into that
 * order.
 */
#include "maps/SortList.h"

#include <algorithm>
#include <cmath>

void SortList::addRow(const QString &code, const QString &latitude, const QString &longitude)
{
    // Column 3 starts empty until setCell fills it.
    m_rows.push_back({code, latitude, longitude, QString()});
}

QString SortList::cell(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= kColumns)
        return QString();
    return m_rows[size_t(row)][size_t(column)];
}

void SortList::setCell(int row, int column, const QString &text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= kColumns)
        return;
    m_rows[size_t(row)][size_t(column)] = text;
}

void SortList::sort()
{
    // An out-of-range sorted column, or fewer than two rows, leaves the order unchanged.
    if (m_sortColumn < 0 || m_sortColumn >= kColumns || m_rows.size() < 2)
        return;
    struct Key {
        bool number;
        double value;
        size_t row;
    };
    std::vector<Key> keys;
    keys.reserve(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        bool ok = false;
        const double v = m_rows[i][size_t(m_sortColumn)].trimmed().toDouble(&ok);
        // Text that parses but is not finite, such as "inf", counts as no number.
        keys.push_back({ok && std::isfinite(v), v, i});
    }
    // Numbers go before non-numbers and compare by value, while two non-numbers never compare
    // less, so stable_sort keeps their order. Cells "10.2", "", "2.5", "x" end as "2.5", "10.2",
    // "", "x".
    std::stable_sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        if (a.number != b.number)
            return a.number;
        return a.number && a.value < b.value;
    });
    std::vector<std::array<QString, kColumns>> sorted;
    sorted.reserve(m_rows.size());
    for (const Key &k : keys)
        sorted.push_back(std::move(m_rows[k.row]));
    m_rows = std::move(sorted);
}
