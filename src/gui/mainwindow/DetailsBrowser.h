#pragma once

#include <QTextBrowser>
#include <QUrl>
#include <vector>

#include "core/database/CacheQueries.h"
#include "gui/shown/ShownForms.h"

class PanePictures;

// The details pane's description: the text of a cache, formatted from the HTML
// its file held (paragraphs, lists, emphasis, tables, links), in the bounded
// form ListingHtml gives it so that no listing can crash or hold up the
// layout. The text engine never loads anything itself, from the network or
// from this computer (a style sheet or a picture it would read is refused),
// no script runs (rich text has none), and a link opens in the user's browser
// only when it is a web or mail address. The pictures it shows are the
// program's own (the cache's attributes, each named in its tooltip) and the
// listing's pictures by our own references, answered by `pictures()`: the
// picture kept of the address, scaled to the pane, or its placeholder.
class DetailsBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit DetailsBrowser(QWidget *parent = nullptr);

    QVariant loadResource(int type, const QUrl &name) override;
    // The listing's pictures the text refers to.
    PanePictures *pictures() const { return m_pictures; }
    // Whether a link of the description may be handed to the desktop: http, https and mailto.
    static bool opensInBrowser(const QUrl &url);

    // The attributes as a line of pictures, each named by its tooltip ("Dogs";
    // "Dogs: no" for one the cache has not, crossed out); empty for none.
    // `more` attributes left out are counted after the pictures ("and 5 more").
    static QString attributesHtml(const std::vector<CacheQueries::CacheAttribute> &attributes, qint64 more = 0);
    // The trackables as a table of their names and reference codes; empty for
    // none. With `more` left out, the heading gives the count of all and the
    // table ends with "and 5 more".
    static QString trackablesHtml(const std::vector<CacheQueries::TravelBug> &bugs, qint64 more = 0);
    // What follows a table or a line of pictures of which `more` rows were left out; empty for none.
    static QString moreHtml(qint64 more);
    // The heading of a table ("Trackables:"), with the count of its rows when some were left out ("Trackables (900):").
    static QString heading(const QString &name, qint64 shown, qint64 more);
    // Where the pane's HTML names the picture of an attribute.
    static QUrl attributeUrl(int id, bool has);
    // The side of an attribute's picture in the pane, in pixels.
    static constexpr int kAttributeSize = 24;

signals:
    // A picture of the listing was clicked (its index in pictures()).
    void pictureClicked(int index);
    // A link of the pane's own ("tvpane:..."), e.g. the question whether to fetch pictures.
    void paneLinkClicked(const QString &what);

protected:
    bool viewportEvent(QEvent *event) override;

private:
    void linkClicked(const QUrl &url);
    // The tooltip of the picture under `point` of the viewport; empty when none is there.
    QString toolTipAt(const QPoint &point) const;

    PanePictures *m_pictures;
};
