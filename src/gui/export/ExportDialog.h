#pragma once

#include <QDialog>
#include <QList>

#include "core/export/GarminDrive.h"
#include "gui/shown/ShownForms.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

// Send to GPS: what to send, the connection and protocol of the receiver, the
// paperless extras written after the send and a few options, preset from the
// receiver settings. The connection "USB Drive" sends to a Garmin that shows
// as a drive (GarminDrive): the drives found are listed in the serial ports'
// place and no protocol is asked; "Garmin GGZ" sends a GGZ file instead of the
// GPX file, "Photos" adds the caches' kept photos within "Up to" megabytes,
// and "Strip GC" does not apply (a drive shows codes whole). OK asks for the eXplorist file name when a Magellan is on
// USB (MagellanStampEntry), offers the 200-cache limit, and hands over to
// ExportManager::Export, which hides the window at its end. Cancel and the
// close box close it. One instance at most: ExportDialog::instance().
class ExportDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExportDialog(QWidget *parent = nullptr);
    static ExportDialog *instance();

    QGroupBox *GroupBox1;
    QRadioButton *rdoLibrary;
    QRadioButton *rdoList;
    QComboBox *popCacheLists;
    QGroupBox *GroupBox4;
    QRadioButton *rdoUSB;
    QRadioButton *rdoUSBDrive;   // a Garmin that shows as a drive: the caches go there as a GPX file
    QRadioButton *rdoSerial;
    QComboBox *popSerialPort;
    QComboBox *popUSBDrive;      // the Garmin drives found, in the serial ports' place
    // The drives popUSBDrive lists, in its order.
    QList<GarminDrive::Device> drives;
    // The receiver type the settings keep for "USB Drive" (prefGPSrType).
    static inline const QString GarminDriveType = QStringLiteral("Garmin Drive");
    // The root of the drive chosen in popUSBDrive; empty when none is.
    QString chosenDrive() const;
    QGroupBox *GroupBox5;
    QRadioButton *rdoGarmin;
    QRadioButton *rdoGPX;
    QRadioButton *rdoMagellan;
    QGroupBox *GroupBox6;
    QCheckBox *chkStowbook;
    QCheckBox *chkContacts;
    QCheckBox *chkiPodNotes;
    QGroupBox *GroupBox7;
    QCheckBox *chkAutoImport;
    QCheckBox *chkLimit200;
    QLabel *StaticText1;
    QComboBox *popGPXExportName;
    QCheckBox *chkStripGC;
    QCheckBox *chkGGZ;           // "USB Drive": a Garmin GGZ file into Garmin/GGZ instead of the GPX file
    QCheckBox *chkPhotos;        // "USB Drive": the caches' kept photos into Garmin/GeocachePhotos too
    QLabel *lblPhotoBudget;
    QSpinBox *spnPhotoBudget;    // the most the photos take, in MB
    QPushButton *SaveAsDefault;
    QPushButton *Cancel;
    QPushButton *OK;

public slots:
    void rdoList_Action();
    void rdoLibrary_Action();
    void Cancel_Action();
    void OK_Action();
    void SaveAsDefault_Action();
    void rdoSerial_Action();
    void rdoUSB_Action();
    void rdoUSBDrive_Action();
    void rdoGarmin_Action();
    void rdoGPX_Action();
    void rdoMagellan_Action();
    void chkPhotos_Action();

protected:
    void Event_Open();
    // Looks for the Garmin drives again and lists them.
    void scanDrives();
    // The drive's list in the serial ports' place, and no protocol to choose, while "USB Drive" is on.
    void showConnection();
    void MakeDefaults();
    void reject() override;
    void closeEvent(QCloseEvent *event) override;
};
