/*
 * Builds the send-to-receiver window at a fixed size, presets it from Preferences, keeps its
 * controls consistent as the choices change, and on OK hands over to ExportManager::Export, which
 * reads these widgets directly. Event_Open loads the saved choices. showConnection swaps the
 * serial and drive pop-ups, which share one spot, and shows only the options the chosen connection
 * uses. scanDrives refreshes `drives`, which chosenDrive indexes by the pop-up's row, so the list
 * and the pop-up must change together. MakeDefaults writes the widgets back to Preferences, and
 * saves the drive connection as a receiver type of its own.
 */
#include "gui/export/ExportDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "gui/platform/ModalShow.h"
#include "gui/export/ExportChoices.h"
#include "gui/export/ExportManager.h"
#include "gui/export/MagellanStampEntry.h"
#include "gui/platform/Dialogs.h"
#include "gui/platform/WindowAccessor.h"
#include "gui/export/WindowPlacement.h"
#include "settings/Preferences.h"
#include "workspace/DrivePhotoCommands.h"

using WindowPlacement::place;
using WindowPlacement::selectRow;

// The hints give the window a title bar with only close and minimize buttons and no maximize
// button, which suits the fixed size set below.
ExportDialog::ExportDialog(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("ExportDialog"));
    setWindowTitle(tr("Export Options"));
    // The window keeps one size; every child below is given an explicit rectangle through
    // WindowPlacement::place.
    setFixedSize(500, 455);

    GroupBox1 = place(new QGroupBox(tr("Send What ..."), this), "GroupBox1", {20, 14, 450, 55});
    rdoLibrary =
        place(new QRadioButton(tr("Entire Library"), GroupBox1), "rdoLibrary", {69, 41, 112, 20}, true);
    rdoList = place(new QRadioButton(tr("Cache List:"), GroupBox1), "rdoList", {205, 41, 80, 20}, true);
    popCacheLists = place(new QComboBox(GroupBox1), "popCacheLists", {285, 41, 146, 20});

    GroupBox4 = place(new QGroupBox(tr("Connection"), this), "GroupBox4", {20, 81, 450, 55});
    rdoUSB = place(new QRadioButton(tr("USB"), GroupBox4), "rdoUSB", {36, 106, 47, 20}, true);
    rdoUSBDrive =
        place(new QRadioButton(tr("USB Drive"), GroupBox4), "rdoUSBDrive", {88, 106, 82, 20}, true);
    rdoSerial =
        place(new QRadioButton(tr("Serial Port"), GroupBox4), "rdoSerial", {175, 106, 82, 20}, true);
    // popSerialPort and popUSBDrive share this rectangle; showConnection keeps exactly one of them
    // visible.
    popSerialPort = place(new QComboBox(GroupBox4), "popSerialPort", {260, 106, 200, 20});
    popUSBDrive = place(new QComboBox(GroupBox4), "popUSBDrive", {260, 106, 200, 20});
    // The placeholder shows when the pop-up has no current row, which is what scanDrives sets (row
    // -1) when no drive is found.
    popUSBDrive->setPlaceholderText(tr("No Garmin drive found"));
    // Hidden until showConnection finds "USB Drive" chosen; Event_Open calls it once the saved
    // connection is chosen.
    popUSBDrive->hide();

    GroupBox5 = place(new QGroupBox(tr("Protocol"), this), "GroupBox5", {20, 148, 450, 55});
    rdoGarmin = place(new QRadioButton(tr("Garmin"), GroupBox5), "rdoGarmin", {81, 176, 112, 20}, true);
    rdoGPX = place(new QRadioButton(tr("GPX"), GroupBox5), "rdoGPX", {205, 176, 80, 20}, true);
    rdoMagellan =
        place(new QRadioButton(tr("Magellan"), GroupBox5), "rdoMagellan", {317, 176, 80, 20}, true);

    GroupBox6 = place(new QGroupBox(tr("Paperless"), this), "GroupBox6", {20, 215, 220, 121});
    chkStowbook = place(new QCheckBox(tr("Stowbook"), GroupBox6), "chkStowbook", {60, 243, 127, 20});
    chkContacts = place(new QCheckBox(tr("iPod Contacts"), GroupBox6), "chkContacts", {60, 275, 127, 20});
    chkiPodNotes = place(new QCheckBox(tr("iPod Notes"), GroupBox6), "chkiPodNotes", {60, 307, 108, 20});

    GroupBox7 = place(new QGroupBox(tr("Options"), this), "GroupBox7", {250, 215, 220, 187});
    chkAutoImport = place(new QCheckBox(tr("Automatically Import To Paperless Helper"), GroupBox7),
                          "chkAutoImport", {265, 243, 195, 46});
    chkLimit200 =
        place(new QCheckBox(tr("Limit to 200 Caches"), GroupBox7), "chkLimit200", {265, 295, 195, 20});
    StaticText1 = place(new QLabel(tr("Name:"), GroupBox7), "StaticText1", {265, 328, 51, 20});
    popGPXExportName = place(new QComboBox(GroupBox7), "popGPXExportName", {317, 327, 143, 20});
    // Row 0 is the code and row 1 the long name; both export roads treat index 1 as the long-name
    // choice.
    popGPXExportName->addItems({tr("GC Code"), tr("Long Name")});
    chkStripGC = place(new QCheckBox(tr("Strip GC"), GroupBox7), "chkStripGC", {265, 360, 195, 20});
    chkGGZ = place(new QCheckBox(tr("Garmin GGZ"), GroupBox7), "chkGGZ", {265, 380, 195, 20});
    chkPhotos = place(new QCheckBox(tr("Photos"), GroupBox7), "chkPhotos", {265, 307, 195, 20});
    lblPhotoBudget = place(new QLabel(tr("Up to:"), GroupBox7), "lblPhotoBudget", {283, 337, 51, 20});
    spnPhotoBudget = place(new QSpinBox(GroupBox7), "spnPhotoBudget", {335, 336, 110, 22});
    // The range comes from DrivePhotoCommands; Event_Open falls back to DefaultBudget when the
    // saved budget is not positive, and the spin box clamps any other value into the range.
    spnPhotoBudget->setRange(DrivePhotoCommands::MinBudget, DrivePhotoCommands::MaxBudget);
    spnPhotoBudget->setSuffix(tr(" MB"));

    SaveAsDefault = place(new QPushButton(tr("Save As Defaults"), this), "SaveAsDefault", {60, 358, 137, 22});
    Cancel = place(new QPushButton(tr("Cancel"), this), "Cancel", {297, 414, 80, 22});
    OK = place(new QPushButton(tr("OK"), this), "OK", {390, 414, 80, 22});
    // OK takes Enter. The other two buttons lose auto-default so that focus on them does not move
    // the Enter key away from OK.
    OK->setDefault(true);
    Cancel->setAutoDefault(false);
    SaveAsDefault->setAutoDefault(false);

    // One tooltip serves both the serial radio button and its pop-up.
    const QString serialTip =
        tr("Use a USB to Serial adapter such one from Keyspan.  (The cheaper Prolific units will not work.)");
    rdoUSB->setToolTip(tr("Use only if you do not use an adapter to connect your USB cable between the Mac and "
                          "the GPS Unit."));
    rdoUSBDrive->setToolTip(tr("A Garmin that shows as a drive (most since 2010): the caches go into its "
                               "GPX folder as one file named after the list."));
    rdoSerial->setToolTip(serialTip);
    popSerialPort->setToolTip(serialTip);
    rdoGarmin->setToolTip(tr("Most Garmin GPS units use this protocol."));
    rdoGPX->setToolTip(tr("Only select this if you have a StreetPilot and Garmin does not work"));
    rdoMagellan->setToolTip(tr("Serial units and USB-based eXplorist units."));
    chkStowbook->setToolTip(tr("Export caches into format for Stowbook (Palm application.)"));
    chkContacts->setToolTip(tr("Sync with iTunes, \"Contacts\" will have your caches!"));
    chkiPodNotes->setToolTip(tr("Enable \"Disk Mode\" in iTunes to put full cache information into the iPod's "
                                "\"Notes\" section."));
    chkAutoImport->setToolTip(tr("When checked, hotsync manager will load for Stowbook and Address Book for "
                                 "iPod Contacts."));
    chkLimit200->setToolTip(tr("Magellan eXplorist Only supports 200 caches, per file."));
    chkStripGC->setToolTip(tr("Removes the first two letters of the cache name.  Use this for GPS units that do "
                              "not support more than 7 letter names (Yellow eTrex, for example.)"));
    chkGGZ->setToolTip(tr("Sends the caches to the Garmin drive as a GGZ file (Garmin/GGZ), which "
                          "geocaching Garmins read faster and in larger numbers than GPX files."));
    chkPhotos->setToolTip(tr("Sends the photos of the caches kept on this computer too (JPEG only) into "
                             "Garmin/GeocachePhotos, where the Garmin shows them with the cache; spoilers apart."));
    spnPhotoBudget->setToolTip(tr("The most the photos take on the Garmin: spoilers first, then the others in the "
                                  "list's order; a photo that does not fit is left out."));
    popGPXExportName->setToolTip(tr("By Default, Trovella exports the \"GCxxxx\" name as the cache's name.  Some "
                                    "Geocaching devices can support long names.  Use the \"Long Name\" option "
                                    "to give caches a full text name."));

    using ExportChoices::onChosen;
    // onChosen calls a handler only when its button turns on, so in each exclusive group only the
    // newly chosen button's handler runs, never the one being unchecked.
    onChosen(this, rdoList, &ExportDialog::rdoList_Action);
    onChosen(this, rdoLibrary, &ExportDialog::rdoLibrary_Action);
    onChosen(this, rdoSerial, &ExportDialog::rdoSerial_Action);
    onChosen(this, rdoUSB, &ExportDialog::rdoUSB_Action);
    onChosen(this, rdoUSBDrive, &ExportDialog::rdoUSBDrive_Action);
    onChosen(this, rdoGarmin, &ExportDialog::rdoGarmin_Action);
    onChosen(this, rdoGPX, &ExportDialog::rdoGPX_Action);
    onChosen(this, rdoMagellan, &ExportDialog::rdoMagellan_Action);
    // Connected directly rather than through onChosen, so the budget follows the check box both on
    // and off.
    connect(chkPhotos, &QCheckBox::toggled, this, &ExportDialog::chkPhotos_Action);
    connect(OK, &QPushButton::clicked, this, &ExportDialog::OK_Action);
    connect(Cancel, &QPushButton::clicked, this, &ExportDialog::Cancel_Action);
    connect(SaveAsDefault, &QPushButton::clicked, this, &ExportDialog::SaveAsDefault_Action);

    // Runs after the connections above, so the buttons Event_Open checks while presetting already
    // trigger their handlers.
    Event_Open();
}

