/*
 * Loads the button pictures and icons from the Resources folder on first use and caches each one
 * in a fixed table. Every public accessor passes its Id to picture(), which reads the file by its
 * content, applies the row's preparation and keeps the pixmap. drawMask() writes a grey mask into
 * a picture's alpha channel. checkAll() reads every file again without filling the cache, and
 * forgetAll() empties the cache.
 */
#include "gui/controls/Pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include "core/platform/SpecialFolders.h"

namespace Pictures {

namespace {

// How picture() treats a freshly read image before caching it: as it is, with pure white made
// transparent, or masked with playlist_icon_mask.
enum class Preparation { None, WhiteTransparent, PlaylistMask };

// One table row: the file name in the Resources folder, its preparation, and the cached pixmap,
// which stays nullptr until a read succeeds.
struct Slot {
    const char *file;
    Preparation preparation;
    QPixmap *pic = nullptr;   // never released once filled
};

// Index of each picture in pictureTable().
enum Id {
    // The order here must match the rows of pictureTable() one for one; idCount sizes the table
    // and bounds every loop over it.
    idAddImage, idAddPressed, idAddDisabled, idAddmask, idAddPressedmask, idAddDisabledmask,
    idRemoveImage, idRemovePressed, idRemoveDisabled, idRemovemask, idRemovePressedmask,
    idRemoveDisabledmask, idActionImage, idActionPressed, idActionmask, idActionPressedmask,
    idsmltrovellaicon, idplaylist_icon, idplaylist_icon_mask, idsmartplaylist_icon, idCount
};

Slot *pictureTable()
{
    // A function-local static, so the table is built on first use and every accessor and loop
    // shares the same slots.
    static Slot table[idCount] = {
        {"AddImage.tiff", Preparation::None},
        {"Add_Pressed.tiff", Preparation::None},
        {"Add_Disabled.tiff", Preparation::None},
        {"Add_mask.jpg", Preparation::None},
        {"Add_Pressed_mask.jpg", Preparation::None},
        {"Add_Disabled_mask.jpg", Preparation::None},
        {"RemoveImage.tiff", Preparation::None},
        {"Remove_Pressed.tiff", Preparation::None},
        {"Remove_Disabled.tiff", Preparation::None},
        {"Remove_mask.jpg", Preparation::None},
        {"Remove_Pressed_mask.jpg", Preparation::None},
        {"Remove_Disabled_mask.jpg", Preparation::None},
        {"ActionImage.tiff", Preparation::None},
        {"Action_Pressed.tiff", Preparation::None},
        {"Action_mask.jpg", Preparation::None},
        {"Action_Pressed_mask.jpg", Preparation::None},
        {"sml trovella icon.png", Preparation::WhiteTransparent},
        {"playlist_icon.PNG", Preparation::PlaylistMask},
        {"playlist_icon_mask.PNG", Preparation::None},
        {"smartplaylist_icon.png", Preparation::PlaylistMask},
    };
    return table;
}

// Reads a picture by its content: the file names keep the suffixes the
// package has always used, whatever the data inside.
QImage readImage(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    // Any orientation tag in the file is not applied; pixels are used as stored.
    reader.setAutoTransform(false);
    return reader.read();
}

QString pathOf(const char *file)
{
    // An empty path makes picture() give up without a read; the file itself is not checked here,
    // because a failed read covers that.
    const QString folder = SpecialFolders::resources();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QString();
    return QDir(folder).filePath(QString::fromUtf8(file));
}

QPixmap *picture(Id id)
{
    // A filled slot is returned at once, so preparation runs only once per picture until
    // forgetAll().
    Slot &slot = pictureTable()[id];
    if (slot.pic)
        return slot.pic;
    const QString path = pathOf(slot.file);
    if (path.isEmpty())
        return nullptr;
    QImage image = readImage(path);
    if (image.isNull())
        return nullptr;
    switch (slot.preparation) {
    case Preparation::WhiteTransparent: {
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            // Only pixels whose RGB part is exactly white become fully transparent (0); a pixel
            // one step off white is kept as it is.
            for (int x = 0; x < image.width(); ++x)
                if ((line[x] & 0x00FFFFFF) == 0x00FFFFFF)
                    line[x] = 0;
        }
        slot.pic = new QPixmap(QPixmap::fromImage(image));
        break;
    }
    case Preparation::PlaylistMask:
        // The slot is filled before the mask is fetched, so without a mask file the icon stays
        // unmasked and later calls return it without retrying the mask.
        slot.pic = new QPixmap(QPixmap::fromImage(image));
        // The mask row has no preparation of its own, so this recursion goes one level deep; both
        // playlist icons share that one mask.
        drawMask(slot.pic, picture(idplaylist_icon_mask));
        break;
    case Preparation::None:
        slot.pic = new QPixmap(QPixmap::fromImage(image));
        break;
    }
    return slot.pic;
}

} // namespace

