#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

// The cache-list picker: one pop-up of list names ("All" and the plain lists,
// filled by the main window). Each showing opens at the mouse pointer with the
// list selected in the library pane chosen. OK and Cancel only hide it; after a
// Cancel the pop-up's index is -1. One instance at most:
// WindowAccessor::instance<frmSelectPlaylist>() (or frmSelectPlaylist::instance()).
class frmSelectPlaylist : public QDialog {
    Q_OBJECT
public:
    explicit frmSelectPlaylist(QWidget *parent = nullptr);

    QLabel *StaticText1;        // "Select List:"
    QPushButton *btnOK;         // default button
    QPushButton *btnCancel;     // Escape
    QComboBox *cboSelectList;   // the lists to choose from

    static frmSelectPlaylist *instance();

    // The list the next showing chooses in place of the pane's (empty: the pane's).
    QString preset;

public slots:
    void btnOK_Action();
    void btnCancel_Action();

protected:
    void Activate();
    void showEvent(QShowEvent *event) override;
    void reject() override;   // Escape answers Cancel
    void closeEvent(QCloseEvent *event) override;
};
