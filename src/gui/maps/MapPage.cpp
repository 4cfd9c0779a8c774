/*
 * Builds and checks what the map pages served on the program's own URL scheme need, with no web
 * engine running. Query readers (rawQueryItem, number) turn URL items into checked coordinates,
 * sizes and view boxes. pageHtml and listPageHtml fill a resource template's placeholders with
 * JSON escaped by scriptSafe, then translateNotes swaps in translated notes. placeOf and
 * selectedCache read a cache's stored position and flags from the shown library. The file lookups
 * accept only names from a fixed list or a strict pattern, and mimeType labels what is served.
 */
#include "gui/maps/MapPage.h"

#include "core/Library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <QWebEngineUrlScheme>

#include "core/database/CacheKind.h"
#include "core/database/CacheListStore.h"
#include "core/database/CacheQueries.h"
#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"
#include "core/platform/SqlDatabase.h"
#include "core/platform/MakerSite.h"
#include "core/platform/SpecialFolders.h"
#include "gui/shown/ShownForms.h"

// The page's files are compiled into the program; from a static library their
// resource is linked only when named.
static void initPageResources()
{
    // A function-local static is initialised only once, so Q_INIT_RESOURCE runs on the first call
    // only.
    static const bool done = [] {
        Q_INIT_RESOURCE(MapPage);
        return true;
    }();
    Q_UNUSED(done);
}

