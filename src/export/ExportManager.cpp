/*
 * Carries out the application's exports of a cache list: FileExport() and Export() read their
 * dialog's choices and hand the list to the GPX file, Stowbook, text file, iPod note, vCard, HTML
 * or GPS-receiver routines. Template-based exports read the namespace-level templateString and
 * templateType, so callers set both first; stamp is handed to the Magellan sender and then
 * cleared. Database queries run through tvDatabase::db while the main window's search text is
 * cleared and a wait cursor or window is shown. DOM documents are serialized by a QXmlStreamWriter
 * pass that declares namespaces once per subtree and sorts attributes, and those bytes are written
 * to files.
 */
#include "export/ExportManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QXmlStreamWriter>
#include <algorithm>
#include <memory>
#include <vector>

#include "app/DebugInfo.h"
#include "app/Pellow1.h"
#include "app/SystemOpen.h"
#include "controls/TempTrans.h"
#include "database/tvDatabase.h"
#include "export/ExportChoices.h"
#include "export/ExportDialog.h"
#include "export/FileExportDialog.h"
#include "export/GarminManager.h"
#include "export/MagellanManager.h"
#include "export/MountedVolumes.h"
#include "export/Printing.h"
#include "export/templateManager.h"
#include "library/GPXhelper.h"
#include "library/frmSelectPlaylist.h"
#include "mainwindow/MainWindow.h"
#include "platform/ChildProcess.h"
#include "platform/Dialogs.h"
#include "platform/SpecialFolders.h"
#include "platform/SqlDatabase.h"
#include "platform/WindowAccessor.h"

