#pragma once

#include <QDomDocument>
#include <QString>
#include <QStringList>

// Sends a GPX document to a Magellan receiver through gpsbabel: on a serial
// port in the "magellan" format, or for the port text "usb:" as a ".gs" file
// in the "Geocaches" folder of a mounted eXplorist volume ("maggeo").
namespace MagellanManager {

void SendToGPS(const QDomDocument &doc, const QString &stamp, const QString &port);
void SendToExplorist(const QDomDocument &doc, const QString &stamp);
void SendToSerialExplorist(const QDomDocument &doc, const QString &port);
void CallBabel(const QString &file, const QString &port);

QStringList serialArguments(const QString &file, const QString &port);
QStringList volumeArguments(const QString &input, const QString &target);
// The "Geocaches" folder of the first mounted volume that has one; empty when none has.
QString findExplorist();

} // namespace MagellanManager
