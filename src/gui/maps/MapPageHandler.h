#pragma once

#include <QHash>
#include <QString>
#include <QWebEngineUrlSchemeHandler>

class QWebEngineProfile;

// Answers the web engine's requests on the program's own scheme (MapPage):
//   /maps/view_near.php?coords=...&x=...&y=...   the map page for those caches,
//                                                 with their names from the library
//   /maps/map.js, /maps/map.css                   the page's script and style
//   /leaflet/...                                  Leaflet's files from the system
// Every other request fails as not found; only GET is answered.
class MapPageHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    // Puts a handler on the profile once, when the scheme is registered.
    static void install(QWebEngineProfile *profile);
    // The cache that a page address was asked for, which the page marks.
    static void noteChosen(const QString &address, const QString &code);

    explicit MapPageHandler(QObject *parent = nullptr);
    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    static QHash<QString, QString> s_chosen;
};