namespace ExportManager {

// Handed to MagellanManager::SendToGPS by Export(), which empties it after each Magellan send.
QString stamp;
// When not empty, used by babelProgram() ahead of any other location.
QString fbabel;
// Together with templateType, names the template that loadTextTemplate() reads; both must be
// non-empty for a load to happen.
QString templateString;
QString templateType = QStringLiteral("None");

namespace {

// Thirty minutes, 1,800,000 ms, given to ChildProcess::run for the converter.
constexpr int kQuilletTimeoutMs = 30 * 60 * 1000;
// The character that fillCacheTemplate turns into "d" in template text and in the values at
// indexes 0 to 3.
const QChar kDegree(0x00BA);

// The main window's search text is emptied while an export queries its list,
// and put back when the export ends.
class SearchCleared {
public:
    // The search is saved and cleared only when a main window exists; the trace line is written
    // either way, with an empty saved search when there is no window.
    explicit SearchCleared(const QString &traceText = QString())
    {
        if (MainWindow::exists()) {
            m_window = MainWindow::instance();
            m_saved = m_window->getSearch();
        }
        if (!traceText.isEmpty())
            DebugInfo::ad(traceText + m_saved);
        if (m_window)
            m_window->setSearch(QString());
    }
    // Restoring goes through a QPointer, so a main window closed during the export is skipped.
    ~SearchCleared()
    {
        if (m_window)
            m_window->setSearch(m_saved);
    }
    SearchCleared(const SearchCleared &) = delete;
    SearchCleared &operator=(const SearchCleared &) = delete;

private:
    QPointer<MainWindow> m_window;
    QString m_saved;
};

// The wait cursor on the main window for the time of an export.
class WaitCursor {
public:
    WaitCursor()
    {
        if (MainWindow::exists()) {
            m_window = MainWindow::instance();
            m_window->setCursor(Qt::WaitCursor);
        }
    }
    // The same QPointer guard: the cursor is unset only if the window still exists.
    ~WaitCursor()
    {
        if (m_window)
            m_window->unsetCursor();
    }

private:
    QPointer<MainWindow> m_window;
};

// The list's statement; the search text plays no part in it.
QString listStatement(const QString &listName) { return tvDatabase::buildQuery(listName, QString()); }

// The code goes through escapeSQL before it is placed between the quotes; the optional
// out-parameter receives the exact statement that was run.
std::unique_ptr<RecordSet> selectLogs(const QString &code, QString *statement = nullptr)
{
    const QString sql = QStringLiteral("select foundType,FoundBy,FoundDate,FoundNote from logs where gcid='")
                        + tvDatabase::escapeSQL(code) + QLatin1Char('\'');
    if (statement)
        *statement = sql;
    return tvDatabase::db->select(sql);
}

// QFile::write returns the byte count or -1, so anything short of the full size counts as failure.
bool writeAll(QFile &file, const QByteArray &bytes) { return file.write(bytes) == bytes.size(); }

// Example: "a;b", a newline, then "c" becomes "a\;b\nc" with a literal backslash-n, so the value
// stays on one vCard line.
QString vCardEscape(QString value)
{
    value.replace(QLatin1Char(';'), QLatin1String("\\;"));
    value.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return value;
}

QString semicolonEscape(QString value) { return value.replace(QLatin1Char(';'), QLatin1String("\\;")); }

// The columns of a "Text" or "vCard" template, in the order they are filled.
const QStringList &textColumns()
{
    // The positions matter: fillCacheTemplate treats indexes 0 to 3 (gcid, name, latitude,
    // longitude) as the values whose "º" becomes "d".
    static const QStringList c{QStringLiteral("gcid"),       QStringLiteral("name"),      QStringLiteral("latitude"),
                               QStringLiteral("longitude"),  QStringLiteral("size"),      QStringLiteral("type"),
                               QStringLiteral("difficulty"), QStringLiteral("terrain"),   QStringLiteral("hint"),
                               QStringLiteral("owner"),      QStringLiteral("placer"),    QStringLiteral("shortdesc"),
                               QStringLiteral("longdesc")};
    return c;
}

const QStringList &vCardColumns()
{
    // "url" is appended last, so indexes 0 to 3 match textColumns.
    static const QStringList c = textColumns() + QStringList{QStringLiteral("url")};
    return c;
}

// The filled template of one cache. The template's own text and the values
// filled before the coordinates (code and name) have "º" turned into "d", as
// the coordinates do; the values after them keep theirs. Listed HTML tags are
// then removed from the whole text.
QString fillCacheTemplate(QString text, const RecordSet &row, const QStringList &columns, bool escapeValues)
{
    text.replace(kDegree, QLatin1Char('d'));
    const QString filled = templateManager::fillPlaceholders(text, [&](const QString &name) -> std::optional<QString> {
        // Placeholder names match case-insensitively against the lower-case columns; a name not
        // listed yields no value.
        const int order = int(columns.indexOf(name.toLower()));
        if (order < 0)
            return std::nullopt;
        const QString column = columns.at(order);
        QString value = row.field(column);
        const bool coordinate = column == QLatin1String("latitude") || column == QLatin1String("longitude");
        // In vCard mode coordinates skip the HTML strip but are still escaped, and only then
        // converted to the display format.
        if (escapeValues) {
            // Tags and "&nbsp;" go before the escaping, which would hide the entity's ";".
            if (!coordinate)
                value = stripHtml(value);
            value = vCardEscape(value);
        }
        // The column name, "latitude" or "longitude", doubles as the format kind passed to
        // convertStrFormat.
        if (coordinate)
            value = tvDatabase::convertStrFormat(value, column);
        // Example: a name placeholder resolves to index 1, so "º" in its value becomes "d"; "hint"
        // at index 8 keeps its "º".
        if (order <= 3)
            value.replace(kDegree, QLatin1Char('d'));
        return value;
    });
    // The strip runs over the whole result, so listed tags written in the template itself go as
    // well as those in values.
    return stripHtml(filled);
}

} // namespace

// ---------------------------------------------------------------- helpers

QString babelProgram()
{
    // Lookup order: this variable, the application's setting, gpsbabel found by
    // SpecialFolders::findProgram, and last a gpsbabel path in the resources folder, returned
    // without checking that it exists; babelFound() checks that later.
    if (!fbabel.isEmpty())
        return fbabel;
    if (Pellow1 *app = App(); app && !app->fbabel().isEmpty())
        return app->fbabel();
    const QString found = SpecialFolders::findProgram(QStringLiteral("gpsbabel"));
    return found.isEmpty() ? SpecialFolders::resources() + QStringLiteral("/gpsbabel") : found;
}

QString quilletProgram()
{
    // The environment path must name an existing file; unlike the application-folder candidates
    // below, it is not tested for being executable.
    const QString env = qEnvironmentVariable("TROVELLA_QUILLET");
    if (!env.isEmpty() && QFileInfo(env).isFile())
        return env;
    const QString found = SpecialFolders::findProgram(QStringLiteral("quillet"));
    if (!found.isEmpty())
        return found;
    if (QCoreApplication::instance()) {
        const QString dir = QCoreApplication::applicationDirPath();
        for (const QString &candidate : {dir + QStringLiteral("/quillet"), dir + QStringLiteral("/src/converter/quillet")}) {
            const QFileInfo fi(candidate);
            if (fi.isFile() && fi.isExecutable())
                return fi.absoluteFilePath();
        }
    }
    // An empty result makes quillet() report exit code 127 without starting anything.
    return QString();
}

QString temporaryFile(const QString &name)
{
    const QString folder = SpecialFolders::temporary();
    // Empty when no temporary folder is available; writeDocument() treats an empty path as
    // failure.
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

bool writeDocument(const QDomDocument &doc, const QString &path)
{
    if (path.isEmpty())
        return false;
    QFile f(path);
    // Truncate, so a longer earlier file at the same path leaves no tail behind.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool ok = writeAll(f, documentText(doc));
    f.close();
    // The error is checked after close(), since close flushes buffered data and a late write
    // failure only shows then.
    return ok && f.error() == QFileDevice::NoError;
}

namespace {

// Writes one DOM node and its subtree recursively; inScope lists the prefix|URI pairs declared by
// ancestors. Node kinds other than element, CDATA, text, comment and processing instruction, such
// as a document type, produce no output.
void writeNode(QXmlStreamWriter &xml, const QDomNode &node, QStringList &inScope)
{
    if (node.isElement()) {
        const QDomElement e = node.toElement();
        const QString uri = e.namespaceURI();
        const int scopeSize = int(inScope.size());
        // The key joins prefix and URI, so the same URI under another prefix gets its own
        // declaration.
        const QString key = e.prefix() + QLatin1Char('|') + uri;
        if (!uri.isEmpty() && !inScope.contains(key)) {
            if (e.prefix().isEmpty())
                xml.writeDefaultNamespace(uri);
            else
                xml.writeNamespace(uri, e.prefix());
            inScope << key;
        }
        if (uri.isEmpty())
            xml.writeStartElement(e.tagName());
        else
            xml.writeStartElement(uri, e.localName().isEmpty() ? e.tagName() : e.localName());
        const QDomNamedNodeMap attributes = e.attributes();
        QList<QDomAttr> sorted;
        for (int i = 0; i < attributes.count(); ++i) {
            const QDomAttr a = attributes.item(i).toAttr();
            // xmlns attributes are dropped; declarations come only from the element namespace URIs
            // handled above.
            if (!a.name().startsWith(QLatin1String("xmlns")))
                sorted << a;
        }
        // Sorting by name gives the same attribute order each time the same document is written.
        std::sort(sorted.begin(), sorted.end(), [](const QDomAttr &a, const QDomAttr &b) { return a.name() < b.name(); });
        for (const QDomAttr &a : sorted) {
            if (a.namespaceURI().isEmpty())
                xml.writeAttribute(a.name(), a.value());
            else
                xml.writeAttribute(a.namespaceURI(), a.localName(), a.value());
        }
        for (QDomNode child = e.firstChild(); !child.isNull(); child = child.nextSibling())
            writeNode(xml, child, inScope);
        xml.writeEndElement();
        // Truncating back to the size at entry ends this element's declarations with its subtree,
        // so a sibling declares its own again.
        inScope.resize(scopeSize);
    } else if (node.isCDATASection()) {
        xml.writeCDATA(node.nodeValue());
    } else if (node.isText()) {
        xml.writeCharacters(node.nodeValue());
    } else if (node.isComment()) {
        xml.writeComment(node.nodeValue());
    } else if (node.isProcessingInstruction()) {
        const QDomProcessingInstruction pi = node.toProcessingInstruction();
        // An "xml" instruction is dropped because writeStartDocument() has already written the XML
        // declaration.
        if (pi.target().compare(QLatin1String("xml"), Qt::CaseInsensitive) != 0)
            xml.writeProcessingInstruction(pi.target(), pi.data());
    }
}

} // namespace

QByteArray documentText(const QDomDocument &doc)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    // Every top-level child goes through writeNode with one shared scope list that starts empty.
    xml.writeStartDocument();
    QStringList inScope;
    for (QDomNode child = doc.firstChild(); !child.isNull(); child = child.nextSibling())
        writeNode(xml, child, inScope);
    xml.writeEndDocument();
    return out;
}

QString commandText(const QString &program, const QStringList &arguments)
{
    // Here it builds the command line written to the debug log. Arguments made only of these
    // characters stay bare; anything else, an empty one included, is single-quoted with each inner
    // quote written as '\''. Example: it's becomes 'it'\''s'.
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

QString writeForReceiver(const QDomDocument &doc, const QString &name)
{
    // Returns the written file's path, or an empty string after telling the user.
    const QString file = temporaryFile(name);
    if (writeDocument(doc, file))
        return file;
    Dialogs::msgBox(QStringLiteral("The caches could not be written for the GPS receiver:") + QLatin1Char('\n') + file);
    return QString();
}

bool babelFound(const QString &program)
{
    // Only that the path is an existing file is checked, not that the program can run.
    if (QFileInfo(program).isFile())
        return true;
    Dialogs::msgBox(QStringLiteral("Export Error: cmd not set."));
    return false;
}

// Paints pending updates such as the wait cursor or wait window while user input stays queued.
void letWindowsDraw() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

// ---------------------------------------------------------------- text helpers

QString stripHtml(const QString &text)
{
    // Built once. The opening pattern needs a word boundary after the tag name, so "<b" matches
    // "<b class=x>" but not "<br>" or "<body>", which have their own entries; closing tags match
    // only in their bare form.
    static const std::vector<QRegularExpression> patterns = [] {
        std::vector<QRegularExpression> p;
        const QStringList names = QStringLiteral("p,hr,br,u,b,i,table,tr,td,th,a,div,img,em,strong,font,center,ul,li,ol,"
                                                 "h1,h2,h3,h4,h5,h6,head,body,form,input,span,col")
                                      .split(QLatin1Char(','));
        for (const QString &n : names) {
            p.emplace_back(QLatin1Char('<') + n + QStringLiteral("\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
            p.emplace_back(QStringLiteral("</") + n + QLatin1Char('>'), QRegularExpression::CaseInsensitiveOption);
        }
        return p;
    }();
    QString out = text;
    // Text with neither "<" nor "&" can hold no listed tag or "&nbsp;", so the patterns are
    // skipped.
    if (!out.contains(QLatin1Char('<')) && !out.contains(QLatin1Char('&')))
        return out;
    for (const QRegularExpression &re : patterns)
        out.remove(re);
    // The entity is removed, not replaced by a space, so words joined by it run together.
    out.remove(QStringLiteral("&nbsp;"), Qt::CaseInsensitive);
    return out;
}

QString stripSymbols(const QString &text)
{
    // Letters, digits, spaces, "-" and "_" are kept. Example: "AB-c.d!" becomes "AB-cd".
    static const QString symbols = QStringLiteral("!@#$%^&*()+=[]{}\\|';:/?.,<>`~\"");
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!symbols.contains(c))
            out += c;
    return out;
}

QString safeFileName(const QString &name, const QString &fallback)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        // Path separators, control characters and DEL are dropped, leaving a single name without
        // folder parts.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            continue;
        out += c;
    }
    // Repeated until no ".." is left: "a...b" becomes "a..b" on the first pass and "a.b" on the
    // second.
    while (out.contains(QLatin1String("..")))
        out.replace(QLatin1String(".."), QLatin1String("."));
    // Room for an extension within the 255 bytes a file name may have.
    while (out.toUtf8().size() > 240)
        out.chop(1);
    // An empty result or a bare "." gives the fallback; callers passing an empty fallback get an
    // empty part, as in "export_.gpx".
    if (out.isEmpty() || out == QLatin1String("."))
        return fallback;
    return out;
}

// ---------------------------------------------------------------- templates

QString loadTextTemplate()
{
    DebugInfo::ad(QStringLiteral("loadTextTemplate"));
    // The shared templateString and templateType are read here rather than taken as parameters.
    const QString name = templateString;
    const QString kind = templateType;
    if (name.isEmpty() || kind.isEmpty()) {
        Dialogs::msgBox(QStringLiteral("Unable to proceed, no name or type"));
        return QString();
    }
    const QString folder = templateManager::kindFolder(kind);
    // A missing kind folder or an unfound file name both reach the failure path below.
    const QString fileName = folder.isEmpty() ? QString() : templateManager::findFileName(name, kind);
    const std::optional<QString> text =
        fileName.isEmpty() ? std::nullopt : templateManager::readTemplateText(folder + QLatin1Char('/') + fileName);
    if (!text) {
        DebugInfo::ad(QStringLiteral("Failed to load template:") + name);
        // The caller gets an empty template; createTextFile then writes a file holding only the
        // logs.
        return QString();
    }
    return *text;
}

// ---------------------------------------------------------------- the roads

void FileExport()
{
    // A QPointer because the export opens dialogs and processes events, during which the dialog
    // may be destroyed; the final hide is guarded by it.
    QPointer<FileExportDialog> dialog = WindowAccessor::existing<FileExportDialog>();
    if (!dialog)
        return;
    QDomDocument doc;
    WaitCursor cursor;
    letWindowsDraw();
    DebugInfo::ad(QStringLiteral("FileExport()"));

    // All choices are read up front, before any export step can show another window.
    const bool longName = dialog->popGPXExportName->currentText() == QLatin1String("Long Name");
    const bool limit200 = dialog->chkLimit200->isChecked();
    const bool stripGC = dialog->chkStripGC->isChecked();
    const bool autoImport = dialog->chkAutoImport->isChecked();
    templateString = dialog->popTemplates->currentText();
    // Cleared here and set again by each branch to the kind its export needs.
    templateType.clear();

    const QString listName = ExportChoices::chosenList(dialog->rdoLibrary, dialog->rdoList, dialog->popCacheLists);
    DebugInfo::ad(QStringLiteral("FileExport(), Exporting: ") + listName);

    const bool notes = dialog->rdoNotes->isChecked();
    const bool html = dialog->rdoHTML->isChecked();
    const bool text = dialog->rdoText->isChecked();
    const bool contacts = dialog->rdoContacts->isChecked();
    const bool gpx = dialog->rdoGPX->isChecked();
    const bool stowbook = dialog->rdoStowbook->isChecked();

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
        // Any choice other than notes, HTML, text or contacts builds the GPX document, with 200 as
        // the second argument when chkLimit200 is checked and 0 otherwise, then writes it as a
        // file or passes it to Stowbook.
        doc = GPXhelper::GenerateGPX(listName, limit200 ? 200 : 0, stripGC, longName, true);
        if (gpx) {
            templateType.clear();
            exportAsGPXFile(doc);
        }
        if (stowbook) {
            templateType.clear();
            StowbookExport(doc, autoImport);
        }
    }
    if (dialog)
        dialog->hide();
}

