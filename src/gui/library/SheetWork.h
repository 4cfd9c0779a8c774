#pragma once

#include <QString>
#include <functional>

// Long work under the progress sheet over the main window, by its owner tag:
// the sheet shown naming the work, its bar moved, and hidden when the work
// ends, each only while the sheet is still that work's.
namespace SheetWork {

// Shows the sheet titled `title`, "Please Wait" and an empty bar; its Cancel runs `cancel`.
void show(const QString &owner, const QString &title, std::function<void()> cancel);
void progress(const QString &owner, int percent);
void hide(const QString &owner);

} // namespace SheetWork
