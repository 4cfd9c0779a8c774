/*
 * Runs the exports that the send window and the file export window start. It reads their widgets,
 * turns the choices into GpxWriter::Options, and dispatches them to receiver sends (GarminManager,
 * MagellanManager), to file exports that run as cancellable jobs under a progress sheet, to text
 * and vCard template exports, and to a .prc conversion through the external quillet program. The
 * namespace strings are shared state: ExportDialog::OK_Action sets stamp and the Magellan send
 * clears it, fbabel overrides the babel program, and templateString and templateType must be set
 * before exportTemplate or loadTextTemplate reads them. Temporary files get unique names, failures
 * are reported in a message box, and temporaries are removed when a step fails. SearchCleared and
 * WaitCursor are scope guards tied to the main window.
 */
#include "gui/export/ExportManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <algorithm>
#include <memory>
#include <vector>

#include "core/database/Columns.h"
#include "core/platform/DebugInfo.h"
#include "settings/Preferences.h"
#include "gui/app/Pellow1.h"
#include "gui/platform/SystemOpen.h"
#include "gui/controls/TempTrans.h"
#include "core/database/CacheQueries.h"
#include "core/database/tvDatabase.h"
#include "core/export/ExportText.h"
#include "core/export/GpxExportJob.h"
#include "core/export/TemplateExport.h"
#include "core/platform/CheckedFile.h"
#include "gui/library/SheetWork.h"
#include "gui/export/ExportChoices.h"
#include "gui/export/ExportDialog.h"
#include "gui/export/FileExportDialog.h"
#include <QSpinBox>

#include "gui/export/GarminManager.h"
#include "gui/export/MagellanManager.h"
#include "core/platform/MountedVolumes.h"
#include "gui/export/Printing.h"
#include "core/export/templateManager.h"
#include "core/library/GPXhelper.h"
#include "gui/library/frmSelectPlaylist.h"
#include "gui/shown/ShownWindow.h"
#include "core/platform/ChildProcess.h"
#include "gui/platform/Dialogs.h"
#include "core/platform/SpecialFolders.h"
#include "core/platform/SqlDatabase.h"
#include "gui/platform/WindowAccessor.h"
#include "gui/shown/ShownForms.h"
#include "workspace/Commands.h"

namespace ExportManager {

// Set by ExportDialog::OK_Action for a Magellan on USB, passed to MagellanManager::SendToGPS and
// cleared once the send returns.
QString stamp;
// When not empty, babelProgram returns it ahead of every other source.
QString fbabel;
// The template's name and kind. Each export road sets them before exportTemplate reads them.
QString templateString;
QString templateType = QStringLiteral("None");

namespace {

// 30 × 60 × 1000 = 1,800,000 ms, so a quillet conversion is stopped after thirty minutes.
constexpr int kQuilletTimeoutMs = 30 * 60 * 1000;

// The main window's search text is emptied while an export queries its list,
// and put back when the export ends.
class SearchCleared {
public:
    // Saves the current search, logs the trace text with the old search appended when trace text
    // is given, then empties the search.
    explicit SearchCleared(const QString &traceText = QString())
    {
        if (ShownWindow *window = shownWindow()) {
            m_window = window->widget();
            m_saved = window->search();
        }
        if (!traceText.isEmpty())
            DebugInfo::ad(traceText + m_saved);
        if (ShownWindow *window = still())
            window->setSearch(QString());
    }
    // Restores the search only while the same main window still exists, so a window replaced or
    // closed during the export is left alone.
    ~SearchCleared()
    {
        if (ShownWindow *window = still())
            window->setSearch(m_saved);
    }
    // Not copyable, so the saved search is restored exactly once.
    SearchCleared(const SearchCleared &) = delete;
    SearchCleared &operator=(const SearchCleared &) = delete;

private:
    // The main window it began with, while it lives.
    ShownWindow *still() const
    {
        // Compares the current main window's widget with the one recorded; a QPointer that has
        // become null, or a different window, gives nullptr.
        ShownWindow *window = shownWindow();
        return m_window && window && window->widget() == m_window ? window : nullptr;
    }

