/*
 * Converts coordinates between decimal degrees, degrees-minutes-seconds and degrees with decimal
 * minutes, reads text in the three formats chosen by an integer (0 decimal, 1 with seconds, 2 with
 * decimal minutes), and measures the distance between two positions. The two shape checks share
 * one small state machine that follows the hemisphere letter and the degree, minute and second
 * marks in order. processCoord runs that check, then cuts the text at the degree mark and the
 * apostrophe. The range-checking converters report through Notice::tell and return false, and
 * results are rounded to fixed decimals to hide binary error.
 */
#include "core/tools/GPSConvert.h"

#include <QCoreApplication>
#include <algorithm>
#include <climits>
#include <cmath>

#include "core/platform/Notice.h"
#include "core/platform/NumberText.h"

namespace GPSConvert {

namespace {

const QChar kDegree(kDegreeMark);

// Whole part of a value, toward zero; false when it does not fit an int.
bool truncated(double value, int &out)
{
    if (!std::isfinite(value))
        return false;
    const double t = std::trunc(value);
    if (t < double(INT_MIN) || t > double(INT_MAX))
        return false;
    out = int(t);
    return true;
}

// Both bounds are inclusive, so 60 minutes and 180 degrees pass.
bool between(double v, double low, double high) { return v >= low && v <= high; }

// The value to a number of decimals, halves away from zero.
double roundedTo(double value, int decimals)
{
    // For example, roundedTo(2.5, 0) is 3 and roundedTo(-2.5, 0) is -3. If scaling overflows to
    // infinity, the value comes back unrounded.
    const double scale = std::pow(10.0, decimals);
    const double r = std::round(value * scale) / scale;
    return std::isfinite(r) ? r : value;
}

// An amount of seconds freed of the error of binary fractions (55.3' is
// 3318", not 3317.9999999999995") before it is cut into whole units.
double wholeAmount(double seconds) { return roundedTo(seconds, 6); }

bool isDegreeMark(QChar c) { return c == kDegree || c == QChar(kDegreeSign); }

// Every d and D in the text becomes kDegree, along with kDegreeSign, so that indexOf(kDegree)
// finds the degree mark whichever way it was typed.
QString withDegreeMarks(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('d'), kDegree);
    t.replace(QLatin1Char('D'), kDegree);
    t.replace(QChar(kDegreeSign), kDegree);
    return t;
}

// The state machine shared by the two shape tests; returns the final state.
int shapeState(const QString &text, bool withSeconds)
{
    const QString t = text.trimmed();
    int state = -1;
    if (!t.isEmpty()) {
        const QChar first = t.at(0).toLower();
        if (first == QLatin1Char('n') || first == QLatin1Char('s') || first == QLatin1Char('w')
            || first == QLatin1Char('e'))
            state = 0;
    }
    for (const QChar c : t) {
        if (state == 0 && isDegreeMark(c))
            state = 1;
        if (state == 0 && c.toLower() == QLatin1Char('d'))
            state = 1;
        if (state == 1 && c == QLatin1Char('\''))
            state = 2;
        if (withSeconds && state == 2 && c == QLatin1Char('"'))
            state = 3;
    }
    return state;
}

// Characters from..to (0-based, inclusive), trimmed; empty when to < from.
QString field(const QString &t, int from, int to)
{
    if (to < from)
        return QString();
    return t.mid(from, to - from + 1).trimmed();
}

QString withoutLastChar(const QString &s) { return s.left(std::max<qsizetype>(0, s.size() - 1)); }

} // namespace

bool cvtDDtoDEC(int degrees, int minutes, int seconds, double &decimal)
{
    // The limits are inclusive. The result is degrees plus minutes and seconds over 60, rounded to
    // kDegreeDecimals.
    if (!between(degrees, 0, 180)) {
        Notice::tell(QCoreApplication::translate("GPSConvert", "cvtDDtoDEC: Expected Degrees between 0 and 180"));
        return false;
    }
    if (!between(minutes, 0, 60)) {
        Notice::tell(QCoreApplication::translate("GPSConvert", "cvtDDtoDEC:  Expected Minutes between 0 to 60"));
        return false;
    }
    if (!between(seconds, 0, 60)) {
        Notice::tell(QCoreApplication::translate("GPSConvert", "cvtDDtoDEC:  Expected Seconds between 0 and 60"));
        return false;
    }
    decimal = roundedTo(degrees + (minutes + seconds / 60.0) / 60.0, kDegreeDecimals);
    return true;
}

bool cvtDDtoGPS(int degrees, int minutes, int seconds, double &degreesOut, double &minutesOut)
{
    // Performs no range check and always returns true. For example, 23 minutes and 30 seconds
    // become 23.5 minutes.
    degreesOut = degrees;
    minutesOut = roundedTo(minutes + seconds / 60.0, kMinuteDecimals);
    return true;
}

