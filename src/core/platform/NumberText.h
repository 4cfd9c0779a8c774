#pragma once

#include <QString>

// Numbers as text, always with "." as the decimal point whatever the locale.
namespace NumberText {

// The number at the start of the text (after blanks); 0 when there is none. "12abc" gives 12.
double val(const QString &text);
// The shortest plain text of the number, up to 15 significant digits: 1.5 -> "1.5", 2 -> "2".
QString str(double value);
QString str(qint64 value);
// The number by a picture of "#" (optional digit), "0" (digit always shown) and one ".":
// "#.000" gives ".500" for 0.5, "0.0" gives "0.5", "#.###" gives "1.25" for 1.25.
// A minus sign stands before a negative number that does not round to zero.
QString format(double value, const QString &pattern);

} // namespace NumberText
