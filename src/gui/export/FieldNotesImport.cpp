#include "gui/export/FieldNotesImport.h"

#include <QDateTime>

#include "core/export/FieldNotes.h"
#include "core/export/GarminDrive.h"
#include "core/platform/DebugInfo.h"
#include "gui/platform/Dialogs.h"
#include "gui/shown/ShownForms.h"
#include "workspace/Commands.h"

namespace FieldNotesImport {

void run()
{
    DebugInfo::ad(QStringLiteral("Get Field Notes"));
    QString file;
    std::optional<GarminDrive::Device> device;
    for (const GarminDrive::Device &d : GarminDrive::find()) {
        file = GarminDrive::fieldNotesFile(d);
        if (!file.isEmpty()) {
            device = d;
            break;
        }
    }
    if (file.isEmpty()) {
        file = Dialogs::getOpenFile(QStringLiteral("No Garmin with field notes is connected. Select a field notes "
                                                   "file (geocache_visits.txt)."),
                                    QStringLiteral("Field notes (*.txt);;All files (*)"), nullptr,
                                    QStringLiteral("Get Field Notes"));
        if (file.isEmpty())
            return;
    }
    Library *library = shownLibrary();
    if (!library)
        return;
    const Outcome read = Commands::fieldNotes(*library, file, QDateTime::currentDateTime(), device ? &*device : nullptr);
    if (!read.done) {
        Dialogs::msgBox(read.messages.join(QLatin1Char('\n')));
        return;
    }
    Dialogs::msgBox(read.summary + QStringLiteral("\n\nFrom ")
                    + (!device ? QString() : QStringLiteral("the ") + device->name + QStringLiteral(": ")) + file);
}

} // namespace FieldNotesImport
