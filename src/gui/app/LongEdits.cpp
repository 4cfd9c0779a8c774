/*
 * Runs undo, redo and copying to another library, at once when small or as a cooperative job under
 * the sheet when large. g_running holds the job under way, and running() keeps a second one from
 * starting. The sheet's Cancel reaches that job through g_running. The job's finished signal hides
 * the sheet and frees the job, and for a copy also the target library.
 */
#include "gui/app/LongEdits.h"

#include <QCoreApplication>
#include <QPointer>

#include "core/Library.h"
#include "core/edits/EditHistory.h"
#include "core/library/LibraryCopy.h"
#include "core/platform/CooperativeJob.h"
#include "gui/library/SheetWork.h"
#include "workspace/Commands.h"
#include "workspace/ImageCommands.h"

namespace LongEdits {

namespace {

// The job under the sheet now; one at a time.
QPointer<CooperativeJob> g_running;

// The sheet over the main window, naming the work and moving with `percent`.
template <typename Job>
void showSheet(Job *job, const QString &owner, const QString &title, std::function<void()> cancel)
{
    SheetWork::show(owner, title, std::move(cancel));
    // The job is the connection's context, so progress stops reaching the sheet once the job is
    // deleted.
    QObject::connect(job, &Job::progress, job, [owner](int percent) { SheetWork::progress(owner, percent); });
}

void hideSheet(const QString &owner) { SheetWork::hide(owner); }

} // namespace

bool running() { return g_running && g_running->isRunning(); }

void undoOrRedo(Library &library, bool undo)
{
    if (running())
        return;
    // Only a step the history marks as large gets a job; any other goes straight to Commands.
    if (!EditHistory::of(&library)->nextIsLarge(undo)) {
        if (undo)
            Commands::undo(library);
        else
            Commands::redo(library);
        return;
    }
    HistoryStepJob *job = Commands::undoJob(library, undo, &library);
    if (!job)
        return;
    g_running = job;
    const QString title = undo ? QCoreApplication::translate("LongEdits", "Undo %1").arg(job->name())
                               : QCoreApplication::translate("LongEdits", "Redo %1").arg(job->name());
    showSheet(job, HistoryOwner, title, [] {
        if (auto *j = qobject_cast<HistoryStepJob *>(g_running.data()))
            j->cancel();
    });
    QObject::connect(job, &CooperativeJob::finished, job, [job] {
        hideSheet(HistoryOwner);
        job->deleteLater();
    });
    job->run();
}

void copyToLibrary(Library &source, std::unique_ptr<Library> target, const QStringList &codes,
                   std::function<void(const Outcome &)> ended)
{
    if (running())
        return;
    const QString name = target->settings().name;
    if (!LibraryCopy::isLarge(int(codes.size()))) {
        const Outcome copied = Commands::copyToLibrary(source, *target, codes);
        target.reset();
        ended(copied);
        return;
    }
    // The target lives until the copy has ended, then it closes.
    const QString imagesNote = ImageCommands::notCopied(source);
    // Taken from the unique_ptr because the job outlives this call; the finished handler deletes
    // it.
    Library *other = target.release();
    LibraryCopy::CopyJob *job = Commands::copyJob(source, *other, codes);
    g_running = job;
    showSheet(job, CopyOwner, QCoreApplication::translate("LongEdits", "Copying to %1").arg(name), [] {
        if (auto *j = qobject_cast<LibraryCopy::CopyJob *>(g_running.data()))
            j->cancel();
    });
    // Heard after the job's own turn has ended, so both can go.
    QObject::connect(job, &CooperativeJob::finished, QCoreApplication::instance(), [job, other, name, ended, imagesNote] {
        hideSheet(CopyOwner);
        const LibraryCopy::Result r = job->result();
        delete job;
        delete other;
        // After a cancel ended is not called, so the caller hears nothing.
        if (!r.cancelled)
            ended(Commands::copiedToLibrary(name, r, imagesNote));
    }, Qt::QueuedConnection);
    job->run();
}

} // namespace LongEdits
