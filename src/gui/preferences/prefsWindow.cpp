/*
 * Builds the Preferences sheet as a fixed-size dialog of absolutely placed controls on five tab
 * pages, with update check boxes and OK, Apply and Cancel below them. Each control gets a design
 * rectangle in the sheet's coordinates: place() records it and placeControls() converts it to the
 * parent's coordinates, once after creation and again on every show. The constructor runs
 * createControls before Event_Open, which fills the controls from Preferences::settings(). apply()
 * gathers sheetValues(), stores them, and notifies LibraryOpening and the shown library. OK also
 * saves and closes, but only when apply() succeeds.
 */
#include "gui/preferences/prefsWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTabWidget>

#include <algorithm>

#include "core/platform/DebugInfo.h"
#include "core/Library.h"
#include "gui/app/LibraryOpening.h"
#include "core/platform/NumberText.h"
#include "gui/platform/WindowAccessor.h"
#include "settings/Preferences.h"
#include "core/database/tvDatabase.h"
#include "gui/tools/CoordinateFields.h"
#include "gui/shown/ShownForms.h"
#include "workspace/Commands.h"
#include "workspace/ExchangeCommands.h"
#include "gui/platform/Dialogs.h"

// Read by each Event_Open, so a change reaches the next sheet made; the serial ports are listed
// from this folder.
QString prefsWindow::serialDeviceFolder = QStringLiteral("/dev");

namespace {

// Sets the object name and returns the same pointer, so a control is made, named and stored in one
// expression.
template <typename W>
W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QString homeText(double value, const char *kind)
{
    // NumberText::str writes the stored decimal value, and tvDatabase converts it to the user's
    // preferred coordinate format. kind tells that conversion whether the value is a latitude or a
    // longitude.
    return tvDatabase::convertStrFormat(NumberText::str(value), QString::fromLatin1(kind), Preferences::settings().prefCoordFormat);
}

} // namespace

