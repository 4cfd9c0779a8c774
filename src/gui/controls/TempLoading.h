#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

// The wait window of a folder import ("Importing File", "Please Wait"). No code
// of its own and no close box: callers take it with
// WindowAccessor::instance<TempLoading>(), show() it unless isVisible(), and hide()
// it afterwards; it is never closed.
class TempLoading : public QDialog {
    Q_OBJECT
public:
    explicit TempLoading(QWidget *parent = nullptr);

    QLabel *StaticText1;          // "Importing File"
    QLabel *StaticText3;          // "Please Wait"
    QProgressBar *ProgressBar1;   // stays at 0
    QLabel *txtWaypoint;          // stays empty
    QLabel *txtHTML;              // "HTML", stays hidden
};