bool cvtDECtoDD(double decimal, int &degrees, int &minutes, int &seconds)
{
    // Whole degrees, minutes and seconds of the amount, each part with the
    // sign of the value.
    if (!std::isfinite(decimal))
        return false;
    const double sign = decimal < 0 ? -1 : 1;
    // Rounding to whole microseconds first keeps 47.391667° from losing its 30th second. For
    // -47.391667, totalSeconds is 170610.0012, giving d 47, rest 1410.0012, m 23 and s 30, so the
    // outputs are -47, -23 and -30.
    const double totalSeconds = wholeAmount(std::fabs(decimal) * 3600);
    int d, m, s;
    if (!truncated(totalSeconds / 3600, d))
        return false;
    const double rest = totalSeconds - double(d) * 3600;
    m = int(std::floor(rest / 60));
    s = int(std::floor(rest - m * 60.0));
    degrees = int(sign * d);
    minutes = int(sign * m);
    seconds = int(sign * s);
    return true;
}

bool cvtDECtoGPS(double decimal, double &degrees, double &minutes)
{
    if (!std::isfinite(decimal))
        return false;
    // Both outputs keep the value's sign. For -8.565 the result is degrees -8 and minutes -33.9.
    const double whole = std::trunc(decimal);
    degrees = whole;
    minutes = roundedTo((decimal - whole) * 60, kMinuteDecimals);
    if (minutes == 0)
        minutes = 0;   // no "-0"
    return true;
}

bool cvtGPStoDD(double degrees, double minutes, int &degreesOut, int &minutesOut, int &secondsOut)
{
    int d, m;
    if (!truncated(degrees, d) || !truncated(minutes, m))
        return false;
    // The seconds of the minutes' fraction, cut (never carried up to 60), but
    // not a step below what the minutes say: 55.3' has 18", not 17.999...
    const double sign = minutes < 0 ? -1 : 1;
    // For 55.3', m is 55 and the fraction 0.3 gives 18 seconds after rounding. The sign of the
    // seconds comes from the minutes alone.
    const double fractionSeconds = wholeAmount(std::fabs(minutes - m) * 60);
    const int s = std::min(59, int(std::floor(fractionSeconds)));
    degreesOut = d;
    minutesOut = m;
    secondsOut = int(sign * s);
    return true;
}

bool cvtGPStoDEC(double degrees, double minutes, double &decimal)
{
    // Unlike cvtGPStoDD, this converter rejects negative input and reports the reason through
    // Notice::tell.
    if (!between(degrees, 0, 180)) {
        Notice::tell(QCoreApplication::translate("GPSConvert", "cvtGPStoDEC: Expected Degrees Between 0 and 180"));
        return false;
    }
    if (!between(minutes, 0, 60)) {
        Notice::tell(QCoreApplication::translate("GPSConvert", "cvtGPStoDEC: Expected minutes Between 0 and 60"));
        return false;
    }
    decimal = roundedTo(degrees + minutes / 60, kDegreeDecimals);
    return true;
}

double DistanceBetween(double lat1, double lon1, double lat2, double lon2)
{
    // The longitude difference keeps its sign and is taken the short way round
    // (-180..180), so positions on both sides of the prime meridian or the date
    // line are measured correctly.
    const double dLon = std::remainder(lon2 - lon1, 360.0);
    // The spherical law of cosines on the two latitudes and the signed longitude difference.
    const double sum = std::sin(lat1 / 57.3) * std::sin(lat2 / 57.3)
        + std::cos(lat1 / 57.3) * std::cos(lat2 / 57.3) * std::cos(dLon / 57.3);
    // A NaN sum, from non-finite input, gives a distance of 0. The clamp keeps rounding just past
    // ±1 from making acos return NaN.
    if (std::isnan(sum))
        return 0;
    return 3959 * std::acos(std::clamp(sum, -1.0, 1.0));
}

double convertGPStoDec(const QString &hemisphere, double degrees, double minutes)
{
    double value = degrees + minutes / 60;
    // The whole hemisphere string is compared case-insensitively. Only "s" or "w" negate the
    // value; any other text leaves it positive.
    const QString h = hemisphere.toLower();
    if (h == QLatin1String("s"))
        value = -value;
    if (h == QLatin1String("w"))
        value = -value;
    return value;
}

double convertDMStoDec(const QString &hemisphere, double degrees, double minutes, double seconds)
{
    // The minutes' fraction is dropped before the seconds are added: 47, 23.9 and 30 give 47 + (23
    // + 0.5)/60.
    const double wholeMinutes = std::trunc(minutes);
    double value = degrees + (wholeMinutes + seconds / 60) / 60;
    const QString h = hemisphere.toLower();
    if (h == QLatin1String("s") || h == QLatin1String("w"))
        value = -value;
    return value;
}

