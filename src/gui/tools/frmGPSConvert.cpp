#include "gui/tools/frmGPSConvert.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "gui/platform/Dialogs.h"
#include "core/platform/NumberText.h"
#include "settings/Preferences.h"
#include "core/tools/CoordinateText.h"
#include "core/tools/GPSConvert.h"

namespace {

const char *const kTooLarge = QT_TRANSLATE_NOOP("frmGPSConvert", "The number is too large to convert.");

// Places a control at its window position inside a group box (or the window).
void place(QWidget *control, int left, int top, int width, int height)
{
    QWidget *parent = control->parentWidget();
    const auto *group = qobject_cast<QGroupBox *>(parent);
    const QPoint origin = group ? group->pos() : QPoint(0, 0);
    control->setGeometry(left - origin.x(), top - origin.y(), width, height);
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &caption)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // 12 points as the window was drawn: 12 pixels on a screen of 72 dots per inch.
    QFont f = label->font();
    f.setPixelSize(12);
    label->setFont(f);
    return label;
}

QLineEdit *makeField(QWidget *parent, const char *name)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    return field;
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// A text set from code is shown from its start.
void setText(QLineEdit *field, const QString &text)
{
    field->setText(text);
    field->setCursorPosition(0);
}

// A number read from a "DD : MM : SS" field as a whole number (toward zero);
// false when its whole part does not fit.
bool wholeNumber(const QLineEdit *field, int &out)
{
    const double t = std::trunc(NumberText::val(field->text()));
    if (t < double(INT_MIN) || t > double(INT_MAX))
        return false;
    out = int(t);
    return true;
}

// A field whose number is negative, or written with a minus sign ("-0" stands
// for a value just south of the equator or west of the prime meridian).
bool negative(const QLineEdit *field)
{
    return NumberText::val(field->text()) < 0 || field->text().trimmed().startsWith(QLatin1Char('-'));
}

QString signedText(bool withMinus, const QString &text)
{
    return withMinus && !text.startsWith(QLatin1Char('-')) ? QStringLiteral("-") + text : text;
}

// Empty, or one number as the groups' fields take it ("-87", "12.5", "1e3").
bool plainNumber(const QLineEdit *field)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][-+]?\\d+)?\\s*$"));
    return field->text().trimmed().isEmpty() || number.match(field->text()).hasMatch();
}

} // namespace

