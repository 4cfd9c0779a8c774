#include "gui/mainwindow/DetailsBrowser.h"

#include "core/database/Attributes.h"
#include "gui/platform/SystemOpen.h"
#include "gui/controls/AttributeIcons.h"
#include "gui/mainwindow/PanePictures.h"

#include <QLocale>
#include <QAbstractTextDocumentLayout>
#include <QHelpEvent>
#include <QImage>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>

namespace {

const QString kAttributeScheme = QStringLiteral("tvattribute");
const QString kNot = QStringLiteral("-no");

} // namespace

DetailsBrowser::DetailsBrowser(QWidget *parent) : QTextBrowser(parent), m_pictures(new PanePictures(document(), this))
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &DetailsBrowser::linkClicked);
}

QVariant DetailsBrowser::loadResource(int type, const QUrl &name)
{
    if (type == QTextDocument::ImageResource && name.scheme() == kAttributeScheme) {
        QString path = name.path();
        const bool has = !path.endsWith(kNot);
        if (!has)
            path.chop(kNot.size());
        bool isNumber = false;
        const int id = path.toInt(&isNumber);
        if (isNumber) {
            // Drawn for the screen's pixels, laid out at the pane's size.
            const qreal ratio = devicePixelRatioF();
            QImage picture = AttributeIcons::pixmap(id, has, qRound(kAttributeSize * ratio)).toImage();
            picture.setDevicePixelRatio(ratio);
            return picture;
        }
    }
    if (type == QTextDocument::ImageResource) {
        const int index = PanePictures::indexOf(name);
        if (index >= 0)
            return m_pictures->pixmap(index);
    }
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
    const int picture = PanePictures::indexOf(url);
    if (picture >= 0)
        emit pictureClicked(picture);
    else if (url.scheme() == QLatin1String("tvpane"))
        emit paneLinkClicked(url.path());
    else if (opensInBrowser(url))
        SystemOpen::openUrl(url.toString(QUrl::FullyEncoded));
}

QUrl DetailsBrowser::attributeUrl(int id, bool has)
{
    QUrl url;
    url.setScheme(kAttributeScheme);
    url.setPath(QString::number(id) + (has ? QString() : kNot));
    return url;
}

QString DetailsBrowser::moreHtml(qint64 more)
{
    return more > 0 ? QStringLiteral("<p>") + tr("and %1 more").arg(QLocale().toString(more)) + QStringLiteral("</p>") : QString();
}

QString DetailsBrowser::heading(const QString &name, qint64 shown, qint64 more)
{
    return more > 0 ? tr("%1 (%2):").arg(name, QLocale().toString(shown + more)) : name + QLatin1Char(':');
}

QString DetailsBrowser::attributesHtml(const std::vector<CacheQueries::CacheAttribute> &attributes, qint64 more)
{
    if (attributes.empty() && more <= 0)
        return QString();
    QString html = QStringLiteral("<p><b>") + tr("Attributes:") + QStringLiteral("</b><br/>");
    for (const CacheQueries::CacheAttribute &a : attributes) {
        html += QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%2\" title=\"%3\"/> ")
                    .arg(attributeUrl(a.id, a.has).toString(), QString::number(kAttributeSize),
                         Attributes::label(a.id, a.has).toHtmlEscaped());
    }
    return html + QStringLiteral("</p>") + moreHtml(more);
}

QString DetailsBrowser::trackablesHtml(const std::vector<CacheQueries::TravelBug> &bugs, qint64 more)
{
    if (bugs.empty() && more <= 0)
        return QString();
    QString html = QStringLiteral("<p><b>") + heading(tr("Trackables"), qint64(bugs.size()), more)
                   + QStringLiteral("</b></p><table border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><tr><th>")
                   + tr("Name") + QStringLiteral("</th><th>") + tr("Reference") + QStringLiteral("</th></tr>");
    for (const CacheQueries::TravelBug &b : bugs)
        html += QStringLiteral("<tr><td>") + b.name.toHtmlEscaped() + QStringLiteral("</td><td>")
                + b.ref.toHtmlEscaped() + QStringLiteral("</td></tr>");
    return html + QStringLiteral("</table>") + moreHtml(more);
}

bool DetailsBrowser::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = toolTipAt(help->pos());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        return true;
    }
    if (event->type() == QEvent::Resize) {
        const bool done = QTextBrowser::viewportEvent(event);
        // The pictures follow the text's width (read anew once the resizing rests).
        m_pictures->fitTo(this);
        return done;
    }
    return QTextBrowser::viewportEvent(event);
}

QString DetailsBrowser::toolTipAt(const QPoint &point) const
{
    const QPointF inDocument = point + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const int position = document()->documentLayout()->hitTest(inDocument, Qt::FuzzyHit);
    if (position < 0)
        return QString();
    // The point lies on the picture just after the position or just before it.
    for (int at : {position, position - 1}) {
        if (at < 0)
            continue;
        QTextCursor cursor(document());
        cursor.setPosition(at);
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        const QTextCharFormat format = cursor.charFormat();
        if (!format.isImageFormat() || format.toolTip().isEmpty())
            continue;
        QTextCursor before(document());
        before.setPosition(at);
        QRect box = cursorRect(before);
        box.setWidth(qMax(1, int(format.toImageFormat().width())));
        box.setTop(box.bottom() - qMax(box.height(), int(format.toImageFormat().height())));
        if (box.contains(point))
            return format.toolTip();
    }
    return QString();
}
