/*
 * Builds a non-modal, fixed-size window with "From" and "To" latitude/longitude fields, a pop-up
 * of cache codes beside each pair, a distance field and its unit label. Opening fills both pop-ups
 * from the main window's shown list, picks that list's current cache (or the first row) for From
 * and looks up its position. Choosing a code in either pop-up fetches the position through
 * CacheQueries::lookupPosition, writes it into that side's fields and recalculates. Calculate
 * recalculates from whatever is typed and shows any reading error in a message box. The cancel key
 * goes through a Close button placed outside the visible area.
 */
#include "gui/tools/frmDistCalc.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>

#include "core/database/CacheQueries.h"
#include "core/database/tvDatabase.h"
#include "gui/shown/ShownWindow.h"
#include "workspace/CacheListModel.h"
#include "workspace/ShownList.h"
#include "gui/platform/Dialogs.h"
#include "core/platform/NumberText.h"
#include "settings/Preferences.h"
#include "core/tools/CoordinateText.h"
#include "core/tools/GPSConvert.h"
#include "gui/tools/CoordinateFields.h"
#include "gui/shown/ShownForms.h"

namespace {

// Places a control at its window position inside a group box (or the window).
void place(QWidget *control, int left, int top, int width, int height)
{
    // Positions are given in window coordinates; when the parent is a group box, the box's own
    // position is subtracted. For example, txtFromLat at 160,76 in GroupBox1 at 28,14 lands at
    // 132,62 inside the box. The group box must therefore be placed before its children.
    const auto *group = qobject_cast<QGroupBox *>(control->parentWidget());
    const QPoint origin = group ? group->pos() : QPoint(0, 0);
    control->setGeometry(left - origin.x(), top - origin.y(), width, height);
}

template <typename W>
W *make(QWidget *parent, const char *name)
{
    // The parent owns the new widget and deletes it with itself. The object name repeats the
    // member name.
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &caption)
{
    auto *label = make<QLabel>(parent, name);
    label->setText(caption);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// A text set from code is shown from its start.
void setText(QLineEdit *field, const QString &text)
{
    // QLineEdit::setText leaves the cursor at the end, so a value wider than the 80-pixel field
    // would show only its tail.
    field->setText(text);
    field->setCursorPosition(0);
}

ShownList *mainList()
{
    // Null when no shown window exists. Every caller checks the result before reading the list.
    return shownWindow() ? &shownWindow()->list() : nullptr;
}

} // namespace

frmDistCalc::frmDistCalc(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("frmDistCalc"));
    setWindowTitle(tr("GPS Distance Calculator"));
    setModal(false);
    // Every control is placed at absolute coordinates, so the size cannot change.
    setFixedSize(549, 196);

    GroupBox1 = make<QGroupBox>(this, "GroupBox1");
    GroupBox1->setTitle(tr("From"));
    place(GroupBox1, 28, 14, 244, 128);
    StaticText1 = makeLabel(GroupBox1, "StaticText1", tr("Latitude:"));
    place(StaticText1, 48, 78, 100, 20);
    StaticText2 = makeLabel(GroupBox1, "StaticText2", tr("Longitude:"));
    place(StaticText2, 48, 100, 100, 20);
    txtFromLat = make<QLineEdit>(GroupBox1, "txtFromLat");
    // The From fields start with a sample position and the To fields with the preferences' start
    // home, so Calculate gives a result before any cache is chosen.
    txtFromLat->setText(NumberText::str(kSampleFromLat));
    place(txtFromLat, 160, 76, 80, 22);
    txtFromLong = make<QLineEdit>(GroupBox1, "txtFromLong");
    txtFromLong->setText(NumberText::str(kSampleFromLong));
    place(txtFromLong, 160, 98, 80, 22);
    cboFrom = make<QComboBox>(GroupBox1, "cboFrom");
    place(cboFrom, 73, 46, 167, 20);