QPixmap *AddImage() { return picture(idAddImage); }
QPixmap *AddPressed() { return picture(idAddPressed); }
QPixmap *AddDisabled() { return picture(idAddDisabled); }
QPixmap *Addmask() { return picture(idAddmask); }
QPixmap *AddPressedmask() { return picture(idAddPressedmask); }
QPixmap *AddDisabledmask() { return picture(idAddDisabledmask); }
QPixmap *RemoveImage() { return picture(idRemoveImage); }
QPixmap *RemovePressed() { return picture(idRemovePressed); }
QPixmap *RemoveDisabled() { return picture(idRemoveDisabled); }
QPixmap *Removemask() { return picture(idRemovemask); }
QPixmap *RemovePressedmask() { return picture(idRemovePressedmask); }
QPixmap *RemoveDisabledmask() { return picture(idRemoveDisabledmask); }
QPixmap *ActionImage() { return picture(idActionImage); }
QPixmap *ActionPressed() { return picture(idActionPressed); }
QPixmap *Actionmask() { return picture(idActionmask); }
QPixmap *ActionPressedmask() { return picture(idActionPressedmask); }
QPixmap *smltrovellaicon() { return picture(idsmltrovellaicon); }
QPixmap *playlist_icon() { return picture(idplaylist_icon); }
QPixmap *playlist_icon_mask() { return picture(idplaylist_icon_mask); }
QPixmap *smartplaylist_icon() { return picture(idsmartplaylist_icon); }

void drawMask(QPixmap *picture, const QPixmap *mask)
{
    if (!picture || !mask || picture->isNull() || mask->isNull())
        return;
    // Works on a 32-bit ARGB copy of the picture and a one-byte grey copy of the mask, then
    // assigns the result back into the same pixmap.
    QImage image = picture->toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage grey = mask->toImage().convertToFormat(QImage::Format_Grayscale8);
    // Only the overlap of the two sizes is masked; picture pixels outside it keep their alpha.
    const int w = qMin(image.width(), grey.width());
    const int h = qMin(image.height(), grey.height());
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const uchar *m = grey.constScanLine(y);
        // Alpha becomes 255 minus the grey level while the colour is kept: grey 0 gives alpha 255,
        // grey 64 gives 191, grey 255 gives 0.
        for (int x = 0; x < w; ++x)
            line[x] = (line[x] & 0x00FFFFFF) | (uint(255 - m[x]) << 24);
    }
    *picture = QPixmap::fromImage(image);
}

QStringList fileNames()
{
    QStringList names;
    for (int i = 0; i < idCount; ++i)
        names << QString::fromUtf8(pictureTable()[i].file);
    return names;
}

QString checkAll()
{
    const QString folder = SpecialFolders::resources();
    // Without a usable folder the check stops with one message naming it, instead of listing every
    // file.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QCoreApplication::translate("Pictures", "Trovella cannot find its Resources folder \"%1\", which holds its pictures. "
                              "Buttons and icons will not be shown.").arg(folder);
    QStringList missing;
    for (const QString &name : fileNames()) {
        const QString path = QDir(folder).filePath(name);
        // A file must both exist and decode; this read goes through readImage() but does not fill
        // the cache.
        if (!QFileInfo(path).isFile())
            missing << QCoreApplication::translate("Pictures", "\"%1\" (missing)").arg(name);
        else if (readImage(path).isNull())
            missing << QCoreApplication::translate("Pictures", "\"%1\" (not a readable picture)").arg(name);
    }
    if (missing.isEmpty())
        return QString();
    return QCoreApplication::translate("Pictures", "Some pictures of Trovella are missing from its Resources folder \"%1\":\n%2\n"
                          "The buttons and icons that use them will not be shown.")
        .arg(QDir::toNativeSeparators(folder), missing.join(QLatin1Char('\n')));
}

void forgetAll()
{
    for (int i = 0; i < idCount; ++i) {
        // Any pointer handed out earlier no longer points to a live picture after this.
        delete pictureTable()[i].pic;
        pictureTable()[i].pic = nullptr;
    }
}

} // namespace Pictures
