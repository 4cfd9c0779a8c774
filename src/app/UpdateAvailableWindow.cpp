#include "app/UpdateAvailableWindow.h"

#include <QCheckBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <cmath>

#include "app/MakerSite.h"
#include "controls/Pictures.h"
#include "app/ModalShow.h"
#include "app/SystemOpen.h"
#include "preferences/Preferences.h"

UpdateAvailableWindow::UpdateAvailableWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("UpdateAvailableWindow"));
    setWindowTitle(QStringLiteral("Update Available"));
    setFixedSize(473, 201);

    ImageWell1 = new QLabel(this);
    ImageWell1->setObjectName(QStringLiteral("ImageWell1"));
    ImageWell1->setGeometry(20, 14, 100, 97);
    ImageWell1->setAlignment(Qt::AlignCenter);
    if (QPixmap *icon = Pictures::smltrovellaicon())
        ImageWell1->setPixmap(*icon);

    StaticText1 = new QLabel(QStringLiteral("A New Version of Trovella is available!"), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    QFont heading = StaticText1->font();
    heading.setPixelSize(14);
    heading.setBold(true);
    StaticText1->setFont(heading);
    StaticText1->setAlignment(Qt::AlignCenter);
    StaticText1->setGeometry(132, 14, 321, 20);

    txtLatest = new QLabel(this);
    txtLatest->setObjectName(QStringLiteral("txtLatest"));
    txtLatest->setAlignment(Qt::AlignCenter);
    txtLatest->setGeometry(132, 46, 321, 20);

    btnVisitTV = new QPushButton(visitCaption(), this);
    btnVisitTV->setObjectName(QStringLiteral("btnVisitTV"));
    btnVisitTV->setAutoDefault(false);
    btnVisitTV->setGeometry(132, 78, 321, 33);
    connect(btnVisitTV, &QPushButton::clicked, this, &UpdateAvailableWindow::btnVisitTV_Action);

    chkNoRemind = new QCheckBox(QStringLiteral("Don't remind me about this version again"), this);
    chkNoRemind->setObjectName(QStringLiteral("chkNoRemind"));
    chkNoRemind->setGeometry(20, 129, 433, 20);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setAutoDefault(false);
    btnOK->setDefault(false);
    btnOK->setGeometry(196, 161, 80, 20);
    connect(btnOK, &QPushButton::clicked, this, &UpdateAvailableWindow::btnOK_Action);

    Open();
}

QString UpdateAvailableWindow::visitCaption()
{
    return QStringLiteral("Visit the Trovella Web Site");
}

QPoint UpdateAvailableWindow::centerPosition(const QSize &screen, const QSize &window)
{
    const double top = screen.height() / 2.0 - window.height() / 2.0 - 20.0;
    const double left = screen.width() / 2.0 - window.width() / 2.0;
    return QPoint(int(std::floor(left)), int(std::floor(top)));
}

void UpdateAvailableWindow::centerWindow()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    move(centerPosition(screen->geometry().size(), size()));
}

void UpdateAvailableWindow::Open()
{
    centerWindow();
}

void UpdateAvailableWindow::Activate()
{
    txtLatest->setText(QStringLiteral("v") + newVersion + QStringLiteral(" is the latest."));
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
    if (chkNoRemind->isChecked())
        Preferences::prefBuildReminder = newBuild;
    close();
}

void UpdateAvailableWindow::btnVisitTV_Action()
{
    if (chkNoRemind->isChecked())
        Preferences::prefBuildReminder = newBuild;
    SystemOpen::openUrl(MakerSite::webUrl(QStringLiteral("/downloads/")));
    close();
}
