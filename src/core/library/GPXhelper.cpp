#include "core/library/GPXhelper.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QXmlStreamWriter>

#include <cerrno>

#include "core/database/tvDatabase.h"
#include "core/library/FileKind.h"
#include "core/library/LibraryManager.h"
#include "core/database/PreparedStatements.h"
#include "core/platform/ChildProcess.h"
#include "core/platform/CoreEvents.h"
#include "core/platform/Notice.h"
#include "core/platform/SpecialFolders.h"
#include "core/platform/SqlDatabase.h"
#include "core/smartlists/SmartListManager.h"

namespace GPXhelper {

const QString GroundspeakNamespace = QStringLiteral("http://www.groundspeak.com/cache/1/0");
const QString Gpx10Namespace = QStringLiteral("http://www.topografix.com/GPX/1/0");

bool isGroundspeakNamespace(QStringView uri)
{
    if (uri.isEmpty())
        return false;
    if (uri.endsWith(QLatin1Char('/')))
        uri.chop(1);
    QStringView rest;
    if (uri.startsWith(QLatin1String("http://www.groundspeak.com/cache/1/0"), Qt::CaseInsensitive))
        rest = uri.mid(36);
    else if (uri.startsWith(QLatin1String("https://www.groundspeak.com/cache/1/0"), Qt::CaseInsensitive))
        rest = uri.mid(37);
    else
        return false;
    return rest.isEmpty() || rest == QLatin1String("/1") || rest == QLatin1String("/2");
}

QString Rot13(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= 'A' && u <= 'Z')
            c = QChar(u + 13 > 'Z' ? u - 13 : u + 13);
        else if (u >= 'a' && u <= 'z')
            c = QChar(u + 13 > 'z' ? u - 13 : u + 13);
    }
    return out;
}

// ---------------------------------------------------------------- import helpers

namespace {

// Whether the GPX file gpsbabel wrote is whole: it ends with the root's end tag.
bool isWholeDocument(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() == 0)
        return false;
    f.seek(qMax<qint64>(0, f.size() - 256));
    return f.readAll().trimmed().endsWith("</gpx>");
}

// Empty when the folder has room for a file of about twice `bytes` (at least
// 64 KB); else what to tell: that there is no room, and where.
QString roomProblem(const QString &folder, qint64 bytes)
{
    const QString probe = folder + QStringLiteral("/room.probe");
    QFile f(probe);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return QString();
    const QByteArray block(64 * 1024, ' ');
    int error = 0;
    for (qint64 left = qMax<qint64>(2 * bytes, block.size()); left > 0 && error == 0; left -= block.size()) {
        errno = 0;
        const qint64 size = qMin<qint64>(left, block.size());
        if (f.write(block.constData(), size) != size)
            error = errno;
    }
    f.close();
    QFile::remove(probe);
    if (error != ENOSPC && error != EFBIG && error != EDQUOT)
        return QString();
    return QStringLiteral("There is no room left in the temporary folder ") + SpecialFolders::temporary() + QStringLiteral(" (")
           + f.errorString() + QStringLiteral(").");
}

} // namespace

