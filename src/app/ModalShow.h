#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QWidget;

// Shows the program's own windows modally. When message boxes are scripted
// (Dialogs::setScripted, as in the tests) no nested event loop runs: the window
// is shown, the next script queued for it runs on it (clicking its real
// controls), and if it is still visible afterwards it is closed, as if by its
// close box. Outside scripted mode this is QDialog::exec().
namespace ModalShow {

int exec(QDialog *dialog);

// A script for the next modal showing of the window with this objectName.
void queueScript(const QString &windowName, std::function<void(QWidget *window)> script);
// objectNames of the windows shown modally so far (scripted mode only).
QStringList shownWindows();
void clear();

} // namespace ModalShow
