/*
 * Receives waypoints from a GPS receiver. importGPS first calls getImportOptions, which copies the
 * live GPSrImport choices into the shared connection and protocol strings, and only then closes
 * that window. It checks those choices, runs gpsbabel into a temporary GPX file inside an emptied
 * scratch folder while the wait window is shown, and then queues that file for import or reports
 * which failure happened.
 */
#include "gui/export/ImportManager.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>

#include "core/platform/DebugInfo.h"
#include "gui/controls/TempTrans.h"
#include "gui/export/ExportManager.h"
#include "gui/export/GPSrImport.h"
#include "core/library/LibraryManager.h"
#include "core/platform/ChildProcess.h"
#include "gui/platform/Dialogs.h"
#include "core/platform/SpecialFolders.h"
#include "gui/platform/WindowAccessor.h"
#include "gui/shown/ShownForms.h"

namespace ImportManager {

// Both are cleared at the start of every getImportOptions; babelArguments reads them, so
// getImportOptions has to run first.
QString connection;
QString protocol;

namespace {
constexpr int kTransferTimeoutMs = 30 * 60 * 1000;
} // namespace

void getImportOptions()
{
    connection.clear();
    protocol.clear();
    // With no window open, both stay empty, and importGPS then reports that no protocol is chosen.
    GPSrImport *dialog = WindowAccessor::existing<GPSrImport>();
    if (!dialog)
        return;
    const bool usb = dialog->rdoUSB->isChecked();
    const bool serial = dialog->rdoSerial->isChecked();
    if (usb)
        connection = QStringLiteral("usb:");
    if (serial)
        connection = dialog->popSerialPort->currentText();
    // Magellan's format depends on the connection: USB gives "magellan" and serial gives "maggeo".
    // Magellan with neither leaves the protocol empty.
    if (dialog->rdoMagellan->isChecked() && usb)
        protocol = QStringLiteral("magellan");
    if (dialog->rdoMagellan->isChecked() && serial)
        protocol = QStringLiteral("maggeo");
    if (dialog->rdoGarmin->isChecked())
        protocol = QStringLiteral("garmin");
    if (dialog->rdoGPX->isChecked())
        protocol = QStringLiteral("gpx");
}

// For example, protocol "garmin" and connection "usb:" give -i garmin -f usb: -o gpx -F
// <outputFile>.
QStringList babelArguments(const QString &outputFile)
{
    return {QStringLiteral("-i"), protocol,           QStringLiteral("-f"), connection,
            QStringLiteral("-o"), QStringLiteral("gpx"), QStringLiteral("-F"), outputFile};
}

void importGPS()
{
    getImportOptions();
    // The window is closed only after its controls have been read.
    if (GPSrImport *dialog = WindowAccessor::existing<GPSrImport>())
        dialog->close();

    // What is missing is said before gpsbabel runs at all.
    if (protocol.isEmpty()) {
        Dialogs::msgBox(QCoreApplication::translate("ImportManager", "Transfer Failed") + QLatin1Char('\n')
                        + QCoreApplication::translate("ImportManager", "No GPS protocol is chosen (with Magellan, also choose USB or a serial port)."));
        return;
    }
    if (!ExportManager::portChosen(connection))
        return;

    TempTrans *wait = WindowAccessor::instance<TempTrans>();
    wait->show();

    const QString output = ExportManager::temporaryFile(QStringLiteral("get_from_gps.gpx"));
    ChildProcess::Result r;
    // Without a temporary path gpsbabel never runs; the reason goes out as the result's output,
    // and the empty path is not a file, so the success branch cannot be taken.
    if (output.isEmpty()) {
        r.started = true;
        r.output = QCoreApplication::translate("ImportManager", "The temporary folder could not be made.");
    } else {
        // A file left by an earlier receive must never be imported as this one's.
        QFile::remove(output);
        const QString program = ExportManager::babelProgram();
        const QStringList args = babelArguments(output);
        DebugInfo::ad(QStringLiteral("importGPS, cmd: ") + ExportManager::commandText(program, args));
        // gpsbabel's GPX input takes "usb:" for a file name: it runs in an empty
        // folder, so no file there can pass for a receiver.
        const QString folder = SpecialFolders::temporary() + QStringLiteral("/gps-receive");
        // The scratch folder is removed and made again, so it is empty when gpsbabel starts.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        r = ChildProcess::run(program, args, kTransferTimeoutMs, folder);
        // The scratch folder is removed again after the run, so nothing carries over to the next
        // receive.
        QDir(folder).removeRecursively();
    }
    // The wait window is hidden before any message box opens.
    wait->hide();

    // Success needs both gpsbabel's success and the output file. A missing eXplorist format is
    // checked before other failures, and the last branch covers a run that succeeded but wrote no
    // file.
    if (ExportManager::babelSucceeded(r) && QFileInfo(output).isFile())
        Commands::queueImport(output);
    else if (ExportManager::exploristFormatMissing(r))
        Dialogs::msgBox(QCoreApplication::translate("ImportManager", "Transfer Failed") + QLatin1Char('\n') + ExportManager::exploristFormatMissingText()
                        + QLatin1Char('\n') + r.output.trimmed());
    else if (!ExportManager::babelSucceeded(r))
        Dialogs::msgBox(QCoreApplication::translate("ImportManager", "Transfer Failed") + QLatin1Char('\n') + ExportManager::babelFailure(r));
    else
        Dialogs::msgBox(QCoreApplication::translate("ImportManager", "Transfer Failed") + QLatin1Char('\n')
                        + QCoreApplication::translate("ImportManager", "gpsbabel finished, but wrote no waypoints file.")
                        + (r.output.trimmed().isEmpty() ? QString() : QLatin1Char('\n') + r.output.trimmed()));
}

} // namespace ImportManager