    GroupBox2 = make<QGroupBox>(this, "GroupBox2");
    GroupBox2->setTitle(tr("To"));
    place(GroupBox2, 285, 14, 244, 128);
    StaticText3 = makeLabel(GroupBox2, "StaticText3", tr("Latitude:"));
    place(StaticText3, 305, 86, 100, 20);
    StaticText4 = makeLabel(GroupBox2, "StaticText4", tr("Longitude:"));
    place(StaticText4, 305, 110, 100, 20);
    txtToLat = make<QLineEdit>(GroupBox2, "txtToLat");
    txtToLat->setText(NumberText::str(Preferences::kStartHomeLat));
    place(txtToLat, 417, 85, 80, 22);
    txtToLong = make<QLineEdit>(GroupBox2, "txtToLong");
    txtToLong->setText(NumberText::str(Preferences::kStartHomeLong));
    place(txtToLong, 417, 107, 80, 22);
    cboTo = make<QComboBox>(GroupBox2, "cboTo");
    place(cboTo, 330, 45, 167, 20);

    txtDistance = make<QLineEdit>(this, "txtDistance");
    place(txtDistance, 204, 154, 80, 22);
    StaticText5 = makeLabel(this, "StaticText5", tr("Distance:"));
    place(StaticText5, 116, 155, 72, 20);
    btnCalculate = make<QPushButton>(this, "btnCalculate");
    btnCalculate->setText(tr("Calculate"));
    // Not auto-default, so Enter in a field does not press it as the dialog's default button.
    btnCalculate->setAutoDefault(false);
    place(btnCalculate, 449, 154, 80, 22);
    txtUnits = make<QLabel>(this, "txtUnits");
    txtUnits->setText(tr("Kilometers"));
    place(txtUnits, 296, 155, 72, 20);
    // Below the window's bottom edge: never seen, pressed by the cancel key.
    btnClose = make<QPushButton>(this, "btnClose");
    btnClose->setText(tr("Close"));
    btnClose->setAutoDefault(false);
    place(btnClose, 20, 239, 80, 20);

    // Each pair is read and spread in decimal degrees, the form in which GetCoords writes
    // looked-up positions.
    CoordinateFields::spreadWhenEdited(txtFromLat, txtFromLong, CoordinateFields::inDecimalDegrees);
    CoordinateFields::spreadWhenEdited(txtToLat, txtToLong, CoordinateFields::inDecimalDegrees);

    // These fire on index changes made from code too. populateCombos blocks them while refilling,
    // but Event_Open's setCurrentIndex does start a lookup.
    connect(cboFrom, &QComboBox::currentIndexChanged, this, &frmDistCalc::cboFrom_Change);
    connect(cboTo, &QComboBox::currentIndexChanged, this, &frmDistCalc::cboTo_Change);
    connect(btnCalculate, &QPushButton::clicked, this, &frmDistCalc::btnCalculate_Action);
    connect(btnClose, &QPushButton::clicked, this, &frmDistCalc::btnClose_Action);

    // Runs at construction, so a new window already holds the current list and a first distance.
    Event_Open();
}

void frmDistCalc::Event_Open()
{
    populateCombos();

    // The cache selected in the main list becomes the From cache; without a
    // selection the first row.
    int i = 0;
    const ShownList *list = mainList();
    // Case-insensitive search for the selected code. For example, a selection "gc12" matches a row
    // "GC12" at index 2, and From shows row 2. With no selection, i stays 0 and the first row is
    // chosen. A code that is in no row, or an empty list, leaves i equal to count, so nothing is
    // selected.
    if (const QString selectedCode = list ? list->currentCode() : QString(); !selectedCode.isEmpty()) {
        while (i < cboFrom->count()) {
            if (cboFrom->itemText(i).compare(selectedCode, Qt::CaseInsensitive) == 0)
                break;
            ++i;
        }
    }
    if (i != cboFrom->count())
        cboFrom->setCurrentIndex(i);

    // prefDisplayUnits is both this test and the factor calculate multiplies the distance by. A
    // factor above 1.1 is labelled Kilometers; 1.0 is labelled Miles.
    txtUnits->setText(Preferences::settings().prefDisplayUnits > 1.1 ? tr("Kilometers") : tr("Miles"));

    // With no row selected the lookup gets an empty code.
    GetCoords(cboFrom->currentIndex() >= 0 ? cboFrom->currentText() : QString(), QStringLiteral("From"));
}

