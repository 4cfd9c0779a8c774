#include "gui/app/UpdateBetaAvailableWindow.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>

#include "core/platform/BuildInfo.h"
#include "core/platform/MakerSite.h"
#include "gui/platform/ModalShow.h"
#include "gui/platform/SystemOpen.h"
#include "gui/app/UpdateWindowParts.h"
#include "settings/Preferences.h"

UpdateBetaAvailableWindow::UpdateBetaAvailableWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("UpdateBetaAvailableWindow"));
    setWindowTitle(tr("Beta Update Available"));
    setFixedSize(473, 238);

    ImageWell1 = UpdateWindowParts::iconWell(this);
    StaticText1 = UpdateWindowParts::heading(this, tr("A New Build of Trovella is available!"));
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    txtCurrent = UpdateWindowParts::line(this, "txtCurrent", left, QRect(132, 39, 321, 20));
    txtLatest = UpdateWindowParts::line(this, "txtLatest", left, QRect(132, 63, 321, 20));
    btnVisitTV = UpdateWindowParts::visitButton(this, QRect(132, 95, 321, 33));
    connect(btnVisitTV, &QPushButton::clicked, this, &UpdateBetaAvailableWindow::btnVisitTV_Action);

    chkCheckForBetaBuilds = UpdateWindowParts::checkBox(
        this, "chkCheckForBetaBuilds", tr("Check Beta and Stable Builds for Updates"), 140);
    chkNoRemind = UpdateWindowParts::checkBox(this, "chkNoRemind",
                                              tr("Don't remind me about this build again"), 166);
    btnOK = UpdateWindowParts::okButton(this, 198);
    connect(btnOK, &QPushButton::clicked, this, &UpdateBetaAvailableWindow::btnOK_Action);

    Open();
}

void UpdateBetaAvailableWindow::centerWindow() { UpdateWindowParts::centerOnScreen(this); }

void UpdateBetaAvailableWindow::Open()
{
    centerWindow();
    chkCheckForBetaBuilds->setChecked(Preferences::settings().prefAllowBetaUpdateCheck);
}

void UpdateBetaAvailableWindow::Activate()
{
    txtCurrent->setText(tr("Current Build:  %1").arg(BuildInfo::buildNumber));
    txtLatest->setText(tr("Latest Build:  %1").arg(newBuild));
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
    UpdateWindowParts::rememberBuild(chkNoRemind, newBuild);
    Preferences::settings().prefAllowBetaUpdateCheck = chkCheckForBetaBuilds->isChecked();
    close();
}

void UpdateBetaAvailableWindow::btnVisitTV_Action()
{
    UpdateWindowParts::rememberBuild(chkNoRemind, newBuild);
    SystemOpen::openUrl(MakerSite::webUrl(QStringLiteral("/latest-builds/")));
    close();
}
