#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// Send to GPS: what to send, the connection and protocol of the receiver, the
// paperless extras written after the send and a few options, preset from the
// receiver settings. OK asks for the eXplorist file name when a Magellan is on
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
    QRadioButton *rdoSerial;
    QComboBox *popSerialPort;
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
    void rdoGarmin_Action();
    void rdoGPX_Action();
    void rdoMagellan_Action();

protected:
    void Event_Open();
    void MakeDefaults();
    void reject() override;
    void closeEvent(QCloseEvent *event) override;
};
