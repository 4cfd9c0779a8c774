#include "app/SystemOpen.h"

#include <QDesktopServices>
#include <QUrl>

#include "platform/Dialogs.h"

namespace SystemOpen {
namespace {
QStringList asked;

void open(const QUrl &url)
{
    if (Dialogs::isScripted()) {
        asked << url.toString();
        return;
    }
    QDesktopServices::openUrl(url);
}
} // namespace

void openUrl(const QString &url) { open(QUrl(url)); }

void openFile(const QString &path) { open(QUrl::fromLocalFile(path)); }

QStringList opened() { return asked; }

void clear() { asked.clear(); }

} // namespace SystemOpen
