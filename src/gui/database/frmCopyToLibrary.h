#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;

// Asks which library the selected caches are copied to: the libraries of the
// database folder other than the open one, or a library file chosen with a
// file dialog (Other File...). Copy and Cancel hide it; chosenPath then holds
// the file chosen, empty after Cancel. One instance at most:
// WindowAccessor::instance<frmCopyToLibrary>().
class frmCopyToLibrary : public QDialog {
    Q_OBJECT
public:
    explicit frmCopyToLibrary(QWidget *parent = nullptr);

    QLabel *lblPrompt = nullptr;           // "Copy the selected caches to:"
    QListWidget *lstLibraries = nullptr;   // the other libraries of the database folder, by name
    QPushButton *btnOtherFile = nullptr;   // a library file elsewhere, through a file dialog
    QPushButton *btnCopy = nullptr;        // default button
    QPushButton *btnCancel = nullptr;      // Escape

    // The library file chosen by the last showing; empty after Cancel.
    QString chosenPath;

    // Fills the list afresh from the database folder (the open library left out).
    void fillLibraries();

public slots:
    void btnCopy_Action();
    void btnCancel_Action();
    void btnOtherFile_Action();
    void lstLibraries_DoubleClick();

protected:
    void reject() override;   // Escape answers Cancel
};
