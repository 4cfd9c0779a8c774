/*
 * Draws cache-kind icons from the SVG files in the resources' cachetypes folder, with a mark
 * picture over the lower right corner, and keeps them in two static hashes: pixmaps by kind, mark
 * and size, and icons by kind and mark. icon() builds each icon from pixmap() at every entry of
 * kSizes. A kind whose file cannot be read gives a null pixmap and an empty icon, nothing is kept,
 * and each later call reads the file again. forgetAll() empties both hashes.
 */
#include "gui/controls/CacheTypeIcons.h"

#include <QDir>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include "core/platform/SpecialFolders.h"

namespace CacheTypeIcons {

namespace {

const int kSizes[] = {16, 24, 32};

QString folderFile(const QString &name)
{
    return QDir(SpecialFolders::resources()).filePath(QStringLiteral("cachetypes/") + name + QStringLiteral(".svg"));
}

// Draws an SVG picture into `painter` over `box`; false when it cannot be read.
bool drawSvg(QPainter &painter, const QString &file, const QRectF &box)
{
    QSvgRenderer renderer(file);
    if (!renderer.isValid())
        return false;
    renderer.render(&painter, box);
    return true;
}

quint32 keyOf(CacheKind kind, Mark mark, int size)
{
    // Kind in the top byte, mark in the next, size in the low 16 bits: a kind of value 3 with
    // Found at 24 pixels gives 0x03010018; icon keys use size 0.
    return (quint32(kind) << 24) | (quint32(mark) << 16) | quint32(size);
}

QHash<quint32, QPixmap> &pixmaps()
{
    static QHash<quint32, QPixmap> kept;
    return kept;
}

QHash<quint32, QIcon> &icons()
{
    static QHash<quint32, QIcon> kept;
    return kept;
}

} // namespace

QString fileOf(CacheKind kind)
{
    return QStringLiteral("cachetypes/") + CacheKinds::name(kind) + QStringLiteral(".svg");
}

QPixmap pixmap(CacheKind kind, Mark mark, int size)
{
    const quint32 key = keyOf(kind, mark, size);
    auto it = pixmaps().constFind(key);
    if (it != pixmaps().constEnd())
        return *it;
    QPixmap pic(size, size);
    pic.fill(Qt::transparent);
    {
        QPainter painter(&pic);
        painter.setRenderHint(QPainter::Antialiasing);
        // A kind file that cannot be read returns a null picture and keeps nothing.
        if (!drawSvg(painter, folderFile(CacheKinds::name(kind)), QRectF(0, 0, size, size))) {
            painter.end();
            return QPixmap();
        }
        // The mark takes the lower right corner, a little over half the icon.
        if (mark != NoMark) {
            // At 32 pixels the mark is 19.2 pixels square at (12.8, 12.8); a mark file that cannot
            // be read is passed over, and the plain picture is still kept.
            const qreal side = size * 0.6;
            drawSvg(painter,
                    folderFile(mark == Own   ? QStringLiteral("own")
                               : mark == Dnf ? QStringLiteral("dnf")
                                             : QStringLiteral("found")),
                    QRectF(size - side, size - side, side, side));
        }
    }
    // Kept only after the painter's scope has closed, so the picture is finished.
    pixmaps().insert(key, pic);
    return pic;
}

QIcon icon(CacheKind kind, Mark mark)
{
    const quint32 key = keyOf(kind, mark, 0);
    auto it = icons().constFind(key);
    if (it != icons().constEnd())
        return *it;
    QIcon made;
    for (int size : kSizes) {
        const QPixmap pic = pixmap(kind, mark, size);
        // One size that cannot be drawn ends the whole icon, and nothing is kept for it.
        if (pic.isNull())
            return QIcon();
        made.addPixmap(pic);
    }
    icons().insert(key, made);
    return made;
}

void forgetAll()
{
    pixmaps().clear();
    icons().clear();
}

} // namespace CacheTypeIcons
