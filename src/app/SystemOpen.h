#pragma once

#include <QString>
#include <QStringList>

// Opening a web address or a file with the user's own programs (browser,
// viewer). When message boxes are scripted (tests) nothing is launched: the
// address is only recorded.
namespace SystemOpen {

void openUrl(const QString &url);
// A local file, brought up by the program the desktop associates with it.
void openFile(const QString &path);

QStringList opened();   // addresses and file URLs asked for in scripted mode
void clear();

} // namespace SystemOpen
