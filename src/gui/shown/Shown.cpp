#include "gui/shown/Shown.h"

Workspace &shownWorkspace()
{
    // Made once and never destroyed: the library's connection is closed in
    // order by the application's quit, not by a static's destructor.
    static Workspace *workspace = new Workspace;
    return *workspace;
}
