#pragma once

#include <QString>
#include <QStringList>

#include "core/export/GpxWriter.h"

// Sends caches to a receiver through gpsbabel: in the Garmin protocol
// on "usb:" or a serial device, or as GPX for the port text "gpx:".
namespace GarminManager {

// Writes the caches to a GPX file of its own name in the temporary folder
// ("send_to_gps-XXXXXX.gpx"), runs gpsbabel on it and removes it. The caches
// of a send that succeeded are stamped as exported.
void SendToGPS(const GpxWriter::Options &gpx, const QString &port);
// True when gpsbabel sent the file; a failure is told.
bool CallBabel(const QString &file, const QString &port);
// gpsbabel's arguments for the transfer file and the port text.
QStringList babelArguments(const QString &file, const QString &port);

} // namespace GarminManager
