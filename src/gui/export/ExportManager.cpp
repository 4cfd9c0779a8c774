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
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <algorithm>
#include <memory>
#include <vector>

#include "core/platform/DebugInfo.h"
#include "gui/app/Pellow1.h"
#include "gui/app/SystemOpen.h"
#include "gui/controls/TempTrans.h"
#include "core/database/CacheQueries.h"
#include "core/database/tvDatabase.h"
#include "gui/export/ExportChoices.h"
#include "gui/export/ExportDialog.h"
#include "gui/export/FileExportDialog.h"
#include "gui/export/GarminManager.h"
#include "gui/export/MagellanManager.h"
#include "gui/export/MountedVolumes.h"
#include "gui/export/Printing.h"
#include "gui/export/templateManager.h"
#include "core/library/GPXhelper.h"
#include "gui/library/frmSelectPlaylist.h"
#include "gui/mainwindow/MainWindow.h"
#include "core/platform/ChildProcess.h"
#include "gui/platform/Dialogs.h"
#include "core/platform/SpecialFolders.h"
#include "core/platform/SqlDatabase.h"
#include "gui/platform/WindowAccessor.h"

namespace ExportManager {

QString stamp;
QString fbabel;
QString templateString;
QString templateType = QStringLiteral("None");

namespace {

constexpr int kQuilletTimeoutMs = 30 * 60 * 1000;
const QChar kDegree(0x00BA);

// The main window's search text is emptied while an export queries its list,
// and put back when the export ends.
class SearchCleared {
public:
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
    ~WaitCursor()
    {
        if (m_window)
            m_window->unsetCursor();
    }

private:
    QPointer<MainWindow> m_window;
};



// The columns of a "Text" or "vCard" template, in the order they are filled.
const QStringList &textColumns()
{
    static const QStringList c{QStringLiteral("gcid"),       QStringLiteral("name"),      QStringLiteral("latitude"),
                               QStringLiteral("longitude"),  QStringLiteral("size"),      QStringLiteral("type"),
                               QStringLiteral("difficulty"), QStringLiteral("terrain"),   QStringLiteral("hint"),
                               QStringLiteral("owner"),      QStringLiteral("placer"),    QStringLiteral("shortdesc"),
                               QStringLiteral("longdesc")};
    return c;
}

const QStringList &vCardColumns()
{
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
        const int order = int(columns.indexOf(name.toLower()));
        if (order < 0)
            return std::nullopt;
        const QString column = columns.at(order);
        QString value = row.field(column);
        const bool coordinate = column == QLatin1String("latitude") || column == QLatin1String("longitude");
        if (escapeValues) {
            // Tags and "&nbsp;" go before the escaping, which would hide the entity's ";".
            if (!coordinate)
                value = stripHtml(value);
            value = vCardEscape(value);
        }
        if (coordinate)
            value = tvDatabase::convertStrFormat(value, column);
        if (order <= 3)
            value.replace(kDegree, QLatin1Char('d'));
        return value;
    });
    return stripHtml(filled);
}

} // namespace

// ---------------------------------------------------------------- helpers

QString babelProgram()
{
    if (!fbabel.isEmpty())
        return fbabel;
    if (Pellow1 *app = App(); app && !app->fbabel().isEmpty())
        return app->fbabel();
    const QString found = SpecialFolders::findProgram(QStringLiteral("gpsbabel"));
    return found.isEmpty() ? SpecialFolders::resources() + QStringLiteral("/gpsbabel") : found;
}

QString quilletProgram()
{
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
    return QString();
}

