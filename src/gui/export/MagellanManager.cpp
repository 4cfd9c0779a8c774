#include "gui/export/MagellanManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>

#include "core/platform/DebugInfo.h"
#include "gui/app/ModalShow.h"
#include "gui/export/ExportManager.h"
#include "gui/export/MagellanStampEntry.h"
#include "gui/export/MountedVolumes.h"
#include "core/platform/ChildProcess.h"
#include "gui/platform/Dialogs.h"
#include "core/platform/SpecialFolders.h"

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
    // Nothing is written or run for a connection that is not there.
    if (!ExportManager::portChosen(port))
        return;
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
    if (!ExportManager::babelSucceeded(r)) {
        Dialogs::msgBox(ExportManager::babelFailure(r));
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
        const int answer = Dialogs::askDestructive(QStringLiteral("File already exists, overwrite it?"), 3);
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
    // gpsbabel writes beside the target; the target is replaced only by a complete file.
    const QFileInfo targetInfo(target);
    const QString partial = targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName() + QStringLiteral(".part");
    QFile::remove(partial);
    const QStringList args = volumeArguments(input, partial);
    const ChildProcess::Result r = ChildProcess::run(program, args, kTransferTimeoutMs, SpecialFolders::temporary());
    const bool written = ExportManager::babelSucceeded(r) && QFileInfo(partial).isFile();
    if (written && (!QFileInfo::exists(target) || QFile::remove(target)) && QFile::rename(partial, target)) {
        QFile::remove(input);
        return;
    }
    QFile::remove(partial);
    QFile::remove(input);
    if (ExportManager::exploristFormatMissing(r)) {
        Dialogs::msgBox(QStringLiteral("The caches were not sent to the eXplorist.") + QLatin1Char('\n')
                        + ExportManager::exploristFormatMissingText()
                        + QStringLiteral(" Sends to Magellan receivers on a serial port still work.") + QLatin1Char('\n')
                        + r.output.trimmed());
    } else if (!ExportManager::babelSucceeded(r)) {
        Dialogs::msgBox(QStringLiteral("Used Command") + QLatin1Char('\n') + ExportManager::commandText(program, args));
        Dialogs::msgBox(ExportManager::babelFailure(r));
    } else {
        Dialogs::msgBox(QStringLiteral("The caches were not sent to the eXplorist: the file could not be written.")
                        + QLatin1Char('\n') + target);
    }
}

} // namespace MagellanManager
