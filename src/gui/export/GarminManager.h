#pragma once

#include <QString>
#include <QStringList>

#include "core/export/GpxWriter.h"
#include "workspace/DrivePhotoCommands.h"

// Sends caches to a receiver through gpsbabel: in the Garmin protocol
// on "usb:" or a serial device, or as GPX for the port text "gpx:"; or as a GPX
// file to a Garmin that shows as a drive.
namespace GarminManager {

// Writes the caches to a GPX file of its own name in the temporary folder
// ("send_to_gps-XXXXXX.gpx"), runs gpsbabel on it and removes it. The caches
// of a send that succeeded are stamped as exported.
void SendToGPS(const GpxWriter::Options &gpx, const QString &port);
// Writes the caches as a GPX file named after the list into the GPX folder of
// a Garmin that shows as a drive (the one whose root is `preferredRoot`, else
// the first found), then says which device and file and how many caches; says
// so, and writes nothing, when no such drive is connected. With `ggz` the
// caches go into its GGZ folder as a Garmin GGZ file instead. With `photos`
// asked, the caches' kept photos follow into its GeocachePhotos folder. A GGZ
// send and a send with photos run as a job under the progress sheet (owner
// DriveSendOwner, whose Cancel stops it: no caches file, or the photos
// written so far): the call returns at once and the result is said when the
// job ends.
void SendToDrive(const GpxWriter::Options &gpx, const QString &listName, const QString &preferredRoot, bool ggz = false,
                 const DrivePhotoCommands::Ask &photos = {});
// True while a send to a drive runs as a job.
bool driveSendRunning();
// The progress sheet's owner tag of the GGZ send to a drive.
inline const QString DriveSendOwner = QStringLiteral("sendGGZ");
// True when gpsbabel sent the file; a failure is told.
bool CallBabel(const QString &file, const QString &port);
// gpsbabel's arguments for the transfer file and the port text.
QStringList babelArguments(const QString &file, const QString &port);

} // namespace GarminManager
