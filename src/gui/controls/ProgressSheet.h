#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// The sheet that long work shows on the main window: a bold line naming the
// operation (txtProcess), a status line (txtChanging), a bar from 0 to 100
// (MainBar) and a Cancel button. The work writes its tag into `owner`.
//
// One instance at most: WindowAccessor::instance<ProgressSheet>(). It is only
// hidden between uses, so its texts and bar live on.
//
// The owner's protocol:
//   1. sheet->owner = "parseGPX"; sheet->txtProcess->setText("Importing Caches");
//      sheet->ShowWithin(mainWindow);
//   2. sheet->UpdateProgress("", percent) as the work advances;
//   3. sheet->UpdateProgress("", 0); sheet->hide();
//
// Cancel: when `owner` is a tag with a cancel handler (the import registers one
// for "parseGPX", compared without regard to case, which kills the import job
// and resets the duplicate answer), the handler runs and the sheet hides. In
// every case `owner` is cleared afterwards; for any other owner nothing else
// happens and the sheet stays up.
class ProgressSheet : public QDialog {
    Q_OBJECT
public:
    explicit ProgressSheet(QWidget *parent = nullptr);

    QLabel *txtProcess;        // "Importing File"; the import sets "Importing Caches"
    QLabel *txtChanging;       // "Please Wait"; the status line
    QProgressBar *MainBar;     // 0..100
    QLabel *txtWaypoint;       // empty, never changed
    QPushButton *Cancel;       // the window's cancel button (Escape)

    QString owner;             // the tag of the work using the sheet

    // Status line and bar; the percent is clamped to 0..100.
    void UpdateProgress(const QString &text, int percent);
    // Shows the sheet attached to parent (window-modal on it).
    void ShowWithin(QWidget *parent);

    // The owner tag of the import.
    static inline const QString ImportOwner = QStringLiteral("parseGPX");
    // Registers what Cancel does for an owner tag (compared without regard to case);
    // an empty handler removes it. The import registers one for ImportOwner.
    static void setCancelHandler(const QString &ownerTag, std::function<void()> handler);

public slots:
    void Cancel_Action();

protected:
    void Activate();           // Cancel is enabled exactly when owner is not empty
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;    // Escape presses Cancel
};
