#include "gui/tools/CoordinateFields.h"

#include <QLineEdit>

#include <cmath>

#include "core/database/tvDatabase.h"
#include "settings/Preferences.h"
#include "core/platform/NumberText.h"
#include "core/tools/CoordinateText.h"
#include "core/tools/GPSConvert.h"
#include "gui/shown/ShownForms.h"

namespace CoordinateFields {

namespace {

double toSixDecimals(double value)
{
    const double scale = std::pow(10.0, GPSConvert::kDegreeDecimals);
    const double r = std::round(value * scale) / scale;
    return r == 0 ? 0 : r;   // no "-0"
}

} // namespace

QString inUserFormat(double value, bool latitude)
{
    return tvDatabase::convertStrFormat(NumberText::str(value),
                                        latitude ? QStringLiteral("latitude") : QStringLiteral("longitude"),
                                        Preferences::settings().prefCoordFormat);
}

QString inDecimalDegrees(double value, bool) { return NumberText::str(toSixDecimals(value)); }

bool spreadPosition(QLineEdit *latitude, QLineEdit *longitude, Shown shown)
{
    for (const auto &[field, kind] : {std::pair{latitude, CoordinateText::Field::Latitude},
                                      std::pair{longitude, CoordinateText::Field::Longitude}}) {
        const CoordinateText::Reading r = CoordinateText::read(field->text(), kind, Preferences::settings().prefCoordFormat);
        if (!r.ok || !r.pair)
            continue;
        latitude->setText(shown(r.latitude, true));
        longitude->setText(shown(r.longitude, false));
        latitude->setCursorPosition(0);
        longitude->setCursorPosition(0);
        return true;
    }
    return false;
}

void spreadWhenEdited(QLineEdit *latitude, QLineEdit *longitude, Shown shown)
{
    for (QLineEdit *field : {latitude, longitude})
        QObject::connect(field, &QLineEdit::editingFinished, field,
                         [latitude, longitude, shown] { spreadPosition(latitude, longitude, shown); });
}

} // namespace CoordinateFields
