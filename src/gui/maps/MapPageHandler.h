#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWebEngineUrlSchemeHandler>
#include <memory>

class OfflineTiles;
class QWebEngineProfile;

// Answers the web engine's requests on the program's own scheme (MapPage):
//   /maps/view_near.php?coords=...&x=...&y=...   the map page for those caches,
//                                                 with their names from the library
//   /maps/map.js, /maps/map.css                   the page's script and style
//   /leaflet/...                                  Leaflet's files from the system
//   /maps/list.html?x=...&y=...[&code=...]        the map of the list (MapView), centred on that cache
//   /maps/list_map.js                             its script
//   /cachetypes/<kind>.svg                        the icons of the cache kinds
//   /tiles/<z>/<x>/<y>                            the offline map file's tiles (not found where it has none),
//                                                 read on a thread of their own and answered when read
// Every other request fails as not found; only GET is answered.
class MapPageHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    // Puts a handler on the profile once, when the scheme is registered.
    static void install(QWebEngineProfile *profile);
    // The cache that a page address was asked for, which the page marks.
    static void noteChosen(const QString &address, const QString &code);

    // The offline map file the tiles come from: the one the preferences name
    // (prefOfflineMapFile), opened when first asked for; null when none is set
    // or it cannot be read. A file that goes past the bounds of its reading
    // (now, or later as its tiles are read) is dropped from the preferences,
    // and the words for the user wait in `dropped` (taken by the first caller
    // that passes it; a tile's overrun goes to the map window at once).
    static const OfflineTiles *offlineTiles(QString *dropped = nullptr);
    // Uses this file from now on (null: the online map only).
    static void useOfflineTiles(std::unique_ptr<OfflineTiles> tiles);
    // The paths (with their queries) of the requests answered or failed since the last clear.
    static QStringList requests() { return s_requests; }
    static void clearRequests() { s_requests.clear(); }

    explicit MapPageHandler(QObject *parent = nullptr);
    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    static QHash<QString, QString> s_chosen;
    static QStringList s_requests;
};
