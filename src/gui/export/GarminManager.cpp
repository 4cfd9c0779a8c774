#include "gui/export/GarminManager.h"

#include <QDir>
#include <QFileInfo>

#include "gui/export/ExportManager.h"
#include "core/platform/ChildProcess.h"
#include "gui/platform/Dialogs.h"
#include "core/platform/SpecialFolders.h"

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
    // Nothing is written or run for a connection that is not there.
    if (port != QLatin1String("gpx:") && !ExportManager::portChosen(port))
        return;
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
    const bool gpx = port == QLatin1String("gpx:");
    // The GPX output takes "usb:" for a plain file name. It runs in a folder of
    // its own, so a file of that name can only have come from this run.
    QString folder = SpecialFolders::temporary();
    if (gpx && !folder.isEmpty()) {
        folder += QStringLiteral("/gpx-send");
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
    const ChildProcess::Result r = ChildProcess::run(program, babelArguments(file, port), kTransferTimeoutMs, folder);
    if (!ExportManager::babelSucceeded(r)) {
        Dialogs::msgBox(ExportManager::babelFailure(r));
    } else if (gpx && QFileInfo(folder + QStringLiteral("/usb:")).isFile()) {
        QDir(folder).removeRecursively();
        Dialogs::msgBox(QStringLiteral("The caches were not sent: gpsbabel wrote them into a file named \"usb:\" "
                                       "instead of to a GPS receiver.")
                        + QLatin1Char('\n')
                        + QStringLiteral("The GPX protocol cannot reach a receiver on this system; choose Garmin."));
    }
    if (gpx && !folder.isEmpty())
        QDir(folder).removeRecursively();
}

} // namespace GarminManager
