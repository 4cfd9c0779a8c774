#pragma once

#include <QString>

// Names compared ignoring case (column names, dictionary keys).
namespace CaseBlind {

// True when the texts are equal but for case, as QString::compare with
// Qt::CaseInsensitive says; ASCII texts (the usual names) are compared
// without the general case folding.
bool equal(const QString &a, const QString &b);

} // namespace CaseBlind
