#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "GPS Distance Calculator": the distance between two caches of the main
// window's cache list, or two typed positions (shown in decimal degrees), in
// the display unit. Reads the cache list and the database, writes nothing.
// Taken with WindowAccessor::instance<frmDistCalc>(); making it runs Open.
class frmDistCalc : public QDialog {
    Q_OBJECT
public:
    explicit frmDistCalc(QWidget *parent = nullptr);

    // The position the From fields start with (decimal degrees).
    static constexpr double kSampleFromLat = 35.0844;
    static constexpr double kSampleFromLong = -106.6504;

    // ---- controls (objectName = member name)
    QGroupBox *GroupBox1;
    QLabel *StaticText1;
    QLabel *StaticText2;
    QLineEdit *txtFromLat;
    QLineEdit *txtFromLong;
    QComboBox *cboFrom;
    QGroupBox *GroupBox2;
    QLabel *StaticText3;
    QLabel *StaticText4;
    QLineEdit *txtToLat;
    QLineEdit *txtToLong;
    QComboBox *cboTo;
    QLineEdit *txtDistance;
    QLabel *StaticText5;
    QPushButton *btnCalculate;
    QLabel *txtUnits;
    QPushButton *btnClose;

public slots:
    void cboFrom_Change();
    void cboTo_Change();
    void btnCalculate_Action();
    void btnClose_Action();

protected:
    void Event_Open();
    // Refills both pop-ups with the codes of the main window's cache list.
    void populateCombos();
    // Looks the cache up and fills the "From" or "To" fields, then calculates.
    void GetCoords(const QString &code, const QString &which);
    // The distance of the four fields into txtDistance (when none is empty).
    // A position typed in any form is read (a whole one in a latitude field
    // fills both of its fields); one that cannot be read changes nothing and
    // its message is returned.
    QString calculate();

    void reject() override;   // the cancel key presses the cancel button
    void closeEvent(QCloseEvent *event) override;
};
