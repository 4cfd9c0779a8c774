#include "gui/tools/GapList.h"

#include <QStringList>

#include "core/Library.h"
#include "core/library/LibraryManager.h"
#include "gui/shown/Shown.h"
#include "gui/shown/ShownWindow.h"

namespace GapList {

bool makeAndShow(Library &library, const QString &name, const std::vector<FindStats::GapCache> &caches)
{
    // A list of its own, made anew each time; its caches in the order of their distance.
    if (LibraryManager::listExists(library, name))
        LibraryManager::RemovePlaylist(library, name);
    QStringList codes;
    for (const FindStats::GapCache &g : caches)
        codes << g.code;
    if (!LibraryManager::createPlaylist(library, name) || !LibraryManager::addToList(library, codes, name))
        return false;
    if (ShownWindow *w = shownWindow()) {
        w->showLists();
        w->showList(name);
    }
    return true;
}

} // namespace GapList