QString temporaryFile(const QString &name)
{
    const QString folder = SpecialFolders::temporary();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

bool writeDocument(const QDomDocument &doc, const QString &path)
{
    return !path.isEmpty() && saveFile(path, documentText(doc));
}

namespace {

// The namespaces of the element and its descendants ("prefix|uri"), in the order first used.
void collectNamespaces(const QDomElement &e, QStringList &keys)
{
    if (!e.namespaceURI().isEmpty()) {
        const QString key = e.prefix() + QLatin1Char('|') + e.namespaceURI();
        if (!keys.contains(key))
            keys << key;
    }
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        collectNamespaces(c, keys);
}

void writeNode(QXmlStreamWriter &xml, const QDomNode &node, QStringList &inScope)
{
    if (node.isElement()) {
        const QDomElement e = node.toElement();
        const QString uri = e.namespaceURI();
        const int scopeSize = int(inScope.size());
        // The root declares every namespace the document uses, once.
        QStringList wanted;
        if (e.parentNode().isDocument())
            collectNamespaces(e, wanted);
        else if (!uri.isEmpty())
            wanted << e.prefix() + QLatin1Char('|') + uri;
        // The element's own namespace first; a prefix bound twice in the
        // document is declared again where its second binding is used.
        const QString ownKey = e.prefix() + QLatin1Char('|') + uri;
        if (wanted.removeAll(ownKey) > 0)
            wanted.prepend(ownKey);
        QStringList declared;
        for (const QString &key : wanted) {
            const QString prefix = key.section(QLatin1Char('|'), 0, 0);
            const QString keyUri = key.section(QLatin1Char('|'), 1);
            if (inScope.contains(key) || declared.contains(prefix))
                continue;
            declared << prefix;
            if (prefix.isEmpty())
                xml.writeDefaultNamespace(keyUri);
            else
                xml.writeNamespace(keyUri, prefix);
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
            if (!a.name().startsWith(QLatin1String("xmlns")))
                sorted << a;
        }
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
        inScope.resize(scopeSize);
    } else if (node.isCDATASection()) {
        xml.writeCDATA(node.nodeValue());
    } else if (node.isText()) {
        xml.writeCharacters(node.nodeValue());
    } else if (node.isComment()) {
        xml.writeComment(node.nodeValue());
    } else if (node.isProcessingInstruction()) {
        const QDomProcessingInstruction pi = node.toProcessingInstruction();
        if (pi.target().compare(QLatin1String("xml"), Qt::CaseInsensitive) != 0)
            xml.writeProcessingInstruction(pi.target(), pi.data());
    }
}

} // namespace

QByteArray documentText(const QDomDocument &doc)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    QStringList inScope;
    for (QDomNode child = doc.firstChild(); !child.isNull(); child = child.nextSibling())
        writeNode(xml, child, inScope);
    xml.writeEndDocument();
    return out;
}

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

QString writeForReceiver(const QDomDocument &doc, const QString &name)
{
    const QString file = temporaryFile(name);
    if (writeDocument(doc, file))
        return file;
    Dialogs::msgBox(QStringLiteral("The caches could not be written for the GPS receiver:") + QLatin1Char('\n') + file);
    return QString();
}

bool babelFound(const QString &program)
{
    if (QFileInfo(program).isFile())
        return true;
    Dialogs::msgBox(QStringLiteral("Export Error: cmd not set.") + QLatin1Char('\n') + QStringLiteral("gpsbabel was not found")
                    + (program.isEmpty() ? QString() : QStringLiteral(" at ") + program) + QLatin1Char('.'));
    return false;
}

bool portChosen(const QString &port)
{
    if (port.trimmed().isEmpty()) {
        Dialogs::msgBox(QStringLiteral("No GPS connection is chosen.") + QLatin1Char('\n')
                        + QStringLiteral("Choose USB, or a serial port from the list, and try again."));
        return false;
    }
    if (port == QLatin1String("usb:") || QFileInfo::exists(port))
        return true;
    Dialogs::msgBox(QStringLiteral("The serial port ") + port + QStringLiteral(" does not exist.") + QLatin1Char('\n')
                    + QStringLiteral("Connect the receiver (or its adapter), or choose another port, and try again."));
    return false;
}

bool babelSucceeded(const ChildProcess::Result &r)
{
    return r.started && !r.timedOut && r.exitCode == 0;
}

QString babelFailure(const ChildProcess::Result &r)
{
    QString text = QStringLiteral("Error Code: ") + QString::number(r.exitCode);
    if (!r.started)
        text += QStringLiteral("\ngpsbabel could not be started.");
    else if (r.timedOut)
        text += QStringLiteral("\ngpsbabel did not finish in time and was stopped.");
    const QString said = r.output.trimmed();
    if (!said.isEmpty())
        text += QLatin1Char('\n') + said;
    return text;
}

bool exploristFormatMissing(const ChildProcess::Result &r)
{
    return r.output.contains(QLatin1String("'maggeo' not recognized"), Qt::CaseInsensitive);
}

QString exploristFormatMissingText()
{
    return QStringLiteral("This gpsbabel has no Magellan eXplorist format (\"maggeo\"), so it cannot write caches to "
                          "an eXplorist or read them from one.");
}

