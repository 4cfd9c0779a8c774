#pragma once

#include <QString>

// Opening a web address or a file with the user's own programs (browser,
// viewer). Each returns whether the desktop took the request.
namespace SystemOpen {

// A web address. When no browser takes it, a message says so and offers to
// copy the address (Copy Address puts it on the clipboard).
bool openUrl(const QString &url);
// A local file, brought up by the program the desktop associates with it.
bool openFile(const QString &path);
// A page the program carries (its help): in the user's browser, else in the
// program's own help window.
bool openPage(const QString &path);

} // namespace SystemOpen
