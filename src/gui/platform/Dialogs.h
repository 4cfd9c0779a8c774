#pragma once

#include <QString>
#include <QStringList>

#include "core/platform/Notice.h"

class QWidget;

// Modal message boxes and file dialogs. Texts are shown as plain text: what
// comes from files, names and servers never turns into markup. File dialogs
// are Qt's own, the same on every desktop.
namespace Dialogs {

using Answer = Notice::Answer;
using Message = Notice::Message;

// Makes message boxes the way the core's notices are shown (Notice::setSink).
void installNoticeSink();

// A message box with the buttons the message asks for; returns the button pressed.
Answer show(const Message &m, QWidget *parent = nullptr);
// A message box with the text and an OK button.
void msgBox(const QString &text, QWidget *parent = nullptr);
// Old-style buttons: 0 OK, 1 OK/Cancel, 3 Yes/No/Cancel, 4 Yes/No. Returns 1 OK, 2 Cancel, 6 Yes, 7 No.
int msgBox(const QString &text, int buttons, const QString &title = QString(), QWidget *parent = nullptr);
// The same for a question whose Yes deletes, replaces or discards (buttons 3
// or 4): No is the default button, so Return keeps what is there.
int askDestructive(const QString &text, int buttons = 4, const QString &title = QString(), QWidget *parent = nullptr);

// File dialogs: an empty text when the user cancels. The prompt is shown in the
// dialog; the title, where one is given, names the window (else the prompt does).
// An open dialog starts in `folder` when one is given; `filter` holds its name
// filters, separated by ";;".
QString getOpenFile(const QString &prompt, const QString &filter = QString(), QWidget *parent = nullptr,
                    const QString &title = QString(), const QString &folder = QString());
QString getSaveFile(const QString &prompt, const QString &defaultPath = QString(), QWidget *parent = nullptr,
                    const QString &title = QString());
// Opens at `start` when it names a folder that exists, else at the home folder.
QString getFolder(const QString &prompt, QWidget *parent = nullptr, const QString &title = QString(),
                  const QString &start = QString());

// The objectName of the label that shows a file dialog's prompt under its own title.
inline constexpr const char *PromptLabel = "prompt";

} // namespace Dialogs
