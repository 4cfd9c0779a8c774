#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// The about window: the product, the running version and build, the version of
// the gpsbabel program in use (asked from the program each time the window is
// made), the home page and the legal notice. Escape closes it.
class AboutTrovella : public QDialog {
    Q_OBJECT
public:
    explicit AboutTrovella(QWidget *parent = nullptr);

    QWidget *RoundRectangle1;
    QFrame *Rectangle1;
    QFrame *Rectangle2;
    QFrame *Rectangle3;
    QFrame *Rectangle4;
    QLabel *Canvas1;
    QLabel *StaticText1;
    QLabel *lblVersion12;
    QLabel *lblVersion;
    QLabel *lblBabel;
    QLabel *lblVersion1;
    QLabel *lblVersion11;
    QPushButton *btnClose;

public slots:
    void btnClose_Action();

protected:
    void Open();
    bool eventFilter(QObject *watched, QEvent *event) override;
};
