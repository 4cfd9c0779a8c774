#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "gui/platform/Dialogs.h"

class QWidget;

// Answers the program's modal windows the way a user would, from inside their
// real modal loop: when a message box, a file dialog or one of the program's
// modal windows appears, the next answer queued for it is given by clicking
// its button (or typing the file name) once its loop runs. Everything shown is
// recorded, so a test can read what the user was told.
namespace ModalScript {

// Message boxes: the button to press next. Without a queued answer the box's
// default button is pressed, as Return would; a box with one button (a notice)
// is answered with it and takes no queued answer.
void queueAnswer(Dialogs::Answer a);
void queueAnswer(int oldStyleButton);    // 1 OK, 2 Cancel, 6 Yes, 7 No
// The next message box is answered by a key (Qt::Key_Return, Qt::Key_Escape)
// pressed at its focused control, as a user at the keyboard does. A box the
// key leaves open is a test failure (and is then left through its default button).
void queueKey(int key);
// The caption of the button that answered each message box, in order.
QStringList pressedButtons();
// File dialogs: the path to give the next one ("" = Cancel). Without one, Cancel.
void queueFile(const QString &path);
// The message (and explanation, after a line end) of every box shown, and the
// prompt of every file dialog.
QStringList shownTexts();
QString lastShown();
// The folder each file dialog started in and the name filters it offered, in order.
struct FileDialogShown {
    QString folder;
    QStringList filters;
};
QList<FileDialogShown> fileDialogs();

// The program's own modal windows: a script run on the next modal showing of
// the window with this objectName. The script ends the window itself (clicks
// its buttons); a window it leaves open, or one shown with no script, is
// left with its close box, then Escape, then its only button if it has one.
void queueScript(const QString &windowName, std::function<void(QWidget *window)> script);
// objectNames of the windows shown modally so far.
QStringList shownWindows();

// Forgets the queued answers of message boxes and file dialogs and the texts shown.
void clearScript();
// Forgets the queued window scripts and the windows shown.
void clearWindows();
// Both.
void clear();

// Watches the application object for modal windows; called once the
// application object exists (again for each new one).
void install();

} // namespace ModalScript
