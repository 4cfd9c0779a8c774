/*
 * Shows one cache record of the library in editable fields, beside its corrected coordinates,
 * personal note and child waypoints, and writes changes back as one undoable command. Opening
 * takes the cache selected in the main window, fills the type and size pop-ups from the library
 * and loads the record through FillFields. For each control, m_loaded keeps both the value as
 * stored and the text shown. ApplyChanges compares each control against that memory so that
 * untouched fields go back exactly as stored, then hands a named Commands::CacheChange to
 * Commands::editCache. OK, Next and Previous all save first; a failed save keeps the window on the
 * current cache. Clickable labels, routed through an event filter, open the coordinate converter,
 * an owner profile or a large view of a text.
 */
#include "gui/tools/frmEditCoord.h"

#include "gui/controls/ReadableColour.h"
#include "core/Library.h"

#include <QCloseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QTextEdit>
#include <QTime>
#include <QUrl>

#include "core/platform/DebugInfo.h"
#include "gui/platform/SystemOpen.h"
#include "gui/controls/BigWindow.h"
#include "core/database/CacheQueries.h"
#include "core/database/tvDatabase.h"
#include "gui/app/CachePages.h"
#include "core/library/GPXhelper.h"
#include "core/library/LibraryManager.h"
#include "gui/mainwindow/CacheListBox.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/platform/Dialogs.h"
#include "core/platform/NumberText.h"
#include "gui/platform/WindowAccessor.h"
#include "settings/Preferences.h"
#include "core/tools/CoordinateText.h"
#include "core/tools/GPSConvert.h"
#include "core/edits/EditHistory.h"
#include "workspace/Commands.h"
#include "gui/tools/CoordinateFields.h"
#include "gui/tools/LogViewer.h"
#include "gui/tools/frmGPSConvert.h"
#include "gui/tools/frmWaypoint.h"
#include "gui/shown/ShownForms.h"

// The base for the cache page opened by btnURLGo_Action and the owner profile opened by
// StaticText19_MouseDown.
const char *const frmEditCoord::kListingSite = "https://www.geocaching.com";

namespace {

const QString kLineEnd = QStringLiteral("\n");
// The one form in which Last Saw and Added On are shown and in which a typed Last Saw is read
// back. Text in any other form reads as an invalid date.
const QString kDateForm = QStringLiteral("yyyy-MM-dd");

template <typename W>
W *make(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    // Unlike the calculator window, every control here is placed directly in window coordinates.
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    w->setGeometry(left, top, width, height);
    return w;
}

void tenPoint(QWidget *w)
{
    // Copies the current font, so that only the point size changes.
    QFont f = w->font();
    f.setPointSize(10);
    w->setFont(f);
}

QLabel *label(QWidget *parent, const char *name, const QString &caption, int left, int top, int width, int height)
{
    auto *l = make<QLabel>(parent, name, left, top, width, height);
    l->setText(caption);
    return l;
}

QLabel *linkLabel(QWidget *parent, const char *name, const QString &caption, const char *colour, int left, int top,
                  int width, int height)
{
    QLabel *l = label(parent, name, caption, left, top, width, height);
    // The link's colour stays readable on a dark desktop's window.
    const QPalette &p = parent->palette();
    const QColor shown = ReadableColour::on(QColor(QLatin1String(colour)), p.color(QPalette::Window), p.color(QPalette::Link));
    l->setStyleSheet(QStringLiteral("QLabel { color: %1; text-decoration: underline; }").arg(shown.name()));
    // Clicks reach the label through eventFilter, which frmEditCoord installs on each link label.
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, int left, int top, int width,
                    int height)
{
    auto *b = make<QPushButton>(parent, name, left, top, width, height);
    b->setText(caption);
    // Only btnOK, marked default later, answers Enter.
    b->setAutoDefault(false);
    return b;
}

QComboBox *combo(QWidget *parent, const char *name, const QStringList &rows, int left, int top, int width,
                 int height)
{
    auto *c = make<QComboBox>(parent, name, left, top, width, height);
    // Editable, so selectNumber and selectText can show a stored value that has no row.
    c->setEditable(true);
    // Rows come from the designer and the library only, never from typing.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(rows);
    // An empty list, as cboSize starts, gets index -1 instead of 0.
    c->setCurrentIndex(rows.isEmpty() ? -1 : 0);
    return c;
}

QStringList halfSteps()
{
    QStringList rows;
    // Twelve rows from 0.0 to 5.5 in half steps: i = 3 gives "1.5", and i = 11 gives "5.5".
    for (int i = 0; i <= 11; ++i)
        rows << NumberText::format(i * 0.5, QStringLiteral("0.0"));
    return rows;
}

QString textOf(const QWidget *control)
{
    if (const auto *e = qobject_cast<const QLineEdit *>(control))
        return e->text();
    if (const auto *p = qobject_cast<const QPlainTextEdit *>(control))
        return p->toPlainText();
    if (const auto *t = qobject_cast<const QTextEdit *>(control))
        return t->toPlainText();
    // Combo boxes and other controls read as empty here; shownText handles combos itself.
    return QString();
}

// Selects the first row equal to the value, or to the value followed by ".0"
// (a stored 2 selects "2.0"). Without such a row the box shows the stored
// value itself, so that a save keeps it.
void selectNumber(QComboBox *box, const QString &value)
{
    for (int i = 0; i < box->count(); ++i) {
        const QString row = box->itemText(i);
        if (row.compare(value, Qt::CaseInsensitive) == 0
            || row.compare(value + QStringLiteral(".0"), Qt::CaseInsensitive) == 0) {
            box->setCurrentIndex(i);
            box->lineEdit()->setCursorPosition(0);
            return;
        }
    }
    // Index -1 first, so no row stays current. shownText then returns the stored value, which
    // remember records and ApplyChanges sees as unchanged.
    box->setCurrentIndex(-1);
    box->setEditText(value);
    box->lineEdit()->setCursorPosition(0);
}

// Selects the first row equal to the value (ignoring case); without one the
// box shows the stored value on no row.
void selectText(QComboBox *box, const QString &value)
{
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).compare(value, Qt::CaseInsensitive) == 0) {
            box->setCurrentIndex(i);
            box->lineEdit()->setCursorPosition(0);
            return;
        }
    }
    box->setCurrentIndex(-1);
    box->setEditText(value);
    box->lineEdit()->setCursorPosition(0);
}