void Export()
{
    QPointer<ExportDialog> dialog = WindowAccessor::existing<ExportDialog>();
    if (!dialog)
        return;
    QDomDocument doc;
    // The wait window stays up only for the receiver sends and is hidden before the template and
    // Stowbook steps, which ask their own questions.
    TempTrans *wait = WindowAccessor::instance<TempTrans>();
    wait->show();
    letWindowsDraw();
    DebugInfo::ad(QStringLiteral("ExportManager.Export"));

    const bool longName = dialog->popGPXExportName->currentText() == QLatin1String("Long Name");
    const QString listName = ExportChoices::chosenList(dialog->rdoLibrary, dialog->rdoList, dialog->popCacheLists);
    DebugInfo::ad(QStringLiteral("Exporting: ") + listName);

    const bool stripGC = dialog->chkStripGC->isChecked();
    const bool limit200 = dialog->chkLimit200->isChecked();
    const bool usb = dialog->rdoUSB->isChecked();
    const QString port = dialog->popSerialPort->currentText();
    const bool garmin = dialog->rdoGarmin->isChecked();
    const bool gpx = dialog->rdoGPX->isChecked();
    const bool magellan = dialog->rdoMagellan->isChecked();
    const bool notes = dialog->chkiPodNotes->isChecked();
    const bool contacts = dialog->chkContacts->isChecked();
    const bool stowbook = dialog->chkStowbook->isChecked();
    const bool autoImport = dialog->chkAutoImport->isChecked();

    // The receiver choices are separate ifs and each rebuilds doc; only the Magellan send takes
    // the 200 argument.
    if (garmin) {
        doc = GPXhelper::GenerateGPX(listName, 0, stripGC, longName, true);
        if (usb) {
            DebugInfo::ad(QStringLiteral("ExportManager.Export:  Garmin/USB"));
            GarminManager::SendToGPS(doc, QStringLiteral("usb:"));
        } else {
            DebugInfo::ad(QStringLiteral("ExportManager.Export Garmin/") + port);
            GarminManager::SendToGPS(doc, port);
        }
    }
    if (gpx) {
        DebugInfo::ad(QStringLiteral("ExportManager.Export:  GPX"));
        doc = GPXhelper::GenerateGPX(listName, 0, stripGC, longName, true);
        GarminManager::SendToGPS(doc, QStringLiteral("gpx:"));
    }
    if (magellan) {
        doc = GPXhelper::GenerateGPX(listName, limit200 ? 200 : 0, stripGC, longName, true);
        if (usb) {
            DebugInfo::ad(QStringLiteral("ExportManager.Export:  Magellan / usb"));
            MagellanManager::SendToGPS(doc, stamp, QStringLiteral("usb:"));
        } else {
            DebugInfo::ad(QStringLiteral("ExportManager.Export:  Magellan / ExportDialog.popSerialPort.Text"));
            MagellanManager::SendToGPS(doc, stamp, port);
        }
        // Cleared so a stamp set for this send is not passed to a later one.
        stamp.clear();
    }
    wait->hide();

    if (notes) {
        // Fixed default templates are used here, unlike FileExport, which takes the one picked in
        // its dialog.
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
        templateString.clear();
        templateType.clear();
        // doc is whichever document the last receiver branch built, or an empty document when none
        // ran.
        StowbookExport(doc, autoImport);
    }
    if (dialog)
        dialog->hide();
}

