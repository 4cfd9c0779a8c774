#include "core/library/GPXhelper.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QDate>
#include <QTime>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QXmlStreamWriter>

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

#include "core/database/Attributes.h"
#include "core/database/CacheQueries.h"
#include "core/database/Columns.h"
#include "core/database/TourOrder.h"
#include "core/database/tvDatabase.h"
#include "core/gsak/GsakColumns.h"
#include "core/library/FileKind.h"
#include "core/library/LibraryManager.h"
#include "core/database/UserColumns.h"
#include "core/database/PreparedStatements.h"
#include "core/platform/ChildProcess.h"
#include "core/Library.h"
#include "core/platform/Notice.h"
#include "core/platform/SpecialFolders.h"
#include "core/platform/SqlDatabase.h"
#include "core/database/SmartSql.h"

namespace GPXhelper {

const QString GroundspeakNamespace = QStringLiteral("http://www.groundspeak.com/cache/1/0");
const QString Gpx10Namespace = QStringLiteral("http://www.topografix.com/GPX/1/0");
const QString GsakNamespace = QStringLiteral("http://www.gsak.net/xmlv1/6");
const QString TrovellaNamespace = QStringLiteral("urn:trovella:gpx:1");
const QString FoundSymbol = QStringLiteral("Geocache Found");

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
        Notice::tell(QCoreApplication::translate("GPXhelper", "Conversion Failed") + QLatin1Char('\n') + QCoreApplication::translate("GPXhelper", "Report Error: ")
                        + QCoreApplication::translate("GPXhelper", "no temporary folder"));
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
    Notice::tell(QCoreApplication::translate("GPXhelper", "Conversion Failed") + QLatin1Char('\n')
                 + (room.isEmpty() ? QCoreApplication::translate("GPXhelper", "Report Error: ") + r.output : room));
    return loc;
}

