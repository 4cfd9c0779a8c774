#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The window a user sees on the first run: the product, its version and the
// terms of use. Only its Close button dismisses it; Return and Escape do not.
class WelcomeSheet : public QDialog {
    Q_OBJECT
public:
    // Shows the single welcome window modally and returns when it is dismissed
    // (the first-run step of loading the preferences).
    static void showFirstRun();

    explicit WelcomeSheet(QWidget *parent = nullptr);

    // Modal showing; answered by script when message boxes are scripted.
    int exec() override;

    QLabel *StaticText1;
    QLabel *StaticText2;
    QLabel *StaticText3;
    QPlainTextEdit *EditField1;
    QPushButton *PushButton1;

    static QString welcomeText();

public slots:
    void PushButton1_Action();
    void reject() override;

protected:
    void Open();
    void keyPressEvent(QKeyEvent *event) override;
};
