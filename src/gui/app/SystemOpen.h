#pragma once

#include <QString>

// Opening a web address or a file with the user's own programs (browser,
// viewer). Each returns whether the desktop took the request.
namespace SystemOpen {

bool openUrl(const QString &url);
// A local file, brought up by the program the desktop associates with it.
bool openFile(const QString &path);

} // namespace SystemOpen
