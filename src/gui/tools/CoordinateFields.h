#pragma once

#include <QString>

#include "core/tools/CoordinateText.h"

class QLineEdit;

// A latitude field and a longitude field side by side: a whole position
// typed or pasted into either is put into both as soon as its editing ends
// (Return, or the focus leaves it), shown as the window shows coordinates.
namespace CoordinateFields {

// How a window shows a coordinate: the value (decimal degrees) and whether
// it is a latitude.
using Shown = QString (*)(double value, bool latitude);

// In the coordinate format of the preferences, as the cache list shows it
// (decimal degrees to 15 digits).
QString inUserFormat(double value, bool latitude);
// In decimal degrees, to the 6 decimals of the conversions.
QString inDecimalDegrees(double value, bool latitude);

// Shows a position in the two fields; read() takes it back as it was, not as shown.
void showPosition(QLineEdit *latitude, QLineEdit *longitude, double latitudeValue, double longitudeValue, Shown shown);

// When one of the two fields holds a whole position, puts its latitude and
// longitude into the fields; true when it did.
bool spreadPosition(QLineEdit *latitude, QLineEdit *longitude, Shown shown);

// The position the two fields hold, rounded to the six decimals the library
// keeps. A field that still shows what spreadPosition or showPosition put
// there gives the value it was shown for, not its text: the user's format
// may round it (to a thousandth of a minute).
CoordinateText::Reading read(const QLineEdit *latitude, const QLineEdit *longitude, int format);

// Has the two fields spread a whole position whenever editing either ends.
void spreadWhenEdited(QLineEdit *latitude, QLineEdit *longitude, Shown shown);

} // namespace CoordinateFields
