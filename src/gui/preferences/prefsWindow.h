#pragma once

#include <QDialog>
#include <QRect>
#include <QStringList>
#include <utility>
#include <vector>

#include "settings/Preferences.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

// The preferences sheet: home coordinates, geocaching name, GPS interface,
// serial port and protocol, update-check options. It exists at most once
// (WindowAccessor::instance<prefsWindow>()), fills its controls from the
// settings when it is made, and is destroyed when it closes.
class prefsWindow : public QDialog {
    Q_OBJECT
public:
    explicit prefsWindow(QWidget *parent = nullptr);

    // The one sheet, made (and filled from the settings) on first use.
    static prefsWindow *instance();
    // Shows the sheet document-modal over `owner` (the main window).
    void showWithin(QWidget *owner);

    // The serial device files of `devFolder` (ttyUSB*, ttyACM*, ttyS*), as full
    // paths, each kind in number order.
    static QStringList listSerialPorts(const QString &devFolder = QStringLiteral("/dev"));

    // What the controls hold now, for Preferences::ApplyPrefs (a whole
    // position typed into one home field is first shown in both).
    Preferences::SheetValues sheetValues();

    // ---- controls (objectName = member name)
    QTabWidget *TabPanel2 = nullptr;
    QLabel *StaticText1 = nullptr;
    QLabel *StaticText2 = nullptr;
    QLabel *StaticText4 = nullptr;
    QLineEdit *txtHomeLat = nullptr;
    QLabel *StaticText12 = nullptr;
    QLineEdit *txtHomeLon = nullptr;
    QLabel *StaticText13 = nullptr;
    QLineEdit *txtOwnerName = nullptr;
    QLabel *lblFinderId = nullptr;
    // The user's member number, as the site gives it for a log's finder.
    QLineEdit *txtFinderId = nullptr;
    QGroupBox *grpInterface = nullptr;
    QRadioButton *InterfaceNone = nullptr;
    QRadioButton *InterfaceUSB = nullptr;
    QRadioButton *InterfaceSerial = nullptr;
    QGroupBox *grpSerialPort = nullptr;
    QComboBox *SerialSelect = nullptr;
    QLabel *lblLanguage = nullptr;
    QComboBox *LanguageSelect = nullptr;
    QLabel *lblLanguageNote = nullptr;
    // The exchange with the user's other machines: the folder they meet in and this machine's name there.
    QLabel *lblExchangeFolder = nullptr;
    QLineEdit *txtExchangeFolder = nullptr;
    QPushButton *btnExchangeFolder = nullptr;
    QLabel *lblMachineName = nullptr;
    QLineEdit *txtMachineName = nullptr;
    QLabel *lblExchangeNote = nullptr;
    // The listing's images: fetched when a cache is shown, asked once, or never without a click.
    QLabel *lblImages = nullptr;
    QRadioButton *rdoImagesShown = nullptr;
    QRadioButton *rdoImagesAsk = nullptr;
    QRadioButton *rdoImagesNever = nullptr;
    QLabel *lblImagesNote = nullptr;
    QGroupBox *GroupBox3 = nullptr;
    QRadioButton *rdoGarmin = nullptr;
    QRadioButton *rdoGPX = nullptr;
    QRadioButton *rdoMagellan = nullptr;
    QCheckBox *chk4Update = nullptr;
    QCheckBox *chk4BetaUpdate = nullptr;
    QPushButton *btnPrefOK = nullptr;
    QPushButton *btnPrefApply = nullptr;
    QPushButton *btnPrefCancel = nullptr;

    // Where the serial ports are listed from when the sheet opens (tests point it
    // at a folder of their own).
    static QString serialDeviceFolder;

public slots:
    void InterfaceNone_Action();
    void InterfaceSerial_Action();
    void InterfaceUSB_Action();
    void btnPrefOK_Action();
    void btnPrefApply_Action();
    void btnPrefCancel_Action();
    void chk4Update_Open();
    void chk4Update_Action();
    // Choose... beside the exchange folder: the folder chooser.
    void btnExchangeFolder_Action();

protected:
    void Event_Open();
    void showEvent(QShowEvent *event) override;

private:
    // The sheet's values into the settings, and the library told of them; false
    // when the home coordinates were refused (Preferences::ApplyPrefs).
    bool apply();
    void createControls();
    void createExchangeControls(QWidget *tab);
    void createImagesControls(QWidget *tab);
    // Puts `w` at its design position, given in the sheet's coordinates.
    void place(QWidget *w, int left, int top, int width, int height);
    void placeControls();

    std::vector<std::pair<QWidget *, QRect>> m_design;
};
