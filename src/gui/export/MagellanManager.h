#pragma once

#include <QString>
#include <QStringList>

#include "core/export/GpxWriter.h"

// Sends caches to a Magellan receiver through gpsbabel: on a serial
// port in the "magellan" format, or for the port text "usb:" as a ".gs" file
// in the "Geocaches" folder of a mounted eXplorist volume ("maggeo").
namespace MagellanManager {

// The caches of a send that succeeded are stamped as exported.
void SendToGPS(const GpxWriter::Options &gpx, const QString &stamp, const QString &port);
void SendToExplorist(const GpxWriter::Options &gpx, const QString &stamp);
void SendToSerialExplorist(const GpxWriter::Options &gpx, const QString &port);
// True when gpsbabel sent the file; a failure is told.
bool CallBabel(const QString &file, const QString &port);

QStringList serialArguments(const QString &file, const QString &port);
QStringList volumeArguments(const QString &input, const QString &target);
// The "Geocaches" folder of the first mounted volume that has one; empty when none has.
QString findExplorist();

} // namespace MagellanManager