    QPointer<QWidget> m_window;
    QString m_saved;
};

// The wait cursor on the main window for the time of an export.
class WaitCursor {
public:
    // Set on the main window's widget only, and only when there is a main window.
    WaitCursor()
    {
        if (ShownWindow *window = shownWindow()) {
            m_window = window->widget();
            m_window->setCursor(Qt::WaitCursor);
        }
    }
    ~WaitCursor()
    {
        // The QPointer is null if the widget was destroyed meanwhile, so the cursor is unset only
        // on a live widget.
        if (m_window)
            m_window->unsetCursor();
    }

private:
    QPointer<QWidget> m_window;
};



using TemplateExport::fillCacheTemplate;
using TemplateExport::textColumns;
using TemplateExport::vCardColumns;

} // namespace

// ---------------------------------------------------------------- helpers

QString babelProgram()
{
    // The order is the fbabel override, then the application's own setting, then a search for
    // gpsbabel, then a path in the resources folder. That last path may not exist; babelFound
    // checks it before use.
    if (!fbabel.isEmpty())
        return fbabel;
    if (Pellow1 *app = App(); app && !app->fbabel().isEmpty())
        return app->fbabel();
    const QString found = SpecialFolders::findProgram(QStringLiteral("gpsbabel"));
    return found.isEmpty() ? SpecialFolders::resources() + QStringLiteral("/gpsbabel") : found;
}

QString quilletProgram()
{
    // An environment override counts only if it names an existing file.
    const QString env = qEnvironmentVariable("TROVELLA_QUILLET");
    if (!env.isEmpty() && QFileInfo(env).isFile())
        return env;
    const QString found = SpecialFolders::findProgram(QStringLiteral("quillet"));
    if (!found.isEmpty())
        return found;
    // Falls back to an executable beside the application, or under src/converter beneath it. An
    // empty result makes quillet() report exit code 127.
    if (QCoreApplication::instance()) {
        const QString dir = QCoreApplication::applicationDirPath();
        for (const QString &candidate : {dir + QStringLiteral("/quillet"), dir + QStringLiteral("/src/converter/quillet")}) {
            const QFileInfo fi(candidate);
            if (fi.isFile() && fi.isExecutable())
                return fi.absoluteFilePath();
        }
    }
    return QString();
}

// Empty when there is no temporary folder, so callers can test for an unusable folder.
QString temporaryFile(const QString &name)
{
    const QString folder = SpecialFolders::temporary();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

QString uniqueTemporaryFile(const QString &stem, const QString &suffix)
{
    // Callers treat an empty result as a temporary folder that could not be used.
    return CheckedFile::uniqueFile(SpecialFolders::temporary(), stem, suffix);
}

// Builds a shell-quoted line for the debug log only. An argument made of the plain characters
// stays as is ("-o"). Any other argument is single-quoted: "my file" becomes 'my file', and a
// quote inside is closed, escaped and reopened, so it's becomes 'it'\''s'.
QString commandText(const QString &program, const QStringList &arguments)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:=,+@%-]+$"));
    QStringList parts;
    for (const QString &a : QStringList{program} + arguments) {
        if (plain.match(a).hasMatch())
            parts << a;
        else
            parts << QLatin1Char('\'') + QString(a).replace(QLatin1Char('\''), QLatin1String("'\\''")) + QLatin1Char('\'');
    }
    return parts.join(QLatin1Char(' '));
}

// Writes the chosen caches synchronously to a uniquely named temporary GPX file. On success it
// returns the file and the ids written. On failure it removes the file, reports the folder or file
// with the reason, and returns an empty ReceiverFile.
ReceiverFile writeForReceiver(const GpxWriter::Options &gpx, const QString &stem)
{
    ReceiverFile out;
    const QString file = uniqueTemporaryFile(stem, QStringLiteral(".gpx"));
    Library *library = shownLibrary();
    const GpxExportJob::Result r =
        file.isEmpty() || !library ? GpxExportJob::Result() : GpxExportJob::writeNow(*library, gpx, file);
    if (r.ok) {
        out.file = file;
        out.ids = r.ids;
        return out;
    }
    QFile::remove(file);
    Dialogs::msgBox(QCoreApplication::translate("ExportManager", "The caches could not be written for the GPS receiver:") + QLatin1Char('\n')
                    + (file.isEmpty() ? SpecialFolders::temporary() : file) + QLatin1Char('\n')
                    + (file.isEmpty() ? QCoreApplication::translate("ExportManager", "The temporary folder could not be used.") : r.reason));
    return out;
}

// True only when the path names an existing file; otherwise the message includes the path when one
// was found.
bool babelFound(const QString &program)
{
    if (QFileInfo(program).isFile())
        return true;
    Dialogs::msgBox(QCoreApplication::translate("ExportManager", "Export Error: cmd not set.") + QLatin1Char('\n') + QCoreApplication::translate("ExportManager", "gpsbabel was not found")
                    + (program.isEmpty() ? QString() : QCoreApplication::translate("ExportManager", " at ") + program) + QLatin1Char('.'));
    return false;
}

bool portChosen(const QString &port)
{
    // A blank or whitespace-only port means no connection was chosen.
    if (port.trimmed().isEmpty()) {
        Dialogs::msgBox(QCoreApplication::translate("ExportManager", "No GPS connection is chosen.") + QLatin1Char('\n')
                        + QCoreApplication::translate("ExportManager", "Choose USB, or a serial port from the list, and try again."));
        return false;
    }
    // "usb:" is accepted as it is; any other port must exist as a path.
    if (port == QLatin1String("usb:") || QFileInfo::exists(port))
        return true;
    Dialogs::msgBox(QCoreApplication::translate("ExportManager", "The serial port %1 does not exist.").arg(port) + QLatin1Char('\n')
                    + QCoreApplication::translate("ExportManager", "Connect the receiver (or its adapter), or choose another port, and try again."));
    return false;
}

bool babelSucceeded(const ChildProcess::Result &r)
{
    // Success needs all three conditions: the process started, did not time out, and exited with
    // 0.
    return r.started && !r.timedOut && r.exitCode == 0;
}

QString babelFailure(const ChildProcess::Result &r)
{
    // Always starts with the exit code, adds why the run failed when it did not start or timed
    // out, then appends the program's trimmed output when there is any.
    QString text = QCoreApplication::translate("ExportManager", "Error Code: ") + QString::number(r.exitCode);
    if (!r.started)
        text += QCoreApplication::translate("ExportManager", "\ngpsbabel could not be started.");
    else if (r.timedOut)
        text += QCoreApplication::translate("ExportManager", "\ngpsbabel did not finish in time and was stopped.");
    const QString said = r.output.trimmed();
    if (!said.isEmpty())
        text += QLatin1Char('\n') + said;
    return text;
}