prefsWindow::prefsWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("prefsWindow"));
    setWindowTitle(tr("Preferences"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    // The fixed size matches the design rectangles given to place(); the sheet cannot be resized
    // or maximised.
    setFixedSize(585, 355);
    createControls();
    // Event_Open writes into the controls, so it must follow createControls.
    Event_Open();
}

prefsWindow *prefsWindow::instance()
{
    // WindowAccessor keeps one live sheet and destroys it when it closes. A sheet made anew reads
    // the settings again in its constructor.
    return WindowAccessor::instance<prefsWindow>();
}

void prefsWindow::showWithin(QWidget *owner)
{
    // setParent resets the window flags, so they are saved and restored to keep the sheet a
    // separate dialog window.
    if (owner && parentWidget() != owner) {
        const Qt::WindowFlags flags = windowFlags();
        setParent(owner);
        setWindowFlags(flags);
    }
    // The sheet is modal to its owner only, or to the whole program when there is none. show()
    // returns at once, and the buttons close the sheet later.
    setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
}

void prefsWindow::createControls()
{
    TabPanel2 = named(new QTabWidget(this), "TabPanel2");
    // Each place() call stores a rectangle in the sheet's coordinates, even for controls inside
    // tabs and group boxes. Nothing moves until placeControls runs.
    place(TabPanel2, 20, 14, 542, 236);
    auto *home = new QWidget;
    auto *gps = new QWidget;
    TabPanel2->addTab(home, tr("Home Coordinates"));
    TabPanel2->addTab(gps, tr("GPS"));
    auto *language = new QWidget;
    TabPanel2->addTab(language, tr("Language"));
    auto *exchange = new QWidget;
    TabPanel2->addTab(exchange, tr("Exchange"));
    createExchangeControls(exchange);
    auto *images = new QWidget;
    TabPanel2->addTab(images, tr("Images"));
    createImagesControls(images);

    const QString degree(QChar(0x00BA));
    StaticText1 = named(new QLabel(tr("Use the Degree Symbol \"%1\" or the letter \"d\"").arg(degree), home),
                        "StaticText1");
    StaticText1->setAlignment(Qt::AlignCenter);
    place(StaticText1, 53, 75, 477, 20);
    StaticText2 = named(new QLabel(tr("(GPS Format) Example: N 34%1 92.432'").arg(degree), home), "StaticText2");
    StaticText2->setAlignment(Qt::AlignCenter);
    place(StaticText2, 53, 96, 477, 20);
    StaticText4 = named(new QLabel(tr("Latitude:"), home), "StaticText4");
    StaticText4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(StaticText4, 111, 129, 100, 20);
    txtHomeLat = named(new QLineEdit(home), "txtHomeLat");
    place(txtHomeLat, 220, 128, 273, 22);
    StaticText12 = named(new QLabel(tr("Longitude:"), home), "StaticText12");
    StaticText12->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(StaticText12, 111, 161, 100, 20);
    txtHomeLon = named(new QLineEdit(home), "txtHomeLon");
    place(txtHomeLon, 220, 161, 273, 22);
    // CoordinateFields ties the two home fields together in the user's coordinate format;
    // sheetValues calls spreadPosition again before reading them.
    CoordinateFields::spreadWhenEdited(txtHomeLat, txtHomeLon, CoordinateFields::inUserFormat);
    StaticText13 = named(new QLabel(tr("Geocaching Name:"), home), "StaticText13");
    StaticText13->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(StaticText13, 53, 210, 158, 20);
    txtOwnerName = named(new QLineEdit(home), "txtOwnerName");
    place(txtOwnerName, 220, 210, 150, 22);
    // Beside the name, the member number that tells the user's own logs apart with it.
    lblFinderId = named(new QLabel(tr("Finder Id:"), home), "lblFinderId");
    lblFinderId->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(lblFinderId, 374, 210, 70, 20);
    txtFinderId = named(new QLineEdit(home), "txtFinderId");
    place(txtFinderId, 448, 210, 90, 22);
    // Digits only, at most 18, and an empty field is allowed; e.g. "12a" cannot be typed.
    txtFinderId->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,18}")), txtFinderId));
    const QString finderHelp = tr("Your member number on the geocaching site, as the logs of a pocket query give it "
                                  "for their finder. With the name it tells your own logs apart.");
    lblFinderId->setToolTip(finderHelp);
    txtFinderId->setToolTip(finderHelp);

    grpInterface = named(new QGroupBox(tr("Interface"), gps), "grpInterface");
    place(grpInterface, 42, 60, 501, 50);
    // The three interface buttons share grpInterface, so checking one unchecks the others. The
    // protocol buttons do the same within GroupBox3.
    InterfaceNone = named(new QRadioButton(tr("None"), grpInterface), "InterfaceNone");
    place(InterfaceNone, 142, 83, 100, 20);
    InterfaceUSB = named(new QRadioButton(QStringLiteral("USB"), grpInterface), "InterfaceUSB");
    place(InterfaceUSB, 237, 83, 100, 20);
    InterfaceSerial = named(new QRadioButton(tr("Serial"), grpInterface), "InterfaceSerial");
    place(InterfaceSerial, 338, 83, 100, 20);
    grpSerialPort = named(new QGroupBox(tr("Serial Port:"), gps), "grpSerialPort");
    place(grpSerialPort, 44, 121, 501, 50);
    SerialSelect = named(new QComboBox(grpSerialPort), "SerialSelect");
    place(SerialSelect, 133, 148, 303, 20);
    GroupBox3 = named(new QGroupBox(tr("Protocol:"), gps), "GroupBox3");
    place(GroupBox3, 44, 177, 501, 50);
    rdoGarmin = named(new QRadioButton(QStringLiteral("Garmin"), GroupBox3), "rdoGarmin");
    place(rdoGarmin, 135, 199, 100, 20);
    rdoGPX = named(new QRadioButton(QStringLiteral("GPX"), GroupBox3), "rdoGPX");
    place(rdoGPX, 237, 199, 100, 20);
    rdoMagellan = named(new QRadioButton(QStringLiteral("Magellan"), GroupBox3), "rdoMagellan");
    place(rdoMagellan, 338, 199, 100, 20);

    // Each language by its own name; the first follows the desktop.
    lblLanguage = named(new QLabel(tr("Windows speak:"), language), "lblLanguage");
    lblLanguage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(lblLanguage, 53, 80, 158, 20);
    LanguageSelect = named(new QComboBox(language), "LanguageSelect");
    // The item data is what gets stored: an empty string follows the desktop, anything else is a
    // language code. Event_Open finds the item by that data.
    LanguageSelect->addItem(tr("The desktop's language"), QString());
    LanguageSelect->addItem(QStringLiteral("English"), QStringLiteral("en"));
    LanguageSelect->addItem(QStringLiteral("Deutsch"), QStringLiteral("de"));
    place(LanguageSelect, 220, 79, 273, 22);
    lblLanguageNote = named(new QLabel(tr("The windows speak the chosen language from Trovella's next start. "
                                          "Files and exports keep their English texts."),
                                       language),
                            "lblLanguageNote");
    lblLanguageNote->setWordWrap(true);
    place(lblLanguageNote, 53, 115, 477, 60);

    // The update boxes belong to the sheet itself, not to a tab, so they show on every tab.
    chk4Update = named(new QCheckBox(tr("Automatically Check for Updates to Trovella"), this),
                       "chk4Update");
    place(chk4Update, 20, 262, 457, 20);
    chk4BetaUpdate = named(new QCheckBox(tr("Include Beta Builds"), this), "chk4BetaUpdate");
    place(chk4BetaUpdate, 20, 281, 457, 20);
    // Starts disabled; chk4Update_Open and chk4Update_Action enable it exactly when chk4Update is
    // checked.
    chk4BetaUpdate->setEnabled(false);
    btnPrefOK = named(new QPushButton(tr("OK"), this), "btnPrefOK");
    place(btnPrefOK, 297, 313, 80, 22);
    // OK is the default button and the others are not auto-default, so Return in a field presses
    // OK.
    btnPrefOK->setDefault(true);
    btnPrefApply = named(new QPushButton(tr("Apply"), this), "btnPrefApply");
    place(btnPrefApply, 390, 313, 80, 22);
    btnPrefApply->setAutoDefault(false);
    btnPrefCancel = named(new QPushButton(tr("Cancel"), this), "btnPrefCancel");
    place(btnPrefCancel, 482, 313, 80, 22);
    btnPrefCancel->setAutoDefault(false);
    // The tab pages' origins can change when the sheet is laid out for showing, so showEvent
    // places every control again.
    placeControls();

    // clicked fires on user clicks only, so the setChecked calls in Event_Open do not run these
    // slots. Event_Open therefore sets the port list's enabled state itself.
    connect(InterfaceNone, &QRadioButton::clicked, this, &prefsWindow::InterfaceNone_Action);
    connect(InterfaceSerial, &QRadioButton::clicked, this, &prefsWindow::InterfaceSerial_Action);
    connect(InterfaceUSB, &QRadioButton::clicked, this, &prefsWindow::InterfaceUSB_Action);
    connect(btnPrefOK, &QPushButton::clicked, this, &prefsWindow::btnPrefOK_Action);
    connect(btnPrefApply, &QPushButton::clicked, this, &prefsWindow::btnPrefApply_Action);
    connect(btnPrefCancel, &QPushButton::clicked, this, &prefsWindow::btnPrefCancel_Action);
    connect(chk4Update, &QCheckBox::toggled, this, &prefsWindow::chk4Update_Action);
}

