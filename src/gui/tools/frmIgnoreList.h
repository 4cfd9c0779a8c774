#pragma once

#include <QWidget>
#include <vector>

#include "core/library/IgnoreList.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "Ignore List": the caches no import adds or refreshes, each with its name
// and when it was listed. Remove takes the selected ones off, Add Selected
// Caches lists the caches selected in the main window, Add lists the codes
// typed; each is one step of Undo, and the list follows Undo and Redo.
// Taken with WindowAccessor::instance<frmIgnoreList>().
class frmIgnoreList : public QWidget {
    Q_OBJECT
public:
    explicit frmIgnoreList(QWidget *parent = nullptr);

    // ---- controls (objectName = member name)
    QTableWidget *tblIgnored;   // code, name, added
    QLineEdit *txtCodes;        // codes to add, separated by commas or blanks
    QPushButton *btnAdd;
    QPushButton *btnAddSelected;
    QPushButton *btnRemove;
    QPushButton *btnClose;
    QLabel *lblCount;

    // The rows made again from the library shown.
    void refresh();

public slots:
    void btnAdd_Action();
    void btnAddSelected_Action();
    void btnRemove_Action();
    void btnClose_Action();

private:
    void followHistory();
    std::vector<IgnoreList::Entry> m_entries;
};
