#pragma once

#include <QString>
#include <QWidget>
#include <optional>

#include "workspace/TourCommands.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// "Plan Tour": the day through the caches of the list the main window shows
// (all of them, the selected ones, or those within a circle).
// A start (empty: home; a position or a cache's code), an end (empty: back to
// the start; "free"; a position or a code), the hours there are (0: no limit)
// and the walking speed; Plan shows the tour (each cache with the leg to it,
// its bearing and the time of arrival) and what was left out, and Apply keeps
// the tour as the list's order (Undo takes it back); Save Day Sheet writes
// the plan as a page to print (TourSheet). Taken with
// WindowAccessor::instance<frmPlanTour>().
class frmPlanTour : public QWidget {
    Q_OBJECT
public:
    explicit frmPlanTour(QWidget *parent = nullptr);

    // ---- controls (objectName = member name)
    QLabel *lblList;
    QComboBox *cboCaches;        // the list shown, the selected caches, or those within a circle
    QLineEdit *txtCentre;        // the circle's centre (empty: home)
    QDoubleSpinBox *numRadius;   // its radius in km
    QLineEdit *txtFrom;
    QComboBox *cboParking;       // the parkings of the caches planned: the one chosen becomes the start
    QLineEdit *txtTo;
    QDoubleSpinBox *numHours;
    QDoubleSpinBox *numSpeed;
    QDoubleSpinBox *numDetour;
    QCheckBox *chkDrive;         // driven between parkings, walked from each
    QDoubleSpinBox *numDriveSpeed;
    QPushButton *btnPlan;
    QTableWidget *tblTour;       // number, code, name, leg, bearing, arrival, minutes (editable), by (drive or walk)
    QLabel *lblSummary;
    QListWidget *lstLeftOut;
    QPushButton *btnApply;
    QPushButton *btnSheet;       // the day sheet saved as a page to print
    QPushButton *btnClose;

    // The list planned for: the main window's.
    QString listName() const;
    const std::optional<TourCommands::Plan> &plan() const { return m_plan; }

public slots:
    void btnPlan_Action();
    void btnApply_Action();
    void btnSheet_Action();
    void btnClose_Action();
    void cboParking_Action(int index);
    void tblTour_Edited(QTableWidgetItem *item);

private:
    TourCommands::Request request(QString *problem) const;
    void fillParkings(const TourCommands::Request &r);
    void showPlan();
    void showLegs();
    void layOut();

    std::optional<TourCommands::Plan> m_plan;
};