bool exploristFormatMissing(const ChildProcess::Result &r)
{
    // Recognised only from the program's output text, compared case-insensitively.
    return r.output.contains(QLatin1String("'maggeo' not recognized"), Qt::CaseInsensitive);
}

QString exploristFormatMissingText()
{
    return QCoreApplication::translate("ExportManager", "This gpsbabel has no Magellan eXplorist format (\"maggeo\"), so it cannot write caches to "
                                                        "an eXplorist or read them from one.");
}

// User input is excluded, so a click while the windows repaint cannot start another export.
void letWindowsDraw() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

void handOver(const QString &file, const QString &what, const QString &keptName)
{
    // When a program opens the file, it stays where it is.
    if (SystemOpen::openFile(file))
        return;
    // No program took it: the file leaves the private temporary folder for one the user can reach.
    QString folder = SpecialFolders::desktop();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    const QFileInfo name(keptName);
    QString kept = folder + QLatin1Char('/') + keptName;
    // Counts up until a name is free; export.vcf taken gives export-1.vcf, then export-2.vcf.
    for (int n = 1; QFileInfo::exists(kept); ++n)
        kept = folder + QLatin1Char('/') + name.completeBaseName() + QLatin1Char('-') + QString::number(n)
               + QLatin1Char('.') + name.suffix();
    // The temporary file is removed only after a successful copy; the message names whichever file
    // still holds the data.
    const bool copied = CheckedFile::copy(file, kept);
    if (copied)
        QFile::remove(file);
    Dialogs::msgBox(QCoreApplication::translate("ExportManager", "No program on this computer opened %1.\n").arg(what)
                    + QCoreApplication::translate("ExportManager", "The file is saved as:\n") + (copied ? kept : file));
}

// ---------------------------------------------------------------- templates

QString loadTextTemplate()
{
    // Unlike exportTemplate, a missing template is only logged here and yields an empty string,
    // which the caller then fills as a template.
    DebugInfo::ad(QStringLiteral("loadTextTemplate"));
    const QString name = templateString;
    const QString kind = templateType;
    if (name.isEmpty() || kind.isEmpty()) {
        Dialogs::msgBox(QCoreApplication::translate("ExportManager", "Unable to proceed, no name or type"));
        return QString();
    }
    const QString folder = templateManager::kindFolder(kind);
    const QString fileName = folder.isEmpty() ? QString() : templateManager::findFileName(name, kind);
    const std::optional<QString> text =
        fileName.isEmpty() ? std::nullopt : templateManager::readTemplateText(folder + QLatin1Char('/') + fileName);
    if (!text) {
        DebugInfo::ad(QStringLiteral("Failed to load template:") + name);
        return QString();
    }
    return *text;
}

// ---------------------------------------------------------------- the roads

void FileExport()
{
    // existing() does not create the window, so without an open file export window nothing
    // happens.
    QPointer<FileExportDialog> dialog = WindowAccessor::existing<FileExportDialog>();
    if (!dialog)
        return;
    // The caches of a GPX-based format, as chosen; written by the format's own step.
    GpxWriter::Options gpx;
    WaitCursor cursor;
    letWindowsDraw();
    DebugInfo::ad(QStringLiteral("FileExport()"));

    // Index 1 of the name pop-up is the long name.
    const bool longName = dialog->popGPXExportName->currentIndex() == 1;
    const bool limit200 = dialog->chkLimit200->isChecked();
    const bool stripGC = dialog->chkStripGC->isChecked();
    const bool autoImport = dialog->chkAutoImport->isChecked();
    templateString = dialog->popTemplates->currentText();
    // Cleared here and set again by each branch that needs a template kind.
    templateType.clear();

    const QString listName = ExportChoices::chosenList(dialog->rdoLibrary, dialog->rdoList, dialog->popCacheLists);
    DebugInfo::ad(QStringLiteral("FileExport(), Exporting: ") + listName);

    const bool notes = dialog->rdoNotes->isChecked();
    const bool html = dialog->rdoHTML->isChecked();
    const bool text = dialog->rdoText->isChecked();
    const bool contacts = dialog->rdoContacts->isChecked();
    const bool gpxFile = dialog->rdoGPX->isChecked();
    const bool stowbook = dialog->rdoStowbook->isChecked();
    const bool ggzFile = dialog->rdoGGZ->isChecked();

    // The four text-like formats are exclusive through else-if. In the final branch, GPX, .prc and
    // GGZ are each tested on their own.
    if (notes) {
        templateType = QStringLiteral("Text");
        iPodNotesExport(listName);
    } else if (html) {
        templateType.clear();
        exportHTML(listName);
    } else if (text) {
        templateType = QStringLiteral("Text");
        GenericTextExport(listName);
    } else if (contacts) {
        templateType = QStringLiteral("vCard");
        iPodExport(listName, autoImport);
    } else {
        // The limit is 200 when checked and 0 otherwise. The same options serve whichever of the
        // three GPX-based steps run.
        gpx = {listName, limit200 ? 200 : 0, stripGC, longName, true};
        if (gpxFile) {
            templateType.clear();
            exportAsGPXFile(gpx);
        }
        if (stowbook) {
            templateType.clear();
            StowbookExport(gpx, autoImport);
        }
        if (ggzFile) {
            templateType.clear();
            exportAsGGZFile(gpx);
        }
    }
    // Modal prompts in the steps above can destroy the window, hence the QPointer check. The GPX
    // and GGZ jobs keep running after it hides.
    if (dialog)
        dialog->hide();
}

