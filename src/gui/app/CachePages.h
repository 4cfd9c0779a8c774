#pragma once

#include <QString>

// A cache shown outside the program's lists: its listing page in the web
// browser, its place in the map window.
namespace CachePages {

// Opens the cache's listing page in the web browser; an empty or non-web
// address opens nothing.
void showGCPage(const QString &code);
// Shows the cache in the map window, once the user has accepted the map terms.
void showInGoogle(const QString &code);

} // namespace CachePages