void prefsWindow::createExchangeControls(QWidget *tab)
{
    lblExchangeFolder = named(new QLabel(tr("Exchange folder:"), tab), "lblExchangeFolder");
    lblExchangeFolder->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(lblExchangeFolder, 33, 70, 150, 20);
    txtExchangeFolder = named(new QLineEdit(tab), "txtExchangeFolder");
    place(txtExchangeFolder, 190, 69, 250, 22);
    btnExchangeFolder = named(new QPushButton(tr("Choose..."), tab), "btnExchangeFolder");
    btnExchangeFolder->setAutoDefault(false);
    place(btnExchangeFolder, 448, 68, 90, 24);
    lblMachineName = named(new QLabel(tr("This machine's name:"), tab), "lblMachineName");
    lblMachineName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(lblMachineName, 33, 102, 150, 20);
    txtMachineName = named(new QLineEdit(tab), "txtMachineName");
    // Empty: the host's name. A name names this machine's file in the folder.
    txtMachineName->setPlaceholderText(ExchangeCommands::hostMachineName());
    // Accepts an empty field, or up to 64 letters, digits, dots, underscores and hyphens that do
    // not start with a dot.
    txtMachineName->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("([A-Za-z0-9_-][A-Za-z0-9._-]{0,63})?")), txtMachineName));
    place(txtMachineName, 190, 101, 150, 22);
    lblExchangeNote = named(new QLabel(tr("Your machines meet in this folder (one a file sync program or a USB stick "
                                          "keeps). When a folder is set, Trovella merges the other machines' finds, "
                                          "notes, corrections and lists when it starts, and writes this machine's "
                                          "when it quits. Empty: no exchange."),
                                       tab),
                            "lblExchangeNote");
    lblExchangeNote->setWordWrap(true);
    place(lblExchangeNote, 53, 135, 477, 75);
    connect(btnExchangeFolder, &QPushButton::clicked, this, &prefsWindow::btnExchangeFolder_Action);
}

