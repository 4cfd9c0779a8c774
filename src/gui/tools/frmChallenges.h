#pragma once

#include <QString>
#include <QWidget>
#include <map>
#include <optional>

#include "core/challenges/Challenges.h"
#include "workspace/ChallengeCommands.h"

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;

// "Challenges": the challenge caches of the shown library (Mystery caches with
// the challenge attribute or "Challenge" in their name, and every cache given
// a rule), each with its rule (the one kept, else the one its listing's words
// suggest) and its last verdict. The family chooser and its parameters
// confirm or change the selected cache's rule (an edit, undone by Undo);
// Check All checks every rule over the user's finds and keeps the verdicts;
// the selected check's finds that count are listed, and a button makes the
// list of the caches not yet found that would close the gap and shows it in
// the main window. Taken with WindowAccessor::instance<frmChallenges>().
class frmChallenges : public QWidget {
    Q_OBJECT
public:
    explicit frmChallenges(QWidget *parent = nullptr);

    // ---- controls (objectName = member name)
    QTableWidget *tblChallenges;   // code, name, rule, verdict, missing
    QComboBox *popFamily;
    QSpinBox *numCount;            // N
    QLineEdit *txtType;            // finds of a type: the type
    QComboBox *popRegion;          // countries or states
    QLineEdit *txtNames;           // the countries or states listed (comma separated; empty: N distinct)
    QSpinBox *numFromYear, *numToYear;   // months placed: a year range (From 0: N months)
    QDateEdit *dateBefore;
    QSpinBox *numAttribute;        // 0: N distinct attributes
    QDoubleSpinBox *numKm;
    QPushButton *btnKeepRule;
    QPushButton *btnRemoveRule;
    QPushButton *btnCheckAll;
    QPushButton *btnGapList;
    QPushButton *btnClose;
    QLabel *lblResult;             // the selected cache's verdict and what is missing
    QListWidget *lstEvidence;      // the finds that count, in order

    // The rows made again from the library, the selection kept.
    void refresh();
    // The list the last gap button made ("Challenge GC1234"); empty before one.
    QString lastGapList() const { return m_lastGapList; }
    // The code of the selected row; empty when none.
    QString selectedCode() const;

public slots:
    void tblChallenges_SelectionChanged();
    void popFamily_Change();
    void btnKeepRule_Action();
    void btnRemoveRule_Action();
    void btnCheckAll_Action();
    void btnGapList_Action();
    void btnClose_Action();

private:
    void createRuleFields();
    void layOut();   // the table above, the rule and its verdict side by side, the buttons below
    // The selected cache's rule set (or taken away) and the rows made again.
    void setRule(const std::optional<Challenges::Rule> &rule);
    void showRule(const Challenges::Rule &rule);
    Challenges::Rule chosenRule() const;
    void showResult();
    QString ruleText(const Challenges::Rule &rule) const;
    QString verdictText(Challenges::Verdict verdict) const;
    QString missingText(const QString &stored) const;

    QFormLayout *m_form = nullptr;   // the parameters, each row shown for the families that take it
    std::vector<ChallengeCommands::Challenge> m_rows;
    std::map<QString, Challenges::Result> m_results;   // of the last Check All, by code
    QString m_lastGapList;
};