// WindowAccessor keeps one instance, created on first use.
ExportDialog *ExportDialog::instance() { return WindowAccessor::instance<ExportDialog>(); }

void ExportDialog::Event_Open()
{
    // Chosen before the connection, so the list pop-up starts in the state the main window's
    // library pane implies.
    ExportChoices::fillListChoice(rdoLibrary, rdoList, popCacheLists);

    ExportChoices::fillConnection(rdoUSB, rdoSerial, popSerialPort);
    ExportChoices::chooseProtocol(rdoGarmin, rdoGPX, rdoMagellan);
    // The drives are listed before "USB Drive" may be checked below. Checking it then runs
    // rdoUSBDrive_Action, which scans again.
    scanDrives();
    // Case-insensitive match against GarminDriveType, the value MakeDefaults stores for the drive
    // connection.
    if (Preferences::settings().prefGPSrType.compare(GarminDriveType, Qt::CaseInsensitive) == 0)
        rdoUSBDrive->setChecked(true);
    // Called explicitly because no connection handler runs when the settings choose neither USB,
    // serial nor drive, and the pop-ups would otherwise keep their constructor visibility.
    showConnection();

    // Set after chooseProtocol, so the saved value wins over the one rdoGarmin_Action,
    // rdoGPX_Action or rdoMagellan_Action set while the protocol was being chosen.
    chkLimit200->setChecked(Preferences::settings().prefLimit200);
    selectRow(popGPXExportName, Preferences::settings().prefGPXExportName);
    chkStripGC->setChecked(Preferences::settings().prefStripGC);
    chkiPodNotes->setChecked(Preferences::settings().prefiPodNotes);
    chkGGZ->setChecked(Preferences::settings().prefDriveGGZ);
    chkPhotos->setChecked(Preferences::settings().prefDrivePhotos);
    const int budget = Preferences::settings().prefDrivePhotoBudget;
    // A saved budget of 0 or less, as in settings never saved, gives DefaultBudget. A positive
    // value is used as saved, within the spin box's range.
    spnPhotoBudget->setValue(budget > 0 ? budget : DrivePhotoCommands::DefaultBudget);
    // setChecked emits no toggle when the state does not change, so the budget's enabled state is
    // synced here by hand.
    chkPhotos_Action();
}