void Export()
{
    QPointer<ExportDialog> dialog = WindowAccessor::existing<ExportDialog>();
    if (!dialog)
        return;
    // The caches of the send (none until a protocol chooses them); the Stowbook extra writes the same.
    GpxWriter::Options gpx;
    // The waiting window covers only the receiver send. It is hidden before the extras, which ask
    // their own questions.
    TempTrans *wait = WindowAccessor::instance<TempTrans>();
    wait->show();
    letWindowsDraw();
    DebugInfo::ad(QStringLiteral("ExportManager.Export"));

    const bool longName = dialog->popGPXExportName->currentIndex() == 1;
    const QString listName = ExportChoices::chosenList(dialog->rdoLibrary, dialog->rdoList, dialog->popCacheLists);
    DebugInfo::ad(QStringLiteral("Exporting: ") + listName);

    const bool stripGC = dialog->chkStripGC->isChecked();
    const bool limit200 = dialog->chkLimit200->isChecked();
    const bool usb = dialog->rdoUSB->isChecked();
    const bool usbDrive = dialog->rdoUSBDrive->isChecked();
    const QString drive = dialog->chosenDrive();
    // The serial port counts only when the serial connection is the one chosen.
    const QString port = dialog->rdoSerial->isChecked() ? dialog->popSerialPort->currentText() : QString();
    const bool garmin = dialog->rdoGarmin->isChecked();
    const bool gpxProtocol = dialog->rdoGPX->isChecked();
    const bool magellan = dialog->rdoMagellan->isChecked();
    const bool notes = dialog->chkiPodNotes->isChecked();
    const bool contacts = dialog->chkContacts->isChecked();
    const bool stowbook = dialog->chkStowbook->isChecked();
    const bool autoImport = dialog->chkAutoImport->isChecked();

    // With a drive, the limit is always 0 whatever chkLimit200 says, and neither protocol nor port
    // is read.
    if (usbDrive) {
        // A Garmin that shows as a drive takes the caches as a GPX file; no protocol is asked.
        DebugInfo::ad(QStringLiteral("ExportManager.Export:  Garmin drive ") + drive);
        gpx = {listName, 0, stripGC, longName, true};
        GarminManager::SendToDrive(gpx, listName, drive, dialog->chkGGZ->isChecked(),
                                   {dialog->chkPhotos->isChecked(), dialog->spnPhotoBudget->value()});
    } else {
        if (garmin) {
            // A Garmin send is never limited, while a Magellan send below honours chkLimit200.
            gpx = {listName, 0, stripGC, longName, true};
            if (usb) {
                DebugInfo::ad(QStringLiteral("ExportManager.Export:  Garmin/USB"));
                GarminManager::SendToGPS(gpx, QStringLiteral("usb:"));
            } else {
                DebugInfo::ad(QStringLiteral("ExportManager.Export Garmin/") + port);
                GarminManager::SendToGPS(gpx, port);
            }
        }
        if (gpxProtocol) {
            DebugInfo::ad(QStringLiteral("ExportManager.Export:  GPX"));
            gpx = {listName, 0, stripGC, longName, true};
            // GPX goes to SendToGPS with the fixed port "gpx:" rather than the chosen connection.
            GarminManager::SendToGPS(gpx, QStringLiteral("gpx:"));
        }
        if (magellan) {
            gpx = {listName, limit200 ? 200 : 0, stripGC, longName, true};
            if (usb) {
                DebugInfo::ad(QStringLiteral("ExportManager.Export:  Magellan / usb"));
                MagellanManager::SendToGPS(gpx, stamp, QStringLiteral("usb:"));
            } else {
                DebugInfo::ad(QStringLiteral("ExportManager.Export:  Magellan / ExportDialog.popSerialPort.Text"));
                MagellanManager::SendToGPS(gpx, stamp, port);
            }
            // Cleared after the send, so a later Magellan export on USB needs a new stamp from
            // OK_Action.
            stamp.clear();
        }
    }
    wait->hide();

    if (notes) {
        // The extras use fixed template names, overwriting whatever the file export window last
        // set.
        templateString = QStringLiteral("Basic (Default)");
        templateType = QStringLiteral("Text");
        iPodNotesExport(listName);
    }
    if (contacts) {
        templateString = QStringLiteral("vCard (Default)");
        templateType = QStringLiteral("vCard");
        iPodExport(listName, autoImport);
    }
    if (stowbook) {
        // Cleared because the .prc step uses no template.
        templateString.clear();
        templateType.clear();
        StowbookExport(gpx, autoImport);
    }
    if (dialog)
        dialog->hide();
}

// ---------------------------------------------------------------- Stowbook

QStringList quilletArguments(const QString &input, const QString &output)
{
    // The input file is the last argument and the output follows "-o". The same list is shown in
    // the debug log through commandText.
    return {QStringLiteral("-d"), QStringLiteral("-O"), QStringLiteral("-L"), QStringLiteral("-s"),
            QStringLiteral("-S"), QStringLiteral("-N"), QStringLiteral("5"),  QStringLiteral("-q"),
            QStringLiteral("-o"), output,               input};
}