// The date at the start of a stored date text; invalid when there is none.
QDate storedDate(const QString &stored)
{
    // Only the first ten characters after trimming are parsed, so a time after the date is
    // ignored. A shorter text, or one in another form, gives an invalid date.
    return QDate::fromString(stored.trimmed().left(10), kDateForm);
}

// Case-insensitive, so a stored "found" also counts.
bool readsFound(const QString &status) { return status.compare(QLatin1String("Found"), Qt::CaseInsensitive) == 0; }

// Web addresses only: http and https as written, an address without a scheme
// as http. Anything else (a local file, another program's scheme) comes from
// an imported file and is not handed to the system.
bool openWebAddress(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch m = scheme.match(t);
    if (!m.hasMatch()) {
        SystemOpen::openUrl(QStringLiteral("http://") + t);
        return true;
    }
    const QString s = m.captured(1).toLower();
    // For example, "mailto:x" or "file:/x" captures a scheme other than http or https and returns
    // false, so the caller shows its message.
    if (s != QLatin1String("http") && s != QLatin1String("https"))
        return false;
    SystemOpen::openUrl(t);
    return true;
}

// Percent-encodes the value so it cannot break the query, for example a space becomes %20 and "&"
// becomes %26. The encoded bytes are plain ASCII, so reading them as Latin-1 is exact.
QString queryValue(const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

// Null when no main window exists; every caller here checks it.
MainWindow *mainWindow() { return MainWindow::exists() ? MainWindow::instance() : nullptr; }

} // namespace

frmEditCoord::frmEditCoord(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmEditCoord"));
    setWindowTitle(tr("Coordinate Editor"));
    setModal(false);
    // The extra kPanelWidth holds the right-hand column of corrected coordinates, note and
    // waypoints, which starts at x 536.
    setFixedSize(521 + kPanelWidth, 513);
    // Controls must exist before Event_Open fills them. The constructor also shows the window
    // itself.
    createControls();
    Event_Open();
    show();
}

