#include "gui/maps/MapPageHandler.h"
#include "core/database/Library.h"

#include <QBuffer>
#include <QFile>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>

#include "core/database/CacheQueries.h"
#include "core/database/tvDatabase.h"
#include "gui/maps/MapPage.h"
#include "core/platform/SqlDatabase.h"

QHash<QString, QString> MapPageHandler::s_chosen;

namespace {

constexpr int kChosenKept = 64;

QByteArray readFile(const QString &path, bool *ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    return *ok ? file.readAll() : QByteArray();
}

QByteArray pageFile(const QString &name, bool *ok)
{
    const QByteArray body = MapPage::pageFile(name);
    *ok = !body.isEmpty();
    return body;
}

void reply(QWebEngineUrlRequestJob *job, const QByteArray &mime, const QByteArray &body)
{
    auto *buffer = new QBuffer(job);
    buffer->setData(body);
    buffer->open(QIODevice::ReadOnly);
    job->reply(mime, buffer);
}

// The names of the caches from the library, one bound lookup per code.
void addNames(QList<MapPage::Cache> &caches)
{
    if (!Library::current())
        return;
    for (MapPage::Cache &c : caches) {
        const QString name = CacheQueries::nameOf(c.code);
        if (!name.isEmpty())
            c.name = name;
    }
}

} // namespace

void MapPageHandler::install(QWebEngineProfile *profile)
{
    const QByteArray scheme(MapPage::kScheme);
    // An unregistered scheme would not get the page's origin and security; the
    // page is then not served at all.
    if (!MapPage::schemeRegistered() || profile->urlSchemeHandler(scheme))
        return;
    profile->installUrlSchemeHandler(scheme, new MapPageHandler(profile));
}

void MapPageHandler::noteChosen(const QString &address, const QString &code)
{
    if (s_chosen.size() >= kChosenKept)
        s_chosen.clear();
    s_chosen.insert(QUrl(address).toString(QUrl::FullyEncoded), code);
}

MapPageHandler::MapPageHandler(QObject *parent) : QWebEngineUrlSchemeHandler(parent) {}

void MapPageHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    const QUrl url = job->requestUrl();
    const QString path = url.path();
    if (job->requestMethod() != "GET" || url.host() != QLatin1String(MapPage::kHost)) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    bool ok = false;
    if (path == QLatin1String("/maps/view_near.php")) {
        const QByteArray page = pageFile(QStringLiteral("view_near.html"), &ok);
        QList<MapPage::Cache> caches = MapPage::cachesFromQuery(url);
        const QString chosen = s_chosen.value(url.toString(QUrl::FullyEncoded));
        for (MapPage::Cache &c : caches)
            c.chosen = !chosen.isEmpty() && c.code.compare(chosen, Qt::CaseInsensitive) == 0;
        addNames(caches);
        if (ok) {
            reply(job, "text/html",
                  MapPage::pageHtml(page, caches, MapPage::sizeFromQuery(url, "x"), MapPage::sizeFromQuery(url, "y"),
                                    MapPage::tileUrl()));
            return;
        }
    } else if (path == QLatin1String("/maps/map.js") || path == QLatin1String("/maps/map.css")) {
        const QByteArray body = pageFile(url.fileName(), &ok);
        if (ok) {
            reply(job, MapPage::mimeType(path), body);
            return;
        }
    } else if (path.startsWith(QLatin1String("/leaflet/"))) {
        const QString file = MapPage::leafletFile(QString::fromLatin1(MapPage::kLeafletDir), path.mid(9));
        const QByteArray body = file.isEmpty() ? QByteArray() : readFile(file, &ok);
        if (ok) {
            reply(job, MapPage::mimeType(file), body);
            return;
        }
    }
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
}