void StowbookExport(const GpxWriter::Options &gpx, bool autoImport)
{
    DebugInfo::ad(QStringLiteral("StowbookExport"));
    // autoImport skips the question and acts as answer 6.
    const int answer =
        autoImport ? 6 : Dialogs::msgBox(QCoreApplication::translate("ExportManager", "Would you like to import these into HotSync Manager?"), 3);
    if (answer == 6) {
        // A name of its own, so another export meanwhile never hands on this file or overwrites it.
        const QString target = uniqueTemporaryFile(QStringLiteral("temp_palm"), QStringLiteral(".prc"));
        if (target.isEmpty()) {
            Dialogs::msgBox(QCoreApplication::translate("ExportManager", "The temporary folder could not be made, so the Stowbook file was not created."));
            return;
        }
        // On success the file is handed to a program that opens it; on failure the unique
        // temporary file is removed.
        if (quillet(gpx, target))
            handOver(target, QCoreApplication::translate("ExportManager", "the Stowbook file for HotSync Manager"), QStringLiteral("export.prc"));
        else
            QFile::remove(target);
    } else if (answer == 7) {
        // Any answer other than 6 or 7 does nothing. After this save dialog, an empty path also
        // does nothing.
        const QString target = Dialogs::getSaveFile(QCoreApplication::translate("ExportManager", "Where should the Palm File (PRC) to Go?"),
                                                    SpecialFolders::desktop() + QStringLiteral("/export.prc"));
        if (!target.isEmpty())
            quillet(gpx, target);
    }
}

bool quillet(const GpxWriter::Options &gpx, const QString &target)
{
    DebugInfo::ad(QStringLiteral("quillet"));
    // The GPX input is written first under a unique name; quillet converts it to the target.
    const QString input = uniqueTemporaryFile(QStringLiteral("export"), QStringLiteral(".gpx"));
    Library *library = shownLibrary();
    const GpxExportJob::Result written =
        input.isEmpty() || !library ? GpxExportJob::Result() : GpxExportJob::writeNow(*library, gpx, input);
    if (!written.ok) {
        QFile::remove(input);
        Dialogs::msgBox(QCoreApplication::translate("ExportManager", "An error occured during conversion: the caches could not be written to ")
                        + (input.isEmpty() ? SpecialFolders::temporary() : input) + QLatin1Char('\n') + written.reason);
        return false;
    }
    const QString program = quilletProgram();
    const QStringList args = quilletArguments(input, target);
    DebugInfo::ad(QStringLiteral("quillet cmd = ") + commandText(program.isEmpty() ? QStringLiteral("quillet") : program, args));

    ChildProcess::Result r;
    if (program.isEmpty()) {
        // A missing program is reported as exit code 127, through the same failure path as a
        // failed run.
        r.exitCode = 127;
        r.output = QCoreApplication::translate("ExportManager", "quillet: the converter program was not found.");
    } else {
        r = ChildProcess::run(program, args, kQuilletTimeoutMs);
    }
    // The input is removed after the run on both the success and the failure path.
    QFile::remove(input);

    if (!r.started || r.timedOut || r.exitCode != 0) {
        const int code = program.isEmpty() ? 127 : r.exitCode;
        Dialogs::msgBox(QCoreApplication::translate("ExportManager", "An error occured during conversion (%1):").arg(code)
                        + QLatin1Char('\n') + r.output);
        DebugInfo::ad(QStringLiteral("quillet Error: ") + QString::number(code));
        return false;
    }
    // A clean exit is not enough: the target must exist and be non-empty.
    if (QFileInfo(target).isFile() && QFileInfo(target).size() > 0)
        return true;
    Dialogs::msgBox(QCoreApplication::translate("ExportManager", "The Stowbook file was not created:") + QLatin1Char('\n') + target);
    return false;
}

// ---------------------------------------------------------------- GPX and GGZ files

