#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/export/GarminDrive.h"

// The photos of the caches sent to a Garmin that shows as a drive, where its
// geocaching pages look for them: Garmin/GeocachePhotos/<last character of
// the code>/<the character before it>/<code>/, the photos the listing marks
// as spoilers in Spoilers/ below the cache's folder. The devices show JPEG
// files only; each is named after its caption (made a safe name, unique in
// its folder in any letter case, as the drive's file system compares them)
// with ".jpg".
//
// The photos go within a budget of bytes: the spoilers first, then the
// others, each in the order given; a photo that would pass the budget is left
// out (a smaller one after it may still go). What a send wrote is kept in a
// list on the drive (Garmin/GeocachePhotos/trovella-photos.txt), each file
// with the names of the sends that wrote it: a later send of the same name
// removes its photos of caches it no longer carries (and the folders left
// empty); a file the program did not write is never replaced or removed.
//
// Everything stays on the drive (GarminDrive::Target): a folder or file that
// leads out is refused; each photo is written through a temporary file and a
// rename, so a failed write or a full drive leaves no half file.
namespace GarminPhotos {

// Where the photos go, relative to the drive's root.
inline const QString PhotosPath = QStringLiteral("Garmin/GeocachePhotos");
// The list of what the program wrote there.
inline const QString ListName = QStringLiteral("trovella-photos.txt");

// One photo of a cache: the file on this machine, its caption and whether the
// listing marks it as a spoiler.
struct Photo {
    QString code;
    QString file;
    QString caption;
    bool spoiler = false;
};

// The folder of the cache's photos below the root
// ("Garmin/GeocachePhotos/C/G/OXZTXGC"); empty when the code cannot name
// folders (fewer than two characters, or one that is not an ASCII letter,
// digit, "-" or "_").
QString cacheFolder(const QString &code);
// A caption as a file name without its extension: no path separators,
// control characters or characters the drive's file system refuses, no
// leading or trailing dots and blanks, no device name, at most 64
// characters; "Photo" when nothing is left.
QString safeName(const QString &caption);
// Whether the file starts as a JPEG file does.
bool isJpeg(const QString &file);

// The bytes free where a folder (a path on the drive) lies; the writer asks
// before each photo.
using FreeSpace = std::function<qint64(const QString &folder)>;

struct Result {
    bool ok = true;          // false: stopped by a failure (reason)
    bool cancelled = false;  // stopped by the user after `written` photos
    bool full = false;       // the failure was a drive without room
    QString reason;
    QString failedFile;      // the file that could not be written, as the drive names it
    int written = 0;         // photos on the drive for this send (written now, or there already as they are)
    qint64 bytes = 0;        // their size
    int overBudget = 0;      // left out: they would pass the budget
    qint64 overBudgetBytes = 0;
    int notJpeg = 0;         // left out: the devices show JPEG only
    int unreadable = 0;      // left out: the file on this machine could not be read
    int badCode = 0;         // left out: their cache's code names no folder
    int notWritten = 0;      // not written after a failure
    int removed = 0;         // earlier photos of this send's name whose caches it no longer carries
    QStringList files;       // the photos of this send as the drive names them
};

// Writes the photos of a send named `sendName` (the list's file name) to the
// drive, one a step, within `budget` bytes (negative: no budget).
class Writer {
public:
    Writer(const GarminDrive::Device &device, const QString &sendName, const QList<Photo> &photos, qint64 budget,
           FreeSpace freeSpace = {});
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // The photos that go (within the budget), to be written by step().
    int count() const { return int(m_plan.size()); }
    // Writes the next photo; false once all are written or the send stopped.
    bool step();
    // The share written, 0 to 100.
    int percent() const;
    // Removes what the send no longer carries (when it was not stopped) and
    // keeps the list of the program's photos on the drive; the result.
    const Result &finish();
    // Stops before the next photo; finish() keeps the list of what was written.
    void cancel() { m_cancelled = true; }
    bool cancelled() const { return m_cancelled; }
    const Result &result() const { return m_result; }

private:
    struct Planned {
        Photo photo;
        qint64 bytes = 0;
        QString folder;   // relative to the root
        QString name;     // the file's name in it
    };
    void plan(const QList<Photo> &photos, qint64 budget);
    bool writeOne(const Planned &p);
    void readList();
    bool writeList();
    void removeStale();

    GarminDrive::Device m_device;
    QString m_sendName;
    FreeSpace m_freeSpace;
    QList<Planned> m_plan;
    int m_next = 0;
    bool m_cancelled = false;
    bool m_finished = false;
    // The list on the drive: a photo's path below PhotosPath in small letters
    // -> the path as written, then the names of the sends that wrote it.
    QHash<QString, QStringList> m_owners;
    QSet<QString> m_writtenNow;   // paths below PhotosPath of this send
    bool m_listChanged = false;
    Result m_result;
};

// The whole send at once.
Result send(const GarminDrive::Device &device, const QString &sendName, const QList<Photo> &photos, qint64 budget,
            FreeSpace freeSpace = {});

} // namespace GarminPhotos
