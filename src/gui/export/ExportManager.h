#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "core/export/GpxWriter.h"
#include "core/platform/ChildProcess.h"

struct Cache;

// The export module behind File > Export (FileExport, from FileExportDialog's
// OK) and the send to a GPS receiver (Export, from ExportDialog's OK), with
// the formats both roads write: the GPX file, the Stowbook handheld database
// through quillet, text files and iPod notes, vCard contacts and HTML pages.
namespace ExportManager {

// ---- module properties

// The eXplorist file name (without ".gs") of the current Magellan send.
extern QString stamp;
// The gpsbabel program. Start-up sets it; empty means "where start-up looks".
extern QString fbabel;
// The display name and the kind ("Text", "vCard" or empty) of the template a
// text-type export uses.
extern QString templateString;
extern QString templateType;

// ---- the two roads

void FileExport();
void Export();

// ---- handheld database (quillet)

void StowbookExport(const GpxWriter::Options &gpx, bool autoImport);
// Writes the caches to a GPX file of its own name in the temporary folder
// ("export-XXXXXX.gpx"), runs quillet on it into `target` and removes it.
// True when quillet succeeded and the target is there and not empty.
bool quillet(const GpxWriter::Options &gpx, const QString &target);
// The arguments quillet is run with.
QStringList quilletArguments(const QString &input, const QString &output);

// ---- GPX file

// Asks where the file goes, then writes it as a job under the progress sheet
// (owner GpxExportOwner, whose Cancel stops it and leaves no file); a file
// that cannot be written is reported with its name and the reason.
void exportAsGPXFile(const GpxWriter::Options &gpx);
// True while a GPX file export is being written.
bool gpxExportRunning();
// The progress sheet's owner tag of the GPX file export.
inline const QString GpxExportOwner = QStringLiteral("exportGPX");

// ---- Garmin GGZ file

// The same for a Garmin GGZ file (GgzExportJob), under the owner GgzExportOwner.
void exportAsGGZFile(const GpxWriter::Options &gpx);
// True while a GGZ file export is being written.
bool ggzExportRunning();
inline const QString GgzExportOwner = QStringLiteral("exportGGZ");

// ---- text files and iPod notes

void GenericTextExport(const QString &listName);
void iPodNotesExport(const QString &listName);
// Writes one cache's text file with the current template; false, once the
// user has been told which file could not be written and why.
bool createTextFile(const Cache &cache, const QString &folder);
// The Notes folder of the first mounted iPod (after offering to empty it); empty when none.
QString CheckForIpod();
// The cache's text: the filled "Text" template (without its logs).
QString fillTextTemplate(const QString &templateText, const Cache &cache);

// ---- vCard

void iPodExport(const QString &listName, bool autoImport);
bool vCard(const QString &listName, const QString &file);
QString createvCardString(const Cache &cache);

// ---- HTML pages

void exportHTML(const QString &listName);

// ---- templates and text

QString loadTextTemplate();
// The template of the current text-type export (templateString of the kind
// templateType); nothing, once the user has been told which template is
// missing, when it cannot be read.
std::optional<QString> exportTemplate();

// ---- helpers shared by the export and transfer modules

// The gpsbabel program to run (fbabel, or where start-up would find it).
QString babelProgram();
// The quillet program: $TROVELLA_QUILLET, the resources folder, the PATH, or
// beside the running program (also in the build tree's src/converter).
QString quilletProgram();
// A file of the private temporary folder; empty when that folder cannot be had.
QString temporaryFile(const QString &name);
// A new empty file of a name no other has in the private temporary folder
// (stem, "-", six characters, suffix), so two exports at once never share a
// file; empty when that folder cannot be had.
QString uniqueTemporaryFile(const QString &stem, const QString &suffix);
// Opens a file of the temporary folder with the desktop's program for it.
// When no program takes it, the file is moved to the desktop (or the home
// folder) as `keptName` (numbered when taken) and the user is told where.
void handOver(const QString &file, const QString &what, const QString &keptName);
// The caches written for a GPS receiver into a GPX file of its own name in
// the temporary folder (stem, "-", six characters, ".gpx"), and the row ids
// of the caches in it; an empty file name, once the user is told, when it
// could not be written.
struct ReceiverFile {
    QString file;
    QList<qint64> ids;
};
ReceiverFile writeForReceiver(const GpxWriter::Options &gpx, const QString &stem);
// True when the gpsbabel program is there; tells the user when not.
bool babelFound(const QString &program);
// True when the receiver's port is chosen and there ("usb:", or a device file
// that exists); tells the user when not, before gpsbabel is run at all.
bool portChosen(const QString &port);
// True when gpsbabel started, finished in time and exited with 0.
bool babelSucceeded(const ChildProcess::Result &r);
// A failed run for the user: "Error Code: " and the code, then gpsbabel's own words on the next line.
QString babelFailure(const ChildProcess::Result &r);
// True when gpsbabel said it knows no eXplorist ("maggeo") format, and the plain words for that.
bool exploristFormatMissing(const ChildProcess::Result &r);
QString exploristFormatMissingText();
// A program and its arguments as one line for the trace, quoted where a shell would need it.
QString commandText(const QString &program, const QStringList &arguments);
// Lets the window drawing that is pending happen (no user input is handled).
void letWindowsDraw();

} // namespace ExportManager
