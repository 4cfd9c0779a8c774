#pragma once

#include <QDialog>
#include <QPoint>
#include <QSize>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;

// Tells the user that a newer release exists (the release update check).
// The caller sets newVersion and newBuild and shows it modally.
class UpdateAvailableWindow : public QDialog {
    Q_OBJECT
public:
    explicit UpdateAvailableWindow(QWidget *parent = nullptr);

    int exec() override;

    QString newVersion = QStringLiteral("0.0");
    QString newBuild = QStringLiteral("9999");

    QLabel *ImageWell1;
    QLabel *StaticText1;
    QLabel *txtLatest;
    QPushButton *btnVisitTV;
    QCheckBox *chkNoRemind;
    QPushButton *btnOK;

    // Where a window of this size stands on a screen of that size: centred
    // across, 20 pixels above the middle; half pixels are cut off.
    static QPoint centerPosition(const QSize &screen, const QSize &window);
    static QString visitCaption();

public slots:
    void btnVisitTV_Action();
    void btnOK_Action();

protected:
    void Open();
    void Activate();
    void centerWindow();
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
};
