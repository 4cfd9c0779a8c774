#include "gui/export/FieldNotesImport.h"

#include <QDateTime>

#include "core/export/FieldNotes.h"
#include "core/export/GarminDrive.h"
#include "core/platform/DebugInfo.h"
#include "gui/platform/Dialogs.h"

namespace FieldNotesImport {

void run()
{
    DebugInfo::ad(QStringLiteral("Get Field Notes"));
    QString file, device;
    for (const GarminDrive::Device &d : GarminDrive::find()) {
        file = GarminDrive::fieldNotesFile(d);
        if (!file.isEmpty()) {
            device = d.name;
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
    QString error;
    const std::optional<FieldNotes::Summary> s = FieldNotes::readFile(file, QDateTime::currentDateTime(), &error);
    if (!s) {
        Dialogs::msgBox(QStringLiteral("The field notes could not be read:") + QLatin1Char('\n') + file + QLatin1Char('\n')
                        + error);
        return;
    }
    Dialogs::msgBox(FieldNotes::summaryText(*s) + QStringLiteral("\n\nFrom ")
                    + (device.isEmpty() ? QString() : QStringLiteral("the ") + device + QStringLiteral(": ")) + file);
}

} // namespace FieldNotesImport
