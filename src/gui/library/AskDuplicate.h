#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The question an import asks when caches of the file are already in the
// library. The answer holds for the rest of the import run.
// One instance at most (WindowAccessor::instance<AskDuplicate>()); it is only
// hidden after an answer, so Response lives on between questions.
class AskDuplicate : public QDialog {
    Q_OBJECT
public:
    enum Answer { NotAsked = -1, CancelImport = 0, AddWithNewName = 1, SkipDuplicates = 2, ReplaceExisting = 3 };

    explicit AskDuplicate(QWidget *parent = nullptr);

    // -1 not asked in this run, 0 Cancel, 1 Add with a new name, 2 Skip, 3 Replace.
    int Response = NotAsked;

    QLabel *StaticText1;     // "Some cache names already exist in your database."
    QLabel *lblKnown;        // how many of the file's caches the library holds already
    QPushButton *Skip;       // "Skip Duplicate Caches"
    QPushButton *Overwrite;  // "Replace Existing Caches" (Return: the answer that cannot double the library)
    QPushButton *Add;        // "Add Caches with new Name"
    QPushButton *Cancel;     // "Cancel" (Escape)

    // The live instance, made on first use.
    static AskDuplicate *instance();
    // The line under the question: "12 of the 500 caches in x.gpx are in the library already."
    void setKnown(const QString &text);

public slots:
    void Skip_Action();
    void Overwrite_Action();
    void Add_Action();
    void Cancel_Action();

protected:
    void reject() override;   // Escape answers Cancel
    void closeEvent(QCloseEvent *event) override;
};
