#include "app/UpdateBetaAvailableWindow.h"

#include <QCheckBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "BuildInfo.h"
#include "app/MakerSite.h"
#include "controls/Pictures.h"
#include "app/ModalShow.h"
#include "app/SystemOpen.h"
#include "app/UpdateAvailableWindow.h"
#include "preferences/Preferences.h"

UpdateBetaAvailableWindow::UpdateBetaAvailableWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("UpdateBetaAvailableWindow"));
    setWindowTitle(QStringLiteral("Beta Update Available"));
    setFixedSize(473, 238);

    ImageWell1 = new QLabel(this);
    ImageWell1->setObjectName(QStringLiteral("ImageWell1"));
    ImageWell1->setGeometry(20, 14, 100, 97);
    ImageWell1->setAlignment(Qt::AlignCenter);
    if (QPixmap *icon = Pictures::smltrovellaicon())
        ImageWell1->setPixmap(*icon);

    StaticText1 = new QLabel(QStringLiteral("A New Build of Trovella is available!"), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    QFont heading = StaticText1->font();
    heading.setPixelSize(14);
    heading.setBold(true);
    StaticText1->setFont(heading);
    StaticText1->setAlignment(Qt::AlignCenter);
    StaticText1->setGeometry(132, 14, 321, 20);

    txtCurrent = new QLabel(this);
    txtCurrent->setObjectName(QStringLiteral("txtCurrent"));
    txtCurrent->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    txtCurrent->setGeometry(132, 39, 321, 20);

    txtLatest = new QLabel(this);
    txtLatest->setObjectName(QStringLiteral("txtLatest"));
    txtLatest->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    txtLatest->setGeometry(132, 63, 321, 20);

    btnVisitTV = new QPushButton(UpdateAvailableWindow::visitCaption(), this);
    btnVisitTV->setObjectName(QStringLiteral("btnVisitTV"));
    btnVisitTV->setAutoDefault(false);
    btnVisitTV->setGeometry(132, 95, 321, 33);
    connect(btnVisitTV, &QPushButton::clicked, this, &UpdateBetaAvailableWindow::btnVisitTV_Action);

    chkCheckForBetaBuilds = new QCheckBox(QStringLiteral("Check Beta and Stable Builds for Updates"), this);
    chkCheckForBetaBuilds->setObjectName(QStringLiteral("chkCheckForBetaBuilds"));
    chkCheckForBetaBuilds->setGeometry(20, 140, 433, 20);

    chkNoRemind = new QCheckBox(QStringLiteral("Don't remind me about this build again"), this);
    chkNoRemind->setObjectName(QStringLiteral("chkNoRemind"));
    chkNoRemind->setGeometry(20, 166, 433, 20);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setAutoDefault(false);
    btnOK->setDefault(false);
    btnOK->setGeometry(196, 198, 80, 20);
    connect(btnOK, &QPushButton::clicked, this, &UpdateBetaAvailableWindow::btnOK_Action);

    Open();
}

void UpdateBetaAvailableWindow::centerWindow()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    move(UpdateAvailableWindow::centerPosition(screen->geometry().size(), size()));
}

void UpdateBetaAvailableWindow::Open()
{
    centerWindow();
    chkCheckForBetaBuilds->setChecked(Preferences::prefAllowBetaUpdateCheck);
}

void UpdateBetaAvailableWindow::Activate()
{
    txtCurrent->setText(QStringLiteral("Current Build:  ") + QString::number(BuildInfo::buildNumber));
    txtLatest->setText(QStringLiteral("Latest Build:  ") + newBuild);
}

void UpdateBetaAvailableWindow::showEvent(QShowEvent *event)
{
    Activate();
    QDialog::showEvent(event);
}

void UpdateBetaAvailableWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Activate();
    QDialog::changeEvent(event);
}

int UpdateBetaAvailableWindow::exec()
{
    return ModalShow::exec(this);
}

void UpdateBetaAvailableWindow::btnOK_Action()
{
    if (chkNoRemind->isChecked())
        Preferences::prefBuildReminder = newBuild;
    Preferences::prefAllowBetaUpdateCheck = chkCheckForBetaBuilds->isChecked();
    close();
}

void UpdateBetaAvailableWindow::btnVisitTV_Action()
{
    if (chkNoRemind->isChecked())
        Preferences::prefBuildReminder = newBuild;
    SystemOpen::openUrl(MakerSite::webUrl(QStringLiteral("/latest-builds/")));
    close();
}
