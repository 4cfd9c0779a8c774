#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "core/library/ListingHtml.h"
#include "workspace/ShowCommands.h"

class MainWindow;

// The details pane under the cache list: the description side
// (txtDescription, a DetailsBrowser, with its waypoint menu) and the logs
// side (txtLogs) of the cache of a list row, and the triangle that opens and
// closes the pane.
class DetailsPane : public QObject {
    Q_OBJECT
public:
    explicit DetailsPane(MainWindow &window);

    // Connects the pane's controls (made by the window) to what they do here.
    void connectControls();

    void loadDetails();           // row 0
    // Shows the cache of a list row; an empty list empties the pane.
    void loadDetails(int row);
    // The cache the pane shows (empty: none).
    QString shownCode() const { return m_detailsCode; }
    // The additional waypoints of the cache changed: the pane shows them anew when it shows the cache.
    void waypointsChanged(const QString &code);
    void popUpDetails_Action();
    // Shows the hint in plain text, or ciphered again.
    void btnDecodeHint_Action();
    // The hint as the pane shows it now (ciphered until Decode is pressed).
    bool hintDecoded() const { return m_hintDecoded; }
    // Whether every log of the cache shown is in the logs side (a long history is laid out a part at a time).
    bool logsComplete() const { return m_pendingLogs.isEmpty(); }

private:
    using Details = ShowCommands::Details;
    // The head of the pane for the cache (none: empty).
    void showHeader(const Details *details);
    void showHint();
    // The description side for the cache `code`, and its waypoint menu.
    void showDescription(const QString &code, const Details *details);
    // The pane's text of the cache as HTML: its name, the lock and images,
    // the attributes, the personal note, the user's columns, its additional
    // waypoints, trackables and the descriptions (as the file wrote them, else
    // the stripped texts); empty when there is nothing beyond the stripped
    // texts, which are then shown as plain text.
    // The pictures it refers to are appended to `pictures`.
    QString detailsHtml(const Details &details, std::vector<ListingHtml::Picture> &pictures);
    // A picture of the pane was clicked: the kept one opens whole, one not kept is fetched.
    void pictureClicked(int index);
    // Fetches the pictures `indexes` of the pane (kept ones are skipped); each is put in when it is kept.
    void fetchPictures(const std::vector<int> &indexes);
    // A link of the pane's own: the question whether to fetch the listing's images.
    void paneLinkClicked(const QString &what);
    // The values of the user's columns of the cache, a paragraph; empty when it has none.
    QString userColumnsHtml(const std::vector<UserColumns::Entry> &entries);
    // The texts of the logs side: what the newest refresh changed, then each log, newest first.
    QStringList loadLogs(const Details &details);
    // The logs side for the cache: its first logs at once, the rest added by appendLogs.
    void showLogs(const Details *details);
    void appendLogs(quint64 generation);

    MainWindow &m_w;
    QString m_detailsCode;   // the cache the pane shows
    QString m_hint;          // its hint as stored (plain text)
    bool m_hintDecoded = false;
    int m_dragStartHeight = 0;   // the pane's height as the drag of its bar began
    // Texts shown with the cache: more than the pane shows at its tallest, few
    // enough that laying them out keeps the click's answer short.
    static constexpr qsizetype kLogsAtOnce = 20;
    static constexpr qsizetype kLogsAStep = 20;    // texts added at each turn of the window's loop
    QStringList m_pendingLogs;   // the texts of the logs side while some are still to be added
    qsizetype m_pendingFrom = 0; // the first of them not yet added
    quint64 m_logsGeneration = 0;   // counts the caches shown, so a step for an earlier one stops
};
