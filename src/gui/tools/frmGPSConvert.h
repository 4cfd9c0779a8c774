#pragma once

#include <QDialog>

#include <initializer_list>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Coordinate Converter": one latitude or longitude at a time between degrees
// and decimal minutes ("GPS Coords"), whole degrees, minutes and seconds
// ("DD : MM : SS") and decimal degrees. Values are plain signed numbers; a
// coordinate written out ("N 47° 23.500") is also read.
// Taken with WindowAccessor::instance<frmGPSConvert>() and shown non-modally.
// A caller may set initDec (decimal degrees) before showing the window: its
// next activation converts it into all three groups and sets it back to 0.
class frmGPSConvert : public QDialog {
    Q_OBJECT
public:
    explicit frmGPSConvert(QWidget *parent = nullptr);

    // A coordinate to show converted at the next activation; 0: nothing.
    double initDec = 0;

    // Shows the window, brings it to the front and activates it.
    void Show();

    // ---- controls (objectName = member name)
    QGroupBox *grpGPS;
    QLabel *StaticText5;
    QLineEdit *txtGPSDeg;
    QLabel *StaticText6;
    QLineEdit *txtGPSMin;
    QPushButton *btnGPSclear;
    QPushButton *btnGPSConvert;
    QGroupBox *grpDD;
    QLabel *StaticText7;
    QLabel *StaticText8;
    QLabel *StaticText9;
    QLineEdit *txtDD;
    QLineEdit *txtMM;
    QLineEdit *txtSS;
    QPushButton *btnDDclear;
    QPushButton *btnDDConvert;
    QGroupBox *grpDecDeg;
    QLabel *StaticText4;
    QLineEdit *txtDecDegs;
    QPushButton *btnDECclear;
    QPushButton *btnConvertDecDegs;
    QPushButton *btnClearAll;
    QPushButton *btnCancel;

public slots:
    void btnGPSConvert_Action();
    void btnGPSclear_Action();
    void btnClearAll_Action();
    void btnConvertDecDegs_Action();
    void btnDECclear_Action();
    void btnDDConvert_Action();
    void btnDDclear_Action();
    void btnCancel_Action();
    // Runs whenever the window becomes the active window (and when it is shown).
    void Event_Activate();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void reject() override;   // the cancel key presses the cancel button
    void closeEvent(QCloseEvent *event) override;

private:
    // Fills the "DD : MM : SS" and "GPS Coords" groups from decimal degrees.
    void convertDecimal(double decimal);
    // A whole coordinate typed into a group (a hemisphere letter, marks, a
    // decimal comma, degrees and minutes in one field) is read and fills
    // every group, or is refused with its message; false when the group holds
    // plain numbers, which its Convert button converts as they are.
    bool convertWhole(std::initializer_list<QLineEdit *> group);
};
