#include "gui/export/FieldNotesImport.h"

#include <QDateTime>

#include "core/export/FieldNotes.h"
#include "core/export/GarminDrive.h"
#include "core/platform/DebugInfo.h"
#include "gui/platform/Dialogs.h"
#include "gui/shown/ShownForms.h"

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
    QString error;
    const QDateTime now = QDateTime::currentDateTime();
    const std::optional<FieldNotes::Summary> s = device ? GarminDrive::readFieldNotes(*device, file, now, &error)
                                                        : FieldNotes::readFile(file, now, &error);
    if (!s) {
        Dialogs::msgBox(QStringLiteral("The field notes could not be read:") + QLatin1Char('\n') + file + QLatin1Char('\n')
                        + error);
        return;
    }
    Dialogs::msgBox(FieldNotes::summaryText(*s) + QStringLiteral("\n\nFrom ")
                    + (!device ? QString() : QStringLiteral("the ") + device->name + QStringLiteral(": ")) + file);
}

} // namespace FieldNotesImport
