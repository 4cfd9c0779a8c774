/*
 * Keeps a latitude QLineEdit and a longitude QLineEdit in step. showPosition writes both fields
 * through a Shown formatter and records, as dynamic properties on each field, the exact value and
 * the text shown for it. read() parses both texts through CoordinateText, but a field whose text
 * still equals the recorded text gives back the recorded value, so a rounding display format loses
 * no precision. spreadPosition looks for a whole position in either field and passes it to
 * showPosition. spreadWhenEdited triggers it each time editing of either field ends.
 */
#include "gui/tools/CoordinateFields.h"

#include <QLineEdit>

#include <cmath>
#include <tuple>

#include "core/database/tvDatabase.h"
#include "settings/Preferences.h"
#include "core/platform/NumberText.h"
#include "core/tools/CoordinateText.h"
#include "core/tools/GPSConvert.h"
#include "gui/shown/ShownForms.h"

namespace CoordinateFields {

namespace {

// Rounds to GPSConvert::kDegreeDecimals places; with 6 decimals, 47.1234567 is scaled to
// 47123456.7, rounded to 47123457, and divided back to 47.123457.
double toSixDecimals(double value)
{
    const double scale = std::pow(10.0, GPSConvert::kDegreeDecimals);
    const double r = std::round(value * scale) / scale;
    // -0.0 compares equal to 0, so a tiny negative value that rounds away comes back as +0 and is
    // never printed as "-0".
    return r == 0 ? 0 : r;   // no "-0"
}

// What spreadPosition put into a field: the value as typed and the text shown for it.
const char *const kSpreadValue = "spreadValue";
// Property names used with QObject::setProperty; read() compares against these.
const char *const kSpreadText = "spreadText";

} // namespace

QString inUserFormat(double value, bool latitude)
{
    // The value is first turned into text by NumberText and then reformatted into the format
    // chosen in the preferences.
    return tvDatabase::convertStrFormat(NumberText::str(value),
                                        latitude ? QStringLiteral("latitude") : QStringLiteral("longitude"),
                                        Preferences::settings().prefCoordFormat);
}

// The latitude flag is ignored; it is there only so the function fits the Shown signature.
QString inDecimalDegrees(double value, bool) { return NumberText::str(toSixDecimals(value)); }

void showPosition(QLineEdit *latitude, QLineEdit *longitude, double latitudeValue, double longitudeValue, Shown shown)
{
    for (const auto &[field, value, isLatitude] : {std::tuple{latitude, latitudeValue, true},
                                                   std::tuple{longitude, longitudeValue, false}}) {
        field->setText(shown(value, isLatitude));
        // Putting the cursor back at 0 keeps the start of a long coordinate in view.
        field->setCursorPosition(0);
        field->setProperty(kSpreadValue, value);
        // The text is recorded as the field holds it after setText, so the later comparison in
        // read() matches exactly.
        field->setProperty(kSpreadText, field->text());
    }
}

bool spreadPosition(QLineEdit *latitude, QLineEdit *longitude, Shown shown)
{
    // The latitude field is tried first; the first field that holds a whole pair wins.
    for (const auto &[field, kind] : {std::pair{latitude, CoordinateText::Field::Latitude},
                                      std::pair{longitude, CoordinateText::Field::Longitude}}) {
        const CoordinateText::Reading r = CoordinateText::read(field->text(), kind, Preferences::settings().prefCoordFormat);
        // A field holding only one coordinate, or text that does not parse, is left untouched.
        if (!r.ok || !r.pair)
            continue;
        showPosition(latitude, longitude, r.latitude, r.longitude, shown);
        return true;
    }
    return false;
}

CoordinateText::Reading read(const QLineEdit *latitude, const QLineEdit *longitude, int format)
{
    const auto spread = [](const QLineEdit *field) {
        const QVariant text = field->property(kSpreadText);
        // The property is invalid on a field that showPosition has never written, so typed-only
        // fields are always parsed from their text.
        return text.isValid() && text.toString() == field->text();
    };
    CoordinateText::Reading r = CoordinateText::readFields(latitude->text(), longitude->text(), format);
    if (r.ok) {
        // A field left as it was shown gives the value it was shown for.
        if (spread(latitude))
            r.latitude = latitude->property(kSpreadValue).toDouble();
        if (spread(longitude))
            r.longitude = longitude->property(kSpreadValue).toDouble();
        // The rounding comes after the substitution, so recorded and parsed values end up with the
        // same precision.
        r.latitude = toSixDecimals(r.latitude);
        r.longitude = toSixDecimals(r.longitude);
    }
    return r;
}

void spreadWhenEdited(QLineEdit *latitude, QLineEdit *longitude, Shown shown)
{
    // The field is the context object, so the connection is dropped when that field is destroyed.
    for (QLineEdit *field : {latitude, longitude})
        QObject::connect(field, &QLineEdit::editingFinished, field,
                         [latitude, longitude, shown] { spreadPosition(latitude, longitude, shown); });
}

} // namespace CoordinateFields