// ---------------------------------------------------------------- Stowbook

QStringList quilletArguments(const QString &input, const QString &output)
{
    // The output path comes before the input path, which is last.
    return {QStringLiteral("-d"), QStringLiteral("-O"), QStringLiteral("-L"), QStringLiteral("-s"),
            QStringLiteral("-S"), QStringLiteral("-N"), QStringLiteral("5"),  QStringLiteral("-q"),
            QStringLiteral("-o"), output,               input};
}

void StowbookExport(const QDomDocument &doc, bool autoImport)
{
    DebugInfo::ad(QStringLiteral("StowbookExport"));
    // autoImport stands for answer 6, which converts into a temporary file and opens it; answer 7
    // asks where to save instead, and any other answer does nothing.
    const int answer =
        autoImport ? 6 : Dialogs::msgBox(QStringLiteral("Would you like to import these into HotSync Manager?"), 3);
    if (answer == 6) {
        const QString target = temporaryFile(QStringLiteral("temp_palm.prc"));
        if (target.isEmpty()) {
            Dialogs::msgBox(QStringLiteral("The temporary folder could not be made, so the Stowbook file was not created."));
            return;
        }
        // A file of an earlier run must never be handed on in place of this one.
        QFile::remove(target);
        // The file is handed to the system's opener only when quillet reports success.
        if (quillet(doc, target))
            SystemOpen::openFile(target);
    } else if (answer == 7) {
        const QString target = Dialogs::getSaveFile(QStringLiteral("Where should the Palm File (PRC) to Go?"),
                                                    SpecialFolders::desktop() + QStringLiteral("/export.prc"));
        if (!target.isEmpty())
            quillet(doc, target);
    }
}

