#pragma once

#include <QString>
#include <QWidget>
#include <optional>

#include "workspace/TourCommands.h"

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

// "Plan Tour": the day through the caches of the list the main window shows.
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
    QLineEdit *txtFrom;
    QLineEdit *txtTo;
    QDoubleSpinBox *numHours;
    QDoubleSpinBox *numSpeed;
    QPushButton *btnPlan;
    QTableWidget *tblTour;       // number, code, name, leg, bearing, arrival, minutes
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

private:
    void showPlan();

    std::optional<TourCommands::Plan> m_plan;
};
