#include "gui/shown/Shown.h"
#include "gui/shown/ShownWindow.h"

#include "settings/Preferences.h"

Workspace &shownWorkspace()
{
    // Made once and never destroyed: the library's connection is closed in
    // order by the application's quit, not by a static's destructor.
    static Workspace *workspace = new Workspace;
    return *workspace;
}

CacheListFill::Display shownDisplay()
{
    const Preferences::Settings &s = Preferences::settings();
    CacheListFill::Display d;
    d.homeLat = s.prefHomeLat;
    d.homeLong = s.prefHomeLong;
    d.units = s.prefDisplayUnits;
    d.coordFormat = s.prefCoordFormat;
    return d;
}

namespace {
ShownWindow *g_window = nullptr;
} // namespace

ShownWindow *shownWindow() { return g_window; }

void setShownWindow(ShownWindow *window) { g_window = window; }
