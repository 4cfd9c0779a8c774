#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

#include "core/library/ListingHtml.h"
#include "gui/mainwindow/PanePictures.h"
#include "workspace/ShowCommands.h"

class ImageFetchJob;
class MainWindow;

// The details pane under the cache list: the description side
// (txtDescription, a DetailsBrowser, with its waypoint menu) and the logs
// side (txtLogs) of the cache of a list row, and the triangle that opens and
// closes the pane.
class DetailsPane : public QObject {
    Q_OBJECT
public:
    explicit DetailsPane(MainWindow &window);
    ~DetailsPane() override;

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
    // The pictures of the logs side (those of the description side are txtDescription's).
    PanePictures *logPictures() const { return m_logPictures; }
    // Fetches the shown cache's pictures not kept yet; each is put in as it is kept.
    void fetchPictures();
    // Whether a fetch of the shown cache's pictures runs.
    bool fetching() const;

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
    void pictureClicked(PanePictures *pictures, int index);
    // A link of the pane's own: the answer to the question whether to fetch the listing's images.
    void paneLinkClicked(const QString &what);
    // The question above the description while the user has not said whether pictures are fetched; empty when none.
    QString askHtml() const;
    // What is kept of an address, as the pane knows it (nothing while the store has not said).
    std::optional<PanePictures::Kept> keptFileOf(const QString &address) const;
    bool eventFilter(QObject *watched, QEvent *event) override;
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
    std::vector<std::vector<int>> m_pendingPictures;   // the pictures (of logPictures) below each of those texts
    // Adds the texts [from, to) of m_pendingLogs at the end of the logs side, each with its pictures.
    void insertLogs(qsizetype from, qsizetype to);
    qsizetype m_pendingFrom = 0; // the first of them not yet added
    quint64 m_logsGeneration = 0;   // counts the caches shown, so a step for an earlier one stops
    PanePictures *m_logPictures = nullptr;
    // The listing's images of the cache shown: address -> its kept file (empty: not kept) as far as the store
    // has said, the web images the listing names, and whether any of them is not kept.
    QHash<QString, PanePictures::Kept> m_kept;
    QStringList m_listed;
    bool m_anyNotKept = false;
    quint64 m_look = 0;   // counts the store's looks asked for, so an earlier answer is let go
    std::vector<std::pair<QString, QString>> m_noteImages;   // the note's files (address, caption), shown under Images
    QHash<QString, std::vector<std::pair<QString, QString>>> m_logImages;   // by log id: (address, caption)
    // Reads what the listing's images of the cache `code` are (a fetch for another cache stops); which are
    // kept is asked of the store beside the window (lookUpKept).
    void readImages(const QString &code);
    // Asks the store which of the listing's images and the pictures shown are kept; its answer puts them in,
    // asks whether to fetch or fetches the others as the user said.
    void lookUpKept();
    std::unique_ptr<ImageFetchJob> m_fetch;   // the fetch of the shown cache's pictures
    QString m_fetchCode;
};
