#pragma once

#include <QString>
#include <vector>

#include "core/stats/FindStats.h"

class Library;

namespace GapList {

// Makes the list `name` anew of the caches (in their order: nearest home
// first) and shows it in the main window's lists. False, the user told by the
// library, when the list could not be made.
bool makeAndShow(Library &library, const QString &name, const std::vector<FindStats::GapCache> &caches);

} // namespace GapList