void prefsWindow::createImagesControls(QWidget *tab)
{
    lblImages = named(new QLabel(tr("Fetch a listing's images from the web:"), tab), "lblImages");
    place(lblImages, 53, 62, 477, 20);
    // The three image buttons are siblings on the Images page, so each excludes the others.
    rdoImagesShown = named(new QRadioButton(tr("When a cache is shown"), tab), "rdoImagesShown");
    place(rdoImagesShown, 73, 86, 420, 20);
    rdoImagesAsk = named(new QRadioButton(tr("Ask once"), tab), "rdoImagesAsk");
    place(rdoImagesAsk, 73, 108, 420, 20);
    rdoImagesNever = named(new QRadioButton(tr("Never (only when I click Fetch)"), tab), "rdoImagesNever");
    place(rdoImagesNever, 73, 130, 420, 20);
    lblImagesNote = named(new QLabel(tr("Images fetched are kept beside the library and shown from there without a "
                                        "network. Tools > Image Store... says how much they take and empties it."),
                                     tab),
                          "lblImagesNote");
    lblImagesNote->setWordWrap(true);
    place(lblImagesNote, 53, 160, 477, 45);
}

void prefsWindow::btnExchangeFolder_Action()
{
    // The start folder is the field's text with native separators changed to '/'. getFolder opens
    // at the home folder when that text does not name an existing folder.
    const QString folder = Dialogs::getFolder(tr("Choose the folder where your machines meet:"), this, QString(),
                                                QDir::fromNativeSeparators(txtExchangeFolder->text().trimmed()));
    // Cancel returns an empty string and leaves the field as it was.
    if (!folder.isEmpty())
        txtExchangeFolder->setText(QDir::toNativeSeparators(folder));
}

void prefsWindow::place(QWidget *w, int left, int top, int width, int height)
{
    // Only records the control and its rectangle; placeControls applies them.
    m_design.emplace_back(w, QRect(left, top, width, height));
}

// Design positions are in the sheet's coordinates; controls inside the tab
// panel and the group boxes are moved into their parent's coordinates.
void prefsWindow::placeControls()
{
    for (const auto &[w, rect] : m_design) {
        QWidget *parent = w->parentWidget();
        // E.g. a tab page whose origin lies at (21, 40) in the sheet puts a control designed at
        // (42, 60) at (21, 20) on the page.
        const QPoint origin = parent == this ? QPoint() : parent->mapTo(this, QPoint());
        w->setGeometry(rect.translated(-origin));
    }
}

void prefsWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    placeControls();
}