frmGPSConvert::frmGPSConvert(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("frmGPSConvert"));
    setWindowTitle(tr("Coordinate Converter"));
    setModal(false);
    setFixedSize(471, 339);

    grpGPS = new QGroupBox(tr("GPS Coords"), this);
    grpGPS->setObjectName(QStringLiteral("grpGPS"));
    place(grpGPS, 15, 91, 212, 142);
    StaticText5 = makeLabel(grpGPS, "StaticText5", tr("Degrees"));
    place(StaticText5, 58, 134, 50, 20);
    txtGPSDeg = makeField(grpGPS, "txtGPSDeg");
    place(txtGPSDeg, 116, 134, 80, 22);
    StaticText6 = makeLabel(grpGPS, "StaticText6", tr("Minutes"));
    place(StaticText6, 58, 166, 50, 20);
    txtGPSMin = makeField(grpGPS, "txtGPSMin");
    place(txtGPSMin, 116, 166, 80, 22);
    btnGPSclear = makeButton(grpGPS, "btnGPSclear", tr("Clear"));
    place(btnGPSclear, 28, 203, 80, 20);
    btnGPSConvert = makeButton(grpGPS, "btnGPSConvert", tr("Convert"));
    place(btnGPSConvert, 133, 203, 80, 20);

    grpDD = new QGroupBox(tr("DD : MM : SS"), this);
    grpDD->setObjectName(QStringLiteral("grpDD"));
    place(grpDD, 239, 23, 212, 142);
    StaticText7 = makeLabel(grpDD, "StaticText7", tr("Degrees"));
    place(StaticText7, 255, 48, 73, 20);
    StaticText8 = makeLabel(grpDD, "StaticText8", tr("Minutes"));
    place(StaticText8, 255, 77, 73, 20);
    StaticText9 = makeLabel(grpDD, "StaticText9", tr("Seconds"));
    place(StaticText9, 255, 102, 73, 20);
    txtDD = makeField(grpDD, "txtDD");
    place(txtDD, 340, 46, 80, 22);
    txtMM = makeField(grpDD, "txtMM");
    place(txtMM, 340, 75, 80, 22);
    txtSS = makeField(grpDD, "txtSS");
    place(txtSS, 340, 102, 80, 22);
    btnDDclear = makeButton(grpDD, "btnDDclear", tr("Clear"));
    place(btnDDclear, 248, 136, 80, 20);
    btnDDConvert = makeButton(grpDD, "btnDDConvert", tr("Convert"));
    place(btnDDConvert, 363, 136, 80, 20);

    grpDecDeg = new QGroupBox(tr("Decimal Degrees"), this);
    grpDecDeg->setObjectName(QStringLiteral("grpDecDeg"));
    place(grpDecDeg, 239, 177, 212, 142);
    StaticText4 = makeLabel(grpDecDeg, "StaticText4", tr("Decimal Degrees"));
    StaticText4->setToolTip(tr("Enter the coordinate like this:  ##.#### (37.3453)"));
    place(StaticText4, 255, 235, 100, 20);
    txtDecDegs = makeField(grpDecDeg, "txtDecDegs");
    place(txtDecDegs, 363, 233, 80, 22);
    btnDECclear = makeButton(grpDecDeg, "btnDECclear", tr("Clear"));
    place(btnDECclear, 248, 290, 80, 20);
    btnConvertDecDegs = makeButton(grpDecDeg, "btnConvertDecDegs", tr("Convert"));
    place(btnConvertDecDegs, 363, 290, 80, 20);

    btnClearAll = makeButton(this, "btnClearAll", tr("Clear All"));
    place(btnClearAll, 81, 290, 80, 20);
    // Below the window's bottom edge: never seen, pressed by the cancel key.
    btnCancel = makeButton(this, "btnCancel", tr("Close"));
    place(btnCancel, 28, 353, 80, 20);

    connect(btnGPSConvert, &QPushButton::clicked, this, &frmGPSConvert::btnGPSConvert_Action);
    connect(btnGPSclear, &QPushButton::clicked, this, &frmGPSConvert::btnGPSclear_Action);
    connect(btnClearAll, &QPushButton::clicked, this, &frmGPSConvert::btnClearAll_Action);
    connect(btnConvertDecDegs, &QPushButton::clicked, this, &frmGPSConvert::btnConvertDecDegs_Action);
    connect(btnDECclear, &QPushButton::clicked, this, &frmGPSConvert::btnDECclear_Action);
    connect(btnDDConvert, &QPushButton::clicked, this, &frmGPSConvert::btnDDConvert_Action);
    connect(btnDDclear, &QPushButton::clicked, this, &frmGPSConvert::btnDDclear_Action);
    connect(btnCancel, &QPushButton::clicked, this, &frmGPSConvert::btnCancel_Action);
}

void frmGPSConvert::Show()
{
    show();
    raise();
    activateWindow();
    // Activation may come later (or not at all when another program has the
    // focus); a value handed over is converted now all the same.
    Event_Activate();
}

bool frmGPSConvert::convertWhole(std::initializer_list<QLineEdit *> group)
{
    if (std::all_of(group.begin(), group.end(), plainNumber))
        return false;
    // A field that holds degrees with their minutes (or more) is read alone;
    // otherwise the group's fields together ("N 47" and "23.5").
    QString text;
    QStringList parts;
    for (QLineEdit *field : group) {
        if (!field->text().trimmed().isEmpty())
            parts << field->text().trimmed();
        if (text.isNull() && !plainNumber(field)) {
            const CoordinateText::Reading alone = CoordinateText::read(field->text(), CoordinateText::Field::Either, Preferences::settings().prefCoordFormat);
            if (alone.ok && alone.parts > 1)
                text = field->text();
        }
    }
    if (text.isNull())
        text = parts.join(QLatin1Char(' '));
    const CoordinateText::Reading r = CoordinateText::read(text, CoordinateText::Field::Either, Preferences::settings().prefCoordFormat);
    if (!r.ok) {
        Dialogs::msgBox(r.message, this);
        return true;
    }
    // The other groups follow the value read (47° 23.5' keeps its 23.5 minutes);
    // the decimal degrees show it to the decimals of the conversions.
    const double decimal = std::round(r.value * 1e6) / 1e6;
    setText(txtDecDegs, NumberText::str(decimal == 0 ? 0 : decimal));
    convertDecimal(r.value);
    return true;
}

