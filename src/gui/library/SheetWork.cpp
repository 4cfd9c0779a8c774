/*
 * Shows the single progress sheet over the shown window for a piece of work named by an owner tag.
 * show claims the sheet by writing the tag, and progress and hide act only while the sheet still
 * holds that same tag, so a finished work cannot move or close another work's bar.
 */
#include "gui/library/SheetWork.h"

#include <QCoreApplication>
#include <QLabel>

#include "gui/controls/ProgressSheet.h"
#include "gui/platform/WindowAccessor.h"
#include "gui/shown/ShownWindow.h"

namespace SheetWork {

void show(const QString &owner, const QString &title, std::function<void()> cancel)
{
    ProgressSheet *sheet = WindowAccessor::instance<ProgressSheet>();
    sheet->owner = owner;
    sheet->txtProcess->setText(title);
    sheet->UpdateProgress(QCoreApplication::translate("SheetWork", "Please Wait"), 0);
    ProgressSheet::setCancelHandler(owner, std::move(cancel));
    sheet->ShowWithin(shownWindow() ? shownWindow()->widget() : nullptr);
}

void progress(const QString &owner, int percent)
{
    if (ProgressSheet *s = WindowAccessor::existing<ProgressSheet>(); s && s->owner == owner)
        s->UpdateProgress(QString(), percent);
}

void hide(const QString &owner)
{
    ProgressSheet *sheet = WindowAccessor::existing<ProgressSheet>();
    if (sheet && sheet->owner == owner) {
        sheet->UpdateProgress(QString(), 0);
        // Clearing the tag releases the sheet, so any later progress or hide from this owner is
        // ignored.
        sheet->owner.clear();
        sheet->hide();
    }
}

} // namespace SheetWork