namespace {

// The GPX and the GGZ file export being written; one at a time, under the progress sheet.
QPointer<GpxExportJob> g_gpxExport;
// Each QPointer becomes null once fileExportEnded's deleteLater has run, so the running checks
// read false after a job ends.
QPointer<GpxExportJob> g_ggzExport;

// What tells the two file exports apart.
struct FileExport {
    // owner refers to a string that must outlive this struct. runFileExport copies it before any
    // lambda captures it. job refers to the global QPointer, so assigning it records the running
    // job.
    Commands::FileFormat format;
    const char *name;        // "GPX", "GGZ"
    const char *extension;   // of the file suggested
    const QString &owner;    // of the progress sheet
    QPointer<GpxExportJob> &job;
    QString busy;            // said when an export is being written already
};

void fileExportEnded(GpxExportJob *job, const char *name, const QString &owner)
{
    // The result is read before deleteLater. A cancelled export shows no message even when it did
    // not finish.
    SheetWork::hide(owner);
    const GpxExportJob::Result r = job->result();
    job->deleteLater();
    if (const Outcome o = Commands::exported(name, r); !o.done && !r.cancelled)
        Dialogs::msgBox(o.messages.join(QLatin1Char('\n')));
}

// Asks where the file goes, then writes it cache by cache under the progress
// sheet; an earlier file of that name stays as it was unless the whole new one is written.
void runFileExport(const FileExport &e, const GpxWriter::Options &gpx)
{
    // Only one of the GPX export, the GGZ export and the drive send may run at a time.
    if (gpxExportRunning() || ggzExportRunning() || GarminManager::driveSendRunning()) {
        Dialogs::msgBox(e.busy);
        return;
    }
    QString picked;
    if (frmSelectPlaylist *picker = WindowAccessor::existing<frmSelectPlaylist>())
        picked = picker->cboSelectList->currentText();
    // The suggested name is "export_" plus a safe form of the name the playlist picker shows, if
    // that window is open, plus the extension.
    const QString suggested =
        QStringLiteral("export_") + ExportText::safeFileName(picked, QString()) + QLatin1String(e.extension);
    const QString file = Dialogs::getSaveFile(QCoreApplication::translate("ExportManager", "Where should the exported library go?"), suggested);
    // An empty path means the save dialog was cancelled.
    if (file.isEmpty())
        return;
    Library *library = shownLibrary();
    if (!library)
        return;
    GpxExportJob *job = Commands::exportJob(*library, e.format, gpx, file, QDateTime::currentDateTime(), App());
    e.job = job;
    const QString owner = e.owner;
    SheetWork::show(owner, QCoreApplication::translate("ExportManager", "Exporting %1").arg(gpx.listName.isEmpty() ? QCoreApplication::translate("ExportManager", "Caches") : gpx.listName),
                    [running = QPointer<GpxExportJob>(job)] {
                        if (running)
                            running->cancel();
                    });
    // The job is the context object, so both connections go away when the job is deleted.
    QObject::connect(job, &GpxExportJob::progress, job, [owner](int percent) { SheetWork::progress(owner, percent); });
    const char *name = e.name;
    QObject::connect(job, &CooperativeJob::finished, job, [job, name, owner] { fileExportEnded(job, name, owner); });
    // Started only after the connections, so no progress or end signal is missed.
    job->run();
}

} // namespace

bool gpxExportRunning()
{
    return g_gpxExport && g_gpxExport->isRunning();
}

bool ggzExportRunning()
{
    return g_ggzExport && g_ggzExport->isRunning();
}

void exportAsGPXFile(const GpxWriter::Options &gpx)
{
    DebugInfo::ad(QStringLiteral("exportAsGPXFile"));
    runFileExport({Commands::FileFormat::Gpx, "GPX", ".gpx", GpxExportOwner, g_gpxExport,
                   QCoreApplication::translate("ExportManager", "A GPX file is being exported. Wait until it is written, or cancel it, "
                                                                "before you start another.")},
                  gpx);
}

void exportAsGGZFile(const GpxWriter::Options &gpx)
{
    DebugInfo::ad(QStringLiteral("exportAsGGZFile"));
    runFileExport({Commands::FileFormat::Ggz, "GGZ", ".ggz", GgzExportOwner, g_ggzExport,
                   QCoreApplication::translate("ExportManager", "A file is being exported. Wait until it is written, or cancel it, "
                                                                "before you start another.")},
                  gpx);
}

// ---------------------------------------------------------------- text files and iPod notes

QString fillTextTemplate(const QString &templateText, const Cache &cache)
{
    // Uses the text columns and the saved coordinate format.
    return fillCacheTemplate(templateText, cache, textColumns(), false, Preferences::settings().prefCoordFormat);
}

std::optional<QString> exportTemplate()
{
    // Logs under the same tag as loadTextTemplate.
    DebugInfo::ad(QStringLiteral("loadTextTemplate"));
    const QString name = templateString;
    const QString kind = templateType;
    if (name.isEmpty() || kind.isEmpty()) {
        Dialogs::msgBox(QCoreApplication::translate("ExportManager", "Unable to proceed, no name or type"));
        return std::nullopt;
    }
    const QString folder = templateManager::kindFolder(kind);
    const QString fileName = folder.isEmpty() ? QString() : templateManager::findFileName(name, kind);
    std::optional<QString> text =
        fileName.isEmpty() ? std::nullopt : templateManager::readTemplateText(folder + QLatin1Char('/') + fileName);
    // When no kind folder is known, the message names the templates folder with the kind appended
    // as the place searched.
    if (!text) {
        DebugInfo::ad(QStringLiteral("Failed to load template:") + name);
        const QString where = folder.isEmpty() ? templateManager::templatesFolder() + QLatin1Char('/') + kind : folder;
        Dialogs::msgBox(QCoreApplication::translate("ExportManager", "The %1 template \"%2\" was not found in %3.\nNothing was exported.")
                            .arg(kind, name, where));
    }
    return text;
}

namespace {

// One cache's text file in the folder; false (with the file and the reason in
// `failure`) when it could not be written. Nothing is left of a failed file.
bool writeTextFile(const Cache &cache, const QString &folder, const QString &templateText, QString *failure)
{
    // Without a library, failure is filled in and nothing is written.
    Library *library = shownLibrary();
    if (!library) {
        *failure = QCoreApplication::translate("ExportManager", "The database is not connected.");
        return false;
    }
    return TemplateExport::writeTextFile(*library, cache, folder, templateText, Preferences::settings().prefCoordFormat, failure);
}

void reportTextFileFailure(const QString &failure)
{
    Dialogs::msgBox(QCoreApplication::translate("ExportManager", "error creating text file") + QLatin1Char('\n') + failure
                    + QCoreApplication::translate("ExportManager", "\nThe export was stopped."));
}

// Writes the text file of every row into the folder, stopping at the first
// that cannot be written (told once). False when one could not be written.
bool writeTextFiles(CacheQueries::CacheRows &rows, const QString &folder, const QString &templateText)
{
    // The rows are consumed; the caller's CacheRows is left at its end or at the row that failed.
    for (; !rows.atEnd(); rows.next()) {
        QString failure;
        if (!writeTextFile(rows.current(), folder, templateText, &failure)) {
            reportTextFileFailure(failure);
            return false;
        }
    }
    return true;
}

} // namespace

