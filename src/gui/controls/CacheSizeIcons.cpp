/*
 * Turns a container-size name into a Size, draws that Size as a square picture on a 16-unit grid
 * scaled to the size asked for, and keeps one QIcon per Size. icon() goes through fromName,
 * returns the kept icon when there is one, and otherwise draws a pixmap at each entry of kSizes
 * and keeps the result, so names that give the same Size share one icon.
 */
#include "gui/controls/CacheSizeIcons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace CacheSizeIcons {

namespace {

const int kSizes[] = {16, 24, 32};
const QColor kBox(120, 86, 40);
const QColor kFill(214, 176, 110);

QHash<int, QIcon> &icons()
{
    // Built on first use and keyed by the Size as an int, so "nano" and "micro" share one entry.
    static QHash<int, QIcon> kept;
    return kept;
}

} // namespace

Size fromName(const QString &name)
{
    // Trimmed and lowercased, so " Small " and "SMALL" both give Small.
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("micro") || n == QLatin1String("nano"))
        return Micro;
    if (n == QLatin1String("small"))
        return Small;
    if (n == QLatin1String("regular") || n == QLatin1String("medium"))
        return Regular;
    if (n == QLatin1String("large"))
        return Large;
    if (n == QLatin1String("virtual"))
        return Virtual;
    if (n == QLatin1String("other"))
        return Other;
    return Unknown;
}

QPixmap pixmap(Size s, int size)
{
    QPixmap out(size, size);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    // One grid unit: at 32 pixels u is 2, so the pen is 2 pixels wide; below 16 pixels the pen
    // stays 1 pixel wide.
    const double u = size / 16.0;
    QPen pen(kBox, std::max(1.0, u));
    p.setPen(pen);
    if (s == Unknown || s == Other || s == Virtual) {
        // A dashed box for a container that is none, with "?" or "o" in it.
        pen.setStyle(Qt::DashLine);
        p.setPen(pen);
        p.drawRoundedRect(QRectF(1.5 * u, 1.5 * u, 13 * u, 13 * u), 2 * u, 2 * u);
        QFont f;
        f.setPixelSize(int(11 * u));
        f.setBold(true);
        p.setFont(f);
        p.setPen(kBox);
        p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter,
                   s == Unknown ? QStringLiteral("?") : s == Other ? QStringLiteral("o") : QStringLiteral("v"));
        return out;
    }
    // A box standing on the bottom edge, wider and taller with each size.
    const double side = (s == Micro ? 5 : s == Small ? 8 : s == Regular ? 11 : 14) * u;
    const QRectF box((size - side) / 2.0, size - side - 1 * u, side, side);
    p.setBrush(kFill);
    p.drawRect(box);
    p.drawLine(QPointF(box.left(), box.top() + side / 3), QPointF(box.right(), box.top() + side / 3));
    return out;
}

QIcon icon(const QString &name)
{
    const Size s = fromName(name);
    auto it = icons().constFind(int(s));
    if (it != icons().constEnd())
        return *it;
    QIcon made;
    for (const int size : kSizes)
        made.addPixmap(pixmap(s, size));
    icons().insert(int(s), made);
    return made;
}

} // namespace CacheSizeIcons
