#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;

// Tells the user that a newer build exists (the beta update check). The
// caller sets newBuild and shows it modally.
class UpdateBetaAvailableWindow : public QDialog {
    Q_OBJECT
public:
    explicit UpdateBetaAvailableWindow(QWidget *parent = nullptr);

    int exec() override;

    QString newBuild = QStringLiteral("9999");

    QLabel *ImageWell1;
    QLabel *StaticText1;
    QLabel *txtCurrent;
    QLabel *txtLatest;
    QPushButton *btnVisitTV;
    QCheckBox *chkCheckForBetaBuilds;
    QCheckBox *chkNoRemind;
    QPushButton *btnOK;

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
