#pragma once

#include <QDialog>

class QLabel;

// The wait window of the GPS transfers: a plain box without title bar saying
// "Transfer In Progress". No code of its own: callers take it with
// WindowAccessor::instance<TempTrans>(), show() it before the work and hide() it
// afterwards; it is never closed.
class TempTrans : public QDialog {
    Q_OBJECT
public:
    explicit TempTrans(QWidget *parent = nullptr);

    QLabel *StaticText1;   // "Transfer In Progress"
    QLabel *StaticText3;   // "Please Wait"
    QLabel *StaticText2;   // "This May Take A Few Minutes"
};
