#include "export/MagellanManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>

#include "app/DebugInfo.h"
#include "app/ModalShow.h"
#include "export/ExportManager.h"
#include "export/MagellanStampEntry.h"
#include "export/MountedVolumes.h"
#include "platform/ChildProcess.h"
#include "platform/Dialogs.h"
#include "platform/SpecialFolders.h"

namespace MagellanManager {

namespace {
constexpr int kTransferTimeoutMs = 30 * 60 * 1000;

QString targetIn(const QString &folder, const QString &stamp)
{
    return folder + QLatin1Char('/') + ExportManager::safeFileName(stamp) + QStringLiteral(".gs");
}
} // namespace

QStringList serialArguments(const QString &file, const QString &port)
{
    return {QStringLiteral("-i"), QStringLiteral("gpx"),      QStringLiteral("-f"), file,
            QStringLiteral("-o"), QStringLiteral("magellan"), QStringLiteral("-F"), port};
}

QStringList volumeArguments(const QString &input, const QString &target)
{
    return {QStringLiteral("-i"), QStringLiteral("gpx"), QStringLiteral("-o"), QStringLiteral("maggeo"), input, target};
}

void SendToGPS(const QDomDocument &doc, const QString &stamp, const QString &port)
{
    if (port == QLatin1String("usb:"))
        SendToExplorist(doc, stamp);
    else
        SendToSerialExplorist(doc, port);
}

void SendToSerialExplorist(const QDomDocument &doc, const QString &port)
{
    const QString file = ExportManager::writeForReceiver(doc, QStringLiteral("send_to_gps.gpx"));
    if (!file.isEmpty())
        CallBabel(file, port);
}

void CallBabel(const QString &file, const QString &port)
{
    ExportManager::letWindowsDraw();
    const QString program = ExportManager::babelProgram();
    const QStringList args = serialArguments(file, port);
    DebugInfo::ad(QStringLiteral("Magellan.CallBabel, cmd: ") + ExportManager::commandText(program, args));
    if (!ExportManager::babelFound(program))
        return;
    const ChildProcess::Result r = ChildProcess::run(program, args, kTransferTimeoutMs, SpecialFolders::temporary());
    if (!r.started || r.timedOut || r.exitCode != 0) {
        Dialogs::msgBox(QStringLiteral("Error Code:") + QString::number(r.exitCode) + r.output);
        DebugInfo::ad(QStringLiteral("Magellan.CallBabel, Result: ") + r.output);
    }
}

QString findExplorist()
{
    for (const QString &root : MountedVolumes::roots()) {
        const QString folder = QDir(root).filePath(QStringLiteral("Geocaches"));
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return QString();
}

void SendToExplorist(const QDomDocument &doc, const QString &stamp)
{
    DebugInfo::ad(QStringLiteral("SendToExplorist"));
    const QString folder = findExplorist();
    if (folder.isEmpty()) {
        Dialogs::msgBox(QStringLiteral("Did not find an eXplorist Device.  Please connect before proceeding."));
        return;
    }
    QString target = targetIn(folder, stamp);
    while (QFileInfo::exists(target)) {
        const int answer = Dialogs::msgBox(QStringLiteral("File already exists, overwrite it?"), 3);
        if (answer == 6)
            break;
        if (answer != 7)
            return;
        QPointer<MagellanStampEntry> entry = MagellanStampEntry::instance();
        ModalShow::exec(entry);
        const QString name = entry ? entry->txtStamp->text() : QString();
        if (name.isEmpty())
            return;
        target = targetIn(folder, name);
    }

    const QString input = ExportManager::writeForReceiver(doc, QStringLiteral("export_for_eXplorist.gpx"));
    if (input.isEmpty())
        return;
    const QString program = ExportManager::babelProgram();
    if (!ExportManager::babelFound(program))
        return;
    const QStringList args = volumeArguments(input, target);
    const ChildProcess::Result r = ChildProcess::run(program, args, kTransferTimeoutMs, SpecialFolders::temporary());
    if (!r.started || r.timedOut || r.exitCode != 0) {
        Dialogs::msgBox(QStringLiteral("Used Command") + QLatin1Char('\n') + ExportManager::commandText(program, args));
        Dialogs::msgBox(r.output);
    }
    QFile::remove(input);
}

} // namespace MagellanManager
