#include "workspace/CacheListSearch.h"

std::vector<quint32> matchHeldRows(const HeldCacheRows &held, const QString &text, const std::vector<quint32> *within)
{
    if (!held.cells.store)
        return {};
    return held.cells.store->match(text, within);
}