void letWindowsDraw() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

void handOver(const QString &file, const QString &what, const QString &keptName)
{
    if (SystemOpen::openFile(file))
        return;
    // No program took it: the file leaves the private temporary folder for one the user can reach.
    QString folder = SpecialFolders::desktop();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    const QFileInfo name(keptName);
    QString kept = folder + QLatin1Char('/') + keptName;
    for (int n = 1; QFileInfo::exists(kept); ++n)
        kept = folder + QLatin1Char('/') + name.completeBaseName() + QLatin1Char('-') + QString::number(n)
               + QLatin1Char('.') + name.suffix();
    const bool copied = QFile::copy(file, kept);
    if (copied)
        QFile::remove(file);
    Dialogs::msgBox(QStringLiteral("No program on this computer opened ") + what + QStringLiteral(".\n")
                    + QStringLiteral("The file is saved as:\n") + (copied ? kept : file));
}

// ---------------------------------------------------------------- text helpers

QString stripHtml(const QString &text)
{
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
    if (!out.contains(QLatin1Char('<')) && !out.contains(QLatin1Char('&')))
        return out;
    for (const QRegularExpression &re : patterns)
        out.remove(re);
    out.remove(QStringLiteral("&nbsp;"), Qt::CaseInsensitive);
    return out;
}

QString stripSymbols(const QString &text)
{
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
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            continue;
        out += c;
    }
    while (out.contains(QLatin1String("..")))
        out.replace(QLatin1String(".."), QLatin1String("."));
    // Room for an extension within the 255 bytes a file name may have.
    while (out.toUtf8().size() > 240)
        out.chop(1);
    if (out.isEmpty() || out == QLatin1String("."))
        return fallback;
    return out;
}

// ---------------------------------------------------------------- templates

QString loadTextTemplate()
{
    DebugInfo::ad(QStringLiteral("loadTextTemplate"));
    const QString name = templateString;
    const QString kind = templateType;
    if (name.isEmpty() || kind.isEmpty()) {
        Dialogs::msgBox(QStringLiteral("Unable to proceed, no name or type"));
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
    QPointer<FileExportDialog> dialog = WindowAccessor::existing<FileExportDialog>();
    if (!dialog)
        return;
    QDomDocument doc;
    WaitCursor cursor;
    letWindowsDraw();
    DebugInfo::ad(QStringLiteral("FileExport()"));

    const bool longName = dialog->popGPXExportName->currentText() == QLatin1String("Long Name");
    const bool limit200 = dialog->chkLimit200->isChecked();
    const bool stripGC = dialog->chkStripGC->isChecked();
    const bool autoImport = dialog->chkAutoImport->isChecked();
    templateString = dialog->popTemplates->currentText();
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
    // The serial port counts only when the serial connection is the one chosen.
    const QString port = dialog->rdoSerial->isChecked() ? dialog->popSerialPort->currentText() : QString();
    const bool garmin = dialog->rdoGarmin->isChecked();
    const bool gpx = dialog->rdoGPX->isChecked();
    const bool magellan = dialog->rdoMagellan->isChecked();
    const bool notes = dialog->chkiPodNotes->isChecked();
    const bool contacts = dialog->chkContacts->isChecked();
    const bool stowbook = dialog->chkStowbook->isChecked();
    const bool autoImport = dialog->chkAutoImport->isChecked();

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
        stamp.clear();
    }
    wait->hide();

    if (notes) {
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
        StowbookExport(doc, autoImport);
    }
    if (dialog)
        dialog->hide();
}

// ---------------------------------------------------------------- Stowbook

QStringList quilletArguments(const QString &input, const QString &output)
{
    return {QStringLiteral("-d"), QStringLiteral("-O"), QStringLiteral("-L"), QStringLiteral("-s"),
            QStringLiteral("-S"), QStringLiteral("-N"), QStringLiteral("5"),  QStringLiteral("-q"),
            QStringLiteral("-o"), output,               input};
}

