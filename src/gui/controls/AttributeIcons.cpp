#include "AttributeIcons.h"

#include <QPainter>

namespace AttributeIcons {

QPixmap pixmap(int id, bool has, int size)
{
    QPixmap out(size, size);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2f, 0x6f, 0xb0));
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 6.0, size / 6.0);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(qMax(6, size / 2));
    p.setFont(f);
    p.drawText(out.rect(), Qt::AlignCenter, QString::number(id));
    if (!has) {
        p.setPen(QPen(QColor(0xd0, 0x20, 0x20), qMax(1.5, size / 10.0)));
        p.drawLine(QPointF(1, size - 1), QPointF(size - 1, 1));
    }
    return out;
}

QIcon icon(int id, bool has)
{
    QIcon out;
    for (int size : {16, 24, 32})
        out.addPixmap(pixmap(id, has, size));
    return out;
}

} // namespace AttributeIcons