void frmEditCoord::createControls()
{
    const QString listingName = QStringLiteral("Geocaching.com");
    const QString placerTip = tr("Click to see this owner's profile on %1").arg(listingName);

    txtLatitude = make<QLineEdit>(this, "txtLatitude", 120, 35, 110, 18);
    // Latitude, longitude, hint, Last Saw, Added On and the code are left out of
    // setRecordControlsEnabled, so they stay disabled with or without a record.
    txtLatitude->setEnabled(false);
    tenPoint(txtLatitude);
    txtLatitude->setToolTip(tr("Editing disabled."));
    txtLongitude = make<QLineEdit>(this, "txtLongitude", 240, 35, 110, 18);
    txtLongitude->setEnabled(false);
    tenPoint(txtLongitude);
    txtLongitude->setToolTip(tr("Editing disabled."));
    txtElevation = make<QLineEdit>(this, "txtElevation", 364, 32, 60, 22);
    txtDesc = make<QLineEdit>(this, "txtDesc", 20, 79, 481, 22);
    txtShortDesc = make<QPlainTextEdit>(this, "txtShortDesc", 20, 122, 481, 46);
    txtShortDesc->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtLongDesc = make<QTextEdit>(this, "txtLongDesc", 20, 197, 481, 61);
    // Pasted formatting is dropped; the field is read back with toPlainText anyway.
    txtLongDesc->setAcceptRichText(false);
    txtLongDesc->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtURL = make<QLineEdit>(this, "txtURL", 20, 279, 422, 22);
    txtHint = make<QLineEdit>(this, "txtHint", 49, 321, 301, 22);
    txtHint->setEnabled(false);
    tenPoint(txtHint);
    cboDifficulty = combo(this, "cboDifficulty", halfSteps(), 20, 381, 80, 20);
    cboTerain = combo(this, "cboTerain", halfSteps(), 112, 381, 80, 20);
    txtPlacedBy = make<QLineEdit>(this, "txtPlacedBy", 207, 381, 89, 22);
    txtPlacedBy->setToolTip(placerTip);
    txtState = make<QLineEdit>(this, "txtState", 317, 381, 80, 22);
    txtCountry = make<QLineEdit>(this, "txtCountry", 409, 381, 89, 22);
    cboStatus = combo(this, "cboStatus",
                      {QStringLiteral("Not Found"), QStringLiteral("Found"), QStringLiteral("Owner")}, 20, 439, 80, 20);
    tenPoint(cboStatus);
    txtLastSaw = make<QLineEdit>(this, "txtLastSaw", 115, 437, 89, 22);
    txtLastSaw->setEnabled(false);
    txtLastSaw->setToolTip(tr("Changes Not Implemented, Yet"));
    txtDBUpdate = make<QLineEdit>(this, "txtDBUpdate", 216, 437, 89, 22);
    txtDBUpdate->setEnabled(false);
    txtDBUpdate->setToolTip(tr("Automatically created"));
    // Starts empty; FillSizes replaces its rows with the sizes the library holds.
    cboSize = combo(this, "cboSize", {}, 317, 437, 80, 20);
    tenPoint(cboSize);
    // FillTypes later appends the library's types that this list lacks, ignoring case.
    cboType = combo(this, "cboType",
                    {QStringLiteral("Traditional Cache"), QStringLiteral("Virtual Cache"), QStringLiteral("Earthcache"),
                     QStringLiteral("Multi-Stage Cache"), QStringLiteral("MultiCache"),
                     QStringLiteral("Mystery/Puzzle Cache"), QStringLiteral("Letterbox (Hybrid)"),
                     QStringLiteral("Geocaching Event "), QStringLiteral("Event Cache"), QStringLiteral("MegaEvent")},
                    409, 437, 92, 20);
    tenPoint(cboType);
    btnNext = button(this, "btnNext", tr("Next"), 106, 471, 80, 20);
    btnNext->setToolTip(tr("Changes will be saved when clicked."));
    btnPrev = button(this, "btnPrev", tr("Previous"), 20, 471, 80, 20);
    btnPrev->setToolTip(tr("Changes will be saved when clicked."));
    btnGoogleMap = button(this, "btnGoogleMap", tr("Plotvista"), 429, 33, 80, 22);
    tenPoint(btnGoogleMap);
    btnGoogleMap->setToolTip(tr("Loads waypoint on Google Maps"));
    btnURLGo = button(this, "btnURLGo", tr("Go..."), 446, 278, 55, 22);
    btnROT13 = button(this, "btnROT13", tr("Cypher"), 354, 320, 80, 22);
    btnROT13->setToolTip(tr("Encodes or Decodes the hint"));
    txtName = make<QLineEdit>(this, "txtName", 20, 33, 91, 22);
    txtName->setEnabled(false);
    txtName->setToolTip(tr("Name Can Not Be Changed (Yet)"));
    btnCancel = button(this, "btnCancel", tr("Cancel"), 429, 471, 80, 20);
    StaticText1 = label(this, "StaticText1", tr("GC Code"), 20, 14, 100, 20);
    btnOK = button(this, "btnOK", tr("OK"), 337, 471, 80, 20);
    // Enter in a single-line field presses OK, which saves and closes.
    btnOK->setDefault(true);
    StaticText2 = label(this, "StaticText2", tr("Short Description"), 20, 103, 240, 20);
    StaticText3 = label(this, "StaticText3", tr("Long Description"), 20, 180, 226, 20);
    StaticText5 = linkLabel(this, "StaticText5", tr("Longitude"), "#0000FF", 240, 13, 100, 20);
    StaticText5->setToolTip(tr("Under Tools is a coordinate converter"));
    StaticText6 = linkLabel(this, "StaticText6", tr("Latitude"), "#0000FF", 120, 14, 100, 20);
    StaticText6->setToolTip(tr("Under Tools is a coordinate converter"));
    StaticText7 = label(this, "StaticText7", tr("Elevation"), 364, 13, 60, 20);
    StaticText9 = label(this, "StaticText9", tr("Status"), 20, 413, 40, 20);
    StaticText10 = label(this, "StaticText10", tr("URL"), 20, 260, 100, 20);
    StaticText10->setToolTip(tr("Without a URL, a code like GCxxxx opens the cache's page on %1").arg(listingName));
    StaticText11 = label(this, "StaticText11", tr("Hint"), 20, 304, 100, 20);
    StaticText12 = label(this, "StaticText12", tr("Last Saw:"), 115, 413, 100, 20);
    StaticText13 = label(this, "StaticText13", tr("Added On:"), 216, 413, 100, 20);
    btnLogs = button(this, "btnLogs", tr("Logs..."), 224, 471, 80, 20);
    StaticText14 = label(this, "StaticText14", tr("Cache Size:"), 317, 413, 100, 20);
    StaticText15 = label(this, "StaticText15", tr("Cache Type:"), 409, 413, 100, 20);
    StaticText16 = label(this, "StaticText16", tr("Difficulty:"), 20, 357, 100, 20);
    StaticText18 = label(this, "StaticText18", tr("Terrain:"), 112, 357, 100, 20);
    StaticText19 = linkLabel(this, "StaticText19", tr("Placed By:"), "#0000FF", 207, 357, 100, 20);
    StaticText19->setToolTip(placerTip);
    StaticText20 = label(this, "StaticText20", tr("State:"), 317, 357, 68, 20);
    StaticText21 = label(this, "StaticText21", tr("Country:"), 409, 357, 100, 20);
    StaticText22 = label(this, "StaticText22", tr("Name"), 20, 60, 100, 20);
    chkShowHint = make<QCheckBox>(this, "chkShowHint", 19, 323, 18, 20);
    StaticText23 = linkLabel(this, "StaticText23", tr("Big"), "#4376D2", 401, 103, 100, 20);
    StaticText24 = linkLabel(this, "StaticText24", tr("Big"), "#4376D2", 401, 178, 100, 20);
    StaticText25 = linkLabel(this, "StaticText25", tr("Big"), "#4376D2", 250, 304, 100, 20);
    for (QLabel *big : {StaticText23, StaticText24, StaticText25})
        big->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    StaticText26 = label(this, "StaticText26", tr("Corrected Coordinates"), 536, 14, 230, 20);
    txtCorrectedLat = make<QLineEdit>(this, "txtCorrectedLat", 536, 35, 110, 22);
    txtCorrectedLon = make<QLineEdit>(this, "txtCorrectedLon", 656, 35, 110, 22);
    for (QLineEdit *e : {txtCorrectedLat, txtCorrectedLon}) {
        tenPoint(e);
        e->setToolTip(tr("Where the cache really is (a solved puzzle, a final): the list, distances, "
                         "the map and every export use these; the posted ones are kept."));
    }
    // The corrected pair is spread and read in the user's coordinate format, unlike the
    // calculator's decimal degrees.
    CoordinateFields::spreadWhenEdited(txtCorrectedLat, txtCorrectedLon, CoordinateFields::inUserFormat);
    lblPosted = label(this, "lblPosted", QString(), 536, 60, 230, 36);
    lblPosted->setWordWrap(true);
    // Plain text, so coordinate text is never read as markup.
    lblPosted->setTextFormat(Qt::PlainText);
    tenPoint(lblPosted);
    btnResetPosted = button(this, "btnResetPosted", tr("Reset to Posted Coordinates"), 536, 100, 230, 22);
    StaticText27 = label(this, "StaticText27", tr("Personal Note"), 536, 132, 230, 20);
    txtUserNote = make<QPlainTextEdit>(this, "txtUserNote", 536, 153, 230, 150);
    txtUserNote->setToolTip(tr("Your own note: an import never changes it."));
    StaticText28 = label(this, "StaticText28", tr("Waypoints"), 536, 310, 230, 20);
    lstWaypoints = make<QListWidget>(this, "lstWaypoints", 536, 331, 230, 80);
    tenPoint(lstWaypoints);
    btnAddWaypoint = button(this, "btnAddWaypoint", tr("Add Waypoint..."), 536, 417, 113, 22);
    btnEditWaypoint = button(this, "btnEditWaypoint", tr("Edit Waypoint..."), 653, 417, 113, 22);
    btnDeleteWaypoint = button(this, "btnDeleteWaypoint", tr("Delete Waypoint"), 536, 443, 113, 22);
    for (QPushButton *b : {btnAddWaypoint, btnEditWaypoint, btnDeleteWaypoint})
        tenPoint(b);
    // The right-hand column is created after the buttons at the bottom. This chain puts it in the
    // tab order straight after cboType.
    setTabOrder(cboType, txtCorrectedLat);
    setTabOrder(txtCorrectedLat, txtCorrectedLon);
    setTabOrder(txtCorrectedLon, btnResetPosted);
    setTabOrder(btnResetPosted, txtUserNote);
    setTabOrder(txtUserNote, lstWaypoints);
    setTabOrder(lstWaypoints, btnAddWaypoint);
    setTabOrder(btnAddWaypoint, btnEditWaypoint);
    setTabOrder(btnEditWaypoint, btnDeleteWaypoint);

    for (QLabel *link : {StaticText5, StaticText6, StaticText19, StaticText23, StaticText24, StaticText25})
        link->installEventFilter(this);

    // On an editable box, currentTextChanged fires on every typed character and on selectText in
    // FillFields. The date that this sets is replaced there by the stored one.
    connect(cboStatus, &QComboBox::currentTextChanged, this, &frmEditCoord::cboStatus_Change);
    connect(btnNext, &QPushButton::clicked, this, &frmEditCoord::btnNext_Action);
    connect(btnPrev, &QPushButton::clicked, this, &frmEditCoord::btnPrev_Action);
    connect(btnGoogleMap, &QPushButton::clicked, this, &frmEditCoord::btnGoogleMap_Action);
    connect(btnURLGo, &QPushButton::clicked, this, &frmEditCoord::btnURLGo_Action);
    connect(btnROT13, &QPushButton::clicked, this, &frmEditCoord::btnROT13_Action);
    connect(btnCancel, &QPushButton::clicked, this, &frmEditCoord::btnCancel_Action);
    connect(btnOK, &QPushButton::clicked, this, &frmEditCoord::btnOK_Action);
    connect(btnLogs, &QPushButton::clicked, this, &frmEditCoord::btnLogs_Action);
    connect(chkShowHint, &QCheckBox::toggled, this, &frmEditCoord::chkShowHint_Action);
    connect(btnResetPosted, &QPushButton::clicked, this, &frmEditCoord::btnResetPosted_Action);
    connect(btnAddWaypoint, &QPushButton::clicked, this, &frmEditCoord::btnAddWaypoint_Action);
    connect(btnEditWaypoint, &QPushButton::clicked, this, &frmEditCoord::btnEditWaypoint_Action);
    connect(btnDeleteWaypoint, &QPushButton::clicked, this, &frmEditCoord::btnDeleteWaypoint_Action);
    connect(lstWaypoints, &QListWidget::itemDoubleClicked, this, &frmEditCoord::btnEditWaypoint_Action);
    // Without a record, both buttons stay disabled even when a row is current.
    connect(lstWaypoints, &QListWidget::currentRowChanged, this, [this](int row) {
        btnEditWaypoint->setEnabled(row >= 0 && rs);
        btnDeleteWaypoint->setEnabled(row >= 0 && rs);
    });
    // An undo or redo of the library may change them.
    connect(shownWorkspace().history(), &EditHistory::changed, this, &frmEditCoord::FillWaypoints);
}