void ImportGPXFile(Library &library, const QString &folder)
{
    emit library.busy(Library::Work::Unpacking, QStringLiteral("Importing File"));
    const QFileInfo fi(folder);
    if (fi.isDir())
        LibraryManager::queueFolder(library, folder);
    else if (!fi.exists())
        Notice::tell(QCoreApplication::translate("GPXhelper", "Failed to ImportGPXFile"));
    emit library.idle(Library::Work::Unpacking);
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

// The waypoints column the GPX element fills (Columns::gpxFields, the element
// found ignoring case); empty when none. The names are made once.
const QString &gpxColumnName(const QString &element)
{
    static const std::vector<std::pair<QString, QString>> map = [] {
        std::vector<std::pair<QString, QString>> out;
        int count = 0;
        const Columns::GpxField *fields = Columns::gpxFields(&count);
        for (int i = 0; i < count; ++i)
            out.emplace_back(QString::fromLatin1(fields[i].element), Columns::sql(fields[i].column));
        return out;
    }();
    for (const auto &[name, column] : map)
        if (name.size() == element.size() && name.compare(element, Qt::CaseInsensitive) == 0)
            return column;
    static const QString none;
    return none;
}

// The waypoints columns of the cache extension's fields (kCacheFields), found once.
const std::array<QString, 12> &cacheFieldColumns()
{
    static const std::array<QString, 12> columns = [] {
        std::array<QString, 12> out;
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = gpxColumnName(QStringLiteral("GROUNDSPEAK") + kCacheFields[i]);
        return out;
    }();
    return columns;
}

// The waypoints columns of the GPX fields the writer reads, found once.
struct GpxColumns {
    QString ele, desc, name, urlname, sym, type;
};
const GpxColumns &gpxColumns()
{
    static const GpxColumns columns{gpxColumnName(QStringLiteral("ele")),  gpxColumnName(QStringLiteral("desc")),
                                    gpxColumnName(QStringLiteral("name")), gpxColumnName(QStringLiteral("urlname")),
                                    gpxColumnName(QStringLiteral("sym")),
                                    gpxColumnName(QStringLiteral("GROUNDSPEAKtype"))};
    return columns;
}

// A "True"/"False" flag the import stored from the file; empty when the
// library has no such column or the cache no value.
QString storedFlag(const RecordSet &row, const QString &column)
{
    return row.columnIndex(column) < 0 ? QString() : row.field(column).trimmed();
}

// The attributes of a cache as the cache extension has them; nothing when it has none.
void writeAttributes(CacheReads &reads, QXmlStreamWriter &xml, const QString &code)
{
    const std::vector<CacheQueries::CacheAttribute> attributes =
        CacheQueries::attributes(reads.db, reads.statements, code, reads.failure).value_or(std::vector<CacheQueries::CacheAttribute>());
    if (attributes.empty())
        return;
    xml.writeStartElement(GroundspeakNamespace, QStringLiteral("attributes"));
    for (const CacheQueries::CacheAttribute &a : attributes) {
        xml.writeStartElement(GroundspeakNamespace, QStringLiteral("attribute"));
        xml.writeAttribute(QStringLiteral("id"), QString::number(a.id));
        xml.writeAttribute(QStringLiteral("inc"), a.has ? QStringLiteral("1") : QStringLiteral("0"));
        writeCharacters(xml, Attributes::name(a.id));
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

// The trackables a cache holds; nothing when it holds none.
void writeTravelBugs(CacheReads &reads, QXmlStreamWriter &xml, const QString &code)
{
    const std::vector<CacheQueries::TravelBug> bugs =
        CacheQueries::travelBugs(reads.db, reads.statements, code, reads.failure).value_or(std::vector<CacheQueries::TravelBug>());
    if (bugs.empty())
        return;
    xml.writeStartElement(GroundspeakNamespace, QStringLiteral("travelbugs"));
    for (const CacheQueries::TravelBug &bug : bugs) {
        xml.writeStartElement(GroundspeakNamespace, QStringLiteral("travelbug"));
        xml.writeAttribute(QStringLiteral("id"), xmlSafe(bug.tbid));
        xml.writeAttribute(QStringLiteral("ref"), xmlSafe(bug.ref));
        writeTextElement(xml, GroundspeakNamespace, QStringLiteral("name"), bug.name);
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

// Quits after a statement of the writer failed.
void writerFailure(Library &library, const QString &sql)
{
    Notice::tell(QCoreApplication::translate("GPXhelper", "Error: ") + sql + QLatin1Char('\n') + library.connection().errorMessage());
    emit library.quitRequested(1);
}

// A character XML 1.0 can carry (a surrogate only as half of a pair).
inline bool xmlChar(char16_t u)
{
    return u >= 0x20 ? (u < 0xFFFE) : (u == 0x09 || u == 0x0A || u == 0x0D);
}

// Counts a character left out of one text.
void countLost(char32_t c, bool &firstOfText)
{
    if (!lostCharacters)
        return;
    if (firstOfText) {
        ++lostCharacters->texts;
        firstOfText = false;
    }
    if (!lostCharacters->characters.contains(c))
        lostCharacters->characters << c;
}

// True when the text needs more than plain escaping: a carriage return, a
// character XML cannot carry, or a surrogate (checked for its pair).
bool needsCare(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 ? u != 0x09 && u != 0x0A : u >= 0xD800 && (u < 0xE000 || u >= 0xFFFE))
            return true;
    }
    return false;
}

// Calls `piece` for each run of characters XML can carry and `carriageReturn`
// for each carriage return, leaving out (and counting) the rest.
template <typename Piece, typename Return>
void splitText(const QString &text, Piece piece, Return carriageReturn)
{
    bool first = true;
    int start = 0;
    const int size = int(text.size());
    for (int i = 0; i < size; ++i) {
        const char16_t u = text.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < size && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        const bool surrogate = QChar::isSurrogate(u);
        if (u != 0x0D && !surrogate && xmlChar(u))
            continue;
        if (i > start)
            piece(QStringView(text).mid(start, i - start));
        if (u == 0x0D)
            carriageReturn();
        else
            countLost(u, first);
        start = i + 1;
    }
    if (start < size)
        piece(QStringView(text).mid(start));
}

} // namespace

thread_local LostCharacters *lostCharacters = nullptr;

QString xmlSafe(const QString &text)
{
    if (!needsCare(text))
        return text;
    QString out;
    out.reserve(text.size());
    splitText(
        text, [&](QStringView piece) { out += piece; }, [&] { out += QLatin1Char('\r'); });
    return out;
}

void writeCharacters(QXmlStreamWriter &xml, const QString &text)
{
    if (!needsCare(text)) {
        xml.writeCharacters(text);
        return;
    }
    splitText(
        text, [&](QStringView piece) { xml.writeCharacters(piece.toString()); },
        [&] { xml.writeEntityReference(QStringLiteral("#13")); });
}

void writeTextElement(QXmlStreamWriter &xml, const QString &namespaceUri, const QString &name, const QString &text)
{
    xml.writeStartElement(namespaceUri, name);
    writeCharacters(xml, text);
    xml.writeEndElement();
}

bool ListStatement(Library &library, const QString &listName, int limit, QString &sql)
{
    const QString limitText = limit > 0 ? QStringLiteral(" limit ") + QString::number(limit) : QString();
    if (LibraryManager::isAll(listName)) {
        sql = QStringLiteral("select * from waypoints") + limitText;
        return true;
    }
    SqlDatabase *db = &library.connection();
    const QString escaped = tvDatabase::escapeSQL(listName);
    const QString kindSql =
        QStringLiteral("select smart,XMLdescription from cachelistkeys where cachelistname='") + escaped + QLatin1Char('\'');
    auto rs = db->select(kindSql);
    if (db->error()) {
        writerFailure(library, kindSql);
        return false;
    }
    const QString smart = rs->field(QStringLiteral("smart"));
    if (!rs->eof() && (smart == QLatin1String("1") || smart.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)) {
        sql = SmartListManager::CreateSmartSQL(library, rs->field(QStringLiteral("XMLdescription")), limit);
        return true;
    }
    // A list with a tour is written in its order.
    if (!TourOrder::codes(*db, listName).isEmpty()) {
        sql = TourOrder::orderedSelection(QLatin1Char('\'') + escaped + QLatin1Char('\'')) + limitText;
        return true;
    }
    sql = QStringLiteral("select * from waypoints where gcid in (select gcid from cacheinlists where cachekeyid="
                         "(select cachekeyid from cachelistkeys where cachelistname='")
          + escaped + QStringLiteral("'))") + limitText;
    return true;
}

void MakeWPT(QXmlStreamWriter &xml, const RecordSet &row)
{
    xml.writeAttribute(QStringLiteral("lat"), xmlSafe(row.field(QStringLiteral("latitude"))));
    xml.writeAttribute(QStringLiteral("lon"), xmlSafe(row.field(QStringLiteral("longitude"))));
}

void MakeGPXFields(QXmlStreamWriter &xml, const RecordSet &row, bool stripGC, bool longName)
{
    // In the order of GPX 1.0's waypoint, which devices read: ele, time,
    // name, desc, url, urlname, sym, type.
    const GpxColumns &columns = gpxColumns();
    const QString elevation = row.field(columns.ele);
    if (!elevation.isEmpty())
        writeTextElement(xml, Gpx10Namespace, QStringLiteral("ele"), elevation);
    const QString placed = isoDateTime(storedFlag(row, QStringLiteral("date")));
    if (!placed.isEmpty())
        writeTextElement(xml, Gpx10Namespace, QStringLiteral("time"), placed);
    QString name = row.field(longName ? columns.desc : columns.name);
    if (stripGC && name.left(2).toLower() == QLatin1String("gc"))
        name = name.mid(2);
    if (!name.isEmpty())
        writeTextElement(xml, Gpx10Namespace, QStringLiteral("name"), name);
    const QString desc = row.field(longName ? columns.name : columns.desc);
    if (!desc.isEmpty())
        writeTextElement(xml, Gpx10Namespace, QStringLiteral("desc"), desc);
    // The address goes into "url", the element GPX readers (the import among them) take it from, and "urlname".
    const QString url = row.field(columns.urlname);
    if (!url.isEmpty()) {
        writeTextElement(xml, Gpx10Namespace, QStringLiteral("url"), url);
        writeTextElement(xml, Gpx10Namespace, QStringLiteral("urlname"), url);
    }
    // A cache the user found shows as found, in the file and on the device.
    const bool found = storedFlag(row, QStringLiteral("foundstatus")).compare(QLatin1String("Found"), Qt::CaseInsensitive) == 0;
    const QString symbol = found ? FoundSymbol : row.field(columns.sym);
    if (!symbol.isEmpty())
        writeTextElement(xml, Gpx10Namespace, QStringLiteral("sym"), symbol);
    const QString type = row.field(columns.type);
    if (!type.isEmpty())
        writeTextElement(xml, Gpx10Namespace, QStringLiteral("type"), QStringLiteral("Geocache|") + type);
}

void MakeGSFields(CacheReads &reads, QXmlStreamWriter &xml, const RecordSet &row, bool withLogs)
{
    xml.writeStartElement(GroundspeakNamespace, QStringLiteral("cache"));
    const QString code = row.field(QStringLiteral("gcid"));
    // The site's number of the cache, when the file gave it.
    const QString cacheId = storedFlag(row, QStringLiteral("cacheid"));
    if (!cacheId.isEmpty())
        xml.writeAttribute(QStringLiteral("id"), xmlSafe(cacheId));
    // The status as the imported file gave it; a cache of unknown status (a
    // LOC file, an older library) counts as available, as most caches are.
    const QString available = storedFlag(row, QStringLiteral("available"));
    const QString archived = storedFlag(row, QStringLiteral("archived"));
    xml.writeAttribute(QStringLiteral("archived"), archived.isEmpty() ? QStringLiteral("False") : xmlSafe(archived));
    xml.writeAttribute(QStringLiteral("available"), available.isEmpty() ? QStringLiteral("True") : xmlSafe(available));
    const std::array<QString, 12> &columns = cacheFieldColumns();
    for (std::size_t f = 0; f < columns.size(); ++f) {
        const QString &local = kCacheFields[f];
        // The attributes after the container, as the extension orders them.
        if (local == QLatin1String("difficulty"))
            writeAttributes(reads, xml, code);
        QString value = row.field(columns[f]);
        // A description as the file wrote it (its HTML) when the import kept
        // it, with the file's html flag; else the text the library shows.
        const bool shortDescription = local == QLatin1String("short_description");
        const bool longDescription = local == QLatin1String("long_description");
        if (shortDescription || longDescription) {
            const QString asWritten = storedFlag(row, shortDescription ? QStringLiteral("shortdeschtml") : QStringLiteral("longdeschtml"));
            if (!asWritten.isEmpty())
                value = row.field(shortDescription ? QStringLiteral("shortdeschtml") : QStringLiteral("longdeschtml"));
        }
        // The owner's number, when the file gave it: written with an empty name too.
        const QString ownerId = local == QLatin1String("owner") ? storedFlag(row, QStringLiteral("ownerid")) : QString();
        if (value.isEmpty() && ownerId.isEmpty())
            continue;
        xml.writeStartElement(GroundspeakNamespace, local);
        if (!ownerId.isEmpty())
            xml.writeAttribute(QStringLiteral("id"), xmlSafe(ownerId));
        // Whether a description is HTML, as the imported file said (nothing when unknown).
        if (shortDescription || longDescription) {
            const QString html = storedFlag(row, shortDescription ? QStringLiteral("shorthtml") : QStringLiteral("longhtml"));
            if (!html.isEmpty())
                xml.writeAttribute(QStringLiteral("html"), xmlSafe(html));
        }
        if (!value.isEmpty())
            writeCharacters(xml, value);
        xml.writeEndElement();
    }
    if (withLogs)
        MakeGPXLogs(reads, xml, code);
    writeTravelBugs(reads, xml, code);
    xml.writeEndElement();
}

void MakeUserColumnFields(CacheReads &reads, QXmlStreamWriter &xml, const QString &code)
{
    // A library opened read-only from before the user columns has none (their tables are missing).
    QString missing;
    const auto entries = UserColumns::valuesOf(reads.db, code, &missing, &reads.statements);
    if (!entries || entries->empty())
        return;
    xml.writeNamespace(TrovellaNamespace, QStringLiteral("trovella"));
    xml.writeStartElement(TrovellaNamespace, QStringLiteral("columns"));
    for (const UserColumns::Entry &e : *entries) {
        xml.writeStartElement(TrovellaNamespace, QStringLiteral("column"));
        xml.writeAttribute(QStringLiteral("name"), xmlSafe(e.column.name));
        xml.writeAttribute(QStringLiteral("type"), UserColumns::typeKey(e.column.type));
        if (!e.column.expression.isEmpty())
            xml.writeAttribute(QStringLiteral("expression"), xmlSafe(e.column.expression));
        if (e.column.readOnly)
            xml.writeAttribute(QStringLiteral("readonly"), QStringLiteral("true"));
        xml.writeCharacters(xmlSafe(e.value));
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

void MakeSolverFields(QXmlStreamWriter &xml, const QStringList &names, const QStringList &values,
                      const QString &coordinates, const QStringList &conditions, const QString &centre,
                      const QString &radius, const QStringList &polygon, const QString &polygonName)
{
    xml.writeNamespace(TrovellaNamespace, QStringLiteral("trovella"));
    xml.writeStartElement(TrovellaNamespace, QStringLiteral("solver"));
    for (qsizetype i = 0; i < names.size(); ++i) {
        xml.writeStartElement(TrovellaNamespace, QStringLiteral("variable"));
        xml.writeAttribute(QStringLiteral("name"), xmlSafe(names[i]));
        xml.writeCharacters(xmlSafe(values.value(i)));
        xml.writeEndElement();
    }
    if (!coordinates.isEmpty())
        writeTextElement(xml, TrovellaNamespace, QStringLiteral("coordinates"), coordinates);
    for (const QString &c : conditions)
        writeTextElement(xml, TrovellaNamespace, QStringLiteral("condition"), c);
    if (!centre.isEmpty())
        writeTextElement(xml, TrovellaNamespace, QStringLiteral("centre"), centre);
    if (!radius.isEmpty())
        writeTextElement(xml, TrovellaNamespace, QStringLiteral("radius"), radius);
    for (const QString &ring : polygon) {
        xml.writeStartElement(TrovellaNamespace, QStringLiteral("polygon"));
        if (!polygonName.isEmpty())
            xml.writeAttribute(QStringLiteral("name"), xmlSafe(polygonName));
        xml.writeCharacters(xmlSafe(ring));
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

void MakeGSAKFields(QXmlStreamWriter &xml, const RecordSet &row)
{
    // The posted coordinates of a corrected cache (its wpt carries the corrected ones), and the user's note.
    const QString corrected = storedFlag(row, QStringLiteral("corrected"));
    const bool isCorrected = corrected == QLatin1String("1") || corrected.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    const QString oldLatitude = isCorrected ? storedFlag(row, QStringLiteral("oldlatitude")) : QString();
    const QString oldLongitude = isCorrected ? storedFlag(row, QStringLiteral("oldlongitude")) : QString();
    const bool posted = !oldLatitude.isEmpty() && !oldLongitude.isEmpty();
    const QString note = row.columnIndex(QStringLiteral("usernote")) < 0 ? QString() : row.field(QStringLiteral("usernote"));
    const QString favourites = storedFlag(row, QStringLiteral("favpoints"));
    // The user's own newest find and search without a find, as a date and time ("2026-12-10T09:42:00").
    const auto momentOf = [&](const char *column) {
        QString moment = storedFlag(row, QLatin1String(column));
        if (moment.size() > 10 && moment.at(10) == QLatin1Char(' '))
            moment[10] = QLatin1Char('T');
        return moment;
    };
    const QString found = momentOf("lastfound");
    const QString dnf = momentOf("lastdnf");
    // The user's flag and lock as the extension's true/false; nothing when the cache has none.
    const auto yesNo = [&](const char *column) {
        const QString v = storedFlag(row, QLatin1String(column));
        if (v.isEmpty())
            return v;
        return v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                   ? QStringLiteral("true")
                   : QStringLiteral("false");
    };
    const QString flag = yesNo("userflag");
    const QString lock = yesNo("locked");
    // What a GSAK database kept of the user's own beside the cache (its added columns); the
    // flag and the lock are written as the extension's true or false above.
    std::vector<std::pair<const GsakColumns::GpxElement *, QString>> own;
    for (const GsakColumns::GpxElement &e : GsakColumns::gpxElements()) {
        if (qstrcmp(e.column, "userflag") == 0 || qstrcmp(e.column, "locked") == 0)
            continue;
        const QString value = row.columnIndex(QLatin1String(e.column)) < 0 ? QString() : row.field(QLatin1String(e.column));
        if (!value.isEmpty())
            own.emplace_back(&e, value);
    }
    if (!posted && note.trimmed().isEmpty() && favourites.isEmpty() && found.isEmpty() && dnf.isEmpty() && flag.isEmpty()
        && lock.isEmpty() && own.empty())
        return;
    xml.writeStartElement(GsakNamespace, QStringLiteral("wptExtension"));
    // The program's own namespace, on the extension that holds its elements.
    if (std::any_of(own.begin(), own.end(), [](const auto &o) { return !o.first->gsak; }))
        xml.writeNamespace(TrovellaNamespace, QStringLiteral("trovella"));
    if (posted) {
        writeTextElement(xml, GsakNamespace, QStringLiteral("LatBeforeCorrect"), oldLatitude);
        writeTextElement(xml, GsakNamespace, QStringLiteral("LonBeforeCorrect"), oldLongitude);
    }
    if (!favourites.isEmpty())
        writeTextElement(xml, GsakNamespace, QStringLiteral("FavPoints"), favourites);
    if (!note.trimmed().isEmpty())
        writeTextElement(xml, GsakNamespace, QStringLiteral("UserNote"), note);
    if (!flag.isEmpty())
        writeTextElement(xml, GsakNamespace, QStringLiteral("UserFlag"), flag);
    if (!lock.isEmpty())
        writeTextElement(xml, GsakNamespace, QStringLiteral("Lock"), lock);
    if (!dnf.isEmpty()) {
        writeTextElement(xml, GsakNamespace, QStringLiteral("DNF"),
                         dnf > found ? QStringLiteral("true") : QStringLiteral("false"));
        writeTextElement(xml, GsakNamespace, QStringLiteral("DNFDate"), dnf);
    }
    if (!found.isEmpty())
        writeTextElement(xml, GsakNamespace, QStringLiteral("UserFound"), found);
    // The note once more where phone apps and other managers read the personal note.
    if (!note.trimmed().isEmpty())
        writeTextElement(xml, GsakNamespace, QStringLiteral("GcNote"), note);
    for (const auto &[e, value] : own)
        writeTextElement(xml, e->gsak ? GsakNamespace : TrovellaNamespace, QLatin1String(e->element), value);
    xml.writeEndElement();
}

void MakeChildWPT(QXmlStreamWriter &xml, const RecordSet &child)
{
    xml.writeStartElement(Gpx10Namespace, QStringLiteral("wpt"));
    xml.writeAttribute(QStringLiteral("lat"), xmlSafe(child.field(QStringLiteral("latitude"))));
    xml.writeAttribute(QStringLiteral("lon"), xmlSafe(child.field(QStringLiteral("longitude"))));
    // As a pocket query's companion file: the code as the name, the comment,
    // the waypoint's name as its description, its symbol and type.
    const struct {
        const char *element;
        const char *column;
    } fields[] = {{"name", "code"}, {"cmt", "comment"}, {"desc", "name"}, {"sym", "symbol"}, {"type", "type"}};
    for (const auto &f : fields) {
        const QString value = child.field(QLatin1String(f.column));
        if (!value.isEmpty())
            writeTextElement(xml, Gpx10Namespace, QLatin1String(f.element), value);
    }
    // Its cache, so a reader pairs it whatever its code says.
    const QString parent = child.field(QStringLiteral("parent"));
    if (!parent.isEmpty()) {
        xml.writeStartElement(GsakNamespace, QStringLiteral("wptExtension"));
        writeTextElement(xml, GsakNamespace, QStringLiteral("Parent"), parent);
        const QString made = child.columnIndex(QStringLiteral("usermade")) < 0 ? QString()
                                                                              : child.field(QStringLiteral("usermade")).trimmed();
        if (!made.isEmpty() && made != QLatin1String("0"))
            writeTextElement(xml, GsakNamespace, QStringLiteral("Child_ByGSAK"), QStringLiteral("true"));
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

namespace {

// The digits of text[at, at + n) as a number; -1 when one is no digit.
int digits(const QString &text, int at, int n)
{
    int value = 0;
    for (int i = at; i < at + n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The library's own form, "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss" with a valid
// date and time, as the date and time it already is: read without the
// date parser, which takes most of a log's writing.
QString storedIsoDateTime(const QString &text)
{
    const int size = int(text.size());
    if ((size != 10 && size != 19) || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return QString();
    const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    if (year < 1000 || month < 0 || day < 0 || !QDate::isValid(year, month, day))
        return QString();
    if (size == 10)
        return text + QStringLiteral("T00:00:00");
    if (text.at(10) != QLatin1Char(' ') || text.at(13) != QLatin1Char(':') || text.at(16) != QLatin1Char(':'))
        return QString();
    const int hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    if (hour < 0 || minute < 0 || second < 0 || !QTime::isValid(hour, minute, second))
        return QString();
    QString out = text;
    out[10] = QLatin1Char('T');
    return out;
}

} // namespace

QString isoDateTime(const QString &stored)
{
    const QString text = stored.trimmed();
    if (text.isEmpty() || text.contains(QLatin1Char('T')))
        return text;
    const QString quick = storedIsoDateTime(text);
    if (!quick.isEmpty())
        return quick;
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QDate date = QDate::fromString(parts.value(0), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return QString();
    QTime time = parts.size() > 1 ? QTime::fromString(parts.value(1), QStringLiteral("HH:mm:ss")) : QTime(0, 0);
    if (!time.isValid())
        time = QTime(0, 0);
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T') + time.toString(QStringLiteral("HH:mm:ss"));
}

void MakeGPXLogs(CacheReads &reads, QXmlStreamWriter &xml, const QString &code)
{
    // A copy (CODE-1) has logs of its own, under its own code.
    const QString &key = code;
    static const QString sql = [] {
        QStringList columns;
        for (const QString &f : kLogFields)
            columns << Columns::logSql(*Columns::gpxLogColumn(f));
        return QStringLiteral("select logid,") + columns.join(QLatin1Char(','))
               + QStringLiteral(",FoundDateTime,finderid,encoded from logs where gcid=?1 order by ") + columns.first()
               + QStringLiteral(" desc,FoundDateTime desc,logid desc");
    }();
    SqlDatabase *db = &reads.db;
    SqlStatement *stmt = reads.statements.get(sql);
    bool row = false;
    if (stmt) {
        stmt->bindText(1, key);
        row = stmt->next();
    }
    if (!stmt || (!row && db->error())) {
        if (stmt)
            stmt->reset();
        const QString shown = QStringLiteral("select * from logs where gcid='") + tvDatabase::escapeSQL(key) + QLatin1Char('\'');
        if (reads.failure.isEmpty())
            reads.failure = QCoreApplication::translate("GPXhelper", "db Error (logs)") + QLatin1Char('\n') + shown
                            + QLatin1Char('\n') + db->errorMessage();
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
            QString value = stmt->text(i + 1);
            // The date as a full date and time: as the file wrote it when the import kept that.
            if (i == 0) {
                const QString written = stmt->text(5).trimmed();
                value = written.isEmpty() ? isoDateTime(value) : written;
            }
            // The finder's number and whether the text is encoded, when the file said so.
            const int flag = i == 2 ? 6 : i == 3 ? 7 : -1;
            const bool flagged = flag > 0 && !stmt->isNull(flag);
            if (value.isEmpty() && !flagged)
                continue;
            xml.writeStartElement(GroundspeakNamespace, kLogFields[i]);
            if (flagged)
                xml.writeAttribute(i == 2 ? QStringLiteral("id") : QStringLiteral("encoded"),
                                   i == 2 ? QString::number(stmt->integer(flag))
                                          : stmt->integer(flag) != 0 ? QStringLiteral("True") : QStringLiteral("False"));
            writeCharacters(xml, value);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    } while (stmt->next());
    stmt->reset();
    xml.writeEndElement();
}
} // namespace GPXhelper
