#include "AttributeIcons.h"

#include <QDir>
#include <QFileInfo>
#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include "core/database/Attributes.h"
#include "core/platform/SpecialFolders.h"

namespace AttributeIcons {

namespace {

const int kSizes[] = {16, 24, 32, 48, 64};
const QString kUnknown = QStringLiteral("attributes/unknown.svg");

quint64 keyOf(int id, bool has, int size)
{
    return (quint64(quint32(id)) << 32) | (quint64(has ? 1 : 0) << 31) | quint64(quint32(size) & 0x7fffffff);
}

QHash<quint64, QPixmap> &pixmaps()
{
    static QHash<quint64, QPixmap> kept;
    return kept;
}

QHash<quint64, QIcon> &icons()
{
    static QHash<quint64, QIcon> kept;
    return kept;
}

bool drawSvg(QPainter &painter, const QString &relative, const QRectF &box)
{
    const QString file = QDir(SpecialFolders::resources()).filePath(relative);
    if (!QFileInfo(file).isFile())
        return false;
    QSvgRenderer renderer(file);
    if (!renderer.isValid())
        return false;
    renderer.render(&painter, box);
    return true;
}

// The crossing of an attribute the cache has not: a red diagonal on a light
// edge, so it shows on every colour of picture.
void drawCrossing(QPainter &painter, int size)
{
    const qreal inset = size * 0.12;
    const QPointF from(inset, inset);
    const QPointF to(size - inset, size - inset);
    const qreal width = qMax(1.5, size / 9.0);
    painter.setPen(QPen(QColor(255, 255, 255, 230), width + qMax(1.0, size / 16.0), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(from, to);
    painter.setPen(QPen(QColor(0xd6, 0x1a, 0x1a), width, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(from, to);
}

// An icon drawn from the attribute's picture at whatever size it is asked
// for, so it stays crisp in a list row of any height and on any screen.
class AttributeIconEngine : public QIconEngine {
public:
    AttributeIconEngine(int id, bool has) : m_id(id), m_has(has) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const int side = qMin(rect.width(), rect.height());
        QPixmap pic = pixmap(QSize(side, side) * ratio, mode, state);
        pic.setDevicePixelRatio(ratio);
        painter->drawPixmap(QRect(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side), pic);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        const QPixmap pic = AttributeIcons::pixmap(m_id, m_has, qMin(size.width(), size.height()));
        if (mode == QIcon::Normal || mode == QIcon::Active || !qApp)
            return pic;
        QStyleOption option;
        option.palette = QApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, pic, &option);
    }
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(size.width(), size.height());
        return QSize(side, side);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (int side : kSizes)
            sizes << QSize(side, side);
        return sizes;
    }
    QIconEngine *clone() const override { return new AttributeIconEngine(m_id, m_has); }
    QString key() const override { return QStringLiteral("TrovellaAttribute"); }

private:
    int m_id;
    bool m_has;
};

} // namespace

QString fileOf(int id)
{
    return Attributes::known(id) ? QStringLiteral("attributes/%1.svg").arg(id) : kUnknown;
}

QPixmap pixmap(int id, bool has, int size)
{
    size = qMax(1, size);
    const quint64 key = keyOf(id, has, size);
    auto it = pixmaps().constFind(key);
    if (it != pixmaps().constEnd())
        return *it;
    QPixmap pic(size, size);
    pic.fill(Qt::transparent);
    {
        QPainter painter(&pic);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(0, 0, size, size);
        if (!drawSvg(painter, fileOf(id), box) && !drawSvg(painter, kUnknown, box)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0x6b, 0x6b, 0x6b));
            painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), size / 5.0, size / 5.0);
        }
        if (!has)
            drawCrossing(painter, size);
    }
    pixmaps().insert(key, pic);
    return pic;
}

QIcon icon(int id, bool has)
{
    const quint64 key = keyOf(id, has, 0);
    auto it = icons().constFind(key);
    if (it != icons().constEnd())
        return *it;
    const QIcon made(new AttributeIconEngine(id, has));
    icons().insert(key, made);
    return made;
}

void forgetAll()
{
    pixmaps().clear();
    icons().clear();
}

} // namespace AttributeIcons
