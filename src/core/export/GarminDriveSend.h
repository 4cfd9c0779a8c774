#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "core/export/GarminDrive.h"
#include "core/export/GarminPhotos.h"
#include "core/export/GpxWriter.h"
#include "core/platform/Writes.h"

class GpxExportJob;
class Library;

// Caches sent to a Garmin that shows as a drive, as a cooperative job: the
// program's GPX file into its GPX folder, or a Garmin GGZ file into
// Garmin/GGZ, named after the list. The file is reached through the checked
// place on the drive (GarminDrive::Target) and written by the export job of
// its kind, one cache a step, through a temporary file beside it that is
// renamed at the end (a GGZ file's companion and own waypoints follow as a
// GPX file of waypoints in the GPX folder: GarminDrive::sendWaypoints): a cancel or a failure leaves no file, and an earlier
// file of that name as it was. The caches written are stamped as exported
// at `now`. The names keep "GC" whatever the options' stripGC says: a drive
// shows codes whole, so the field notes it writes name the caches as the
// library does. With photos given, the caches' photos follow the caches file
// (GarminPhotos), one a step, within their budget; they go only when the
// caches did.
class GarminDriveSend : public QObject {
    Q_OBJECT
public:
    enum class Kind { Gpx, Ggz };

    // Sends the caches of `library`.
    WRITES_LIBRARY GarminDriveSend(Library &library, const GarminDrive::Device &device, const GpxWriter::Options &options,
                    const QString &name, Kind kind, const QDateTime &now, QObject *parent = nullptr);
    ~GarminDriveSend() override;

    // The photos of the caches written, in their order, as the caller finds them.
    using PhotosOf = std::function<QList<GarminPhotos::Photo>(const QStringList &codes)>;
    // Sends the caches' photos after the caches, within `budget` bytes
    // (negative: no budget); before run().
    void setPhotos(PhotosOf photosOf, qint64 budget, GarminPhotos::FreeSpace freeSpace = {});
    // What the photos' part did; nothing when no photos were asked for or the caches did not go.
    const std::optional<GarminPhotos::Result> &photos() const { return m_photosResult; }

    // Starts the send; finished() follows, also when the drive refused the
    // place at once.
    void run();
    // The whole send at once, on the caller's stack (no event loop runs).
    void runToEnd();
    // Stops the send before its next cache and drops the file.
    void cancel();
    bool isRunning() const { return m_running; }

    const GarminDrive::SendResult &result() const { return m_result; }
    const GarminDrive::Device &device() const { return m_device; }

signals:
    // The share of the caches written, 0 to 100, as it changes.
    void progress(int percent);
    void finished();

private:
    // The place on the drive and the job that writes there; false (the
    // reason in the result) when the drive refused the place.
    bool prepare();
    void complete();
    // The photos after the caches: all at once, or one a turn of the event loop.
    void startPhotos(const QList<qint64> &ids);
    void photoStep();
    void end();

    Library &m_library;
    GarminDrive::Device m_device;
    GpxWriter::Options m_options;
    QString m_name;
    QString m_fileName;
    QString m_folderPath;
    Kind m_kind;
    QDateTime m_now;
    std::unique_ptr<GarminDrive::Target> m_target;
    std::unique_ptr<GpxExportJob> m_job;
    GarminDrive::SendResult m_result;
    bool m_running = false;
    bool m_stepping = false;   // run(): the photos go one a turn
    PhotosOf m_photos;
    qint64 m_budget = -1;
    GarminPhotos::FreeSpace m_freeSpace;
    std::unique_ptr<GarminPhotos::Writer> m_writer;
    std::optional<GarminPhotos::Result> m_photosResult;
};
