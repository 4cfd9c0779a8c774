#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The terms of use of the map feature, shown modally by the consent gate
// (MapView::ConsentGate) until the user accepts them. "I Agree" stores the
// consent in Preferences::settings().prefAgreeMapTerms; "I Do Not Agree" (also the Escape
// key) closes the map window as well. Every way out closes the window, so each
// showing gets a fresh one.
class MapTerms : public QDialog {
    Q_OBJECT
public:
    static MapTerms *instance();
    static bool exists();

    explicit MapTerms(QWidget *parent = nullptr);

    // The terms shown in EditField1.
    static QString termsText();

    QLabel *StaticText2 = nullptr;
    QLabel *StaticText1 = nullptr;
    QPlainTextEdit *EditField1 = nullptr;
    QPushButton *PushButton2 = nullptr;   // "I Agree"
    QPushButton *PushButton1 = nullptr;   // "I Do Not Agree", the cancel button

public slots:
    void PushButton2_Action();
    void PushButton1_Action();

protected:
    void keyPressEvent(QKeyEvent *e) override;
};
