/*
 * Builds the Get Data From GPS window, where the user chooses how the receiver is connected and
 * which protocol it speaks. Open presets both from ExportChoices when the window is built. The
 * serial port combo is live only while Serial is chosen. OK hands over to
 * ImportManager::importGPS, which reads these controls through getImportOptions and then closes
 * this window.
 */
#include "gui/export/GPSrImport.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "gui/export/ExportChoices.h"
#include "gui/export/ImportManager.h"
#include "gui/export/WindowPlacement.h"
#include "gui/platform/WindowAccessor.h"

using WindowPlacement::place;

GPSrImport::GPSrImport(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("GPSrImport"));
    setWindowTitle(tr("Get Data From GPS"));
    setFixedSize(490, 188);

    btnOk = place(new QPushButton(tr("OK"), this), "btnOk", {390, 148, 80, 20});
    btnCancel = place(new QPushButton(tr("Cancel"), this), "btnCancel", {298, 148, 80, 20});
    GroupBox1 = place(new QGroupBox(tr("Connection"), this), "GroupBox1", {20, 14, 450, 55});
    popSerialPort = place(new QComboBox(GroupBox1), "popSerialPort", {227, 39, 233, 20});
    rdoSerial = place(new QRadioButton(tr("Serial Port"), GroupBox1), "rdoSerial", {146, 41, 80, 20}, true);
    rdoUSB = place(new QRadioButton(tr("USB"), GroupBox1), "rdoUSB", {69, 39, 47, 20}, true);
    GroupBox3 = place(new QGroupBox(tr("Protocol"), this), "GroupBox3", {20, 81, 450, 55});
    rdoGarmin = place(new QRadioButton(tr("Garmin"), GroupBox3), "rdoGarmin", {87, 106, 112, 20}, true);
    rdoGPX = place(new QRadioButton(tr("GPX"), GroupBox3), "rdoGPX", {211, 106, 80, 20}, true);
    rdoGPX->setToolTip(tr("Only select this if you have a StreetPilot and Garmin does not work"));
    rdoMagellan = place(new QRadioButton(tr("Magellan"), GroupBox3), "rdoMagellan", {321, 106, 80, 20}, true);

    btnOk->setDefault(true);
    btnCancel->setAutoDefault(false);

    connect(btnOk, &QPushButton::clicked, this, &GPSrImport::btnOk_Action);
    connect(btnCancel, &QPushButton::clicked, this, &GPSrImport::btnCancel_Action);
    // USB and Serial share a group box, so choosing one toggles the other; either slot then gives
    // the combo the same state.
    connect(rdoSerial, &QRadioButton::toggled, this, &GPSrImport::rdoSerial_Action);
    connect(rdoUSB, &QRadioButton::toggled, this, &GPSrImport::rdoUSB_Action);

    // Open runs inside the constructor, so each newly built window starts from the saved
    // connection and protocol.
    Open();
}

GPSrImport *GPSrImport::instance() { return WindowAccessor::instance<GPSrImport>(); }

void GPSrImport::Open()
{
    ExportChoices::fillConnection(rdoUSB, rdoSerial, popSerialPort);
    ExportChoices::chooseProtocol(rdoGarmin, rdoGPX, rdoMagellan);
}

// OK does not close the window, because importGPS still has to read its controls; importGPS closes
// it once it has read them.
void GPSrImport::btnOk_Action() { ImportManager::importGPS(); }

void GPSrImport::btnCancel_Action() { close(); }

// Escape closes the window the same way Cancel does.
void GPSrImport::reject() { btnCancel_Action(); }

// Serial checked turns the port combo on; Serial unchecked turns it off.
void GPSrImport::rdoSerial_Action() { popSerialPort->setEnabled(rdoSerial->isChecked()); }

// USB checked turns the port combo off, and unchecking USB turns it on, which matches the Serial
// slot when the other button is chosen.
void GPSrImport::rdoUSB_Action() { popSerialPort->setEnabled(!rdoUSB->isChecked()); }

// The close box closes the window (the framework's dialog would take it as a
// rejection and ask the window to close a second time).
void GPSrImport::closeEvent(QCloseEvent *event) { QWidget::closeEvent(event); }
