#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QString>

#include "core/database/Dictionary.h"

class QAbstractItemDelegate;
class QCheckBox;
class QLabel;
class QPainter;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class UtilityButton;

// The database chooser: the cache databases of the database folder with the
// default (opened at start-up) and the active (open) one marked; creates,
// renames, deletes and selects databases. One instance at most, reached through
// instance(); Select and Cancel hide it, its close box destroys it.
class frmSelectDB : public QDialog {
    Q_OBJECT
public:
    static frmSelectDB *instance();
    static bool exists();

    explicit frmSelectDB(QWidget *parent = nullptr);
    ~frmSelectDB() override;

    // ---- properties
    Dictionary<int, QString> dbNameList;   // row r shows the r-th entry
    QString Mode = QStringLiteral("None");  // "NewDB" or "Change" while a name is edited
    int chgName = -1;                       // row to select again at the next paint, -1 for none
    bool chosen = false;                    // Select chose a database (its opener clears it first)

    // ---- controls (objectName = member name)
    QTreeWidget *lstDatabases = nullptr;    // columns: (hidden), "Default", "Database", "Active"
    QCheckBox *chkAskStartup = nullptr;
    QLabel *lblStartup = nullptr;           // which library opens at start-up
    QPushButton *btnSelect = nullptr;
    QPushButton *btnCancel = nullptr;
    UtilityButton *btnDeleteDB = nullptr;
    UtilityButton *btnAddDB = nullptr;

    // ---- list events (true: the key or click is consumed)
    bool lstDatabases_CellKeyDown(int row, int column, const QString &key);
    void lstDatabases_CellLostFocus(int row, int column);
    bool lstDatabases_CellTextPaint(QPainter &g, int row, int column, int x, int y);
    void lstDatabases_DoubleClick();
    bool lstDatabases_CellClick(int row, int column, int x, int y);

    // ---- window events
    void Activate();
    void Open();

    // ---- methods
    void initTheseDBNames();
    void fillDbListBox();
    void createNewDb(const QString &name);
    void changeDbName(int row, const QString &newName);
    void updateActiveDB();
    int checkForDefaultDbCheckBox();
    void highlightActiveOrDefault();
    // The Default column's check box of the row was clicked (by the user, on
    // the box itself): it is the one checked; Select makes it the library that
    // opens at start-up, which the window shows under the list.
    void defaultChecked(int row);
    void showStartupLibrary();

    // The field in which a name is being typed, null when none is.
    QLineEdit *nameEditor() const { return m_editor.data(); }
    // The row selected in the list, -1 for none.
    int selectedRow() const;
    // Whether a database name may be used: not empty, at most 50 characters,
    // none of ' . : / and no control characters.
    static bool isValidName(const QString &name);

public slots:
    void chkAskStartup_Action();
    void btnSelect_Action();
    void btnCancel_Action();
    void btnDeleteDB_Action();
    void btnAddDB_Action();
    void reject() override;   // Escape: the cancel button, also while it is hidden

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void editName(int row);
    void editorClosed(QWidget *editor, int hint);
    bool isOpenDatabase(const QString &name) const;
    int rowCount() const;
    QTreeWidgetItem *rowItem(int row) const;
    QTreeWidgetItem *addListRow();

    int m_editRow = -1;
    bool m_filling = false;   // the window itself sets the check boxes
    QPointer<QLineEdit> m_editor;
};
