#pragma once

#include <QString>

// Coordinates: reading and testing coordinate text in the three formats of
// the user's settings (LibrarySettings::coordFormat: 0 decimal degrees, 1 degrees minutes seconds,
// 2 degrees and decimal minutes), converting between the representations and
// the distance between two positions. Keeps no state.
namespace GPSConvert {

// The degree mark of coordinate text (U+00BA); "d" and the degree sign
// (U+00B0, what keyboards type) may be typed for it.
inline constexpr char16_t kDegreeMark = u'\u00BA';
inline constexpr char16_t kDegreeSign = u'\u00B0';

// The decimals the conversions give: decimal degrees to 6 (about 0.1 m),
// decimal minutes to 5 (so every 6-decimal degree value is kept exactly).
// Whole seconds are cut, never rounded up.
inline constexpr int kDegreeDecimals = 6;
inline constexpr int kMinuteDecimals = 5;

// Conversions. Out-parameters are written only when the function returns true.
// The two conversions to decimal degrees test their ranges and show the first
// failing range's message. The truncating ones refuse (false, no message) a value
// whose whole part does not fit a 32-bit integer.
bool cvtDDtoDEC(int degrees, int minutes, int seconds, double &decimal);
bool cvtDDtoGPS(int degrees, int minutes, int seconds, double &degreesOut, double &minutesOut);
bool cvtDECtoDD(double decimal, int &degrees, int &minutes, int &seconds);
bool cvtDECtoGPS(double decimal, double &degrees, double &minutes);
bool cvtGPStoDD(double degrees, double minutes, int &degreesOut, int &minutesOut, int &secondsOut);
bool cvtGPStoDEC(double degrees, double minutes, double &decimal);

// Miles between two positions (decimal degrees) by the spherical law of cosines,
// radius 3959, degrees / 57.3. No display unit applied: callers multiply by
// the display unit factor (LibrarySettings::displayUnits). Identical points are 0 apart.
double DistanceBetween(double lat1, double lon1, double lat2, double lon2);

double convertDMStoDec(const QString &hemisphere, double degrees, double minutes, double seconds);
double convertGPStoDec(const QString &hemisphere, double degrees, double minutes);

// The shape of a format 2 (degrees and decimal minutes) / format 1 (degrees,
// minutes and seconds) text: hemisphere letter, degree mark, minute mark
// (and seconds mark).
bool validateGPSFormat(const QString &text);
bool validateDMSFormat(const QString &text);

// Decimal degrees of a text in the given format; 0 for empty or invalid text.
double processCoord(const QString &text, int format);

// Tests latitude then longitude in the given format; at the first failure
// shows its message and returns false.
bool validateCoord(const QString &latitude, const QString &longitude, int format);

// The message validateCoord shows for a failing text of the given format;
// empty for a format without a check.
QString invalidCoordMessage(int format, bool latitude);

} // namespace GPSConvert
