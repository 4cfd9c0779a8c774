#include "gui/library/LibraryFlows.h"

#include <QCoreApplication>
#include <QDir>
#include <QInputDialog>
#include <QPointer>
#include <QStandardPaths>

#include "core/Library.h"
#include "gui/library/SheetWork.h"
#include "gui/platform/Dialogs.h"
#include "gui/platform/ModalShow.h"
#include "gui/shown/Shown.h"
#include "workspace/BackupCommands.h"
#include "workspace/BackupJob.h"
#include "workspace/GroupCommands.h"

namespace LibraryFlows {

namespace {

void tellOutcome(const Outcome &o, QWidget *parent)
{
    Dialogs::msgBox(o.done ? o.summary : o.messages.join(QLatin1Char('\n')), 0, QString(), parent);
}

const QString BackupOwner = QStringLiteral("backUpLibrary");

// The backup under way; one at a time.
QPointer<BackupJob> g_backup;
BackupJob::Pace g_pace;

} // namespace

void setBackupPace(const BackupJob::Pace &pace) { g_pace = pace; }

bool backupRunning() { return g_backup && g_backup->isRunning(); }

void backUp(QWidget *parent)
{
    Library *library = shownLibrary();
    if (!library)
        return;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString offered = QDir(folder.isEmpty() ? QDir::homePath() : folder)
                                .filePath(BackupCommands::offeredName(*library, library->now().date()));
    const QString file = Dialogs::getSaveFile(QCoreApplication::translate("LibraryFlows", "Back up the library to:"), offered, parent, QCoreApplication::translate("LibraryFlows", "Back Up Library"));
    if (file.isEmpty() || backupRunning())
        return;
    // The copy runs on its own thread under the sheet, whose Cancel stops it between two steps.
    auto *job = new BackupJob(*library, file, g_pace, QCoreApplication::instance());
    g_backup = job;
    SheetWork::show(BackupOwner, QCoreApplication::translate("LibraryFlows", "Backing Up %1").arg(library->settings().name), [] {
        if (g_backup)
            g_backup->cancel();
    });
    QObject::connect(job, &BackupJob::progress, job, [](int percent) { SheetWork::progress(BackupOwner, percent); });
    QPointer<QWidget> asker(parent);
    QObject::connect(job, &BackupJob::finished, job, [job, asker] {
        SheetWork::hide(BackupOwner);
        const Outcome said = job->outcome();
        const bool cancelled = job->wasCancelled();
        job->deleteLater();
        if (!cancelled)
            tellOutcome(said, asker);
    });
    job->start();
}

void importFindsOf(QWidget *parent)
{
    Library *library = shownLibrary();
    if (!library)
        return;
    QInputDialog ask(parent);
    ask.setObjectName(QStringLiteral("dlgFindsOf"));
    ask.setWindowTitle(QCoreApplication::translate("LibraryFlows", "Import Finds Of"));
    ask.setLabelText(QCoreApplication::translate("LibraryFlows", "Whose My Finds file is it? (a name of up to 60 characters, no comma)"));
    ask.setComboBoxItems(GroupCommands::people(*library));
    ask.setComboBoxEditable(true);
    ask.setTextValue(QString());
    if (ModalShow::exec(&ask) != QDialog::Accepted || ask.textValue().trimmed().isEmpty())
        return;
    const QString person = ask.textValue().trimmed();
    const QString file = Dialogs::getOpenFile(QCoreApplication::translate("LibraryFlows", "The My Finds file of %1:").arg(person),
                                              QCoreApplication::translate("LibraryFlows", "My Finds (*.gpx *.zip);;All files (*)"), parent,
                                              QCoreApplication::translate("LibraryFlows", "Import Finds Of %1").arg(person));
    if (file.isEmpty())
        return;
    tellOutcome(GroupCommands::importFindsOf(*library, person, {file}), parent);
}

} // namespace LibraryFlows
