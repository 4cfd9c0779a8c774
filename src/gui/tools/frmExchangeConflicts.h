#pragma once

#include <QWidget>
#include <vector>

#include "core/exchange/Exchange.h"

class QLabel;
class QPushButton;
class QTableWidget;

// "Exchange Conflicts": the corrections this machine and another set
// differently within a day. Each row keeps this machine's correction or
// takes the other's (one step of Undo each). Taken with
// WindowAccessor::instance<frmExchangeConflicts>().
class frmExchangeConflicts : public QWidget {
    Q_OBJECT
public:
    explicit frmExchangeConflicts(QWidget *parent = nullptr);

    // ---- controls (objectName = member name)
    QTableWidget *tblConflicts;   // cache, mine, theirs, machine
    QLabel *lblSummary;
    QPushButton *btnKeepMine;
    QPushButton *btnTakeTheirs;
    QPushButton *btnClose;

    const std::vector<Exchange::Conflict> &conflicts() const { return m_conflicts; }

public slots:
    // Reads the conflicts of the library shown again.
    void refresh();
    void btnKeepMine_Action();
    void btnTakeTheirs_Action();

private:
    void settleSelected(bool keepMine);

    std::vector<Exchange::Conflict> m_conflicts;
};