QString ConvertLOCFile(const QString &loc)
{
    QString name = QFileInfo(loc).fileName();
    const int at = int(name.indexOf(QLatin1String(".loc"), 0, Qt::CaseInsensitive));
    if (at >= 0)
        name.replace(at, 4, QStringLiteral(".gpx"));
    if (!name.contains(QLatin1String(".gpx"), Qt::CaseInsensitive))
        name = QFileInfo(loc).fileName() + QStringLiteral(".gpx");

    // Each conversion gets a folder of its own, so a waiting import keeps its file.
    const QString temp = SpecialFolders::temporary();
    QString folder = temp + QStringLiteral("/tvloc");
    for (int n = 1; QFileInfo::exists(folder); ++n)
        folder = temp + QStringLiteral("/tvloc-") + QString::number(n);
    if (temp.isEmpty() || !QDir().mkpath(folder)) {
        Notice::tell(QStringLiteral("Conversion Failed") + QLatin1Char('\n') + QStringLiteral("Report Error: ")
                        + QStringLiteral("no temporary folder"));
        return loc;
    }
    const QString out = folder + QLatin1Char('/') + name;
    QString babel = SpecialFolders::findProgram(QStringLiteral("gpsbabel"));
    if (babel.isEmpty())
        babel = QStringLiteral("gpsbabel");
    const ChildProcess::Result r = ChildProcess::run(
        babel, {QStringLiteral("-i"), QStringLiteral("geo"), QStringLiteral("-o"), QStringLiteral("gpx"), loc, out});
    if (r.started && r.exitCode == 0 && isWholeDocument(out))
        return out;
    // A file cut short (gpsbabel does not always notice a failed write): a
    // temporary folder with no room left is said as such, with where it is.
    QFile::remove(out);
    const QString room = roomProblem(folder, QFileInfo(loc).size());
    QDir(folder).removeRecursively();
    Notice::tell(QStringLiteral("Conversion Failed") + QLatin1Char('\n')
                 + (room.isEmpty() ? QStringLiteral("Report Error: ") + r.output : room));
    return loc;
}

void ImportGPXFile(const QString &folder)
{
    emit CoreEvents::instance()->busy(CoreEvents::Work::Unpacking, QStringLiteral("Importing File"));
    const QFileInfo fi(folder);
    if (fi.isDir())
        LibraryManager::queueFolder(folder);
    else if (!fi.exists())
        Notice::tell(QStringLiteral("Failed to ImportGPXFile"));
    emit CoreEvents::instance()->idle(CoreEvents::Work::Unpacking);
}

bool isGPXFile(const QString &item)
{
    if (!QFileInfo::exists(item))
        return false;
    // By the kind, as the import itself decides: a UTF-16 file ("XML 1.0
    // document text, UTF-16, little-endian") is a GPX file here too.
    return FileKind::isXmlKind(FileKind::kind(FileKind::typeText(item).trimmed()));
}

bool isWaypointsFile(const QString &path)
{
    return QFileInfo(path).fileName().endsWith(QLatin1String("-wpts.gpx"), Qt::CaseInsensitive);
}

bool isZIPfile(const QString &item)
{
    if (!QFileInfo::exists(item))
        return false;
    return FileKind::isZipKind(FileKind::kind(FileKind::typeText(item).trimmed()));
}

// ---------------------------------------------------------------- the writer

namespace {

const QString kCacheFields[12] = {
    QStringLiteral("name"),    QStringLiteral("placed_by"), QStringLiteral("owner"),
    QStringLiteral("type"),    QStringLiteral("container"), QStringLiteral("difficulty"),
    QStringLiteral("terrain"), QStringLiteral("country"),   QStringLiteral("state"),
    QStringLiteral("short_description"), QStringLiteral("long_description"), QStringLiteral("encoded_hints")};
const QString kLogFields[4] = {QStringLiteral("date"), QStringLiteral("type"), QStringLiteral("finder"),
                               QStringLiteral("text")};

// A "True"/"False" flag the import stored from the file; empty when the
// library has no such column or the cache no value.
QString storedFlag(const RecordSet &row, const QString &column)
{
    return row.columnIndex(column) < 0 ? QString() : row.field(column).trimmed();
}

// Quits after a statement of the writer failed.
void writerFailure(const QString &sql)
{
    Notice::tell(QStringLiteral("Error: ") + sql + QLatin1Char('\n') + tvDatabase::db->errorMessage());
    emit CoreEvents::instance()->quitRequested(1);
}

// The statement that selects the list's caches; false after a failure. An
// empty statement (a smart list that gives none) selects nothing.
bool listStatement(const QString &listName, int limit, QString &sql)
{
    const QString limitText = limit > 0 ? QStringLiteral(" limit ") + QString::number(limit) : QString();
    if (LibraryManager::isAll(listName)) {
        sql = QStringLiteral("select * from waypoints") + limitText;
        return true;
    }
    SqlDatabase *db = tvDatabase::db.get();
    const QString escaped = tvDatabase::escapeSQL(listName);
    const QString kindSql =
        QStringLiteral("select smart,XMLdescription from cachelistkeys where cachelistname='") + escaped + QLatin1Char('\'');
    auto rs = db->select(kindSql);
    if (db->error()) {
        writerFailure(kindSql);
        return false;
    }
    const QString smart = rs->field(QStringLiteral("smart"));
    if (!rs->eof() && (smart == QLatin1String("1") || smart.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)) {
        sql = SmartListManager::CreateSmartSQL(rs->field(QStringLiteral("XMLdescription")), limit);
        return true;
    }
    sql = QStringLiteral("select * from waypoints where gcid in (select gcid from cacheinlists where cachekeyid="
                         "(select cachekeyid from cachelistkeys where cachelistname='")
          + escaped + QStringLiteral("'))") + limitText;
    return true;
}

} // namespace

