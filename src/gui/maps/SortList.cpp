/*
 * Keeps each row's four text cells together with the numbers read from columns 1 to 3 when they
 * are written, so sort() and the coordinate reads compare doubles and parse no text. addRow and
 * setCell refresh those numbers through setNumber. setDistance stores a number whose text cell()
 * makes only when asked.
 */
#include "gui/maps/SortList.h"

#include <algorithm>
#include <cmath>

#include "gui/maps/MapRequest.h"
#include "core/platform/NumberText.h"

void SortList::setNumber(Row &row, int column)
{
    const QString &text = row.cells[size_t(column)];
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Coordinates are read as Val reads them (a leading number, else 0);
    // distances only count when the whole cell is a finite number.
    if (column == 1 || column == 2) {
        row.numbers[size_t(column)] = ok ? v : NumberText::val(text);
        // Coordinates therefore always count as numbers, so a coordinate row never sorts last,
        // whatever its text.
        row.hasNumber[size_t(column)] = true;
    } else {
        row.numbers[size_t(column)] = v;
        // E.g. "12.5 mi" does not convert as a whole, so its row sorts last.
        row.hasNumber[size_t(column)] = ok && std::isfinite(v);
    }
}

void SortList::addRow(const QString &code, const QString &latitude, const QString &longitude)
{
    Row row;
    // Column 3 starts empty with hasNumber false, so until a distance is set these rows sort last
    // by distance.
    row.cells = {code, latitude, longitude, QString()};
    setNumber(row, 1);
    setNumber(row, 2);
    m_rows.push_back(std::move(row));
}

QString SortList::cell(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= kColumns)
        return QString();
    const Row &r = m_rows[size_t(row)];
    if (column == 3 && r.distanceAsNumber)
        return MapRequest::distanceText(r.numbers[3]);
    return r.cells[size_t(column)];
}

void SortList::setCell(int row, int column, const QString &text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= kColumns)
        return;
    Row &r = m_rows[size_t(row)];
    r.cells[size_t(column)] = text;
    if (column == 3)
        r.distanceAsNumber = false;
    setNumber(r, column);
}

double SortList::latitude(int row) const
{
    return row < 0 || row >= rowCount() ? 0 : m_rows[size_t(row)].numbers[1];
}

double SortList::longitude(int row) const
{
    return row < 0 || row >= rowCount() ? 0 : m_rows[size_t(row)].numbers[2];
}

void SortList::setDistance(int row, double miles)
{
    if (row < 0 || row >= rowCount())
        return;
    Row &r = m_rows[size_t(row)];
    r.cells[3].clear();
    r.distanceAsNumber = true;
    r.numbers[3] = miles;
    // A NaN or infinite distance keeps its number but counts as none, so its row sorts last.
    r.hasNumber[3] = std::isfinite(miles);
}

void SortList::sort()
{
    if (m_sortColumn < 0 || m_sortColumn >= kColumns || m_rows.size() < 2)
        return;
    const size_t c = size_t(m_sortColumn);
    std::stable_sort(m_rows.begin(), m_rows.end(), [c](const Row &a, const Row &b) {
        // Rows with a number come before rows without. Two rows without a number compare equal, so
        // stable_sort keeps their order. Among numbered rows, 2.5 comes before 10.2.
        if (a.hasNumber[c] != b.hasNumber[c])
            return a.hasNumber[c];
        return a.hasNumber[c] && a.numbers[c] < b.numbers[c];
    });
}