// The budget can be edited only while photos are to be sent.
void ExportDialog::chkPhotos_Action() { spnPhotoBudget->setEnabled(chkPhotos->isChecked()); }

void ExportDialog::rdoList_Action() { ExportChoices::listChosen(rdoList, popCacheLists); }

void ExportDialog::rdoLibrary_Action() { ExportChoices::libraryChosen(rdoLibrary, popCacheLists); }

// Runs only when USB turns on, which disables the serial pop-up and then re-lays out the
// connection row.
void ExportDialog::rdoUSB_Action()
{
    popSerialPort->setEnabled(!rdoUSB->isChecked());
    showConnection();
}

// Rescans each time "USB Drive" is chosen, so a drive mounted after the window opened shows up.
void ExportDialog::rdoUSBDrive_Action()
{
    scanDrives();
    showConnection();
}

void ExportDialog::rdoSerial_Action()
{
    popSerialPort->setEnabled(rdoSerial->isChecked());
    showConnection();
}

// Keeps the chosen drive across rescans by its root. For example, if the drive chosen at row 1 is
// now found at row 0, row 0 is chosen. If that drive is gone, the first drive found is chosen.
// With no drives the row is -1, so the placeholder shows and the pop-up is disabled.
void ExportDialog::scanDrives()
{
    // Read before `drives` is replaced, because chosenDrive indexes the old list by the pop-up's
    // current row.
    const QString chosen = chosenDrive();
    drives = GarminDrive::find();
    popUSBDrive->clear();
    int row = drives.isEmpty() ? -1 : 0;
    for (int i = 0; i < drives.size(); ++i) {
        // Each entry reads "name (root)", in the same order as `drives`.
        popUSBDrive->addItem(drives.at(i).name + QStringLiteral(" (") + drives.at(i).root + QLatin1Char(')'));
        if (drives.at(i).root == chosen)
            row = i;
    }
    popUSBDrive->setCurrentIndex(row);
    popUSBDrive->setEnabled(!drives.isEmpty());
}