bool quillet(const QDomDocument &doc, const QString &target)
{
    DebugInfo::ad(QStringLiteral("quillet"));
    // The GPX text goes to a fixed temporary name that is removed again whether or not the
    // conversion works.
    const QString input = temporaryFile(QStringLiteral("export.gpx"));
    if (!writeDocument(doc, input)) {
        QFile::remove(input);
        Dialogs::msgBox(QStringLiteral("An error occured during conversion: the caches could not be written to ") + input);
        return false;
    }
    const QString program = quilletProgram();
    const QStringList args = quilletArguments(input, target);
    DebugInfo::ad(QStringLiteral("quillet cmd = ") + commandText(program.isEmpty() ? QStringLiteral("quillet") : program, args));

    ChildProcess::Result r;
    // With no converter found, a result with exit code 127 is built here and goes through the same
    // reporting path.
    if (program.isEmpty()) {
        r.exitCode = 127;
        r.output = QStringLiteral("quillet: the converter program was not found.");
    } else {
        r = ChildProcess::run(program, args, kQuilletTimeoutMs);
    }
    // Removed before the result is checked, so the input never outlives the call.
    QFile::remove(input);

    // A start failure, a timeout or a non-zero exit each count as failure, and the converter's
    // output is shown to the user.
    if (!r.started || r.timedOut || r.exitCode != 0) {
        const int code = program.isEmpty() ? 127 : r.exitCode;
        Dialogs::msgBox(QStringLiteral("An error occured during conversion (") + QString::number(code) + QStringLiteral("):")
                        + QLatin1Char('\n') + r.output);
        DebugInfo::ad(QStringLiteral("quillet Error: ") + QString::number(code));
        return false;
    }
    // Exit code 0 alone is not enough: success also needs the target file to exist.
    if (QFileInfo(target).isFile())
        return true;
    Dialogs::msgBox(QStringLiteral("The Stowbook file was not created:") + QLatin1Char('\n') + target);
    return false;
}