// For example, "N 47° 23.5" ends in state 2, while a text with a second mark ends in 3 and fails
// here.
bool validateGPSFormat(const QString &text) { return shapeState(text, false) == 2; }

bool validateDMSFormat(const QString &text) { return shapeState(text, true) == 3; }


double processCoord(const QString &text, int format)
{
    // Returns 0 for empty text, a failed shape check or an unknown format, as well as for a real
    // zero.
    if (text.isEmpty())
        return 0;
    switch (format) {
    case 0:
        return NumberText::val(text);
    case 1: {
        QString t = text.trimmed();
        if (!validateDMSFormat(t))
            return 0;
        // The hemisphere letter is taken before the d marks are replaced. For "N 47° 23' 30\"",
        // the degrees run from index 1 up to the mark ("47"), the minutes lie between the mark and
        // the apostrophe ("23"), and the seconds are what follows without the closing quote
        // ("30").
        const QString letter = t.left(1);
        t = withDegreeMarks(t);
        const int p = int(t.indexOf(kDegree));
        const int q = int(t.indexOf(QLatin1Char('\'')));
        const QString degrees = field(t, 1, p - 1);
        const QString minutes = field(t, p + 1, q - 1);
        const QString seconds = withoutLastChar(t.mid(q + 1).trimmed());
        return convertDMStoDec(letter, NumberText::val(degrees), NumberText::val(minutes),
                               NumberText::val(seconds));
    }
    case 2: {
        // The d marks are replaced before the shape check here. The last character after the
        // degree mark is dropped as the minute mark, so "N 47° 23.500'" gives 23.500.
        const QString t = withDegreeMarks(text.trimmed());
        if (!validateGPSFormat(t))
            return 0;
        const int p = int(t.indexOf(kDegree));
        const QString degrees = field(t, 1, p - 1);
        const QString minutes = withoutLastChar(t.mid(p + 1).trimmed());
        return convertGPStoDec(t.left(1), NumberText::val(degrees), NumberText::val(minutes));
    }
    default:
        return 0;
    }
}

// Three lines: the failure, the expected form and an example, all in the given format. An unknown
// format gives an empty string.
QString invalidCoordMessage(int format, bool latitude)
{
    const QString first = latitude ? QCoreApplication::translate("GPSConvert", "Latitude not a valid format.")
                                   : QCoreApplication::translate("GPSConvert", "Longitude not a valid format.");
    const QString deg(kDegree);
    QString form, example;
    switch (format) {
    case 0:
        form = QCoreApplication::translate("GPSConvert", "Enter coordinate as:  xx.xxxx");
        example = latitude ? QCoreApplication::translate("GPSConvert", "Example: 34.2342") : QCoreApplication::translate("GPSConvert", "Example: -104.2342");
        break;
    case 1: {
        const QString h = latitude ? QStringLiteral("N") : QStringLiteral("W");
        form = QCoreApplication::translate("GPSConvert", "Enter coordinate as:   ") + h + QStringLiteral(" cc") + deg
            + QStringLiteral(" mm' ss.ssss\"   or  ") + h + QStringLiteral(" ccd mm' ss.ssss\"");
        example = QCoreApplication::translate("GPSConvert", "Example:  ") + (latitude ? QStringLiteral("N") : QStringLiteral("w"))
            + QStringLiteral(" 34") + deg + QStringLiteral(" 12' 54.232\"");
        break;
    }
    case 2: {
        const QString h = latitude ? QStringLiteral("N") : QStringLiteral("W");
        form = QCoreApplication::translate("GPSConvert", "Enter coordinate as:  ") + h + QStringLiteral(" cc") + deg
            + QStringLiteral(" mm.mmmm'  or  ") + h + QStringLiteral(" ccd mm.mmmm");
        example = latitude ? QCoreApplication::translate("GPSConvert", "Example:  N 23") + deg + QStringLiteral(" 87.324'")
                           : QCoreApplication::translate("GPSConvert", "Example:  W 104") + deg + QStringLiteral(" 87.324'");
        break;
    }
    default:
        return QString();
    }
    return first + QLatin1Char('\n') + form + QLatin1Char('\n') + example;
}

bool validateCoord(const QString &latitude, const QString &longitude, int format)
{
    // In format 0 any text whose value is 0 is refused, and unknown formats accept everything.
    auto valid = [format](const QString &text) {
        switch (format) {
        case 0: return NumberText::val(text) != 0;
        case 1: return validateDMSFormat(text);
        case 2: return validateGPSFormat(text);
        default: return true;
        }
    };
    // The latitude is checked first, and at most one notice is shown.
    if (!valid(latitude)) {
        Notice::tell(invalidCoordMessage(format, true));
        return false;
    }
    if (!valid(longitude)) {
        Notice::tell(invalidCoordMessage(format, false));
        return false;
    }
    return true;
}

} // namespace GPSConvert