QStringList prefsWindow::listSerialPorts(const QString &devFolder)
{
    QStringList ports;
    const QDir dir(devFolder);
    // Device nodes are system files, so QDir::System is needed for them to be listed at all.
    const QDir::Filters filters = QDir::System | QDir::Files | QDir::NoDotAndDotDot;
    // Ports are listed kind by kind: every ttyUSB port, then every ttyACM port, then every ttyS
    // port.
    for (const char *kind : {"ttyUSB", "ttyACM", "ttyS"}) {
        const QString prefix = QString::fromLatin1(kind);
        const QRegularExpression pattern(QStringLiteral("^") + prefix + QStringLiteral("(\\d+)$"));
        QStringList names;
        for (const QString &name : dir.entryList({prefix + QLatin1Char('*')}, filters))
            if (pattern.match(name).hasMatch())
                names << name;
        std::sort(names.begin(), names.end(), [&prefix](const QString &a, const QString &b) {
            // Numeric order, so ttyS2 comes before ttyS10, which plain text order would reverse.
            return a.mid(prefix.size()).toInt() < b.mid(prefix.size()).toInt();
        });
        for (const QString &name : names)
            ports << dir.absoluteFilePath(name);
    }
    return ports;
}

void prefsWindow::Event_Open()
{
    DebugInfo::ad(QStringLiteral("prefsWindow.Open"));
    SerialSelect->clear();
    // A folder that cannot be read gives an empty list.
    SerialSelect->addItems(listSerialPorts(serialDeviceFolder));
    // The stored port is chosen again; a stored port that is not plugged in now
    // stays in the list, so confirming the sheet does not lose it.
    int stored = -1;
    for (int i = 0; i < SerialSelect->count() && stored < 0; ++i)
        if (SerialSelect->itemText(i).compare(Preferences::settings().prefUseSerial, Qt::CaseInsensitive) == 0)
            stored = i;
    // Only a stored absolute path is added back. An empty or relative stored port leaves the index
    // at -1, so no port is selected.
    if (stored < 0 && Preferences::settings().prefUseSerial.startsWith(QLatin1Char('/'))) {
        SerialSelect->addItem(Preferences::settings().prefUseSerial);
        stored = SerialSelect->count() - 1;
    }
    SerialSelect->setCurrentIndex(stored);

    if (Preferences::settings().prefUSB) {
        InterfaceUSB->setChecked(true);
        SerialSelect->setEnabled(false);
    }
    // USB is checked first and Serial second, so when both are stored Serial ends up checked, with
    // the port list enabled.
    if (Preferences::settings().prefSerial) {
        InterfaceSerial->setChecked(true);
        SerialSelect->setEnabled(true);
    }

    const QString type = Preferences::settings().prefGPSrType;
    // Matched without regard to case; an unknown stored type checks no protocol button.
    if (type.compare(QLatin1String("Garmin"), Qt::CaseInsensitive) == 0)
        rdoGarmin->setChecked(true);
    else if (type.compare(QLatin1String("GPX"), Qt::CaseInsensitive) == 0)
        rdoGPX->setChecked(true);
    else if (type.compare(QLatin1String("Magellan"), Qt::CaseInsensitive) == 0)
        rdoMagellan->setChecked(true);

    txtHomeLat->setText(homeText(Preferences::settings().prefHomeLat, "latitude"));
    txtHomeLon->setText(homeText(Preferences::settings().prefHomeLong, "longitude"));
    txtOwnerName->setText(Preferences::settings().prefOwner);
    txtFinderId->setText(Preferences::settings().prefFinderId);

    // A stored language that matches no item gives findData -1, which qMax turns into 0, the
    // desktop's language.
    LanguageSelect->setCurrentIndex(qMax(0, LanguageSelect->findData(Preferences::settings().prefLanguage)));
    txtExchangeFolder->setText(Preferences::settings().prefExchangeFolder);
    txtMachineName->setText(Preferences::settings().prefMachineName);
    switch (Preferences::imageFetch(Preferences::settings())) {
    case Preferences::ImageFetch::WhenShown: rdoImagesShown->setChecked(true); break;
    case Preferences::ImageFetch::Never: rdoImagesNever->setChecked(true); break;
    case Preferences::ImageFetch::Ask: rdoImagesAsk->setChecked(true); break;
    }
    chk4Update->setChecked(Preferences::settings().prefAllowUpdateCheck);
    chk4BetaUpdate->setChecked(Preferences::settings().prefAllowBetaUpdateCheck);
    // toggled fires only when setChecked above changes the state, so the beta box's enabled state
    // is set here for the unchanged case.
    chk4Update_Open();
}

