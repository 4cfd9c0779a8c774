/*
 * Sends caches to Magellan receivers in two ways. For a serial port, gpsbabel is run with the
 * magellan output. For "usb:", the caches go to an eXplorist volume, found by its Geocaches
 * folder, as a .gs file named from the stamp. When that file already exists, the user is asked in
 * a loop until they overwrite it, enter a new name or give up. The volume file is first written
 * under a hidden partial name and then renamed over the target.
 */
#include "gui/export/MagellanManager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>

#include <cstdio>

#include "workspace/Commands.h"
#include "core/export/ExportText.h"
#include "core/platform/DebugInfo.h"
#include "gui/platform/ModalShow.h"
#include "gui/export/ExportManager.h"
#include "gui/export/MagellanStampEntry.h"
#include "core/platform/MountedVolumes.h"
#include "core/platform/ChildProcess.h"
#include "gui/platform/Dialogs.h"
#include "core/platform/SpecialFolders.h"
#include "gui/shown/ShownForms.h"

namespace MagellanManager {

namespace {
// gpsbabel is given 30 * 60 * 1000 = 1,800,000 ms, which is 30 minutes.
constexpr int kTransferTimeoutMs = 30 * 60 * 1000;

// The target is the folder, then the stamp passed through safeFileName, then ".gs".
QString targetIn(const QString &folder, const QString &stamp)
{
    return folder + QLatin1Char('/') + ExportText::safeFileName(stamp) + QStringLiteral(".gs");
}
} // namespace

QStringList serialArguments(const QString &file, const QString &port)
{
    return {QStringLiteral("-i"), QStringLiteral("gpx"),      QStringLiteral("-f"), file,
            QStringLiteral("-o"), QStringLiteral("magellan"), QStringLiteral("-F"), port};
}

// The maggeo output takes the input and target as plain positional names after the format options,
// not through -f and -F.
QStringList volumeArguments(const QString &input, const QString &target)
{
    return {QStringLiteral("-i"), QStringLiteral("gpx"), QStringLiteral("-o"), QStringLiteral("maggeo"), input, target};
}

void SendToGPS(const GpxWriter::Options &gpx, const QString &stamp, const QString &port)
{
    // Only the exact text "usb:" goes to the eXplorist volume; any other port text is sent over
    // serial.
    if (port == QLatin1String("usb:"))
        SendToExplorist(gpx, stamp);
    else
        SendToSerialExplorist(gpx, port);
}

void SendToSerialExplorist(const GpxWriter::Options &gpx, const QString &port)
{
    // Nothing is written or run for a connection that is not there.
    if (!ExportManager::portChosen(port))
        return;
    const ExportManager::ReceiverFile sent = ExportManager::writeForReceiver(gpx, QStringLiteral("send_to_gps"));
    if (sent.file.isEmpty())
        return;
    // Caches are stamped only when gpsbabel succeeded and a library is shown; the transfer file is
    // removed either way.
    if (CallBabel(sent.file, port) && shownLibrary())
        Commands::markExported(*shownLibrary(), sent.ids, QDateTime::currentDateTime());
    QFile::remove(sent.file);
}

bool CallBabel(const QString &file, const QString &port)
{
    ExportManager::letWindowsDraw();
    const QString program = ExportManager::babelProgram();
    const QStringList args = serialArguments(file, port);
    DebugInfo::ad(QStringLiteral("Magellan.CallBabel, cmd: ") + ExportManager::commandText(program, args));
    if (!ExportManager::babelFound(program))
        return false;
    // gpsbabel runs in the temporary folder; on failure its output goes to the debug log after the
    // message box.
    const ChildProcess::Result r = ChildProcess::run(program, args, kTransferTimeoutMs, SpecialFolders::temporary());
    if (!ExportManager::babelSucceeded(r)) {
        Dialogs::msgBox(ExportManager::babelFailure(r));
        DebugInfo::ad(QStringLiteral("Magellan.CallBabel, Result: ") + r.output);
        return false;
    }
    return true;
}

QString findExplorist()
{
    // The first mounted root with a Geocaches directory wins; when none has one, the result is
    // empty.
    for (const QString &root : MountedVolumes::roots()) {
        const QString folder = QDir(root).filePath(QStringLiteral("Geocaches"));
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return QString();
}

void SendToExplorist(const GpxWriter::Options &gpx, const QString &stamp)
{
    DebugInfo::ad(QStringLiteral("SendToExplorist"));
    const QString folder = findExplorist();
    if (folder.isEmpty()) {
        Dialogs::msgBox(QCoreApplication::translate("MagellanManager", "Did not find an eXplorist Device.  Please connect before proceeding."));
        return;
    }
    QString target = targetIn(folder, stamp);
    // Answer 6 keeps the current target and leaves the loop, answer 7 asks for another stamp, and
    // any other answer stops with nothing written.
    while (QFileInfo::exists(target)) {
        const int answer = Dialogs::askDestructive(QCoreApplication::translate("MagellanManager", "File already exists, overwrite it?"), 3);
        if (answer == 6)
            break;
        if (answer != 7)
            return;
        QPointer<MagellanStampEntry> entry = MagellanStampEntry::instance();
        // The entry window may be gone after the modal run; then the name is empty and the send
        // stops.
        ModalShow::exec(entry);
        const QString name = entry ? entry->txtStamp->text() : QString();
        if (name.isEmpty())
            return;
        // The new name goes back through the existence check.
        target = targetIn(folder, name);
    }

    // The caches file is written only after the target is settled, so stopping in the prompt
    // writes nothing.
    const ExportManager::ReceiverFile sent = ExportManager::writeForReceiver(gpx, QStringLiteral("export_for_eXplorist"));
    const QString input = sent.file;
    if (input.isEmpty())
        return;
    const QString program = ExportManager::babelProgram();
    if (!ExportManager::babelFound(program)) {
        QFile::remove(input);
        return;
    }
    // gpsbabel writes beside the target; the target is replaced only by a complete file.
    const QFileInfo targetInfo(target);
    // For the target ".../Geocaches/Trip.gs" the partial file is ".../Geocaches/.Trip.gs.part", in
    // the same folder, so the rename stays on one volume.
    const QString partial = targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName() + QStringLiteral(".part");
    // A partial file left from earlier is removed first, so one that exists after the run can only
    // come from this run.
    QFile::remove(partial);
    const QStringList args = volumeArguments(input, partial);
    const ChildProcess::Result r = ChildProcess::run(program, args, kTransferTimeoutMs, SpecialFolders::temporary());
    const bool written = ExportManager::babelSucceeded(r) && QFileInfo(partial).isFile();
    // rename() puts the new file over an earlier one in one step.
    if (written && ::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) == 0) {
        // On success only the input file is left to remove, and the sent caches are stamped as
        // exported.
        QFile::remove(input);
        if (shownLibrary())
            Commands::markExported(*shownLibrary(), sent.ids, QDateTime::currentDateTime());
        return;
    }
    // Every failure path removes both the partial file and the input file before the message is
    // shown.
    QFile::remove(partial);
    QFile::remove(input);
    if (ExportManager::exploristFormatMissing(r)) {
        Dialogs::msgBox(QCoreApplication::translate("MagellanManager", "The caches were not sent to the eXplorist.") + QLatin1Char('\n')
                        + ExportManager::exploristFormatMissingText()
                        + QCoreApplication::translate("MagellanManager", " Sends to Magellan receivers on a serial port still work.") + QLatin1Char('\n')
                        + r.output.trimmed());
    } else if (!ExportManager::babelSucceeded(r)) {
        // The command line and the failure are shown in two message boxes, one after the other.
        Dialogs::msgBox(QCoreApplication::translate("MagellanManager", "Used Command") + QLatin1Char('\n') + ExportManager::commandText(program, args));
        Dialogs::msgBox(ExportManager::babelFailure(r));
    } else {
        // This is reached when gpsbabel succeeded but the partial file is missing or the rename
        // failed.
        Dialogs::msgBox(QCoreApplication::translate("MagellanManager", "The caches were not sent to the eXplorist: the file could not be written.")
                        + QLatin1Char('\n') + target);
    }
}

} // namespace MagellanManager