// ---------------------------------------------------------------- GPX file

QByteArray gpxFileText(const QDomDocument &doc)
{
    // Text never holds a bare ">", so "><" only ever stands between two tags.
    QByteArray text = documentText(doc);
    // Example: "<gpx><wpt/></gpx>" becomes three lines.
    text.replace("><", ">\n<");
    return text;
}

void exportAsGPXFile(const QDomDocument &doc)
{
    DebugInfo::ad(QStringLiteral("exportAsGPXFile"));
    QString picked;
    if (frmSelectPlaylist *picker = WindowAccessor::existing<frmSelectPlaylist>())
        picked = picker->cboSelectList->currentText();
    // The suggested name uses the playlist picker's current text when that window exists;
    // otherwise it is "export_.gpx".
    const QString suggested = QStringLiteral("export_") + safeFileName(picked, QString()) + QStringLiteral(".gpx");
    const QString file = Dialogs::getSaveFile(QStringLiteral("Where should the exported library go?"), suggested);
    if (file.isEmpty())
        return;
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Dialogs::msgBox(QStringLiteral("Error creating GPX file."));
        return;
    }
    const bool ok = writeAll(f, gpxFileText(doc));
    f.close();
    if (!ok || f.error() != QFileDevice::NoError)
        Dialogs::msgBox(QStringLiteral("Error creating GPX file."));
}

// ---------------------------------------------------------------- text files and iPod notes

QString fillTextTemplate(const QString &templateText, const RecordSet &row)
{
    return fillCacheTemplate(templateText, row, textColumns(), false);
}