// ---------------------------------------------------------------- opening and loading

void frmEditCoord::Event_Open()
{
    DebugInfo::ad(QStringLiteral("frmEditCoord.Open"));
    MainWindow *w = mainWindow();
    // Wayname is the code the editor shows and the starting point for Next and Previous. It is
    // empty without a main window.
    Wayname = w ? w->FindSelectWaypoint() : QString();
    FillTypes();
    FillSizes();
    FillFields(Wayname);
    update();
}

namespace {

// Appends the values the library holds for the column that the box lacks
// (ignoring case), then "Other" unless the box has it.
void appendDistinct(QComboBox *box, const QString &column, bool removeRowsFirst)
{
    // The values are fetched before any clearing. Sizes replace all rows; types keep the rows
    // built in createControls.
    const std::optional<QStringList> values = CacheQueries::editorChoices(column);
    if (removeRowsFirst)
        box->clear();
    auto has = [box](const QString &value) {
        const QString lower = value.toLower();
        for (int i = 0; i < box->count(); ++i)
            if (box->itemText(i).toLower() == lower)
                return true;
        return false;
    };
    // For example, a library value "traditional cache" is not added because "Traditional Cache" is
    // already a row. A type the list lacks is appended, and then "Other" comes last.
    if (values)
        for (const QString &value : *values)
            if (!has(value))
                box->addItem(value);
    if (!has(QStringLiteral("other")))
        box->addItem(QStringLiteral("Other"));
}

} // namespace

void frmEditCoord::FillTypes()
{
    appendDistinct(cboType, Columns::sql(Columns::Id::Type), false);
}

void frmEditCoord::FillSizes()
{
    appendDistinct(cboSize, Columns::sql(Columns::Id::Size), true);
}

void frmEditCoord::loadText(QWidget *control, Columns::Id column)
{
    // Without a record every field is emptied, and the coordinates are not converted.
    const QString stored = rs ? rs->value(column) : QString();
    QString shown = stored;
    // The hint is shown after ROT13, and the coordinates are shown in the preferred format. The
    // shown text can therefore differ from the stored value, and remember keeps both.
    if (control == txtHint)
        shown = GPXhelper::Rot13(stored);
    else if (control == txtLatitude)
        shown = !rs ? QString() : tvDatabase::convertStrFormat(stored, QStringLiteral("latitude"), Preferences::settings().prefCoordFormat);
    else if (control == txtLongitude)
        shown = !rs ? QString() : tvDatabase::convertStrFormat(stored, QStringLiteral("longitude"), Preferences::settings().prefCoordFormat);

    if (auto *e = qobject_cast<QLineEdit *>(control)) {
        e->setText(shown);
        e->setCursorPosition(0);
    } else if (auto *p = qobject_cast<QPlainTextEdit *>(control)) {
        p->setPlainText(shown);
    } else if (auto *t = qobject_cast<QTextEdit *>(control)) {
        t->setPlainText(shown);
    }
    // Recorded after the control is set, so the remembered text is exactly what the control now
    // returns.
    remember(control, column);
}

