#pragma once

#include <QString>

// Coordinates as users type and paste them, whatever the format of the
// preferences: decimal degrees ("47.39166"), degrees and decimal minutes
// ("N 47° 23.500"), degrees, minutes and seconds ("47°23'30\"N"), and a whole
// position in one text ("N 47° 23.500 E 008° 33.900", "47.39166, 8.565").
//
// Read: a hemisphere letter (N S E W, either case) before or after the
// numbers, or a sign on the degrees; the degree mark as °, º, "d" or a blank;
// the minute and second marks optional; a decimal point, or a decimal comma
// where the position's parts stay unambiguous. A latitude is at most 90°, a
// longitude at most 180°, minutes and seconds below 60. Keeps no state.
namespace CoordinateText {

// What a text is read as.
enum class Field {
    Latitude,    // a latitude, or a whole position
    Longitude,   // a longitude, or a whole position
    Either,      // one coordinate: a latitude or a longitude
    Position,    // a whole position: latitude and longitude
};

struct Reading {
    bool ok = false;
    // The text held a whole position: latitude and longitude are both set.
    bool pair = false;
    // Decimal degrees, south and west negative. A single coordinate is also
    // in `value`; a latitude (longitude) field's single coordinate is in
    // `latitude` (`longitude`) as well.
    double latitude = 0;
    double longitude = 0;
    double value = 0;
    // The numbers of a single coordinate: 1 degrees, 2 with minutes, 3 with seconds.
    int parts = 0;
    // What was read, written out (as far as it could be read when refused).
    QString read;
    // Why the text was refused, what was read and an example that is accepted;
    // empty when read.
    QString message;
};

// Reads the text as the field takes it. In a latitude or longitude field a
// text that is one coordinate is read as that one; a whole position only
// when it is not. The refusal's example is in the given coordinate format
// (LibrarySettings::coordFormat).
Reading read(const QString &text, Field field, int format);

// A latitude field and a longitude field read together. A whole position in
// either (the latitude field's first) gives both coordinates, whatever the
// other field holds.
Reading readFields(const QString &latitude, const QString &longitude, int format);

// The example a refusal gives: a place that exists, in the coordinate format.
QString example(Field field, int format);

} // namespace CoordinateText
