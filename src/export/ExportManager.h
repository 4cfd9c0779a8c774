#pragma once

#include <QDomDocument>
#include <QString>
#include <QStringList>

class RecordSet;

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

void StowbookExport(const QDomDocument &doc, bool autoImport);
// Writes the document to "export.gpx" in the temporary folder, runs quillet on
// it into `target` and removes "export.gpx". True when quillet succeeded and
// the target exists.
bool quillet(const QDomDocument &doc, const QString &target);
// The arguments quillet is run with.
QStringList quilletArguments(const QString &input, const QString &output);

// ---- GPX file

void exportAsGPXFile(const QDomDocument &doc);
// The document's text with every tag that directly follows another on a line of its own.
QByteArray gpxFileText(const QDomDocument &doc);

// ---- text files and iPod notes

void GenericTextExport(const QString &listName);
void iPodNotesExport(const QString &listName);
void createTextFile(RecordSet &row, const QString &folder);
// The Notes folder of the first mounted iPod (after offering to empty it); empty when none.
QString CheckForIpod();
// The cache's text: the filled "Text" template (without its logs).
QString fillTextTemplate(const QString &templateText, const RecordSet &row);

// ---- vCard

void iPodExport(const QString &listName, bool autoImport);
bool vCard(const QString &listName, const QString &file);
QString createvCardString(const RecordSet &row);

// ---- HTML pages

void exportHTML(const QString &listName);

// ---- templates and text

QString loadTextTemplate();
QString stripHtml(const QString &text);
QString stripSymbols(const QString &text);
// A name that can only ever be one file inside the folder it is used in:
// path separators, "..", and control characters removed, cut to a length the
// file system takes. `fallback` when nothing is left.
QString safeFileName(const QString &name, const QString &fallback = QStringLiteral("export"));

// ---- helpers shared by the export and transfer modules

// The gpsbabel program to run (fbabel, or where start-up would find it).
QString babelProgram();
// The quillet program: $TROVELLA_QUILLET, the resources folder, the PATH, or
// beside the running program (also in the build tree's src/converter).
QString quilletProgram();
// A file of the private temporary folder; empty when that folder cannot be had.
QString temporaryFile(const QString &name);
// The document as compact XML text (UTF-8): each namespace declared once where
// it is first used, attributes in name order, every ">" of a text escaped.
QByteArray documentText(const QDomDocument &doc);
// Writes the document's XML text into the file; false on failure.
bool writeDocument(const QDomDocument &doc, const QString &path);
// The document written into that file of the temporary folder for a GPS
// receiver; empty, once the user is told, when it could not be written.
QString writeForReceiver(const QDomDocument &doc, const QString &name);
// True when the gpsbabel program is there; tells the user when not.
bool babelFound(const QString &program);
// A program and its arguments as one line for the trace, quoted where a shell would need it.
QString commandText(const QString &program, const QStringList &arguments);
// Lets the window drawing that is pending happen (no user input is handled).
void letWindowsDraw();

} // namespace ExportManager