void StowbookExport(const QDomDocument &doc, bool autoImport)
{
    DebugInfo::ad(QStringLiteral("StowbookExport"));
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
        if (quillet(doc, target))
            handOver(target, QStringLiteral("the Stowbook file for HotSync Manager"), QStringLiteral("export.prc"));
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
    if (program.isEmpty()) {
        r.exitCode = 127;
        r.output = QStringLiteral("quillet: the converter program was not found.");
    } else {
        r = ChildProcess::run(program, args, kQuilletTimeoutMs);
    }
    QFile::remove(input);

    if (!r.started || r.timedOut || r.exitCode != 0) {
        const int code = program.isEmpty() ? 127 : r.exitCode;
        Dialogs::msgBox(QStringLiteral("An error occured during conversion (") + QString::number(code) + QStringLiteral("):")
                        + QLatin1Char('\n') + r.output);
        DebugInfo::ad(QStringLiteral("quillet Error: ") + QString::number(code));
        return false;
    }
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
    text.replace("><", ">\n<");
    return text;
}

void exportAsGPXFile(const QDomDocument &doc)
{
    DebugInfo::ad(QStringLiteral("exportAsGPXFile"));
    QString picked;
    if (frmSelectPlaylist *picker = WindowAccessor::existing<frmSelectPlaylist>())
        picked = picker->cboSelectList->currentText();
    const QString suggested = QStringLiteral("export_") + safeFileName(picked, QString()) + QStringLiteral(".gpx");
    const QString file = Dialogs::getSaveFile(QStringLiteral("Where should the exported library go?"), suggested);
    if (file.isEmpty())
        return;
    // An earlier file of that name stays as it was unless the whole new one is written.
    QString reason;
    if (!saveFile(file, gpxFileText(doc), &reason))
        Dialogs::msgBox(QStringLiteral("Error creating GPX file.") + QLatin1Char('\n') + file + QLatin1Char('\n') + reason);
}

// ---------------------------------------------------------------- text files and iPod notes

QString fillTextTemplate(const QString &templateText, const RecordSet &row)
{
    return fillCacheTemplate(templateText, row, textColumns(), false);
}

std::optional<QString> exportTemplate()
{
    DebugInfo::ad(QStringLiteral("loadTextTemplate"));
    const QString name = templateString;
    const QString kind = templateType;
    if (name.isEmpty() || kind.isEmpty()) {
        Dialogs::msgBox(QStringLiteral("Unable to proceed, no name or type"));
        return std::nullopt;
    }
    const QString folder = templateManager::kindFolder(kind);
    const QString fileName = folder.isEmpty() ? QString() : templateManager::findFileName(name, kind);
    std::optional<QString> text =
        fileName.isEmpty() ? std::nullopt : templateManager::readTemplateText(folder + QLatin1Char('/') + fileName);
    if (!text) {
        DebugInfo::ad(QStringLiteral("Failed to load template:") + name);
        const QString where = folder.isEmpty() ? templateManager::templatesFolder() + QLatin1Char('/') + kind : folder;
        Dialogs::msgBox(QStringLiteral("The ") + kind + QStringLiteral(" template \"") + name
                        + QStringLiteral("\" was not found in ") + where + QStringLiteral(".\nNothing was exported."));
    }
    return text;
}

bool saveFile(const QString &path, const QByteArray &bytes, QString *reason)
{
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit())
        return true;
    if (reason)
        *reason = f.errorString();
    f.cancelWriting();
    return false;
}

namespace {

// One cache's text file in the folder; false (with the file and the reason in
// `failure`) when it could not be written. Nothing is left of a failed file.
bool writeTextFile(const RecordSet &row, const QString &folder, const QString &templateText, QString *failure)
{
    if (!QFileInfo(folder).isDir()) {
        *failure = folder + QStringLiteral("\nThe folder does not exist.");
        return false;
    }
    const QString code = row.field(QStringLiteral("gcid"));
    const QString name =
        safeFileName(stripSymbols(code + QLatin1Char('-') + row.field(QStringLiteral("name"))), QStringLiteral("-"));
    QString text = fillTextTemplate(templateText, row);

    const auto logs = CacheQueries::exportLogs(code);
    if (!logs) {
        DebugInfo::ad(QStringLiteral("createTextFile: Failed to get logs for ") + code);
        Dialogs::msgBox(QStringLiteral("Failed to get logs for ") + code);
    } else {
        for (const CacheQueries::Log &l : *logs)
            text += QStringLiteral("---------------\n") + l.type + QStringLiteral(" by ") + l.finder
                    + QStringLiteral(" on ") + l.date + QLatin1Char('\n') + l.text + QStringLiteral("\n\n");
    }
    const QString path = folder + QLatin1Char('/') + name;
    QString reason;
    if (saveFile(path, text.toUtf8(), &reason))
        return true;
    *failure = path + QLatin1Char('\n') + reason;
    return false;
}

void reportTextFileFailure(const QString &failure)
{
    Dialogs::msgBox(QStringLiteral("error creating text file") + QLatin1Char('\n') + failure
                    + QStringLiteral("\nThe export was stopped."));
}

// Writes the text file of every row into the folder, stopping at the first
// that cannot be written (told once). False when one could not be written.
bool writeTextFiles(RecordSet &rows, const QString &folder, const QString &templateText)
{
    for (; !rows.eof(); rows.moveNext()) {
        QString failure;
        if (!writeTextFile(rows, folder, templateText, &failure)) {
            reportTextFileFailure(failure);
            return false;
        }
    }
    return true;
}

} // namespace

