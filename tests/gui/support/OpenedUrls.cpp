#include "OpenedUrls.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

namespace OpenedUrls {
namespace {
QStringList urls;

class Recorder : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl &url) { urls << url.toString(); }
};

Recorder *recorder = nullptr;
} // namespace

QStringList list() { return urls; }
void clear() { urls.clear(); }

void install()
{
    if (!recorder)
        recorder = new Recorder;
    for (const char *scheme : {"http", "https", "file", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), recorder, "open");
}

} // namespace OpenedUrls

#include "OpenedUrls.moc"