void frmDistCalc::populateCombos()
{
    // Filling a pop-up selects nothing: only a choice looks a cache up.
    const QSignalBlocker blockFrom(cboFrom);
    const QSignalBlocker blockTo(cboTo);
    // Clearing first keeps a repeated fill from doubling the rows.
    cboFrom->clear();
    cboTo->clear();
    const ShownList *list = mainList();
    // Without a main list the loop ends at once, and both pop-ups stay empty.
    for (int i = 0; list && i < list->model()->rows(); ++i) {
        const QString code = list->codeAt(i);
        cboFrom->addItem(code);
        cboTo->addItem(code);
    }
    // No row is current until the user or Event_Open picks one.
    cboFrom->setCurrentIndex(-1);
    cboTo->setCurrentIndex(-1);
}

void frmDistCalc::GetCoords(const QString &code, const QString &which)
{
    const std::optional<CacheQueries::Position> place = CacheQueries::lookupPosition(code);
    // A code without a position leaves the fields as they are and skips the recalculation.
    if (!place)
        return;
    // Any other value of which writes neither pair but still recalculates.
    if (which == QLatin1String("From")) {
        setText(txtFromLat, place->latitude);
        setText(txtFromLong, place->longitude);
    }
    if (which == QLatin1String("To")) {
        setText(txtToLat, place->latitude);
        setText(txtToLong, place->longitude);
    }
    calculate();
}

QString frmDistCalc::calculate()
{
    // A whole position typed into one field of a pair is spread over both before the fields are
    // read.
    CoordinateFields::spreadPosition(txtFromLat, txtFromLong, CoordinateFields::inDecimalDegrees);
    CoordinateFields::spreadPosition(txtToLat, txtToLong, CoordinateFields::inDecimalDegrees);
    // An empty field silently ends the calculation: no message, and txtDistance keeps its old
    // value.
    for (const QLineEdit *field : {txtFromLat, txtFromLong, txtToLat, txtToLong})
        if (field->text().isEmpty())
            return QString();
    // Reads with the user's coordinate format. On failure the message is returned and txtDistance
    // is left unchanged.
    const CoordinateText::Reading from = CoordinateText::readFields(txtFromLat->text(), txtFromLong->text(), Preferences::settings().prefCoordFormat);
    if (!from.ok)
        return from.message;
    const CoordinateText::Reading to = CoordinateText::readFields(txtToLat->text(), txtToLong->text(), Preferences::settings().prefCoordFormat);
    if (!to.ok)
        return to.message;
    // The result is scaled by prefDisplayUnits, the same factor that chose the unit label. For
    // example, "12.5" is shown as "12,5" in a locale whose decimal mark is a comma.
    const double miles = GPSConvert::DistanceBetween(from.latitude, from.longitude, to.latitude, to.longitude);
    // Only shown, never read back: with the language's decimal mark.
    setText(txtDistance, NumberText::str(miles * Preferences::settings().prefDisplayUnits)
                             .replace(QLatin1Char('.'), QLocale().decimalPoint()));
    // An empty result means either success or an empty field; neither brings up a message.
    return QString();
}

void frmDistCalc::cboFrom_Change()
{
    // Index -1 occurs after populateCombos; this guard keeps its empty text from being looked up.
    if (cboFrom->currentIndex() >= 0)
        GetCoords(cboFrom->currentText(), QStringLiteral("From"));
}

void frmDistCalc::cboTo_Change()
{
    if (cboTo->currentIndex() >= 0)
        GetCoords(cboTo->currentText(), QStringLiteral("To"));
}

void frmDistCalc::btnCalculate_Action()
{
    // A non-empty return is the message of the coordinate that could not be read.
    const QString unreadable = calculate();
    if (!unreadable.isEmpty())
        Dialogs::msgBox(unreadable, this);
}

void frmDistCalc::btnClose_Action() { close(); }

// Escape presses the Close button, so every way out goes through btnClose_Action.
void frmDistCalc::reject() { btnClose->click(); }

// Closing needs no dialog result: the window simply goes (and is destroyed).
void frmDistCalc::closeEvent(QCloseEvent *event) { QWidget::closeEvent(event); }
