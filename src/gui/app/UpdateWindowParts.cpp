#include "gui/app/UpdateWindowParts.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "gui/app/UpdateAvailableWindow.h"
#include "gui/controls/Pictures.h"
#include "settings/Preferences.h"

namespace UpdateWindowParts {

QLabel *iconWell(QWidget *window)
{
    auto *well = new QLabel(window);
    well->setObjectName(QStringLiteral("ImageWell1"));
    well->setGeometry(20, 14, 100, 97);
    well->setAlignment(Qt::AlignCenter);
    if (QPixmap *icon = Pictures::smltrovellaicon())
        well->setPixmap(*icon);
    return well;
}

QLabel *heading(QWidget *window, const QString &text)
{
    auto *label = new QLabel(text, window);
    label->setObjectName(QStringLiteral("StaticText1"));
    QFont font = label->font();
    font.setPixelSize(14);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(132, 14, 321, 20);
    return label;
}

QLabel *line(QWidget *window, const char *name, Qt::Alignment alignment, const QRect &frame)
{
    auto *label = new QLabel(window);
    label->setObjectName(QLatin1String(name));
    // The lines carry what the server's version page says: shown as plain
    // text, never as markup (no pictures, links or headings from outside).
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    label->setGeometry(frame);
    return label;
}

QPushButton *visitButton(QWidget *window, const QRect &frame)
{
    auto *button = new QPushButton(UpdateAvailableWindow::visitCaption(), window);
    button->setObjectName(QStringLiteral("btnVisitTV"));
    button->setAutoDefault(false);
    button->setGeometry(frame);
    return button;
}

QCheckBox *checkBox(QWidget *window, const char *name, const QString &text, int top)
{
    auto *box = new QCheckBox(text, window);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(20, top, 433, 20);
    return box;
}

QPushButton *okButton(QWidget *window, int top)
{
    auto *button = new QPushButton(QCoreApplication::translate("UpdateWindowParts", "OK"), window);
    button->setObjectName(QStringLiteral("btnOK"));
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setGeometry(196, top, 80, 20);
    return button;
}

void centerOnScreen(QWidget *window)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    window->move(UpdateAvailableWindow::centerPosition(screen->geometry().size(), window->size()));
}

void rememberBuild(const QCheckBox *chkNoRemind, const QString &newBuild)
{
    if (chkNoRemind->isChecked())
        Preferences::settings().prefBuildReminder = newBuild;
}

} // namespace UpdateWindowParts