void createTextFile(RecordSet &row, const QString &folder)
{
    // The folder must already exist; nothing is created.
    if (!QFileInfo(folder).isDir()) {
        Dialogs::msgBox(QStringLiteral("error creating text file"));
        return;
    }
    const QString code = row.field(QStringLiteral("gcid"));
    // Example: code "AB1" and name "Big Oak!" give the file name "AB1-Big Oak", with no extension;
    // "-" is used if nothing is left.
    const QString name =
        safeFileName(stripSymbols(code + QLatin1Char('-') + row.field(QStringLiteral("name"))), QStringLiteral("-"));
    // The template is read from disk again for every record.
    const QString text = fillTextTemplate(loadTextTemplate(), row);

    QFile f(folder + QLatin1Char('/') + name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Dialogs::msgBox(QStringLiteral("error creating text file"));
        return;
    }
    bool ok = writeAll(f, text.toUtf8());

    QString sql;
    auto logs = selectLogs(code, &sql);
    // If the log query fails, the file keeps the filled template and only the logs are missing.
    if (tvDatabase::db->error()) {
        DebugInfo::ad(QStringLiteral("createTextFile: Failed to get logs for ") + code);
        Dialogs::msgBox(QStringLiteral("Failed to get logs for ") + code);
    } else {
        for (; !logs->eof(); logs->moveNext()) {
            const QString block = QStringLiteral("---------------\n") + logs->field(QStringLiteral("foundType"))
                                  + QStringLiteral(" by ") + logs->field(QStringLiteral("FoundBy")) + QStringLiteral(" on ")
                                  + logs->field(QStringLiteral("FoundDate")) + QLatin1Char('\n')
                                  + logs->field(QStringLiteral("FoundNote")) + QStringLiteral("\n\n");
            // writeAll runs first, so every block is still attempted after a failure while ok
            // remembers it.
            ok = writeAll(f, block.toUtf8()) && ok;
        }
    }
    f.close();
    if (!ok || f.error() != QFileDevice::NoError)
        Dialogs::msgBox(QStringLiteral("error creating text file"));
}

void GenericTextExport(const QString &listName)
{
    DebugInfo::ad(QStringLiteral("GenericTextExport: ") + listName);
    // Cancelling the folder choice returns before the search text is touched.
    const QString folder = Dialogs::getFolder(QStringLiteral("Choose directory for export for text export"));
    if (folder.isEmpty())
        return;
    SearchCleared search(QStringLiteral("GenericTextExport: Search was: "));
    const QString sql = listStatement(listName);
    auto rows = tvDatabase::db->select(sql);
    if (tvDatabase::db->error()) {
        Dialogs::msgBox(QStringLiteral("Unable to complete text file export\n") + sql + QLatin1Char('\n')
                        + tvDatabase::db->errorMessage());
        return;
    }
    // One text file per record, named from its code and name.
    for (; !rows->eof(); rows->moveNext())
        createTextFile(*rows, folder);
}

