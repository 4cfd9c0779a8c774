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
// Takes the desktop's addresses with a method it does not have, so the
// desktop's call fails as it does when no program is there to take them.
QObject *refuser = nullptr;
const char *const kSchemes[] = {"http", "https", "file", "mailto"};
} // namespace

QStringList list() { return urls; }
void clear() { urls.clear(); }

void install()
{
    if (!recorder)
        recorder = new Recorder;
    for (const char *scheme : kSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), recorder, "open");
}

void setNoBrowser(bool none)
{
    if (!none) {
        install();
        return;
    }
    if (!refuser)
        refuser = new QObject;
    for (const char *scheme : kSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), refuser, "noSuchProgram");
}

} // namespace OpenedUrls

#include "OpenedUrls.moc"
