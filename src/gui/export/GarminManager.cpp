/*
 * Sends caches to Garmin receivers in two ways. SendToGPS writes a temporary GPX file, passes it
 * to gpsbabel through CallBabel, stamps the caches as exported on success and removes the file.
 * SendToDrive writes to a Garmin mounted as a drive. A plain GPX send runs at once; a GGZ send, or
 * one with photos, runs as a GarminDriveSend job under the progress sheet. g_driveSend is the
 * state shared by that job, the sheet's Cancel and driveSendRunning.
 */
#include "gui/export/GarminManager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <memory>
#include <QFileInfo>

#include "core/export/GarminDrive.h"
#include "core/export/GarminDriveSend.h"
#include "workspace/Commands.h"
#include "gui/app/Pellow1.h"
#include "gui/library/SheetWork.h"
#include "gui/export/ExportManager.h"
#include "core/platform/ChildProcess.h"
#include "gui/platform/Dialogs.h"
#include "core/platform/SpecialFolders.h"
#include "gui/shown/ShownForms.h"

namespace GarminManager {

namespace {
// gpsbabel is given 30 * 60 * 1000 = 1,800,000 ms, which is 30 minutes.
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

void SendToGPS(const GpxWriter::Options &gpx, const QString &port)
{
    // Nothing is written or run for a connection that is not there.
    if (port != QLatin1String("gpx:") && !ExportManager::portChosen(port))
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

namespace {

// The GGZ send to a drive that is being written; one at a time, under the progress sheet.
QPointer<GarminDriveSend> g_driveSend;

// Says how the send to the drive went; a cancelled send says nothing.
void say(const Outcome &sent)
{
    // A finished send adds an eject reminder to its summary. A send that is not done shows its
    // messages, and a cancelled send has none, so it shows nothing.
    if (sent.done)
        Dialogs::msgBox(sent.summary + QLatin1Char('\n')
                        + QCoreApplication::translate("GarminManager", "Eject the drive before you disconnect the Garmin."));
    else if (!sent.messages.isEmpty())
        Dialogs::msgBox(sent.messages.join(QLatin1Char('\n')));
}

void driveSendEnded(GarminDriveSend *job, const DrivePhotoCommands::Ask &photos)
{
    // The sheet is hidden before the outcome is built from the finished job and shown.
    SheetWork::hide(DriveSendOwner);
    const Outcome sent = Commands::sentToDrive(*job, photos);
    // The job is deleted later, since this runs inside its own finished signal; once it is gone,
    // g_driveSend reads as null.
    job->deleteLater();
    say(sent);
}

// The caches file written cache by cache (and the photos one by one) under
// the progress sheet, whose Cancel stops it; the result is said when it ends.
void sendAsJob(const GarminDrive::Device &device, const GpxWriter::Options &gpx, const QString &listName, bool ggz,
               const DrivePhotoCommands::Ask &photos)
{
    Library *library = shownLibrary();
    if (!library)
        return;
    // The job leaves the unique_ptr and is parented to the application object, so it lives past
    // this call until deleteLater.
    GarminDriveSend *job =
        Commands::driveSend(*library, device, gpx, listName, ggz ? Commands::DriveFormat::Ggz : Commands::DriveFormat::Gpx,
                            QDateTime::currentDateTime(), photos)
            .release();
    job->setParent(App());
    g_driveSend = job;
    // The sheet title uses "Caches" when the list has no name. Cancel goes through the guarded
    // pointer, so it does nothing once the job is gone.
    SheetWork::show(DriveSendOwner, QCoreApplication::translate("GarminManager", "Sending %1").arg(listName.isEmpty() ? QCoreApplication::translate("GarminManager", "Caches") : listName), [] {
        if (g_driveSend)
            g_driveSend->cancel();
    });
    // Both connections use the job as their context, so they drop when the job is deleted.
    QObject::connect(job, &GarminDriveSend::progress, job, [](int percent) { SheetWork::progress(DriveSendOwner, percent); });
    QObject::connect(job, &GarminDriveSend::finished, job, [job, photos] { driveSendEnded(job, photos); });
    // The connections are made before run, so progress and finish signals from run are caught.
    job->run();
}

} // namespace

bool driveSendRunning()
{
    // This is false when no job was started, when the job has been deleted, or when the job is no
    // longer running.
    return g_driveSend && g_driveSend->isRunning();
}

void SendToDrive(const GpxWriter::Options &gpx, const QString &listName, const QString &preferredRoot, bool ggz,
                 const DrivePhotoCommands::Ask &photos)
{
    // Only sends that run as a job are refused while another drive send, GPX export or GGZ export
    // is running; a plain GPX send goes ahead.
    const bool job = ggz || photos.send;
    if (job && (driveSendRunning() || ExportManager::gpxExportRunning() || ExportManager::ggzExportRunning())) {
        Dialogs::msgBox(QCoreApplication::translate("GarminManager", "A file is being written. Wait until it is written, or cancel it, "
                                                                     "before you start another. Nothing was sent."));
        return;
    }
    Outcome refused;
    // The drive is chosen by preferredRoot; when there is none, refused holds the messages that
    // are shown.
    const std::optional<GarminDrive::Device> device = Commands::driveFor(QString(), preferredRoot, refused);
    if (!device) {
        Dialogs::msgBox(refused.messages.join(QLatin1Char('\n')));
        return;
    }
    if (job) {
        sendAsJob(*device, gpx, listName, ggz, photos);
        return;
    }
    Library *library = shownLibrary();
    if (!library)
        return;
    // Windows get a chance to redraw before the synchronous write blocks.
    ExportManager::letWindowsDraw();
    say(Commands::sendToDrive(*library, *device, gpx, listName, QDateTime::currentDateTime()));
}

bool CallBabel(const QString &file, const QString &port)
{
    ExportManager::letWindowsDraw();
    const QString program = ExportManager::babelProgram();
    if (!ExportManager::babelFound(program))
        return false;
    const bool gpx = port == QLatin1String("gpx:");
    // The GPX output takes "usb:" for a plain file name. It runs in a folder of
    // its own, so a file of that name can only have come from this run (and
    // two sends at once never meet).
    QString folder = SpecialFolders::temporary();
    // The temporary directory object owns the folder and removes it when the function returns.
    std::unique_ptr<QTemporaryDir> own;
    // Ports other than "gpx:" run gpsbabel in the temporary folder itself.
    if (gpx && !folder.isEmpty()) {
        own = std::make_unique<QTemporaryDir>(folder + QStringLiteral("/gpx-send-XXXXXX"));
        // If the private folder cannot be made, the working folder is left empty.
        folder = own->isValid() ? own->path() : QString();
    }
    const ChildProcess::Result r = ChildProcess::run(program, babelArguments(file, port), kTransferTimeoutMs, folder);
    bool sent = ExportManager::babelSucceeded(r);
    if (!sent) {
        Dialogs::msgBox(ExportManager::babelFailure(r));
    } else if (gpx && QFileInfo(folder + QStringLiteral("/usb:")).isFile()) {
        sent = false;
        Dialogs::msgBox(QCoreApplication::translate("GarminManager", "The caches were not sent: gpsbabel wrote them into a file named \"usb:\" "
                                                                     "instead of to a GPS receiver.")
                        + QLatin1Char('\n')
                        + QCoreApplication::translate("GarminManager", "The GPX protocol cannot reach a receiver on this system; choose Garmin."));
    }
    return sent;
}

} // namespace GarminManager