void frmEditCoord::remember(const QWidget *control, Columns::Id column)
{
    // Replaces any earlier entry. The stored value is a null QVariant without a record.
    m_loaded[control] = Loaded{rs ? rs->stored[std::size_t(column)] : QVariant(), shownText(control)};
}

QString frmEditCoord::shownText(const QWidget *control) const
{
    // For an editable box this is its edit text, which includes a value that has no row.
    if (const auto *box = qobject_cast<const QComboBox *>(control))
        return box->currentText();
    return textOf(control);
}

QVariant frmEditCoord::valueToSave(const QWidget *control) const
{
    const QString now = shownText(control);
    const auto it = m_loaded.find(control);
    // A control whose text matches the remembered text returns the raw stored value. For example,
    // an untouched numeric elevation is saved as a number, and an empty NULL column stays NULL. An
    // edited control is saved as its text.
    if (it != m_loaded.end() && it->second.shown == now)
        return it->second.stored;
    return now;
}

bool frmEditCoord::unchanged(const QWidget *control) const
{
    const auto it = m_loaded.find(control);
    // A control never remembered counts as changed.
    return it != m_loaded.end() && it->second.shown == shownText(control);
}

void frmEditCoord::setRecordControlsEnabled(bool on)
{
    // Without a record these are disabled, so nothing can be typed that could not be saved.
    for (QWidget *w : std::initializer_list<QWidget *>{txtElevation, txtDesc, txtShortDesc, txtLongDesc, txtURL,
                                                       cboDifficulty, cboTerain, txtPlacedBy, txtState, txtCountry,
                                                       cboStatus, cboSize, cboType, txtCorrectedLat, txtCorrectedLon,
                                                       txtUserNote})
        w->setEnabled(on);
}

void frmEditCoord::FillWaypoints()
{
    // Reselects by rowid after the refill; 0 when no row is current.
    const qint64 selected = lstWaypoints->currentItem() ? lstWaypoints->currentItem()->data(Qt::UserRole).toLongLong() : 0;
    lstWaypoints->clear();
    // The code comes from txtName, so this must run after txtName is loaded. Without a record the
    // list stays empty.
    const QString code = rs ? txtName->text() : QString();
    if (!code.isEmpty()) {
        // A failed query gives an empty list instead of stopping the refill.
        for (const CacheQueries::ChildWaypoint &w :
             CacheQueries::childWaypoints(code).value_or(std::vector<CacheQueries::ChildWaypoint>())) {
            // "Waypoint|Parking Area" reads as its last part.
            auto *item = new QListWidgetItem(w.code + QStringLiteral("  ") + w.name + QStringLiteral(" (")
                                             + w.type.section(QLatin1Char('|'), -1) + QLatin1Char(')'));
            item->setData(Qt::UserRole, w.rowid);
            lstWaypoints->addItem(item);
            if (w.rowid == selected)
                lstWaypoints->setCurrentItem(item);
        }
    }
    btnAddWaypoint->setEnabled(rs.has_value());
    btnEditWaypoint->setEnabled(rs && lstWaypoints->currentRow() >= 0);
    btnDeleteWaypoint->setEnabled(rs && lstWaypoints->currentRow() >= 0);
}

void frmEditCoord::btnAddWaypoint_Action()
{
    // These act only with a record, and the waypoint is addressed by the code shown in txtName.
    if (rs)
        frmWaypoint::addWaypoint(txtName->text(), this);
}

void frmEditCoord::btnEditWaypoint_Action()
{
    if (rs && lstWaypoints->currentItem())
        frmWaypoint::editWaypoint(txtName->text(), lstWaypoints->currentItem()->data(Qt::UserRole).toLongLong(), this);
}

void frmEditCoord::btnDeleteWaypoint_Action()
{
    if (rs && lstWaypoints->currentItem())
        frmWaypoint::deleteWaypoint(txtName->text(), lstWaypoints->currentItem()->data(Qt::UserRole).toLongLong());
}

void frmEditCoord::FillFields(const QString &code)
{
    DebugInfo::ad(QStringLiteral("frmEditCoord.FillFields ") + code);
    // The row is copied out of the lookup, so that no statement stays open on
    // the database while the window is shown.
    // Beside the texts the controls show, the values are kept as stored (NULL,
    // number or text), so that a field left alone is written back unchanged.
    m_loaded.clear();
    // A missing code, or a cache deleted since the list was filled, gives no record.
    rs = LibraryManager::FindWayPoint(code);
    const bool hasRecord = rs.has_value();
    // No record (no cache selected, or one deleted since the list was filled):
    // empty fields, nothing to edit and nothing to save.
    setRecordControlsEnabled(hasRecord);
    using Id = Columns::Id;
    // An empty Cache stands in when there is no record, so the date reads below need no branches.
    const Cache shown = rs.value_or(Cache());

    loadText(txtCountry, Id::Country);
    loadText(txtDesc, Id::Name);
    loadText(txtElevation, Id::Elevation);
    loadText(txtHint, Id::Hint);
    loadText(txtLatitude, Id::Latitude);
    loadText(txtLongitude, Id::Longitude);
    loadText(txtLongDesc, Id::LongDescription);
    loadText(txtName, Id::Code);
    loadText(txtPlacedBy, Id::PlacedBy);
    loadText(txtShortDesc, Id::ShortDescription);
    loadText(txtState, Id::State);
    loadText(txtURL, Id::Url);
    loadText(txtUserNote, Id::UserNote);
    // Follows the coordinate loads; FillWaypoints must follow the load of txtName, which it reads.
    loadCorrection();
    FillWaypoints();

    // Without a record the pop-ups are neither reset nor remembered. ApplyChanges saves nothing in
    // that case anyway.
    if (hasRecord) {
        selectNumber(cboTerain, shown.terrain);
        remember(cboTerain, Id::Terrain);
        selectNumber(cboDifficulty, shown.difficulty);
        remember(cboDifficulty, Id::Difficulty);
        selectText(cboSize, shown.size);
        remember(cboSize, Id::Size);
    }
    // The tooltip shows the full value of a field too narrow for it.
    txtURL->setToolTip(txtURL->text());
    txtDesc->setToolTip(txtDesc->text());
    if (hasRecord) {
        selectText(cboType, shown.type);
        remember(cboType, Id::Type);
    }

    if (Preferences::settings().prefShowHint) {
        // setChecked emits toggled, which runs chkShowHint_Action and writes the same preference
        // back.
        chkShowHint->setChecked(true);
        txtHint->setVisible(true);
        txtHint->setToolTip(txtHint->text());
    } else {
        txtHint->setVisible(false);
        txtHint->setToolTip(QString());
    }

    if (hasRecord) {
        // A change of the status runs the status rule (today under Last Saw
        // for a found cache).
        selectText(cboStatus, shown.status);
        // A found cache keeps the date it was last seen: only a cache without
        // one takes today's date.
        if (readsFound(cboStatus->currentText())) {
            // A found cache whose stored date cannot be read shows today's date.
            const QDate seen = storedDate(shown.lastSaw);
            txtLastSaw->setText((seen.isValid() ? seen : QDate::currentDate()).toString(kDateForm));
        }
        // Remembered after Last Saw is set, so a date shown automatically counts as unchanged.
        // ApplyChanges then writes the stored LastSaw back rather than the date shown.
        remember(cboStatus, Id::Status);
        remember(txtLastSaw, Id::LastSaw);
    }

    // Added On shows the date part of lastUpdate; it is empty without a record or a readable date.
    const QDate added = storedDate(shown.lastUpdate);
    txtDBUpdate->setText(added.isValid() ? added.toString(kDateForm) : QString());
}

