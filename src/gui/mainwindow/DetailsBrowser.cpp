#include "gui/mainwindow/DetailsBrowser.h"

#include "gui/app/SystemOpen.h"

#include <QImage>
#include <QTextDocument>

DetailsBrowser::DetailsBrowser(QWidget *parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &DetailsBrowser::linkClicked);
}

QVariant DetailsBrowser::loadResource(int type, const QUrl &)
{
    // An answer that stands for nothing, never none: with none the document
    // (and its picture handler) would read a local file themselves. A picture
    // is a blank dot.
    if (type == QTextDocument::ImageResource) {
        QImage blank(1, 1, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        return blank;
    }
    return QVariant(QByteArray());
}

bool DetailsBrowser::opensInBrowser(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")
                             || scheme == QLatin1String("mailto"));
}

void DetailsBrowser::linkClicked(const QUrl &url)
{
    if (opensInBrowser(url))
        SystemOpen::openUrl(url.toString(QUrl::FullyEncoded));
}