// Loads the template on each call and reports either failure in a message box.
bool createTextFile(const Cache &cache, const QString &folder)
{
    const std::optional<QString> templateText = exportTemplate();
    if (!templateText)
        return false;
    QString failure;
    if (writeTextFile(cache, folder, *templateText, &failure))
        return true;
    reportTextFileFailure(failure);
    return false;
}

void GenericTextExport(const QString &listName)
{
    DebugInfo::ad(QStringLiteral("GenericTextExport: ") + listName);
    // Without its template there is nothing to export: that is said before anything is asked.
    const std::optional<QString> templateText = exportTemplate();
    if (!templateText)
        return;
    const QString folder = Dialogs::getFolder(QCoreApplication::translate("ExportManager", "Choose directory for export for text export"), nullptr,
                                              QCoreApplication::translate("ExportManager", "Trovella Text Export"));
    if (folder.isEmpty())
        return;
    SearchCleared search(QStringLiteral("GenericTextExport: Search was: "));
    if (Library *library = shownLibrary()) {
        // The trailing empty string is passed on to Commands::exportTextFiles as given.
        const Outcome written = Commands::exportTextFiles(*library, listName, *templateText, folder,
                                                          Preferences::settings().prefCoordFormat, QString());
        if (!written.done)
            Dialogs::msgBox(written.messages.join(QLatin1Char('\n')));
    }
}

QString CheckForIpod()
{
    DebugInfo::ad(QStringLiteral("CheckForIpod"));
    QString notes;
    // Takes the first mounted volume that has an "iPod_Control" entry and a "Notes" folder.
    for (const QString &root : MountedVolumes::roots()) {
        const QDir volume(root);
        if (QFileInfo::exists(volume.filePath(QStringLiteral("iPod_Control")))
            && QFileInfo(volume.filePath(QStringLiteral("Notes"))).isDir()) {
            notes = volume.filePath(QStringLiteral("Notes"));
            break;
        }
    }
    if (notes.isEmpty())
        return QString();
    const int answer = Dialogs::askDestructive(QCoreApplication::translate("ExportManager", "Do you want to delete all old Notes first?\n\n"
                                                                                            "This action will delete all the notes on your iPod\n"
                                                                                            "not just caches.\n\n"
                                                                                            "It will not affect Photos, Calendar, Video, or Music"),
                                       3);
    // Only answer 6 clears the folder. The Notes path is returned whatever the answer.
    if (answer == 6) {
        const QFileInfoList items =
            QDir(notes).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        const QString text = QCoreApplication::translate("ExportManager", "Deleting %1 file(s)").arg(items.size());
        Dialogs::msgBox(text);
        DebugInfo::ad(text);
        // Every item gets its own attempt: one that cannot go does not keep the others.
        for (const QFileInfo &item : items) {
            // rmdir removes only empty folders, so a folder with content stays. A symbolic link is
            // removed as a file, never followed.
            if (item.isDir() && !item.isSymLink())
                QDir().rmdir(item.absoluteFilePath());
            else
                QFile::remove(item.absoluteFilePath());
        }
    }
    return notes;
}

void iPodNotesExport(const QString &listName)
{
    DebugInfo::ad(QStringLiteral("iPod Notes Export"));
    const std::optional<QString> templateText = exportTemplate();
    if (!templateText)
        return;
    QString notes = CheckForIpod();
    // Asks until a volume is found, or until the prompt returns 2, which abandons the export.
    while (notes.isEmpty()) {
        if (Dialogs::msgBox(QCoreApplication::translate("ExportManager", "Please connect your iPod now.\niTunes may need to finish sync first."), 1) == 2)
            return;
        notes = CheckForIpod();
    }
    SearchCleared search;
    QString sql, error;
    auto rows = CacheQueries::exportRows(listName, sql, error);
    if (!rows) {
        Dialogs::msgBox(QCoreApplication::translate("ExportManager", "Unable to build query for  iPod Notes Export\n") + sql + QLatin1Char('\n') + error);
        DebugInfo::ad(QStringLiteral("iPod Notes Export, db error: ") + error);
        DebugInfo::ad(QStringLiteral("iPod Notes Export, db query: ") + sql);
        return;
    }
    // The count is taken before the rows are walked, and it is the number reported when all files
    // are written.
    const int count = rows->count();
    if (writeTextFiles(*rows, notes, *templateText))
        Dialogs::msgBox(QCoreApplication::translate("ExportManager", "%1 caches exported.\nMake sure you eject your iPod\nbefore disconnecting.").arg(count));
}

// ---------------------------------------------------------------- vCard

