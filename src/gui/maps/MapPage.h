#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QJsonArray;
class QJsonObject;
class QUrl;

// The map page that the program serves itself, on a URL scheme of its own
// ("trovella://map/maps/view_near.php?coords=...&x=...&y=..."), with no network
// server. The page is HTML and JavaScript of the program's resources, drawn
// with Leaflet from the system's libjs-leaflet package, over map tiles from
// OpenStreetMap's tile service.
//
// This module holds what needs no web engine running: the scheme and its
// registration, reading the page's query, and making the page's text.
// MapPageHandler answers the web engine's requests with it.
namespace MapPage {

inline const char *const kScheme = "trovella";
inline const char *const kHost = "map";
// Where Debian's libjs-leaflet installs Leaflet.
inline const char *const kLeafletDir = "/usr/share/javascript/leaflet";
// OpenStreetMap's public tile service; TROVELLA_MAP_TILES replaces it (a URL
// template with {z}, {x} and {y}), so that tests keep every request on the machine.
inline const char *const kTileUrl = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";

// Makes the scheme known to the web engine. Must run before the application
// object exists; later calls do nothing.
void registerScheme();
bool schemeRegistered();

// "trovella://map": the map page's host when no other is set.
QString origin();
// The tile URL template in use.
QString tileUrl();
// The User-Agent of the map's web requests: names the program and how to reach its maker.
QString userAgent();

// One cache of the coords value.
struct Cache {
    QString code;
    double latitude = 0;
    double longitude = 0;
    QString name;
    bool chosen = false;
};

// The caches of the "coords" query item, which holds code,latitude,longitude
// triples joined by "," with each item percent-encoded. A triple whose
// coordinates are no numbers or lie outside the globe is left out, as is a
// broken last triple.
QList<Cache> cachesFromQuery(const QUrl &url);
// A whole number query item ("x", "y") between 1 and 20000; 0 when missing or not such a number.
int sizeFromQuery(const QUrl &url, const char *key);

// The page's template, a resource of the program; with the page's script and
// style (pageFile: "map.js", "map.css"). Empty when there is no such file.
QByteArray pageTemplate();
QByteArray pageFile(const QString &name);

// The page: the template with the caches, the map's size and the tile URL put
// in as JSON where it holds "{{CACHES}}" and "{{SETTINGS}}". No text of a
// cache can end the script element it stands in.
QByteArray pageHtml(const QByteArray &pageTemplate, const QList<Cache> &caches, int width, int height,
                    const QString &tiles);

// The map of the list (MapView): the page "/maps/list.html" with its script
// "/maps/list_map.js"; its settings (the map's size, the tile URL, the offline
// file's attribution, the cache selected) put in as JSON where the template
// holds "{{SETTINGS}}".
inline const char *const kListPagePath = "/maps/list.html";
// The page the web engine is started on while the map window waits to ask for
// its first page: Leaflet and the map's style read, nothing drawn, no title.
inline const char *const kWarmPagePath = "/maps/warm.html";
QByteArray warmPageHtml();
// Where a cache of the library lies (its stored coordinates read as numbers);
// false when it has no place on the globe or the lookup failed.
bool placeOf(const QString &code, double &latitude, double &longitude);
QByteArray listPageHtml(const QByteArray &pageTemplate, const QJsonObject &settings);
// The box the map of the list opens on, from its query item "view"
// ("south,west,north,east"): [south, west, north, east], or empty when the
// item is missing or not four numbers with south <= north in -90..90 and
// west <= east in -540..540 (a box around a cache near the antimeridian
// reaches past it).
QJsonArray viewFromQuery(const QUrl &url);
// The selected cache as the map of the list marks it: code, lat, lon, kind
// (its icon's name) and state (letters: f found, o own, c corrected, d
// disabled, a archived); empty when it has no place on the globe.
QJsonObject selectedCache(const QString &code);

// The picture of a cache kind's icon ("/cachetypes/<name>.svg", the names of
// CacheKinds and the marks "found" and "own"); empty for any other name.
QString cacheTypeFile(const QString &name);

// The file of the Leaflet folder that a path below "/leaflet/" names; empty
// when the path leaves the folder, names no file or no kind that the page loads.
QString leafletFile(const QString &leafletDir, const QString &relativePath);
// The MIME type the page's files are served with, from their suffix.
QByteArray mimeType(const QString &fileName);

} // namespace MapPage