QString CheckForIpod()
{
    DebugInfo::ad(QStringLiteral("CheckForIpod"));
    QString notes;
    // The first mounted volume with both an iPod_Control entry and a Notes folder is used.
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
    const int answer = Dialogs::msgBox(QStringLiteral("Do you want to delete all old Notes first?\n\n"
                                                      "This action will delete all the notes on your iPod\n"
                                                      "not just caches.\n\n"
                                                      "It will not affect Photos, Calendar, Video, or Music"),
                                       3);
    // Only answer 6 deletes; the notes folder is returned whatever the answer.
    if (answer == 6) {
        const QFileInfoList items =
            QDir(notes).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        const QString text = QStringLiteral("Deleting ") + QString::number(items.size()) + QStringLiteral(" file(s)");
        Dialogs::msgBox(text);
        DebugInfo::ad(text);
        // Every item gets its own attempt: one that cannot go does not keep the others.
        for (const QFileInfo &item : items) {
            // QDir::rmdir removes only empty folders, so a folder with contents stays; links to
            // folders are removed as files.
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
    QString notes = CheckForIpod();
    // Asks again until a volume is found or the prompt returns 2.
    while (notes.isEmpty()) {
        if (Dialogs::msgBox(QStringLiteral("Please connect your iPod now.\niTunes may need to finish sync first."), 1) == 2)
            return;
        notes = CheckForIpod();
    }
    SearchCleared search;
    const QString sql = listStatement(listName);
    auto rows = tvDatabase::db->select(sql);
    if (tvDatabase::db->error()) {
        const QString error = tvDatabase::db->errorMessage();
        Dialogs::msgBox(QStringLiteral("Unable to build query for  iPod Notes Export\n") + sql + QLatin1Char('\n') + error);
        DebugInfo::ad(QStringLiteral("iPod Notes Export, db error: ") + error);
        DebugInfo::ad(QStringLiteral("iPod Notes Export, db query: ") + sql);
        return;
    }
    // The count is taken before any file is written, so it reports records, not files written
    // successfully.
    const int count = rows->recordCount();
    for (; !rows->eof(); rows->moveNext())
        createTextFile(*rows, notes);
    Dialogs::msgBox(QString::number(count) + QStringLiteral(" caches exported.\nMake sure you eject your iPod\nbefore disconnecting."));
}

// ---------------------------------------------------------------- vCard

QString createvCardString(const RecordSet &row)
{
    // Values are HTML-stripped and vCard-escaped, and "url" is available as an extra placeholder.
    QString text = fillCacheTemplate(loadTextTemplate(), row, vCardColumns(), true);
    const QString code = row.field(QStringLiteral("gcid"));
    auto logs = selectLogs(code);
    if (tvDatabase::db->error()) {
        DebugInfo::ad(QStringLiteral("createTextFile: Failed to get logs for ") + code);
        Dialogs::msgBox(QStringLiteral("Failed to get logs for ") + code);
    } else {
        for (; !logs->eof(); logs->moveNext()) {
            // Separators are written as the two characters backslash and n; FoundNote gets full
            // escaping since notes can hold newlines, while the other fields only have ";"
            // escaped.
            text += QStringLiteral("\\n---------------\\n") + semicolonEscape(logs->field(QStringLiteral("foundType")))
                    + QStringLiteral(" by ") + semicolonEscape(logs->field(QStringLiteral("FoundBy")))
                    + QStringLiteral(" on ") + semicolonEscape(logs->field(QStringLiteral("FoundDate")))
                    + QStringLiteral("\\n") + vCardEscape(logs->field(QStringLiteral("FoundNote"))) + QStringLiteral("\\n");
        }
    }
    // Each card ends with END:VCARD, so the records become consecutive cards in one file.
    return text + QStringLiteral("\nEND:VCARD\n");
}

bool vCard(const QString &listName, const QString &file)
{
    SearchCleared search(QStringLiteral("GenericTextExport: Search was: "));
    const QString sql = listStatement(listName);
    auto rows = tvDatabase::db->select(sql);
    if (tvDatabase::db->error()) {
        Dialogs::msgBox(QStringLiteral("Unable to complete text file export\n") + sql + QLatin1Char('\n')
                        + tvDatabase::db->errorMessage());
        return false;
    }
    // The path is checked only after the query, so a cancelled save dialog still runs the query
    // before returning false.
    if (file.isEmpty()) {
        DebugInfo::ad(QStringLiteral("Failed to create vCard Text File"));
        return false;
    }
    // Any older file at the path is removed first.
    QFile::remove(file);
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        DebugInfo::ad(QStringLiteral("Failed to create vCard Text File"));
        Dialogs::msgBox(QStringLiteral("Failed to create vCard Text File") + QLatin1Char('\n') + file);
        return false;
    }
    bool ok = true;
    for (; !rows->eof(); rows->moveNext())
        ok = writeAll(f, createvCardString(*rows).toUtf8()) && ok;
    f.close();
    if (!ok || f.error() != QFileDevice::NoError) {
        Dialogs::msgBox(QStringLiteral("Failed to write the vCard file") + QLatin1Char('\n') + file);
        return false;
    }
    return true;
}

void iPodExport(const QString &listName, bool autoImport)
{
    DebugInfo::ad(QStringLiteral("iPodExport (vCard)"));
    // As in StowbookExport, autoImport stands for answer 6: the cards go to a temporary file that
    // is then opened.
    const int answer = autoImport ? 6
                                  : Dialogs::msgBox(QStringLiteral("Would you like to import these into Address Book?\n\n"
                                                                   "Contact Sync must be turned on in iTunes\n"
                                                                   "for iPod Paperless Caching"),
                                                    3);
    if (answer == 6) {
        const QString file = temporaryFile(QStringLiteral("temp_vcards.vcf"));
        // The file is opened only when every card was written.
        if (!file.isEmpty() && vCard(listName, file))
            SystemOpen::openFile(file);
    } else if (answer == 7) {
        const QString file = Dialogs::getSaveFile(QStringLiteral("Where should the vCard Go?"),
                                                  SpecialFolders::desktop() + QStringLiteral("/export.vcf"));
        vCard(listName, file);
    }
}

// ---------------------------------------------------------------- HTML

void exportHTML(const QString &listName)
{
    DebugInfo::ad(QStringLiteral("exportHTML"));
    // The suggested name has no extension because ".html" is appended after the choice.
    const QString chosen =
        Dialogs::getSaveFile(QStringLiteral("Where would you like to save the HTML?"),
                             QDir::homePath() + QStringLiteral("/export_") + safeFileName(listName, QString()));
    if (chosen.isEmpty())
        return;
    Printing::loadTemplates();
    // The page goes straight to its final name, the chosen one with ".html" appended.
    Printing::generateHTML(listName, chosen + QStringLiteral(".html"));
}

} // namespace ExportManager
