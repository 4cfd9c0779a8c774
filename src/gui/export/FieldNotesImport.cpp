/*
 * Imports field notes into the shown library and then offers to compose logs from them. The source
 * is the first connected Garmin drive whose field notes file is found; when none has one, the user
 * picks a file. A failed read shows its messages and stops. A successful read shows a summary
 * whose alternate button opens the log composer on the same file.
 */
#include "gui/export/FieldNotesImport.h"

#include <QCoreApplication>
#include <QDateTime>

#include "core/export/FieldNotes.h"
#include "core/export/GarminDrive.h"
#include "core/platform/DebugInfo.h"
#include "gui/platform/Dialogs.h"
#include "gui/platform/WindowAccessor.h"
#include "gui/shown/ShownForms.h"
#include "gui/tools/frmComposeLogs.h"
#include "workspace/Commands.h"

namespace FieldNotesImport {

void run()
{
    DebugInfo::ad(QStringLiteral("Get Field Notes"));
    QString file;
    std::optional<GarminDrive::Device> device;
    // The first device with a field notes file wins, and the loop stops there; when no device has
    // one, both file and device stay empty.
    for (const GarminDrive::Device &d : GarminDrive::find()) {
        file = GarminDrive::fieldNotesFile(d);
        if (!file.isEmpty()) {
            device = d;
            break;
        }
    }
    // Cancelling the file dialog leaves the name empty and ends the import with no message.
    if (file.isEmpty()) {
        file = Dialogs::getOpenFile(QCoreApplication::translate("FieldNotesImport", "No Garmin with field notes is connected. Select a field notes "
                                                                                    "file (geocache_visits.txt)."),
                                    QCoreApplication::translate("FieldNotesImport", "Field notes (*.txt);;All files (*)"), nullptr,
                                    QCoreApplication::translate("FieldNotesImport", "Get Field Notes"));
        if (file.isEmpty())
            return;
    }
    // With no shown library the import stops silently, even after the user has picked a file.
    Library *library = shownLibrary();
    if (!library)
        return;
    // The device is passed only when the file came from a drive; a picked file passes a null
    // device.
    const Outcome read = Commands::fieldNotes(*library, file, QDateTime::currentDateTime(), device ? &*device : nullptr);
    if (!read.done) {
        Dialogs::msgBox(read.messages.join(QLatin1Char('\n')));
        return;
    }
    // The summary offers the next step: the visits made into drafts of their logs.
    Dialogs::Message summary;
    // From a drive the text ends "From the <device name>: <path>"; from a picked file it ends
    // "From <path>".
    summary.message = read.summary + QCoreApplication::translate("FieldNotesImport", "\n\nFrom ")
                      + (!device ? QString() : QCoreApplication::translate("FieldNotesImport", "the %1: ").arg(device->name))
                      + file;
    summary.alternateCaption = QCoreApplication::translate("FieldNotesImport", "Compose Logs...");
    summary.alternateVisible = true;
    // Escape counts as the Action answer, so only the alternate button goes on to the composer.
    summary.escapeAnswer = Dialogs::Answer::Action;
    if (Dialogs::show(summary) != Dialogs::Answer::Alternate)
        return;
    // The composer is shown and brought to the front before it opens the same field notes file.
    frmComposeLogs *composer = WindowAccessor::instance<frmComposeLogs>();
    composer->show();
    composer->raise();
    composer->activateWindow();
    composer->openFile(file);
}

} // namespace FieldNotesImport
