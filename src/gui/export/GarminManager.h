#pragma once

#include <QDomDocument>
#include <QString>
#include <QStringList>

// Sends a GPX document to a receiver through gpsbabel: in the Garmin protocol
// on "usb:" or a serial device, or as GPX for the port text "gpx:".
namespace GarminManager {

// Writes the document to "send_to_gps.gpx" in the temporary folder and runs gpsbabel on it.
void SendToGPS(const QDomDocument &doc, const QString &port);
void CallBabel(const QString &file, const QString &port);
// gpsbabel's arguments for the transfer file and the port text.
QStringList babelArguments(const QString &file, const QString &port);

} // namespace GarminManager
