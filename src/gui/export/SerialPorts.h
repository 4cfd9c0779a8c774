#pragma once

#include <QString>
#include <QStringList>

// The serial devices a GPS receiver may be connected to: the device files
// ttyUSB*, ttyACM* and ttyS* of the device folder, listed without a shell.
namespace SerialPorts {

// The folder the devices are looked for in ("/dev"; tests point it elsewhere).
extern QString deviceFolder;

// The device paths, USB adapters first, each kind in the order of its number.
QStringList scan();

} // namespace SerialPorts