bool WriteGPX(QIODevice *out, const QString &listName, int limit, bool stripGC, bool longName, bool withLogs)
{
    SqlDatabase *db = tvDatabase::db.get();
    QXmlStreamWriter xml(out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    // What a GPX 1.0 reader needs on the root, and the cache extension declared once for the whole file.
    xml.writeDefaultNamespace(Gpx10Namespace);
    xml.writeNamespace(GroundspeakNamespace, QStringLiteral("groundspeak"));
    xml.writeStartElement(Gpx10Namespace, QStringLiteral("gpx"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    xml.writeAttribute(QStringLiteral("creator"), QStringLiteral("Trovella"));
    QString sql;
    bool ok = db && listStatement(listName, limit, sql);
    if (ok && !sql.trimmed().isEmpty()) {
        auto rs = db->select(sql);
        if (db->error()) {
            writerFailure(sql);
            ok = false;
        } else {
            for (; !rs->eof(); rs->moveNext()) {
                xml.writeStartElement(Gpx10Namespace, QStringLiteral("wpt"));
                MakeWPT(xml, *rs);
                MakeGPXFields(xml, *rs, stripGC, longName);
                MakeGSFields(xml, *rs, withLogs);
                xml.writeEndElement();
            }
        }
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return ok && !xml.hasError();
}

QDomDocument GenerateGPX(const QString &listName, int limit, bool stripGC, bool longName, bool withLogs)
{
    emit CoreEvents::instance()->busy(CoreEvents::Work::Exporting, QStringLiteral("Exporting ") + listName + QStringLiteral("..."));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteGPX(&buffer, listName, limit, stripGC, longName, withLogs);
    buffer.close();
    QDomDocument doc;
    doc.setContent(buffer.data(), true);
    emit CoreEvents::instance()->idle(CoreEvents::Work::Exporting);
    return doc;
}

void MakeWPT(QXmlStreamWriter &xml, const RecordSet &row)
{
    xml.writeAttribute(QStringLiteral("lat"), row.field(QStringLiteral("latitude")));
    xml.writeAttribute(QStringLiteral("lon"), row.field(QStringLiteral("longitude")));
}

void MakeGPXFields(QXmlStreamWriter &xml, const RecordSet &row, bool stripGC, bool longName)
{
    static const QString normal[5][2] = {{QStringLiteral("ele"), QStringLiteral("ele")},
                                         {QStringLiteral("desc"), QStringLiteral("desc")},
                                         {QStringLiteral("name"), QStringLiteral("name")},
                                         {QStringLiteral("sym"), QStringLiteral("sym")},
                                         {QStringLiteral("urlname"), QStringLiteral("urlname")}};
    for (const auto &pair : normal) {
        const QString &element = pair[0];
        QString key = pair[1];
        if (longName && key == QLatin1String("desc"))
            key = QStringLiteral("name");
        else if (longName && key == QLatin1String("name"))
            key = QStringLiteral("desc");
        QString value = row.field(tvDatabase::dictGPXMap.value(key));
        if (stripGC && element == QLatin1String("name") && value.left(2).toLower() == QLatin1String("gc"))
            value = value.mid(2);
        if (value.isEmpty())
            continue;
        // The address also goes into "url", the element GPX readers (the import among them) take it from.
        if (element == QLatin1String("urlname"))
            xml.writeTextElement(Gpx10Namespace, QStringLiteral("url"), value);
        xml.writeTextElement(Gpx10Namespace, element, value);
    }
}

void MakeGSFields(QXmlStreamWriter &xml, const RecordSet &row, bool withLogs)
{
    xml.writeStartElement(GroundspeakNamespace, QStringLiteral("cache"));
    // The status as the imported file gave it; a cache of unknown status (a
    // LOC file, an older library) counts as available, as most caches are.
    const QString available = storedFlag(row, QStringLiteral("available"));
    const QString archived = storedFlag(row, QStringLiteral("archived"));
    xml.writeAttribute(QStringLiteral("available"), available.isEmpty() ? QStringLiteral("True") : available);
    xml.writeAttribute(QStringLiteral("archived"), archived.isEmpty() ? QStringLiteral("False") : archived);
    for (const QString &local : kCacheFields) {
        const QString value = row.field(tvDatabase::dictGPXMap.value(QStringLiteral("GROUNDSPEAK") + local));
        if (value.isEmpty())
            continue;
        xml.writeStartElement(GroundspeakNamespace, local);
        // Whether a description is HTML, as the imported file said (nothing when unknown).
        const QString htmlColumn = local == QLatin1String("short_description")  ? QStringLiteral("shorthtml")
                                   : local == QLatin1String("long_description") ? QStringLiteral("longhtml")
                                                                                : QString();
        if (!htmlColumn.isEmpty()) {
            const QString html = storedFlag(row, htmlColumn);
            if (!html.isEmpty())
                xml.writeAttribute(QStringLiteral("html"), html);
        }
        xml.writeCharacters(value);
        xml.writeEndElement();
    }
    if (withLogs)
        MakeGPXLogs(xml, row.field(QStringLiteral("gcid")));
    xml.writeEndElement();
}

void MakeGPXLogs(QXmlStreamWriter &xml, const QString &code)
{
    // A copy (CODE-1) has logs of its own, under its own code.
    const QString &key = code;
    QStringList columns;
    for (const QString &f : kLogFields)
        columns << tvDatabase::dictGPXLogMap.value(f);
    const QString sql = QStringLiteral("select logid,") + columns.join(QLatin1Char(',')) + QStringLiteral(" from logs where gcid=?1");
    SqlDatabase *db = tvDatabase::db.get();
    SqlStatement *stmt = PreparedStatements::get(sql);
    bool row = false;
    if (stmt) {
        stmt->bindText(1, key);
        row = stmt->next();
    }
    if (!stmt || (!row && db->error())) {
        if (stmt)
            stmt->reset();
        const QString shown = QStringLiteral("select * from logs where gcid='") + tvDatabase::escapeSQL(key) + QLatin1Char('\'');
        Notice::tell(QStringLiteral("db Error (logs)") + QLatin1Char('\n') + shown + QLatin1Char('\n') + db->errorMessage());
        return;
    }
    if (!row) {
        stmt->reset();
        return;
    }
    xml.writeStartElement(GroundspeakNamespace, QStringLiteral("logs"));
    do {
        xml.writeStartElement(GroundspeakNamespace, QStringLiteral("log"));
        xml.writeAttribute(QStringLiteral("id"), QString::number(stmt->integer(0)));
        for (int i = 0; i < 4; ++i) {
            const QString value = stmt->text(i + 1);
            if (!value.isEmpty())
                xml.writeTextElement(GroundspeakNamespace, kLogFields[i], value);
        }
        xml.writeEndElement();
    } while (stmt->next());
    stmt->reset();
    xml.writeEndElement();
}

} // namespace GPXhelper