void ExportDialog::showConnection()
{
    // Every visibility and position below follows this one flag, so toggling between connections
    // always gives the same layout for the same choice.
    const bool drive = rdoUSBDrive->isChecked();
    popUSBDrive->setVisible(drive);
    popSerialPort->setVisible(!drive);
    // Disabled as well as hidden below, so its radio buttons cannot be reached while a drive is
    // chosen.
    GroupBox5->setEnabled(!drive);
    // A drive shows codes whole and takes GGZ files; a serial unit neither.
    chkStripGC->setEnabled(!drive);
    // GGZ applies to a drive only. Strip GC is the other way round, per the comment above.
    chkGGZ->setEnabled(drive);
    // A drive takes neither a protocol nor the paperless helpers, and no limit
    // of 200: it shows only what applies to it (the format, what to send, the
    // names). The other roads show the dialog as it always was.
    for (QWidget *other : std::initializer_list<QWidget *>{GroupBox5, GroupBox6, chkAutoImport, chkLimit200, chkStripGC})
        other->setVisible(!drive);
    // chkGGZ is left out of the loop above because its visibility is the inverse of the other
    // options.
    chkGGZ->setVisible(drive);
    for (QWidget *photos : std::initializer_list<QWidget *>{chkPhotos, lblPhotoBudget, spnPhotoBudget})
        photos->setVisible(drive);
    // What a drive takes stands at the top of the options, the names under it.
    const int namesTop = drive ? 275 : 328;
    // The names row moves up to y 275 with a drive, under chkGGZ, and sits at 328 otherwise,
    // matching the constructor. The pop-up sits one pixel higher than its label (274 or 327).
    place(StaticText1, "StaticText1", {265, namesTop, 51, 20});
    place(popGPXExportName, "popGPXExportName", {317, namesTop - 1, 143, 20});
    // chkGGZ goes to the top of the options (y 243) with a drive; the other position, 380, is its
    // constructor place and is used while it is hidden.
    place(chkGGZ, "chkGGZ", {265, drive ? 243 : 380, 195, 20});
}

// The popUSBDrive check lets this be asked before the pop-up exists.
QString ExportDialog::chosenDrive() const
{
    // Gives empty for row -1, which scanDrives sets when no drive is found, and for any row
    // outside `drives`.
    const int row = popUSBDrive ? popUSBDrive->currentIndex() : -1;
    return row >= 0 && row < drives.size() ? drives.at(row).root : QString();
}

// Garmin and GPX turn the 200 limit off and Magellan turns it on. Because each runs only when its
// button turns on, choosing Magellan then Garmin leaves the limit unchecked.
void ExportDialog::rdoGarmin_Action() { chkLimit200->setChecked(!rdoGarmin->isChecked()); }

void ExportDialog::rdoGPX_Action() { chkLimit200->setChecked(!rdoGPX->isChecked()); }

void ExportDialog::rdoMagellan_Action() { chkLimit200->setChecked(rdoMagellan->isChecked()); }

