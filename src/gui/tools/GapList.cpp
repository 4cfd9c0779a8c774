#include "gui/tools/GapList.h"

#include <QStringList>

#include "core/Library.h"
#include "gui/shown/Shown.h"
#include "gui/shown/ShownWindow.h"
#include "workspace/Commands.h"

namespace GapList {

bool makeAndShow(Library &library, const QString &name, const std::vector<FindStats::GapCache> &caches)
{
    // A list of its own, made anew each time (one step of Undo); its caches in the order of their distance.
    QStringList codes;
    for (const FindStats::GapCache &g : caches)
        codes << g.code;
    if (!Commands::makeList(library, name, codes).done)
        return false;
    if (ShownWindow *w = shownWindow()) {
        w->showLists();
        w->showList(name);
    }
    return true;
}

} // namespace GapList