void prefsWindow::InterfaceNone_Action() { SerialSelect->setEnabled(false); }

void prefsWindow::InterfaceSerial_Action() { SerialSelect->setEnabled(InterfaceSerial->isChecked()); }

void prefsWindow::InterfaceUSB_Action() { SerialSelect->setEnabled(false); }

Preferences::SheetValues prefsWindow::sheetValues()
{
    // A whole position typed into either home field is shown in both first.
    CoordinateFields::spreadPosition(txtHomeLat, txtHomeLon, CoordinateFields::inUserFormat);
    Preferences::SheetValues v;
    v.usb = InterfaceUSB->isChecked();
    v.serial = InterfaceSerial->isChecked();
    // Empty when no port is selected.
    v.serialPort = SerialSelect->currentText();
    // With no protocol button checked, gpsrType keeps its default value.
    if (rdoGarmin->isChecked())
        v.gpsrType = QStringLiteral("Garmin");
    else if (rdoGPX->isChecked())
        v.gpsrType = QStringLiteral("GPX");
    else if (rdoMagellan->isChecked())
        v.gpsrType = QStringLiteral("Magellan");
    v.homeLat = txtHomeLat->text();
    v.homeLon = txtHomeLon->text();
    v.owner = txtOwnerName->text();
    v.finderId = txtFinderId->text();
    v.updateCheck = chk4Update->isChecked();
    v.betaUpdateCheck = chk4BetaUpdate->isChecked();
    // The item data, e.g. "de", or an empty string for the desktop's language.
    v.language = LanguageSelect->currentData().toString();
    v.exchangeFolder = txtExchangeFolder->text();
    v.machineName = txtMachineName->text();
    return v;
}

void prefsWindow::btnPrefOK_Action()
{
    // Refused home coordinates keep the sheet open with what was typed, until
    // they read correctly or the user cancels.
    if (!apply()) {
        txtHomeLat->setFocus();
        return;
    }
    // Saved only here: Apply changes the settings held in memory but does not call
    // SavePreferences.
    Preferences::SavePreferences();
    accept();
}

// The result is not used, and the sheet stays open either way.
void prefsWindow::btnPrefApply_Action() { apply(); }

bool prefsWindow::apply()
{
    // Read before ApplyPrefs replaces it, so a change of Finder Id can be detected afterwards.
    const QString finderBefore = Preferences::settings().prefFinderId.trimmed();
    const bool applied = Preferences::ApplyPrefs(sheetValues());
    // The image choice is stored whatever ApplyPrefs returned; with no button checked it counts as
    // Ask.
    Preferences::setImageFetch(Preferences::settings(), rdoImagesShown->isChecked()   ? Preferences::ImageFetch::WhenShown
                                                        : rdoImagesNever->isChecked() ? Preferences::ImageFetch::Never
                                                                                      : Preferences::ImageFetch::Ask);
    LibraryOpening::preferencesChanged();
    // Distances follow the home coordinates: every cache shown is read again.
    if (Library *library = shownLibrary()) {
        emit library->cachesWritten({{}, true, QString()});
        // A Finder Id given anew: the user's finds among the logs held are marked as the import marks them.
        const QString finder = Preferences::settings().prefFinderId.trimmed();
        // Trimmed values are compared: "123" replacing "" marks finds, but " 123 " replacing "123"
        // does not. Clearing the id marks nothing either, and neither does a read-only library.
        if (!finder.isEmpty() && finder != finderBefore && !library->isReadOnly())
            Commands::markOwnFinds(*library);
    }
    return applied;
}

// Values already applied with Apply stay in effect; only what was changed since is dropped.
void prefsWindow::btnPrefCancel_Action() { reject(); }

// The same rule as chk4Update_Action, run when the sheet is filled.
void prefsWindow::chk4Update_Open() { chk4BetaUpdate->setEnabled(chk4Update->isChecked()); }

void prefsWindow::chk4Update_Action() { chk4BetaUpdate->setEnabled(chk4Update->isChecked()); }
