#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

// "Description View": one long text (a description, a hint) in a large
// resizable window. Callers take it with WindowAccessor::instance<BigWindow>(),
// set BigField's text, then show() and raise() it. Edits in the field go
// nowhere. "Close" (or the close box) destroys the window; the next use makes
// a new one at 635 x 275.
class BigWindow : public QWidget {
    Q_OBJECT
public:
    explicit BigWindow(QWidget *parent = nullptr);

    QPlainTextEdit *BigField;
    QPushButton *PushButton1;   // "Close"

public slots:
    void PushButton1_Action();

protected:
    // Arranges the two controls for the window's current size.
    void MoveControls();
    void resizeEvent(QResizeEvent *event) override;
};
