#include "gui/app/CachePages.h"

#include "core/database/tvDatabase.h"
#include "gui/platform/SystemOpen.h"
#include "gui/maps/MapView.h"
#include "gui/shown/ShownForms.h"

namespace CachePages {

void showGCPage(const QString &code)
{
    const QString url = tvDatabase::listingUrl(code);
    if (!url.isEmpty())
        SystemOpen::openUrl(url);
}

void showInGoogle(const QString &code) { MapView::showCache(code); }

} // namespace CachePages
