#pragma once

#include <QRect>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

// What the two update windows (UpdateAvailableWindow, UpdateBetaAvailableWindow)
// are both made of and both do.
namespace UpdateWindowParts {

// "ImageWell1": the program's small icon at the top left.
QLabel *iconWell(QWidget *window);
// "StaticText1": the bold heading beside the icon.
QLabel *heading(QWidget *window, const QString &text);
// An empty line of plain text beside the icon.
QLabel *line(QWidget *window, const char *name, Qt::Alignment alignment, const QRect &frame);
// "btnVisitTV", the button to the web site.
QPushButton *visitButton(QWidget *window, const QRect &frame);
// A check box across the window.
QCheckBox *checkBox(QWidget *window, const char *name, const QString &text, int top);
// "btnOK", no default button.
QPushButton *okButton(QWidget *window, int top);

// Moves the window to UpdateAvailableWindow::centerPosition on the main screen.
void centerOnScreen(QWidget *window);
// Keeps the build from being offered again when the user asked so.
void rememberBuild(const QCheckBox *chkNoRemind, const QString &newBuild);

} // namespace UpdateWindowParts
