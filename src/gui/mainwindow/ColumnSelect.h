#pragma once

#include <QDialog>

class CacheListBox;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// "Select Displayed Columns": which columns of the main window's cache list are
// shown (a column of width 0 is hidden) and whether distances are in miles or
// kilometres. Keeps no data of its own: every activation reads the widths of
// the cache list keeps (CacheListBox::keptWidths), the catalogue's headings and
// Preferences::settings().prefDisplayUnits; Apply and OK write them back, give the cache
// list its widths and refresh the list shown. Not modal. OK and Cancel hide the
// window; its close box destroys it. One instance at most: instance().
class ColumnSelect : public QDialog {
    Q_OBJECT
public:
    static ColumnSelect *instance();

    explicit ColumnSelect(QWidget *parent = nullptr);

    // ---- controls (objectName = member name)
    QTreeWidget *CoList;          // per column: a check (shown) and the heading
    QPushButton *btnCancel;
    QPushButton *btnOk;
    QPushButton *btnDefaultSetup;
    QPushButton *btnSelectAll;
    QPushButton *btnClearAll;
    QPushButton *btnMoveUp;       // never shown
    QPushButton *btnMoveDown;     // never shown
    QPushButton *btnApply;
    QPushButton *btnTodayLayout;      // "Today's Columns": shows that layout at once
    QPushButton *btnOriginalLayout;   // "Original Columns"
    QCheckBox *chkSepDesc;
    QRadioButton *rdoMiles;
    QRadioButton *rdoKilo;
    QLabel *StaticText1;

    // Row r stands for column r of the cache list.
    bool rowChecked(int row) const;
    void setRowChecked(int row, bool on);
    QString rowHeading(int row) const;
    int rowCount() const;

    // Writes the checked columns and the unit, and refreshes the cache list.
    void Apply();
    // Rebuilds the rows, the unit and the check box from the current settings.
    void Event_Activate();

public slots:
    void btnCancel_Action();
    void btnOk_Action();
    void btnDefaultSetup_Action();
    void btnSelectAll_Action();
    void btnClearAll_Action();
    void btnMoveUp_Action();
    void btnApply_Action();
    void btnTodayLayout_Action();
    void btnOriginalLayout_Action();
    void chkSepDesc_Action();
    void rdoMiles_Action();
    void rdoKilo_Action();

protected:
    // The default set of shown columns, chosen for speed.
    void setDefault();
    // A row for each user column the list has, after the catalogue's.
    void addUserColumnRows(CacheListBox *list);

    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void reject() override;   // Escape answers Cancel
};