// close() runs closeEvent, which closes the window outright.
void ExportDialog::Cancel_Action() { close(); }

// Escape and any other rejection go through the same close as the Cancel button.
void ExportDialog::reject() { Cancel_Action(); }

// Only the limit and the strip choice are saved on every OK. The other settings are saved only by
// "Save As Defaults".
void ExportDialog::OK_Action()
{
    // Run first, so chosenList never sees "Cache List:" chosen with no list.
    ExportChoices::libraryWhenNoList(rdoLibrary, rdoList, popCacheLists);

    if (rdoMagellan->isChecked() && rdoUSB->isChecked()) {
        // The QPointer guards against the entry window being destroyed while it runs modally; if
        // it is gone, the name is read as empty.
        QPointer<MagellanStampEntry> entry = MagellanStampEntry::instance();
        ModalShow::exec(entry);
        const QString name = entry ? entry->txtStamp->text() : QString();
        // An empty name abandons OK: nothing is saved or sent, and this window stays open.
        if (name.isEmpty())
            return;
        // ExportManager::Export passes the stamp to the Magellan send and clears it afterwards, so
        // each OK asks for it again.
        ExportManager::stamp = name;
        if (!chkLimit200->isChecked()) {
            const int answer = Dialogs::msgBox(
                tr("Magellans do not support more than 200 caches.\nWould you like to limit export to 200?"), 4);
            // Only answer 6 checks the limit; any other answer leaves it unchecked.
            chkLimit200->setChecked(answer == 6);
        }
    }
    Preferences::settings().prefLimit200 = chkLimit200->isChecked();
    Preferences::settings().prefStripGC = chkStripGC->isChecked();
    // Export reads the widgets of this window directly and hides it when it ends.
    ExportManager::Export();
}

void ExportDialog::SaveAsDefault_Action() { MakeDefaults(); }

void ExportDialog::MakeDefaults()
{
    // With a drive, USB and serial are both stored as off and the port as "None", so Event_Open
    // restores the drive from prefGPSrType alone.
    if (rdoUSBDrive->isChecked()) {
        // The drive is a receiver type of its own, with no port and no protocol.
        Preferences::settings().prefUSB = false;
        Preferences::settings().prefSerial = false;
        Preferences::settings().prefUseSerial = QStringLiteral("None");
        Preferences::settings().prefGPSrType = GarminDriveType;
        Preferences::settings().prefLimit200 = chkLimit200->isChecked();
        Preferences::settings().prefStripGC = chkStripGC->isChecked();
        Preferences::settings().prefGPXExportName = popGPXExportName->currentIndex();
        Preferences::settings().prefiPodNotes = chkiPodNotes->isChecked();
        Preferences::settings().prefDriveGGZ = chkGGZ->isChecked();
        Preferences::settings().prefDrivePhotos = chkPhotos->isChecked();
        Preferences::settings().prefDrivePhotoBudget = spnPhotoBudget->value();
        return;
    }
    Preferences::settings().prefUSB = rdoUSB->isChecked();
    if (rdoSerial->isChecked()) {
        Preferences::settings().prefSerial = true;
        Preferences::settings().prefUseSerial = popSerialPort->currentText();
    } else {
        Preferences::settings().prefSerial = false;
        Preferences::settings().prefUseSerial = QStringLiteral("None");
    }
    // When none of the three protocols is chosen, prefGPSrType keeps whatever it held before.
    if (rdoGarmin->isChecked())
        Preferences::settings().prefGPSrType = QStringLiteral("Garmin");
    else if (rdoGPX->isChecked())
        Preferences::settings().prefGPSrType = QStringLiteral("GPX");
    else if (rdoMagellan->isChecked())
        Preferences::settings().prefGPSrType = QStringLiteral("Magellan");
    // The same option fields the drive branch saves, so both connections keep one shared set of
    // options.
    Preferences::settings().prefLimit200 = chkLimit200->isChecked();
    Preferences::settings().prefStripGC = chkStripGC->isChecked();
    Preferences::settings().prefGPXExportName = popGPXExportName->currentIndex();
    Preferences::settings().prefiPodNotes = chkiPodNotes->isChecked();
    Preferences::settings().prefDriveGGZ = chkGGZ->isChecked();
    Preferences::settings().prefDrivePhotos = chkPhotos->isChecked();
    Preferences::settings().prefDrivePhotoBudget = spnPhotoBudget->value();
}

// The close box closes the window (the framework's dialog would take it as a
// rejection and ask the window to close a second time).
void ExportDialog::closeEvent(QCloseEvent *event) { QWidget::closeEvent(event); }
