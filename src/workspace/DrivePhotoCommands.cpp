#include "workspace/DrivePhotoCommands.h"

#include <QCoreApplication>
#include <QLocale>

#include "core/Library.h"
#include "core/images/ImageStore.h"
#include "core/images/ListingImages.h"

namespace DrivePhotoCommands {

namespace {

QString counted(int n, const char *one, const char *many)
{
    return QCoreApplication::translate("DrivePhotoCommands", n == 1 ? one : many).arg(n);
}

QString photos(int n)
{
    return counted(n, QT_TRANSLATE_NOOP("DrivePhotoCommands", "%1 photo"), QT_TRANSLATE_NOOP("DrivePhotoCommands", "%1 photos"));
}

} // namespace

QList<GarminPhotos::Photo> photosOf(Library &library, const QStringList &codes)
{
    QList<GarminPhotos::Photo> photos;
    ImageStore store(ImageStore::folderOf(library.path()));
    for (const QString &code : codes) {
        const std::optional<std::vector<ListingImages::Image>> images = ListingImages::of(library, code);
        if (!images)
            continue;
        // The owner's pictures first, the finders' after.
        for (const bool logs : {false, true}) {
            for (const ListingImages::Image &image : *images) {
                if ((image.place == ListingImages::Place::Log) != logs)
                    continue;
                QString file;
                if (image.isFile()) {
                    file = ListingImages::localPath(image.address);
                } else if (const std::optional<ImageStore::Kept> kept = store.find(image.address)) {
                    file = kept->file;
                }
                if (!file.isEmpty())
                    photos.append({code, file, image.caption, image.spoiler});
            }
        }
    }
    return photos;
}

QString megabytes(qint64 bytes)
{
    return QCoreApplication::translate("DrivePhotoCommands", "%1 MB").arg(QLocale().toString(double(bytes) / (1024.0 * 1024.0), 'f', 1));
}

QString summary(const GarminPhotos::Result &r, const Ask &ask)
{
    QStringList parts;
    const QString written = photos(r.written) + QStringLiteral(" (") + megabytes(r.bytes) + QLatin1Char(')');
    if (r.cancelled)
        parts << QCoreApplication::translate("DrivePhotoCommands", "The photos were stopped after %1.").arg(written);
    else if (!r.ok)
        parts << QCoreApplication::translate("DrivePhotoCommands", "The photos stopped after %1:").arg(written) + QLatin1Char(' ')
                     + (r.full ? QCoreApplication::translate("DrivePhotoCommands", "the drive is full.") : r.reason)
                     + QLatin1Char('\n') + r.failedFile;
    else
        parts << QCoreApplication::translate("DrivePhotoCommands", "%1 in Garmin/GeocachePhotos.").arg(written);
    QStringList left;
    if (r.notWritten > 0)
        left << QCoreApplication::translate("DrivePhotoCommands", "%1 not written").arg(r.notWritten);
    if (r.overBudget > 0)
        left << QCoreApplication::translate("DrivePhotoCommands", "%1 over the budget of %2 (%3)")
                    .arg(QString::number(r.overBudget),
                         QCoreApplication::translate("DrivePhotoCommands", "%1 MB").arg(ask.budgetMegabytes),
                         megabytes(r.overBudgetBytes));
    if (r.notJpeg > 0)
        left << QCoreApplication::translate("DrivePhotoCommands", "%1 not JPEG, which the Garmin does not show").arg(r.notJpeg);
    if (r.unreadable > 0)
        left << QCoreApplication::translate("DrivePhotoCommands", "%1 that could not be read").arg(r.unreadable);
    if (r.badCode > 0)
        left << QCoreApplication::translate("DrivePhotoCommands", "%1 of caches whose code names no folder").arg(r.badCode);
    if (!left.isEmpty())
        parts << QCoreApplication::translate("DrivePhotoCommands", "Left out: %1.").arg(left.join(QStringLiteral("; ")));
    if (r.removed > 0)
        parts << QCoreApplication::translate("DrivePhotoCommands", "Removed: %1 of caches this send no longer carries.")
                     .arg(photos(r.removed));
    // After a failure's file the rest stands on a line of its own.
    const QString head = parts.takeFirst();
    if (parts.isEmpty())
        return head;
    return head + (!r.ok && !r.cancelled ? QLatin1Char('\n') : QLatin1Char(' ')) + parts.join(QLatin1Char(' '));
}

} // namespace DrivePhotoCommands
