#pragma once

#include <QStringList>

// Stands in for the user's browser and file viewer: web addresses and files
// the program hands to the desktop are recorded instead of opened.
namespace OpenedUrls {

QStringList list();   // every address (files as file: URLs), in order
void clear();
// Installs the recorder as the desktop's handler of http, https and file
// addresses (once the application object exists).
void install();
// No browser or viewer on the desktop: from now on every address handed over
// is refused (QDesktopServices::openUrl returns false) and not recorded;
// false brings the recorder back. install() brings it back too.
void setNoBrowser(bool none);

} // namespace OpenedUrls