void frmEditCoord::loadCorrection()
{
    const Cache c = rs.value_or(Cache());
    const bool corrected = c.isCorrected();
    const auto shown = [](const QString &value, const char *kind) {
        return tvDatabase::convertStrFormat(value, QLatin1String(kind), Preferences::settings().prefCoordFormat);
    };
    bool latitudeRead = false, longitudeRead = false;
    // Both stored texts must parse as numbers to be shown through showPosition; otherwise the
    // texts are converted as they stand.
    const double latitude = c.latitude.toDouble(&latitudeRead), longitude = c.longitude.toDouble(&longitudeRead);
    if (corrected && latitudeRead && longitudeRead) {
        // Shown in the user's format; a coordinate left alone keeps the value stored.
        CoordinateFields::showPosition(txtCorrectedLat, txtCorrectedLon, latitude, longitude, CoordinateFields::inUserFormat);
    } else {
        txtCorrectedLat->setText(corrected ? shown(c.latitude, "latitude") : QString());
        txtCorrectedLon->setText(corrected ? shown(c.longitude, "longitude") : QString());
    }
    for (QLineEdit *e : {txtCorrectedLat, txtCorrectedLon})
        e->setCursorPosition(0);
    // The stored part is left null because corrections are never saved through valueToSave. Only
    // the shown text matters, for unchanged.
    m_loaded[txtCorrectedLat] = Loaded{QVariant(), txtCorrectedLat->text()};
    m_loaded[txtCorrectedLon] = Loaded{QVariant(), txtCorrectedLon->text()};
    // Without a correction, a record shows a notice and no record shows nothing.
    lblPosted->setText(corrected ? tr("Posted: ") + shown(c.postedLatitude, "latitude") + QLatin1Char(' ')
                                       + shown(c.postedLongitude, "longitude")
                                 : (!rs ? QString() : tr("The posted coordinates are in use.")));
    btnResetPosted->setEnabled(corrected);
}

bool frmEditCoord::typedCorrection(double &latitude, double &longitude, bool &ok) const
{
    ok = true;
    // Returns true only for a new, readable correction. ok goes false only after a message has
    // been shown. For example, both fields untouched gives false with ok true. A latitude without
    // a longitude gives a message, false, and ok false.
    if (unchanged(txtCorrectedLat) && unchanged(txtCorrectedLon))
        return false;
    const QString lat = txtCorrectedLat->text().trimmed();
    const QString lon = txtCorrectedLon->text().trimmed();
    if (lat.isEmpty() && lon.isEmpty())
        return false;   // going back to the posted ones is Reset's
    if (lat.isEmpty() || lon.isEmpty()) {
        Dialogs::msgBox(tr("Corrected coordinates need both a latitude and a longitude."),
                        const_cast<frmEditCoord *>(this));
        ok = false;
        return false;
    }
    const CoordinateText::Reading typed = CoordinateFields::read(txtCorrectedLat, txtCorrectedLon, Preferences::settings().prefCoordFormat);
    if (!typed.ok) {
        Dialogs::msgBox(typed.message, const_cast<frmEditCoord *>(this));
        ok = false;
        return false;
    }
    latitude = typed.latitude;
    longitude = typed.longitude;
    return true;
}

void frmEditCoord::btnResetPosted_Action()
{
    const QString code = txtName->text();
    // Empty without a record.
    if (code.isEmpty())
        return;
    // Only the answer 6 goes on; any other leaves the cache as it is.
    if (Dialogs::askDestructive(tr("Put the posted coordinates of %1 back in place of its corrected ones?\n\nThe "
                                   "corrected coordinates are then forgotten.")
                                    .arg(code),
                                4, QString(), this)
        != 6)
        return;
    Library *library = shownLibrary();
    // A refused reset reloads nothing.
    if (!library || !Commands::resetToPosted(*library, code).done)
        return;
    // The coordinates are read again; the other fields keep what the user typed.
    if (const std::optional<Cache> found = LibraryManager::FindWayPoint(code); found && rs) {
        using Id = Columns::Id;
        // Both the read value and the raw stored value are copied. Later reads of rs and remember
        // calls then see the reset coordinates.
        for (const Id id : {Id::Latitude, Id::Longitude, Id::PostedLatitude, Id::PostedLongitude, Id::Corrected}) {
            rs->setValue(id, found->value(id));
            rs->stored[std::size_t(id)] = found->stored[std::size_t(id)];
        }
    }
    loadText(txtLatitude, Columns::Id::Latitude);
    loadText(txtLongitude, Columns::Id::Longitude);
    loadCorrection();
    // Refreshes the main list's row so it shows the posted coordinates.
    if (MainWindow *w = mainWindow())
        w->UpdateRow(code, w->CoordList);
}

