#pragma once

#include <QTextBrowser>
#include <QUrl>

// The details pane's description: the text of a cache, formatted from the HTML
// its file held (paragraphs, lists, emphasis, tables, links), in the bounded
// form ListingHtml gives it so that no listing can crash or hold up the
// layout; a picture shows as its alternative text. Nothing is ever
// loaded for it, from the network or from this computer (no picture, no style
// sheet: they are refused), no script runs (rich text has none), and a link
// opens in the user's browser only when it is a web or mail address.
class DetailsBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit DetailsBrowser(QWidget *parent = nullptr);

    QVariant loadResource(int type, const QUrl &name) override;
    // Whether a link of the description may be handed to the desktop: http, https and mailto.
    static bool opensInBrowser(const QUrl &url);

private:
    void linkClicked(const QUrl &url);
};
