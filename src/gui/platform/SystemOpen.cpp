/*
 * Each function asks QDesktopServices first and falls back when the desktop refuses. openUrl falls
 * back to a message that offers to copy the address; openPage falls back to the program's help
 * window.
 */
#include "gui/platform/SystemOpen.h"

#include <QCoreApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include "gui/platform/HelpWindow.h"
#include "gui/platform/Dialogs.h"

namespace SystemOpen {

bool openUrl(const QString &url)
{
    if (QDesktopServices::openUrl(QUrl(url)))
        return true;
    Dialogs::Message m;
    m.message = QCoreApplication::translate("SystemOpen", "No web browser was found to open this page.");
    m.explanation = url;
    m.actionCaption = QCoreApplication::translate("SystemOpen", "Copy Address");
    m.cancelCaption = QCoreApplication::translate("SystemOpen", "Close");
    m.cancelVisible = true;
    if (Dialogs::show(m) == Dialogs::Answer::Action)
        QGuiApplication::clipboard()->setText(url);
    // False even when the address was copied, since the desktop did not take it.
    return false;
}

bool openFile(const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

bool openPage(const QString &path)
{
    if (openFile(path))
        return true;
    HelpWindow::showPage(path);
    // Also false when the help window shows the page.
    return false;
}

} // namespace SystemOpen