namespace {

QString vCardText(const Cache &cache, const QString &templateText)
{
    // The card body comes from the template with the vCard columns; the logs follow, each escaped
    // for vCard.
    QString text = fillCacheTemplate(templateText, cache, vCardColumns(), true, Preferences::settings().prefCoordFormat);
    const QString code = cache.code;
    const auto logs = CacheQueries::exportLogs(code);
    // When the logs cannot be read, the card is still made, without logs.
    if (!logs) {
        DebugInfo::ad(QStringLiteral("createTextFile: Failed to get logs for ") + code);
        Dialogs::msgBox(QCoreApplication::translate("ExportManager", "Failed to get logs for %1").arg(code));
    } else {
        // The separators are literal backslash-n sequences inside the vCard value, not line
        // breaks.
        for (const CacheQueries::Log &l : *logs)
            text += QStringLiteral("\\n---------------\\n") + ExportText::vCardEscape(l.type) + QStringLiteral(" by ")
                    + ExportText::vCardEscape(l.finder) + QStringLiteral(" on ") + ExportText::vCardEscape(l.date) + QStringLiteral("\\n")
                    + ExportText::vCardEscape(l.text) + QStringLiteral("\\n");
    }
    // The whole text is folded before END:VCARD is added, so the closing line is never folded.
    return ExportText::vCardFold(text) + QStringLiteral("\nEND:VCARD\n");
}

} // namespace

QString createvCardString(const Cache &cache)
{
    // A template that cannot be loaded yields an empty template here, with no message.
    return vCardText(cache, loadTextTemplate());
}

bool vCard(const QString &listName, const QString &file)
{
    const std::optional<QString> templateText = exportTemplate();
    if (!templateText)
        return false;
    // The search stays empty while the rows are read and is restored when vCard returns.
    SearchCleared search(QStringLiteral("GenericTextExport: Search was: "));
    QString sql, reason;
    auto rows = CacheQueries::exportRows(listName, sql, reason);
    if (!rows) {
        Dialogs::msgBox(QCoreApplication::translate("ExportManager", "Unable to complete text file export\n") + sql + QLatin1Char('\n') + reason);
        return false;
    }
    // The file name is checked only after the query, so an empty name runs the query and then
    // returns false.
    if (file.isEmpty()) {
        DebugInfo::ad(QStringLiteral("Failed to create vCard Text File"));
        return false;
    }
    QByteArray cards;
    // All cards are gathered in memory as UTF-8 and saved in one call.
    for (; !rows->atEnd(); rows->next())
        cards += vCardText(rows->current(), *templateText).toUtf8();
    if (CheckedFile::save(file, cards, &reason))
        return true;
    DebugInfo::ad(QStringLiteral("Failed to create vCard Text File"));
    Dialogs::msgBox(QCoreApplication::translate("ExportManager", "Failed to create vCard Text File") + QLatin1Char('\n') + file + QLatin1Char('\n')
                    + reason);
    return false;
}

void iPodExport(const QString &listName, bool autoImport)
{
    DebugInfo::ad(QStringLiteral("iPodExport (vCard)"));
    // Without its template there is nothing to export: that is said before anything is asked.
    if (!exportTemplate())
        return;
    const int answer = autoImport ? 6
                                  : Dialogs::msgBox(QCoreApplication::translate("ExportManager", "Would you like to import these into Address Book?\n\n"
                                                                                                 "Contact Sync must be turned on in iTunes\n"
                                                                                                 "for iPod Paperless Caching"),
                                                    3);
    if (answer == 6) {
        // A name of its own, so another export meanwhile never hands on this file or overwrites it.
        const QString file = uniqueTemporaryFile(QStringLiteral("temp_vcards"), QStringLiteral(".vcf"));
        // An empty name means the temporary folder could not be used. A failed vCard leaves its
        // file to be removed.
        if (file.isEmpty())
            Dialogs::msgBox(QCoreApplication::translate("ExportManager", "The temporary folder could not be made, so the contacts were not exported."));
        else if (vCard(listName, file))
            handOver(file, QCoreApplication::translate("ExportManager", "the contacts file (vCard) for the address book"), QStringLiteral("export.vcf"));
        else
            QFile::remove(file);
    } else if (answer == 7) {
        const QString file = Dialogs::getSaveFile(QCoreApplication::translate("ExportManager", "Where should the vCard Go?"),
                                                  SpecialFolders::desktop() + QStringLiteral("/export.vcf"));
        // A cancelled save dialog gives an empty name, which vCard turns into false after its
        // query.
        vCard(listName, file);
    }
}

// ---------------------------------------------------------------- HTML

void exportHTML(const QString &listName)
{
    DebugInfo::ad(QStringLiteral("exportHTML"));
    const QString chosen =
        Dialogs::getSaveFile(QCoreApplication::translate("ExportManager", "Where would you like to save the HTML?"),
                             QDir::homePath() + QStringLiteral("/export_") + ExportText::safeFileName(listName, QString()), nullptr,
                             QCoreApplication::translate("ExportManager", "HTML Export"));
    if (chosen.isEmpty())
        return;
    // The page's name ends in ".html" once. The save dialog asked about the name
    // it was given; a name that gets the extension here is asked about here.
    QString page = chosen;
    // "Weekend" becomes "Weekend.html", and the replace question is asked only if that file
    // exists. "page.HTML" is kept as chosen.
    if (!page.endsWith(QLatin1String(".html"), Qt::CaseInsensitive)) {
        page += QStringLiteral(".html");
        if (QFileInfo::exists(page)
            && Dialogs::askDestructive(QCoreApplication::translate("ExportManager", "\"%1\" already exists. Do you want to replace it?")
                                       .arg(QFileInfo(page).fileName()),
                               4) != 6)
            return;
    }
    // The page is generated only when the printing templates load.
    if (Printing::loadTemplates())
        Printing::generateHTML(listName, page);
}

} // namespace ExportManager
