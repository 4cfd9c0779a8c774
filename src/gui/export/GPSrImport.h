#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

// Get Data From GPS: the receiver's connection (USB or a serial device) and
// protocol, preset from the saved GPS settings. OK runs the receive
// (ImportManager::importGPS), which closes this window first; Cancel closes it.
// One instance at most: GPSrImport::instance().
class GPSrImport : public QDialog {
    Q_OBJECT
public:
    explicit GPSrImport(QWidget *parent = nullptr);
    static GPSrImport *instance();

    QPushButton *btnOk;
    QPushButton *btnCancel;
    QGroupBox *GroupBox1;
    QComboBox *popSerialPort;
    QRadioButton *rdoSerial;
    QRadioButton *rdoUSB;
    QGroupBox *GroupBox3;
    QRadioButton *rdoGarmin;
    QRadioButton *rdoGPX;
    QRadioButton *rdoMagellan;

public slots:
    void btnOk_Action();
    void btnCancel_Action();
    void rdoSerial_Action();
    void rdoUSB_Action();

protected:
    void Open();
    void reject() override;
    void closeEvent(QCloseEvent *event) override;
};
