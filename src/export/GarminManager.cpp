#include "export/GarminManager.h"

#include "export/ExportManager.h"
#include "platform/ChildProcess.h"
#include "platform/Dialogs.h"
#include "platform/SpecialFolders.h"

namespace GarminManager {

namespace {
constexpr int kTransferTimeoutMs = 30 * 60 * 1000;
} // namespace

QStringList babelArguments(const QString &file, const QString &port)
{
    if (port == QLatin1String("gpx:"))
        return {QStringLiteral("-i"), QStringLiteral("gpx"), QStringLiteral("-f"), file,
                QStringLiteral("-o"), QStringLiteral("gpx"), QStringLiteral("-F"), QStringLiteral("usb:")};
    return {QStringLiteral("-i"), QStringLiteral("gpx"),    QStringLiteral("-f"), file,
            QStringLiteral("-o"), QStringLiteral("garmin"), QStringLiteral("-F"), port};
}

void SendToGPS(const QDomDocument &doc, const QString &port)
{
    const QString file = ExportManager::writeForReceiver(doc, QStringLiteral("send_to_gps.gpx"));
    if (!file.isEmpty())
        CallBabel(file, port);
}

void CallBabel(const QString &file, const QString &port)
{
    ExportManager::letWindowsDraw();
    const QString program = ExportManager::babelProgram();
    if (!ExportManager::babelFound(program))
        return;
    // The GPX output names its target "usb:", a plain file name: it lands in
    // the private temporary folder, never in whatever folder the program runs in.
    const ChildProcess::Result r =
        ChildProcess::run(program, babelArguments(file, port), kTransferTimeoutMs, SpecialFolders::temporary());
    if (!r.started || r.timedOut || r.exitCode != 0)
        Dialogs::msgBox(QStringLiteral("Error Code:") + QString::number(r.exitCode) + r.output);
}

} // namespace GarminManager