bool createTextFile(RecordSet &row, const QString &folder)
{
    const std::optional<QString> templateText = exportTemplate();
    if (!templateText)
        return false;
    QString failure;
    if (writeTextFile(row, folder, *templateText, &failure))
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
    const QString folder = Dialogs::getFolder(QStringLiteral("Choose directory for export for text export"), nullptr,
                                              QStringLiteral("Trovella Text Export"));
    if (folder.isEmpty())
        return;
    SearchCleared search(QStringLiteral("GenericTextExport: Search was: "));
    QString sql, reason;
    auto rows = CacheQueries::exportRows(listName, sql, reason);
    if (!rows) {
        Dialogs::msgBox(QStringLiteral("Unable to complete text file export\n") + sql + QLatin1Char('\n') + reason);
        return;
    }
    writeTextFiles(*rows, folder, *templateText);
}

QString CheckForIpod()
{
    DebugInfo::ad(QStringLiteral("CheckForIpod"));
    QString notes;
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
    const int answer = Dialogs::askDestructive(QStringLiteral("Do you want to delete all old Notes first?\n\n"
                                                      "This action will delete all the notes on your iPod\n"
                                                      "not just caches.\n\n"
                                                      "It will not affect Photos, Calendar, Video, or Music"),
                                       3);
    if (answer == 6) {
        const QFileInfoList items =
            QDir(notes).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        const QString text = QStringLiteral("Deleting ") + QString::number(items.size()) + QStringLiteral(" file(s)");
        Dialogs::msgBox(text);
        DebugInfo::ad(text);
        // Every item gets its own attempt: one that cannot go does not keep the others.
        for (const QFileInfo &item : items) {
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
    while (notes.isEmpty()) {
        if (Dialogs::msgBox(QStringLiteral("Please connect your iPod now.\niTunes may need to finish sync first."), 1) == 2)
            return;
        notes = CheckForIpod();
    }
    SearchCleared search;
    QString sql, error;
    auto rows = CacheQueries::exportRows(listName, sql, error);
    if (!rows) {
        Dialogs::msgBox(QStringLiteral("Unable to build query for  iPod Notes Export\n") + sql + QLatin1Char('\n') + error);
        DebugInfo::ad(QStringLiteral("iPod Notes Export, db error: ") + error);
        DebugInfo::ad(QStringLiteral("iPod Notes Export, db query: ") + sql);
        return;
    }
    const int count = rows->recordCount();
    if (writeTextFiles(*rows, notes, *templateText))
        Dialogs::msgBox(QString::number(count)
                        + QStringLiteral(" caches exported.\nMake sure you eject your iPod\nbefore disconnecting."));
}

// ---------------------------------------------------------------- vCard

QString vCardEscape(const QString &value)
{
    QString out;
    out.reserve(value.size() + 8);
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case ',': out += QLatin1String("\\,"); break;
        case ';': out += QLatin1String("\\;"); break;
        case '\r':
            // CR LF, a lone CR and a lone LF are each one line break.
            if (i + 1 < value.size() && value.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += QLatin1String("\\n");
            break;
        case '\n': out += QLatin1String("\\n"); break;
        default: out += c;
        }
    }
    return out;
}

QString vCardFold(const QString &card)
{
    QStringList out;
    for (const QString &line : card.split(QLatin1Char('\n'))) {
        QString rest = line;
        int limit = 75;   // octets of a line; the blank that begins a continuation line is one of them
        QString folded;
        while (rest.toUtf8().size() > limit) {
            int cut = 0, octets = 0;
            while (cut < rest.size()) {
                const int step = rest.at(cut).isHighSurrogate() && cut + 1 < rest.size() ? 2 : 1;
                const int size = int(rest.mid(cut, step).toUtf8().size());
                if (octets + size > limit)
                    break;
                octets += size;
                cut += step;
            }
            // An escape (a backslash and its character) stays on one line.
            int backslashes = 0;
            while (backslashes < cut && rest.at(cut - 1 - backslashes) == QLatin1Char('\\'))
                ++backslashes;
            if (backslashes % 2 == 1 && cut > 1)
                --cut;
            folded += rest.left(cut) + QStringLiteral("\n ");
            rest.remove(0, cut);
            limit = 74;
        }
        out << folded + rest;
    }
    return out.join(QLatin1Char('\n'));
}

namespace {

QString vCardText(const RecordSet &row, const QString &templateText)
{
    QString text = fillCacheTemplate(templateText, row, vCardColumns(), true);
    const QString code = row.field(QStringLiteral("gcid"));
    const auto logs = CacheQueries::exportLogs(code);
    if (!logs) {
        DebugInfo::ad(QStringLiteral("createTextFile: Failed to get logs for ") + code);
        Dialogs::msgBox(QStringLiteral("Failed to get logs for ") + code);
    } else {
        for (const CacheQueries::Log &l : *logs)
            text += QStringLiteral("\\n---------------\\n") + vCardEscape(l.type) + QStringLiteral(" by ")
                    + vCardEscape(l.finder) + QStringLiteral(" on ") + vCardEscape(l.date) + QStringLiteral("\\n")
                    + vCardEscape(l.text) + QStringLiteral("\\n");
    }
    return vCardFold(text) + QStringLiteral("\nEND:VCARD\n");
}

} // namespace

QString createvCardString(const RecordSet &row)
{
    return vCardText(row, loadTextTemplate());
}

bool vCard(const QString &listName, const QString &file)
{
    const std::optional<QString> templateText = exportTemplate();
    if (!templateText)
        return false;
    SearchCleared search(QStringLiteral("GenericTextExport: Search was: "));
    QString sql, reason;
    auto rows = CacheQueries::exportRows(listName, sql, reason);
    if (!rows) {
        Dialogs::msgBox(QStringLiteral("Unable to complete text file export\n") + sql + QLatin1Char('\n') + reason);
        return false;
    }
    if (file.isEmpty()) {
        DebugInfo::ad(QStringLiteral("Failed to create vCard Text File"));
        return false;
    }
    QByteArray cards;
    for (; !rows->eof(); rows->moveNext())
        cards += vCardText(*rows, *templateText).toUtf8();
    if (saveFile(file, cards, &reason))
        return true;
    DebugInfo::ad(QStringLiteral("Failed to create vCard Text File"));
    Dialogs::msgBox(QStringLiteral("Failed to create vCard Text File") + QLatin1Char('\n') + file + QLatin1Char('\n')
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
                                  : Dialogs::msgBox(QStringLiteral("Would you like to import these into Address Book?\n\n"
                                                                   "Contact Sync must be turned on in iTunes\n"
                                                                   "for iPod Paperless Caching"),
                                                    3);
    if (answer == 6) {
        const QString file = temporaryFile(QStringLiteral("temp_vcards.vcf"));
        if (!file.isEmpty() && vCard(listName, file))
            handOver(file, QStringLiteral("the contacts file (vCard) for the address book"), QStringLiteral("export.vcf"));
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
    const QString chosen =
        Dialogs::getSaveFile(QStringLiteral("Where would you like to save the HTML?"),
                             QDir::homePath() + QStringLiteral("/export_") + safeFileName(listName, QString()), nullptr,
                             QStringLiteral("HTML Export"));
    if (chosen.isEmpty())
        return;
    // The page's name ends in ".html" once. The save dialog asked about the name
    // it was given; a name that gets the extension here is asked about here.
    QString page = chosen;
    if (!page.endsWith(QLatin1String(".html"), Qt::CaseInsensitive)) {
        page += QStringLiteral(".html");
        if (QFileInfo::exists(page)
            && Dialogs::askDestructive(QLatin1Char('"') + QFileInfo(page).fileName()
                                   + QStringLiteral("\" already exists. Do you want to replace it?"),
                               4) != 6)
            return;
    }
    if (Printing::loadTemplates())
        Printing::generateHTML(listName, page);
}

} // namespace ExportManager