void frmGPSConvert::btnGPSConvert_Action()
{
    if (convertWhole({txtGPSDeg, txtGPSMin}))
        return;
    // A minus sign before the degrees stands for the hemisphere (south or
    // west): it belongs to the whole value, and the minutes stay positive.
    const bool south = negative(txtGPSDeg);
    const double degrees = std::fabs(NumberText::val(txtGPSDeg->text()));
    const double minutes = NumberText::val(txtGPSMin->text());
    int dd, mm, ss;
    if (!GPSConvert::cvtGPStoDD(degrees, minutes, dd, mm, ss)) {
        Dialogs::msgBox(tr(kTooLarge), this);
        return;
    }
    double decimal;
    if (GPSConvert::cvtGPStoDEC(degrees, minutes, decimal))
        setText(txtDecDegs, signedText(south && decimal != 0, NumberText::str(decimal)));
    setText(txtDD, signedText(south && (dd || mm || ss), QString::number(dd)));
    setText(txtMM, QString::number(mm));
    setText(txtSS, QString::number(ss));
}

void frmGPSConvert::btnDDConvert_Action()
{
    if (convertWhole({txtDD, txtMM, txtSS}))
        return;
    const bool south = negative(txtDD);
    int dd, mm, ss;
    if (!wholeNumber(txtDD, dd) || !wholeNumber(txtMM, mm) || !wholeNumber(txtSS, ss)) {
        Dialogs::msgBox(tr(kTooLarge), this);
        return;
    }
    dd = std::abs(dd);
    double decimal;
    if (GPSConvert::cvtDDtoDEC(dd, mm, ss, decimal))
        setText(txtDecDegs, signedText(south && decimal != 0, NumberText::str(decimal)));
    double degrees, minutes;
    if (GPSConvert::cvtDDtoGPS(dd, mm, ss, degrees, minutes)) {
        setText(txtGPSMin, NumberText::str(minutes));
        setText(txtGPSDeg, signedText(south && (degrees != 0 || minutes != 0), NumberText::str(degrees)));
    }
}

void frmGPSConvert::btnConvertDecDegs_Action()
{
    if (convertWhole({txtDecDegs}))
        return;
    convertDecimal(NumberText::val(txtDecDegs->text()));
}

void frmGPSConvert::convertDecimal(double decimal)
{
    // The parts are those of the amount; a negative value (south or west)
    // shows its sign once, on the degrees. A value too large to convert
    // changes no field.
    const bool south = decimal < 0;
    const double amount = std::fabs(decimal);
    int dd, mm, ss;
    double degrees, minutes;
    if (!GPSConvert::cvtDECtoDD(amount, dd, mm, ss) || !GPSConvert::cvtDECtoGPS(amount, degrees, minutes)) {
        Dialogs::msgBox(tr(kTooLarge), this);
        return;
    }
    setText(txtDD, signedText(south && (dd || mm || ss), QString::number(dd)));
    setText(txtMM, QString::number(mm));
    setText(txtSS, QString::number(ss));
    setText(txtGPSDeg, signedText(south && (degrees != 0 || minutes != 0), NumberText::str(degrees)));
    setText(txtGPSMin, NumberText::str(minutes));
}

void frmGPSConvert::btnGPSclear_Action()
{
    txtGPSDeg->clear();
    txtGPSMin->clear();
}

void frmGPSConvert::btnDDclear_Action()
{
    txtDD->clear();
    txtMM->clear();
    txtSS->clear();
}

void frmGPSConvert::btnDECclear_Action() { txtDecDegs->clear(); }

void frmGPSConvert::btnClearAll_Action()
{
    btnGPSclear_Action();
    btnDDclear_Action();
    btnDECclear_Action();
}

void frmGPSConvert::btnCancel_Action() { close(); }

void frmGPSConvert::reject() { btnCancel->click(); }

// Closing needs no dialog result: the window simply goes (and is destroyed).
void frmGPSConvert::closeEvent(QCloseEvent *event) { QWidget::closeEvent(event); }

void frmGPSConvert::Event_Activate()
{
    if (initDec == 0)
        return;
    setText(txtDecDegs, NumberText::str(initDec));
    // The other groups follow the value as it is displayed.
    convertDecimal(NumberText::val(txtDecDegs->text()));
    initDec = 0;
}

void frmGPSConvert::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Event_Activate();
}

void frmGPSConvert::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Event_Activate();
}
