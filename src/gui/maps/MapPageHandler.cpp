#include "gui/maps/MapPageHandler.h"

#include <QCoreApplication>
#include "core/Library.h"

#include <QBuffer>
#include <QFile>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <utility>

#include "core/database/CacheQueries.h"
#include "core/database/OfflineTileReader.h"
#include "core/database/OfflineTiles.h"
#include "settings/Preferences.h"
#include "core/database/tvDatabase.h"
#include "gui/maps/MapPage.h"
#include "gui/maps/MapView.h"
#include "gui/platform/WindowAccessor.h"
#include "core/platform/SqlDatabase.h"
#include "gui/shown/ShownForms.h"

QHash<QString, QString> MapPageHandler::s_chosen;
QStringList MapPageHandler::s_requests;

namespace {

constexpr int kChosenKept = 64;
constexpr int kRequestsKept = 4096;

// The offline map file in use, read on its own thread, and the preference it was opened for.
std::unique_ptr<OfflineTileReader> g_offline;
QString g_offlinePath;
// The words for the user on a kept file that was dropped, until a window takes them.
QString g_dropped;
// The tile requests waiting for their reading, by number; a request the page
// gave up is gone from its pointer.
QHash<quint64, QPointer<QWebEngineUrlRequestJob>> g_waitingTiles;
quint64 g_lastTile = 0;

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
    if (!shownLibrary())
        return;
    for (MapPage::Cache &c : caches) {
        const QString name = CacheQueries::nameOf(c.code);
        if (!name.isEmpty())
            c.name = name;
    }
}

// The settings of the map of the list: the map's size, the tiles, the box it
// opens on, and the selected cache with its position when it has one.
QJsonObject listSettings(const QUrl &url)
{
    QJsonObject settings{{QStringLiteral("width"), MapPage::sizeFromQuery(url, "x")},
                         {QStringLiteral("height"), MapPage::sizeFromQuery(url, "y")},
                         {QStringLiteral("tiles"), MapPage::tileUrl()}};
    if (const OfflineTiles *offline = MapPageHandler::offlineTiles()) {
        settings.insert(QStringLiteral("offline"), true);
        // A file that names no source is credited as an offline map, in the windows' language.
        const QString attribution = offline->attribution();
        settings.insert(QStringLiteral("offlineAttribution"),
                        attribution.isEmpty() ? QCoreApplication::translate("MapPage", "Offline map") : attribution);
        settings.insert(QStringLiteral("offlineMinZoom"), offline->minZoom());
        settings.insert(QStringLiteral("offlineMaxZoom"), offline->maxZoom());
    }
    // A challenge's marker says its verdict in these words.
    settings.insert(QStringLiteral("verdicts"),
                    QJsonObject{{QStringLiteral("qualifies"), QCoreApplication::translate("MapPage", "Challenge: qualifies")},
                                {QStringLiteral("close"), QCoreApplication::translate("MapPage", "Challenge: close")},
                                {QStringLiteral("not"), QCoreApplication::translate("MapPage", "Challenge: not")},
                                {QStringLiteral("unchecked"), QCoreApplication::translate("MapPage", "Challenge: unchecked")}});
    const QJsonArray view = MapPage::viewFromQuery(url);
    if (!view.isEmpty())
        settings.insert(QStringLiteral("view"), view);
    const QString code = QUrlQuery(url).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    const QJsonObject selected = MapPage::selectedCache(code);
    if (!selected.isEmpty())
        settings.insert(QStringLiteral("selected"), selected);
    return settings;
}

} // namespace