namespace MapPage {

QByteArray pageFile(const QString &name)
{
    initPageResources();
    // A name must equal one of these, so one with a path part returns empty before any file is
    // opened.
    static const QStringList files = {QStringLiteral("view_near.html"), QStringLiteral("map.js"), QStringLiteral("map.css"),
                                      QStringLiteral("list_map.html"), QStringLiteral("list_map.js")};
    if (!files.contains(name))
        return QByteArray();
    QFile file(QStringLiteral(":/map/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray pageTemplate()
{
    return pageFile(QStringLiteral("view_near.html"));
}

void registerScheme()
{
    // Checking first keeps a second call from registering the scheme again.
    if (schemeRegistered())
        return;
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // A secure context of its own origin: the page loads its scripts from
    // itself and its tiles over HTTPS.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

bool schemeRegistered()
{
    // schemeByName gives a scheme with an empty name when none is registered, so comparing names
    // tells whether registerScheme ran.
    return QWebEngineUrlScheme::schemeByName(kScheme).name() == kScheme;
}

QString origin()
{
    return QString::fromLatin1(kScheme) + QStringLiteral("://") + QString::fromLatin1(kHost);
}

QString tileUrl()
{
    // A value made only of spaces counts as unset and leaves the default tile URL.
    const QString env = qEnvironmentVariable("TROVELLA_MAP_TILES").trimmed();
    return env.isEmpty() ? QString::fromLatin1(kTileUrl) : env;
}

QString userAgent()
{
    const QString version = QCoreApplication::applicationVersion();
    return QStringLiteral("Trovella") + (version.isEmpty() ? QString() : QLatin1Char('/') + version)
           + QStringLiteral(" (desktop geocache manager; ") + MakerSite::supportEmail() + QLatin1Char(')');
}

namespace {

// The raw (still encoded) value of a query item.
QString rawQueryItem(const QUrl &url, const QString &key)
{
    // The key plus "=" must begin an item: for key "x", "xy=3" does not match, "x=3" yields "3",
    // and the first match wins.
    const QString prefix = key + QLatin1Char('=');
    // Splitting the fully encoded query keeps escaped commas and ampersands inside their values,
    // so cachesFromQuery can split on literal commas and decode each part afterwards.
    for (const QString &item : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'))) {
        if (item.startsWith(prefix))
            return item.mid(prefix.size());
    }
    return QString();
}

bool number(const QString &text, double limit, double *out)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // The negated range test also rejects NaN, since every comparison with NaN is false; with
    // limit 90, "90.5" fails and "-90" passes.
    if (!ok || !(value >= -limit && value <= limit))
        return false;
    *out = value;
    return true;
}

// JSON that may stand inside a script element: no "<", ">" or "&" in it.
QByteArray scriptSafe(const QJsonDocument &doc)
{
    QByteArray json = doc.toJson(QJsonDocument::Compact);
    // The unicode escapes parse back to the same characters, so the data is unchanged while no
    // "</script>" or entity can form in the markup.
    json.replace('<', "\\u003c").replace('>', "\\u003e").replace('&', "\\u0026");
    return json;
}

} // namespace

QList<Cache> cachesFromQuery(const QUrl &url)
{
    const QString coords = rawQueryItem(url, QStringLiteral("coords"));
    QList<Cache> out;
    if (coords.isEmpty())
        return out;
    const QStringList items = coords.split(QLatin1Char(','));
    // Only whole triples are read: seven items give two caches and the seventh is dropped.
    for (int i = 0; i + 2 < items.size(); i += 3) {
        Cache c;
        c.code = QUrl::fromPercentEncoding(items.at(i).toLatin1());
        // The cache is kept only when both coordinates pass; a failed latitude skips reading the
        // longitude.
        if (number(QUrl::fromPercentEncoding(items.at(i + 1).toLatin1()), 90, &c.latitude)
            && number(QUrl::fromPercentEncoding(items.at(i + 2).toLatin1()), 180, &c.longitude))
            out << c;
    }
    return out;
}

int sizeFromQuery(const QUrl &url, const char *key)
{
    bool ok = false;
    const int value = rawQueryItem(url, QString::fromLatin1(key)).toInt(&ok);
    // toInt fails on fractions and text, so "12.5" and "abc" give 0, as do 0 and 20001.
    return ok && value >= 1 && value <= 20000 ? value : 0;
}

namespace {

// The notes the pages hold in their HTML, shown in the language of the windows.
const char *const kPageNotes[] = {
    QT_TRANSLATE_NOOP("MapPage", "The map background needs a network connection."),
    QT_TRANSLATE_NOOP("MapPage", "Click the corners of the area; click the first corner again or double-click to "
                                 "finish. Escape cancels."),
    QT_TRANSLATE_NOOP("MapPage", "The area has too many corners. Press Escape and draw it with fewer."),
    QT_TRANSLATE_NOOP("MapPage", "The map needs the libjs-leaflet package.")};

void translateNotes(QByteArray &page)
{
    // Notes whose translation equals the source stay as they are; others replace only the exact
    // text standing between ">" and "<", HTML-escaped.
    for (const char *note : kPageNotes) {
        const QString shown = QCoreApplication::translate("MapPage", note);
        if (shown != QString::fromUtf8(note))
            page.replace(QByteArray(">") + note + '<', '>' + shown.toHtmlEscaped().toUtf8() + '<');
    }
}

} // namespace

QByteArray pageHtml(const QByteArray &pageTemplate, const QList<Cache> &caches, int width, int height,
                    const QString &tiles)
{
    QJsonArray list;
    for (const Cache &c : caches) {
        list.append(QJsonObject{{QStringLiteral("code"), c.code},
                                {QStringLiteral("lat"), c.latitude},
                                {QStringLiteral("lon"), c.longitude},
                                {QStringLiteral("name"), c.name},
                                {QStringLiteral("chosen"), c.chosen}});
    }
    const QJsonObject settings{{QStringLiteral("width"), width},
                               {QStringLiteral("height"), height},
                               {QStringLiteral("tiles"), tiles}};
    QByteArray page = pageTemplate;
    page.replace("{{CACHES}}", scriptSafe(QJsonDocument(list)));
    page.replace("{{SETTINGS}}", scriptSafe(QJsonDocument(settings)));
    translateNotes(page);
    return page;
}

bool placeOf(const QString &code, double &latitude, double &longitude)
{
    std::vector<std::optional<CacheQueries::Position>> place;
    // Only one code is asked for, so only place[0] matters; an empty code, no shown library, a
    // failed query or no row all give false.
    if (code.isEmpty() || !shownLibrary() || !CacheQueries::positions({code}, place) || place.empty() || !place[0])
        return false;
    const QByteArray lat = place[0]->latitude.trimmed().toUtf8(), lon = place[0]->longitude.trimmed().toUtf8();
    if (lat.isEmpty() || lon.isEmpty())
        return false;
    latitude = CacheListStore::coordinateOf(lat);
    longitude = CacheListStore::coordinateOf(lon);
    // latitude and longitude are written before this range check, so the caller sees the values
    // even when false is returned.
    return latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180;
}

QJsonObject selectedCache(const QString &code)
{
    double lat = 0, lon = 0;
    if (!placeOf(code, lat, lon))
        return QJsonObject();
    // With no record from FindWayPoint, the cache still appears as kind Other with no state
    // letters.
    QString kind = CacheKinds::name(CacheKind::Other), state;
    if (const std::optional<::Cache> c = LibraryManager::FindWayPoint(code)) {
        kind = CacheKinds::name(CacheKinds::fromType(QByteArrayView(c->type.toUtf8())));
        const QByteArray status = c->status.toUtf8();
        if (CacheKinds::isFound(status))
            state += QLatin1Char('f');
        if (CacheKinds::isOwn(status))
            state += QLatin1Char('o');
        if (CacheListStore::flagIsSet(c->corrected.toUtf8()))
            state += QLatin1Char('c');
        // flagText is called with true for the available flag and false for the archived one; a
        // false result for available adds "d", a true one for archived adds "a".
        if (!CacheKinds::flagText(c->available.toUtf8(), true))
            state += QLatin1Char('d');
        if (CacheKinds::flagText(c->archived.toUtf8(), false))
            state += QLatin1Char('a');
    }
    return QJsonObject{{QStringLiteral("code"), code},       {QStringLiteral("lat"), lat},
                       {QStringLiteral("lon"), lon},         {QStringLiteral("kind"), kind},
                       {QStringLiteral("state"), state}};
}

QByteArray listPageHtml(const QByteArray &pageTemplate, const QJsonObject &settings)
{
    QByteArray page = pageTemplate;
    // There is no caches placeholder here; everything the list map needs arrives in the settings
    // object.
    page.replace("{{SETTINGS}}", scriptSafe(QJsonDocument(settings)));
    translateNotes(page);
    return page;
}

QByteArray warmPageHtml()
{
    // Scripts may come only from the page's own origin, so the Leaflet files named here are
    // requested through the scheme's handler.
    return QByteArrayLiteral(
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'self'; object-src 'none'; base-uri 'none'\">\n"
        "<link rel=\"stylesheet\" href=\"/leaflet/leaflet.css\">\n<link rel=\"stylesheet\" href=\"/maps/map.css\">\n"
        "<script src=\"/leaflet/leaflet.js\"></script>\n</head>\n<body></body>\n</html>\n");
}

QJsonArray viewFromQuery(const QUrl &url)
{
    // Unlike coords, this item is fully decoded before splitting; odd fields are longitudes
    // checked against 540, even ones latitudes against 90.
    const QStringList f = QUrlQuery(url).queryItemValue(QStringLiteral("view"), QUrl::FullyDecoded).split(QLatin1Char(','));
    if (f.size() != 4)
        return QJsonArray();
    double v[4];
    for (int i = 0; i < 4; ++i)
        if (!number(f.at(i), i % 2 ? 540 : 90, &v[i]))
            return QJsonArray();
    // "10,5,9,6" returns empty, because its south lies above its north.
    if (v[0] > v[2] || v[1] > v[3])
        return QJsonArray();
    return QJsonArray{v[0], v[1], v[2], v[3]};
}

QString cacheTypeFile(const QString &name)
{
    // Accepted names are the two marks plus one per CacheKind, so the name reaches a path only
    // after it matched.
    QStringList names = {QStringLiteral("found"), QStringLiteral("own")};
    for (int k = 0; k < CacheKinds::kCount; ++k)
        names << CacheKinds::name(CacheKind(k));
    if (!names.contains(name))
        return QString();
    const QFileInfo file(QDir(SpecialFolders::resources()).filePath(QStringLiteral("cachetypes/") + name + QStringLiteral(".svg")));
    return file.isFile() ? file.absoluteFilePath() : QString();
}

QString leafletFile(const QString &leafletDir, const QString &relativePath)
{
    // Folders and names of letters, digits, "_" and "-" (dots only between
    // them): no ".." and no absolute path can leave the folder.
    static const QRegularExpression allowed(
        QStringLiteral("^([A-Za-z0-9_-]+/)*[A-Za-z0-9_-]+(\\.[A-Za-z0-9_-]+)*\\.(js|css|png)$"));
    // "dist/leaflet.js" matches, while "../x.js", "/etc/x.css", "a..b.js" and any other suffix do
    // not.
    if (!allowed.match(relativePath).hasMatch())
        return QString();
    const QFileInfo file(QDir(leafletDir).filePath(relativePath));
    return file.isFile() ? file.absoluteFilePath() : QString();
}

QByteArray mimeType(const QString &fileName)
{
    if (fileName.endsWith(QLatin1String(".js")))
        return "text/javascript";
    if (fileName.endsWith(QLatin1String(".css")))
        return "text/css";
    if (fileName.endsWith(QLatin1String(".svg")))
        return "image/svg+xml";
    if (fileName.endsWith(QLatin1String(".png")))
        return "image/png";
    // Any other suffix, or none, is served as HTML.
    return "text/html";
}

} // namespace MapPage
