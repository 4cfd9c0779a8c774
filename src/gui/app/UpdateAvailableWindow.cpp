#include "gui/app/UpdateAvailableWindow.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <cmath>

#include "core/platform/MakerSite.h"
#include "gui/platform/ModalShow.h"
#include "gui/platform/SystemOpen.h"
#include "gui/app/UpdateWindowParts.h"

UpdateAvailableWindow::UpdateAvailableWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("UpdateAvailableWindow"));
    setWindowTitle(tr("Update Available"));
    setFixedSize(473, 201);

    ImageWell1 = UpdateWindowParts::iconWell(this);
    StaticText1 = UpdateWindowParts::heading(this, tr("A New Version of Trovella is available!"));
    txtLatest = UpdateWindowParts::line(this, "txtLatest", Qt::AlignCenter, QRect(132, 46, 321, 20));
    btnVisitTV = UpdateWindowParts::visitButton(this, QRect(132, 78, 321, 33));
    connect(btnVisitTV, &QPushButton::clicked, this, &UpdateAvailableWindow::btnVisitTV_Action);

    chkNoRemind = UpdateWindowParts::checkBox(this, "chkNoRemind",
                                              tr("Don't remind me about this version again"), 129);
    btnOK = UpdateWindowParts::okButton(this, 161);
    connect(btnOK, &QPushButton::clicked, this, &UpdateAvailableWindow::btnOK_Action);

    Open();
}

QString UpdateAvailableWindow::visitCaption()
{
    return tr("Visit the Trovella Web Site");
}

QPoint UpdateAvailableWindow::centerPosition(const QSize &screen, const QSize &window)
{
    const double top = screen.height() / 2.0 - window.height() / 2.0 - 20.0;
    const double left = screen.width() / 2.0 - window.width() / 2.0;
    return QPoint(int(std::floor(left)), int(std::floor(top)));
}

void UpdateAvailableWindow::centerWindow() { UpdateWindowParts::centerOnScreen(this); }

void UpdateAvailableWindow::Open()
{
    centerWindow();
}

void UpdateAvailableWindow::Activate()
{
    txtLatest->setText(tr("v%1 is the latest.").arg(newVersion));
}

void UpdateAvailableWindow::showEvent(QShowEvent *event)
{
    Activate();
    QDialog::showEvent(event);
}

void UpdateAvailableWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Activate();
    QDialog::changeEvent(event);
}

int UpdateAvailableWindow::exec()
{
    return ModalShow::exec(this);
}

void UpdateAvailableWindow::btnOK_Action()
{
    UpdateWindowParts::rememberBuild(chkNoRemind, newBuild);
    close();
}

void UpdateAvailableWindow::btnVisitTV_Action()
{
    UpdateWindowParts::rememberBuild(chkNoRemind, newBuild);
    SystemOpen::openUrl(MakerSite::webUrl(QStringLiteral("/downloads/")));
    close();
}
