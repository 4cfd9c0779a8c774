#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/export/GarminPhotos.h"

class Library;

// The caches' photos a send to a Garmin drive carries: the images of their
// listings kept on this machine (the image store, and the files a GSAK
// library's notes link to), within a budget the user sets.
namespace DrivePhotoCommands {

// Whether a send carries photos, and the most it writes of them.
// The budget unless the user sets one, in megabytes.
inline constexpr int DefaultBudget = 100;
struct Ask {
    bool send = false;
    int budgetMegabytes = DefaultBudget;
    qint64 budgetBytes() const { return qint64(budgetMegabytes) * 1024 * 1024; }
};
// The budget's bounds, in megabytes.
inline constexpr int MinBudget = 1;
inline constexpr int MaxBudget = 100000;

// The kept photos of the caches `codes`, in their order, each cache's in the
// order its listing names them (description, image list, note, then the
// logs); an image not kept is not among them.
QList<GarminPhotos::Photo> photosOf(Library &library, const QStringList &codes);

// What a send's photos did, in one line for the user, with the budget asked.
QString summary(const GarminPhotos::Result &result, const Ask &ask);
// A size in megabytes with one decimal ("3.4 MB").
QString megabytes(qint64 bytes);

} // namespace DrivePhotoCommands
