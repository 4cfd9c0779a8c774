#pragma once

#include <QString>
#include <QStringList>

// Receiving waypoints from a GPS receiver: gpsbabel reads the receiver into
// "get_from_gps.gpx" in the temporary folder, and the library imports that
// file into a new cache list.
namespace ImportManager {

// The port after "-f" ("usb:", a serial device path, or empty) and the input
// format after "-i" ("garmin", "gpx", "magellan", "maggeo", or empty).
extern QString connection;
extern QString protocol;

// Sets connection and protocol from the live GPSrImport window.
void getImportOptions();
// The whole receive; called from GPSrImport's OK while that window lives.
void importGPS();
// gpsbabel's arguments for the current connection and protocol.
QStringList babelArguments(const QString &outputFile);

} // namespace ImportManager