void frmEditCoord::cboStatus_Change()
{
    const QDate today = QDate::currentDate();
    // Only Found sets the date; other statuses leave Last Saw as shown.
    if (readsFound(cboStatus->currentText()))
        txtLastSaw->setText(today.toString(kDateForm));
}

// ---------------------------------------------------------------- saving and stepping

frmEditCoord::SaveResult frmEditCoord::ApplyChanges()
{
    const QDateTime now = QDateTime::currentDateTime();
    // NotSaved differs from Failed: a step still moves on, and OK still closes.
    if (!rs || !shownLibrary())
        return SaveResult::NotSaved;
    // The disabled coordinate fields must read in the user's format, or nothing is saved.
    if (!GPSConvert::validateCoord(txtLatitude->text(), txtLongitude->text(), Preferences::settings().prefCoordFormat))
        return SaveResult::NotSaved;
    // A whole position typed into one correction field is shown in both. A
    // correction that cannot be read keeps the editor on this cache, with
    // everything typed (its message said why).
    CoordinateFields::spreadPosition(txtCorrectedLat, txtCorrectedLon, CoordinateFields::inUserFormat);
    double correctedLat = 0, correctedLon = 0;
    bool correctionReadable = true;
    const bool correct = typedCorrection(correctedLat, correctedLon, correctionReadable);
    // A correction that cannot be read has already shown its message.
    if (!correctionReadable)
        return SaveResult::Failed;

    // A field the user left alone goes back exactly as it was stored (an empty
    // column stays NULL, a number stays a number); an edited one as its text.
    using Id = Columns::Id;
    const auto sql = [](Id id) { return Columns::sql(id); };
    std::vector<std::pair<QString, QVariant>> changes = {
        {sql(Id::Country), valueToSave(txtCountry)},     {sql(Id::Name), valueToSave(txtDesc)},
        {sql(Id::Elevation), valueToSave(txtElevation)}, {sql(Id::LongDescription), valueToSave(txtLongDesc)},
        {sql(Id::PlacedBy), valueToSave(txtPlacedBy)},   {sql(Id::ShortDescription), valueToSave(txtShortDesc)},
        {sql(Id::State), valueToSave(txtState)},         {sql(Id::Url), valueToSave(txtURL)},
        {sql(Id::Terrain), valueToSave(cboTerain)},      {sql(Id::Difficulty), valueToSave(cboDifficulty)},
        {sql(Id::Size), valueToSave(cboSize)},           {sql(Id::Type), valueToSave(cboType)},
    };
    if (readsFound(cboStatus->currentText())) {
        if (unchanged(cboStatus) && unchanged(txtLastSaw)) {
            // Status and date untouched: the raw stored LastSaw goes back. This holds even when
            // today's date was shown because the stored one was unreadable.
            changes.push_back({sql(Id::LastSaw), rs->stored[std::size_t(Id::LastSaw)]});
        } else {
            // A typed date that cannot be read adds no LastSaw change; the status is still saved.
            // A status other than Found never writes LastSaw.
            const QDate seen = QDate::fromString(txtLastSaw->text(), kDateForm);
            if (seen.isValid())
                changes.push_back({sql(Id::LastSaw), tvDatabase::dateTimeText(seen, now.time())});
        }
    }
    changes.push_back({sql(Id::Status), valueToSave(cboStatus)});
    // A cache marked Found here also gets the found symbol (the exports and
    // the receiver show it found); one marked otherwise loses it.
    if (!unchanged(cboStatus)) {
        // Symbols are written only when the status changed. Any other symbol is left as it is.
        if (readsFound(cboStatus->currentText()))
            changes.push_back({sql(Id::Symbol), QStringLiteral("Geocache Found")});
        else if (rs->stored[std::size_t(Id::Symbol)].toString() == QLatin1String("Geocache Found"))
            changes.push_back({sql(Id::Symbol), QStringLiteral("Geocache")});
    }
    // One save is one step of Edit > Undo, named after what it changed.
    bool fieldsChanged = false;
    // Includes txtLastSaw, so a date set by a status change counts as a field change.
    for (const QWidget *field : std::initializer_list<const QWidget *>{
             txtCountry, txtDesc, txtElevation, txtLongDesc, txtPlacedBy, txtShortDesc, txtState, txtURL, cboTerain,
             cboDifficulty, cboSize, cboType, txtLastSaw})
        fieldsChanged = fieldsChanged || !unchanged(field);
    const bool statusChanged = !unchanged(cboStatus), noteChanged = !unchanged(txtUserNote);
    Commands::CacheChange change;
    change.fields = std::move(changes);
    // The note goes in only when edited; otherwise it is left unset.
    if (noteChanged)
        change.note = txtUserNote->toPlainText();
    if (correct)
        change.corrected = std::make_pair(correctedLat, correctedLon);
    // For example, only an edited note gives "Note"; only a new correction gives "Correction". Any
    // mix of changes gives "Edit Cache".
    if (!fieldsChanged && !statusChanged && noteChanged && !correct)
        change.name = QStringLiteral("Note");
    else if (!fieldsChanged && !statusChanged && !noteChanged && correct)
        change.name = QStringLiteral("Correction");
    else if (!fieldsChanged && statusChanged && readsFound(cboStatus->currentText()) && !noteChanged && !correct)
        change.name = QStringLiteral("Found");
    else
        change.name = QStringLiteral("Edit Cache");
    Library *library = shownLibrary();
    // A refused command returns Failed, so the caller keeps the cache and the typed edits on
    // screen.
    if (!library || !Commands::editCache(*library, *rs, change).done)
        return SaveResult::Failed;

    // The main list's row shows the saved values.
    if (MainWindow *w = mainWindow())
        w->UpdateRow(txtName->text(), w->CoordList);
    return SaveResult::Saved;
}