namespace {

QString droppedWords(const QString &path, const QString &why)
{
    return QCoreApplication::translate("MapPageHandler", "The offline map file \"%1\" is no longer used. %2 The online map is shown in its place.")
        .arg(path, why);
}

// The file in use ends: the requests waiting for its tiles are answered as not found.
void endOffline()
{
    if (g_offline) {
        // A reader telling of its misbehaviour is still in its signal: it goes once that returns.
        g_offline->disconnect();
        g_offline.release()->deleteLater();
    }
    const auto waiting = std::exchange(g_waitingTiles, {});
    for (const QPointer<QWebEngineUrlRequestJob> &job : waiting)
        if (job)
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
}

// The preference no longer names the file; the preferences are saved so a later start does not obey it either.
void dropPreference()
{
    Preferences::settings().prefOfflineMapFile.clear();
    Preferences::SavePreferences();
}

void startReading(std::unique_ptr<OfflineTiles> tiles)
{
    endOffline();
    if (!tiles)
        return;
    g_offline = std::make_unique<OfflineTileReader>(std::move(tiles));
    OfflineTileReader *reader = g_offline.get();
    // The program's end ends the reading first, while the preferences its answers touch are still there.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, reader, [] {
        endOffline();
        g_offlinePath.clear();
    });
    QObject::connect(reader, &OfflineTileReader::read, reader, [reader](quint64 number, const QByteArray &tile) {
        const QPointer<QWebEngineUrlRequestJob> job = g_waitingTiles.take(number);
        if (!job)
            return;
        if (tile.isEmpty())
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        else
            reply(job, reader->file().mimeType(), tile);
    });
    QObject::connect(reader, &OfflineTileReader::misbehaves, reader, [reader](const QString &why) {
        const QString words = droppedWords(reader->file().path(), why);
        endOffline();
        g_offlinePath.clear();
        dropPreference();
        if (MapView *map = WindowAccessor::existing<MapView>())
            map->OfflineMapDropped(words);
        else
            g_dropped = words;
    });
}

} // namespace

const OfflineTiles *MapPageHandler::offlineTiles(QString *dropped)
{
    if (Preferences::settings().prefOfflineMapFile.isEmpty()) {
        endOffline();
        g_offlinePath.clear();
    } else if (g_offlinePath != Preferences::settings().prefOfflineMapFile) {
        g_offlinePath = Preferences::settings().prefOfflineMapFile;
        QString why;
        bool misbehaves = false;
        startReading(OfflineTiles::open(g_offlinePath, &why, &misbehaves));
        if (misbehaves) {
            g_dropped = droppedWords(g_offlinePath, why);
            g_offlinePath.clear();
            dropPreference();
        }
    }
    if (dropped)
        *dropped = std::exchange(g_dropped, QString());
    return g_offline ? &g_offline->file() : nullptr;
}

void MapPageHandler::useOfflineTiles(std::unique_ptr<OfflineTiles> tiles)
{
    g_offlinePath = tiles ? Preferences::settings().prefOfflineMapFile : QString();
    startReading(std::move(tiles));
}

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
    if (s_requests.size() >= kRequestsKept)
        s_requests.clear();
    s_requests << url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::FullyEncoded);
    if (job->requestMethod() != "GET" || url.host() != QLatin1String(MapPage::kHost)) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // The web engine may still ask while the program ends, after the settings
    // its answers read are gone: nothing is served then.
    if (!Preferences::isInstalled()) {
        job->fail(QWebEngineUrlRequestJob::RequestAborted);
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
    } else if (path == QLatin1String(MapPage::kListPagePath)) {
        const QByteArray page = pageFile(QStringLiteral("list_map.html"), &ok);
        if (ok) {
            reply(job, "text/html", MapPage::listPageHtml(page, listSettings(url)));
            return;
        }
    } else if (path == QLatin1String(MapPage::kWarmPagePath)) {
        reply(job, "text/html", MapPage::warmPageHtml());
        return;
    } else if (path.startsWith(QLatin1String("/tiles/"))) {
        // "/tiles/<z>/<x>/<y>": numbers only.
        static const QRegularExpression tilePath(QStringLiteral("^/tiles/([0-9]{1,2})/([0-9]{1,7})/([0-9]{1,7})$"));
        const QRegularExpressionMatch m = tilePath.match(path);
        if (m.hasMatch() && offlineTiles() && g_offline) {
            const quint64 number = ++g_lastTile;
            g_waitingTiles.insert(number, job);
            g_offline->ask(number, m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
            return;
        }
    } else if (path.startsWith(QLatin1String("/cachetypes/")) && path.endsWith(QLatin1String(".svg"))) {
        const QString file = MapPage::cacheTypeFile(path.mid(12).chopped(4));
        const QByteArray body = file.isEmpty() ? QByteArray() : readFile(file, &ok);
        if (ok) {
            reply(job, "image/svg+xml", body);
            return;
        }
    } else if (path == QLatin1String("/maps/map.js") || path == QLatin1String("/maps/map.css")
               || path == QLatin1String("/maps/list_map.js")) {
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
