#include "gui/app/SystemOpen.h"

#include <QDesktopServices>
#include <QUrl>

namespace SystemOpen {

bool openUrl(const QString &url) { return QDesktopServices::openUrl(QUrl(url)); }

bool openFile(const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

} // namespace SystemOpen