void frmEditCoord::step(const QString &code)
{
    // An empty code (no main window, or none returned) does nothing. A step requested while
    // another runs, for instance through showCache, is ignored. The rollback clears the flag on
    // every return.
    if (code.isEmpty() || m_stepping)
        return;
    const QScopedValueRollback<bool> stepping(m_stepping, true);
    // A save the database refused keeps the cache and the user's edits on
    // screen; refused coordinates (which cannot be edited here) do not stop the step.
    if (ApplyChanges() == SaveResult::Failed)
        return;
    // Wayname changes before the load, so Next and Previous continue from the new cache.
    Wayname = code;
    FillFields(code);
    // The main list selects the cache shown, and so the details pane and the map show it.
    if (MainWindow *w = mainWindow())
        w->selectCache(code);
}

void frmEditCoord::showCache(const QString &code)
{
    // The cache already shown is neither saved again nor reloaded; the comparison ignores case.
    if (code.compare(Wayname, Qt::CaseInsensitive) != 0)
        step(code);
}

void frmEditCoord::btnNext_Action()
{
    MainWindow *w = mainWindow();
    step(w ? w->FindNextWaypoint(Wayname) : QString());
}

void frmEditCoord::btnPrev_Action()
{
    MainWindow *w = mainWindow();
    step(w ? w->FindPrevWaypoint(Wayname) : QString());
}

void frmEditCoord::btnOK_Action()
{
    // Only Failed keeps the window open. Saved and NotSaved both close it.
    if (ApplyChanges() == SaveResult::Failed)
        return;
    close();
}

void frmEditCoord::btnCancel_Action() { close(); }

// Escape presses Cancel, which closes without saving.
void frmEditCoord::reject() { btnCancel->click(); }

// Closing needs no dialog result: the window simply goes (and is destroyed).
void frmEditCoord::closeEvent(QCloseEvent *event) { QWidget::closeEvent(event); }

// ---------------------------------------------------------------- links, hint and views

void frmEditCoord::btnGoogleMap_Action()
{
    CachePages::showInGoogle(txtName->text());
}

void frmEditCoord::btnURLGo_Action()
{
    const QString url = txtURL->text();
    // A URL in the box takes precedence over the code; a refused address shows a message and opens
    // nothing.
    if (!url.isEmpty()) {
        if (!openWebAddress(url))
            Dialogs::msgBox(tr("Only web addresses (http or https) can be opened:") + kLineEnd + url, this);
        return;
    }
    const QString code = txtName->text();
    // A code starting with "gc" in any case opens that cache's page on the listing site, with the
    // code encoded.
    if (code.left(2).toLower() == QLatin1String("gc")) {
        SystemOpen::openUrl(QLatin1String(kListingSite) + QStringLiteral("/seek/cache_details.aspx?wp=")
                            + queryValue(code));
        return;
    }
    Dialogs::msgBox(tr("No URL in box and not a Geocaching Waypoint."), this);
}

// ROT13 undoes itself, so each press switches between the two forms: "abc" becomes "nop", and
// pressing again gives "abc".
void frmEditCoord::btnROT13_Action() { txtHint->setText(GPXhelper::Rot13(txtHint->text())); }

void frmEditCoord::chkShowHint_Action()
{
    const bool on = chkShowHint->isChecked();
    // The preference changes at once, with or without a save.
    Preferences::settings().prefShowHint = on;
    txtHint->setVisible(on);
    txtHint->setToolTip(on ? txtHint->text() : QString());
}

void frmEditCoord::btnLogs_Action()
{
    // The shared log viewer is filled with the logs of the cache shown.
    WindowAccessor::instance<LogViewer>()->populatePopupList(Wayname);
}

void frmEditCoord::showCoordinateInConverter(const QString &text)
{
    frmGPSConvert *converter = WindowAccessor::instance<frmGPSConvert>();
    // The converter starts from the numeric value of the text shown in the field.
    converter->initDec = NumberText::val(text);
    converter->Show();
}

void frmEditCoord::showInBigWindow(const QString &text)
{
    BigWindow *big = WindowAccessor::instance<BigWindow>();
    big->BigField->setPlainText(text);
    // Raising and activating brings an already open window to the front.
    big->show();
    big->raise();
    big->activateWindow();
}

bool frmEditCoord::StaticText5_MouseDown(int, int)
{
    showCoordinateInConverter(txtLongitude->text());
    // False lets the label handle the press after this action.
    return false;
}

bool frmEditCoord::StaticText6_MouseDown(int, int)
{
    showCoordinateInConverter(txtLatitude->text());
    return false;
}

bool frmEditCoord::StaticText19_MouseDown(int, int)
{
    SystemOpen::openUrl(QLatin1String(kListingSite) + QStringLiteral("/profile/?u=") + queryValue(txtPlacedBy->text()));
    return false;
}

bool frmEditCoord::StaticText23_MouseDown(int, int)
{
    showInBigWindow(txtShortDesc->toPlainText());
    return false;
}

bool frmEditCoord::StaticText24_MouseDown(int, int)
{
    showInBigWindow(txtLongDesc->toPlainText());
    return false;
}

bool frmEditCoord::StaticText25_MouseDown(int, int)
{
    const QString hint = txtHint->text();
    // The hint is shown in both forms, the ROT13 one first, separated by a dashed line.
    showInBigWindow(GPXhelper::Rot13(hint) + kLineEnd + QStringLiteral("---------") + kLineEnd + hint);
    return false;
}

bool frmEditCoord::eventFilter(QObject *watched, QEvent *event)
{
    // Only presses are handled; the position is taken in the label's own coordinates.
    if (event->type() == QEvent::MouseButtonPress) {
        const QPoint p = static_cast<QMouseEvent *>(event)->position().toPoint();
        if (watched == StaticText5)
            return StaticText5_MouseDown(p.x(), p.y());
        if (watched == StaticText6)
            return StaticText6_MouseDown(p.x(), p.y());
        if (watched == StaticText19)
            return StaticText19_MouseDown(p.x(), p.y());
        if (watched == StaticText23)
            return StaticText23_MouseDown(p.x(), p.y());
        if (watched == StaticText24)
            return StaticText24_MouseDown(p.x(), p.y());
        if (watched == StaticText25)
            return StaticText25_MouseDown(p.x(), p.y());
    }
    // Other events, and presses on objects not listed above, go on to QDialog's filter.
    return QDialog::eventFilter(watched, event);
}
