#include "core/export/GgzWriter.h"

#include <QIODevice>

#include <algorithm>

#include "core/Library.h"
#include "core/platform/SqlDatabase.h"

namespace {

// The index's text is kept beside its deflate only while it is this small:
// a larger one always deflates to less.
constexpr qsizetype kIndexRawKept = 64 * 1024;
// What ends a GPX file after its last cache ("\n</gpx>\n").
constexpr qint64 kFileEnd = 16;


// A writer into a text names no encoding in the declaration; the files are
// UTF-8 and say so, as the GPX export's file does.
void declareUtf8(QString &text)
{
    const QString bare = QStringLiteral("<?xml version=\"1.0\"?>");
    if (text.startsWith(bare))
        text.replace(0, bare.size(), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

// The value of the column at `index` (0-based), trimmed; empty when the selection has no such column.
QString field(const RecordSet &row, int index)
{
    return index < 0 ? QString() : row.idxField(index + 1).trimmed();
}

// A rating (difficulty, terrain) as the index has it ("1.5"); empty when the cache has none.
QString rating(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && value >= 1.0 && value <= 5.0 ? QString::number(value, 'f', 1) : QString();
}

// The container as the index's number: micro 2, small 3, regular 4, large 5;
// any other (not chosen, virtual, other) as the smallest container.
QString containerRating(const QString &size)
{
    const QString s = size.toLower();
    if (s == QLatin1String("small"))
        return QStringLiteral("3.0");
    if (s == QLatin1String("regular"))
        return QStringLiteral("4.0");
    if (s == QLatin1String("large"))
        return QStringLiteral("5.0");
    return QStringLiteral("2.0");
}

} // namespace

GgzWriter::GgzWriter(Library *library, const GpxWriter::Options &options, const QDateTime &now, const Limits &limits)
    : m_library(library), m_options(options), m_limits(limits), m_time(now.toUTC().toString(Qt::ISODate))
{
    // A Garmin that reads GGZ shows codes whole; the index names caches by their codes.
    m_options.stripGC = false;
}

GgzWriter::GgzWriter(Library &library, const GpxWriter::Options &options, const QDateTime &now, const Limits &limits)
    : GgzWriter(&library, options, now, limits)
{
}

GgzWriter::GgzWriter(Library &library, const GpxWriter::Options &options, const QDateTime &now)
    : GgzWriter(&library, options, now, Limits())
{
}

GgzWriter::~GgzWriter()
{
    // The file's thread writes into the index: it ends before the index goes.
    if (m_pending && m_pending->deflated.valid())
        m_pending->deflated.wait();
}

bool GgzWriter::begin(QIODevice *out, const QString &stem)
{
    m_begun = true;
    m_stem = stem;
    m_zip = std::make_unique<ZipWriter>(out, QDateTime::fromString(m_time, Qt::ISODate));

    m_index.setAutoFormatting(true);
    m_index.setAutoFormattingIndent(0);
    m_index.writeStartDocument();
    declareUtf8(m_indexText);
    m_index.writeDefaultNamespace(Namespace);
    m_index.writeStartElement(Namespace, QStringLiteral("ggz"));
    m_index.writeTextElement(Namespace, QStringLiteral("time"), m_time);

    QString sql;
    m_ok = m_library && GpxWriter::selectCaches(*m_library, m_options, sql, m_cacheCount, m_rows);
    if (m_rows) {
        static const char *const names[IndexColumns] = {"gcid", "name", "type", "latitude", "longitude",
                                                        "difficulty", "terrain", "size", "foundstatus", "waypointid"};
        for (int i = 0; i < IndexColumns; ++i)
            m_columns[i] = m_rows->columnIndex(QLatin1String(names[i]));
    }
    return m_ok;
}

void GgzWriter::openFile()
{
    // The buffer of a file put into the zip is used again: a new one would
    // cost a page fault every few kilobytes as it fills.
    m_bytes = std::move(m_spare);
    m_spare = QByteArray();
    m_bytes.resize(0);
    m_bytes.reserve(qsizetype(std::min<qint64>(m_limits.bytes, 4 << 20)) + 64 * 1024);
    m_text.clear();
    m_gpx = std::make_unique<QXmlStreamWriter>(&m_text);
    GpxWriter::startDocument(*m_gpx);
    declareUtf8(m_text);
    takeText();
    m_caches.clear();
}

void GgzWriter::takeText()
{
    // Encoded straight into the file's bytes, with no text of its own between.
    const qsizetype at = m_bytes.size();
    m_bytes.resize(at + m_utf8.requiredSpace(m_text.size()));
    const char *end = m_utf8.appendToBuffer(m_bytes.data() + at, m_text);
    m_bytes.resize(end - m_bytes.constData());
    m_text.resize(0);
}

bool GgzWriter::step()
{
    if (!m_rows || m_rows->eof() || !m_ok || m_zip->failed())
        return false;
    GPXhelper::LostTally tally(&m_lost);
    const RecordSet &row = *m_rows;
    if (!m_gpx)
        openFile();
    qint64 start = m_bytes.size();
    const GPXhelper::LostCharacters lostBefore = m_lost;
    GpxWriter::writeCache(*m_library, *m_gpx, row, m_options);
    takeText();
    // A cache that would take the file past its size goes into the next file
    // (written again there), unless it is the file's first.
    if (!m_caches.isEmpty() && m_bytes.size() + kFileEnd > m_limits.bytes) {
        m_bytes.truncate(start);
        m_lost = lostBefore;
        if (!closeFile())
            return false;
        openFile();
        start = m_bytes.size();
        GpxWriter::writeCache(*m_library, *m_gpx, row, m_options);
        takeText();
    }
    const QByteArray &written = m_bytes;
    const auto field = [&row, this](IndexColumn column) { return ::field(row, m_columns[column]); };
    Cache c;
    c.offset = written.indexOf("<wpt", start);
    c.length = written.size() - c.offset;
    {
        // The index's texts are made safe here, as the file's are, without
        // counting again what the file's texts lost.
        GPXhelper::LostTally uncounted(nullptr);
        c.code = GPXhelper::xmlSafe(field(Code));
        c.name = GPXhelper::xmlSafe(field(Name));
        c.type = GPXhelper::xmlSafe(field(Type));
        c.latitude = GPXhelper::xmlSafe(field(Latitude));
        c.longitude = GPXhelper::xmlSafe(field(Longitude));
    }
    c.difficulty = rating(field(Difficulty));
    c.terrain = rating(field(Terrain));
    c.size = containerRating(field(Size));
    c.found = field(FoundStatus).compare(QLatin1String("Found"), Qt::CaseInsensitive) == 0;
    m_caches << c;
    m_ids << row.idxField(m_columns[WaypointId] + 1).toLongLong();
    ++m_written;
    m_rows->moveNext();
    if (m_caches.size() >= m_limits.caches || written.size() + kFileEnd >= m_limits.bytes)
        return closeFile();
    return true;
}

bool GgzWriter::closeFile()
{
    if (!m_gpx)
        return true;
    m_gpx->writeEndDocument();
    m_gpx.reset();
    takeText();
    const bool ok = writePending();
    ++m_files;
    auto pending = std::make_unique<Pending>();
    pending->name = m_stem + QLatin1Char('_') + QString::number(m_files) + QStringLiteral(".gpx");
    pending->bytes = std::move(m_bytes);
    m_bytes = QByteArray();
    // Deflated on a thread of its own, which then writes the file's place in
    // the index: the index is touched by one thread at a time, as the files
    // are taken in turn (writePending waits for the one before).
    pending->deflated = std::async(std::launch::async,
                                   [this, bytes = pending->bytes, name = pending->name, caches = std::move(m_caches)] {
                                       auto deflated = std::make_unique<ZipWriter::Deflate>();
                                       deflated->append(bytes);
                                       deflated->finish();
                                       writeIndexEntry(name, deflated->crc(), caches);
                                       return deflated;
                                   });
    m_caches = QList<Cache>();
    m_pending = std::move(pending);
    return ok;
}

bool GgzWriter::writePending()
{
    if (!m_pending)
        return true;
    const std::unique_ptr<Pending> file = std::move(m_pending);
    const std::unique_ptr<ZipWriter::Deflate> deflated = file->deflated.get();
    file->deflated = {};   // the thread's copy of the bytes let go
    const bool added = m_zip->add(QStringLiteral("data/") + file->name, *deflated, file->bytes);
    if (!file->bytes.isDetached())
        file->bytes = QByteArray();
    m_spare = std::move(file->bytes);
    return added;
}

namespace {

// A text of the index (made safe already): a carriage return as a character
// reference, as the files have it (GPXhelper::writeTextElement).
void writeIndexText(QXmlStreamWriter &xml, const QString &ns, const QString &name, const QString &text)
{
    if (!text.contains(QLatin1Char('\r'))) {
        xml.writeTextElement(ns, name, text);
        return;
    }
    xml.writeStartElement(ns, name);
    const QStringList runs = text.split(QLatin1Char('\r'));
    for (qsizetype i = 0; i < runs.size(); ++i) {
        if (i > 0)
            xml.writeEntityReference(QStringLiteral("#13"));
        if (!runs.at(i).isEmpty())
            xml.writeCharacters(runs.at(i));
    }
    xml.writeEndElement();
}

} // namespace

void GgzWriter::writeIndexEntry(const QString &fileName, quint32 crc, const QList<Cache> &caches)
{
    // The file in the index, with where each of its caches lies.
    const QString &ns = Namespace;
    m_index.writeStartElement(ns, QStringLiteral("file"));
    m_index.writeTextElement(ns, QStringLiteral("name"), fileName);
    m_index.writeTextElement(ns, QStringLiteral("crc"), QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0')).toUpper());
    m_index.writeTextElement(ns, QStringLiteral("time"), m_time);
    for (const Cache &c : caches) {
        m_index.writeStartElement(ns, QStringLiteral("gch"));
        writeIndexText(m_index, ns, QStringLiteral("code"), c.code);
        writeIndexText(m_index, ns, QStringLiteral("name"), c.name);
        writeIndexText(m_index, ns, QStringLiteral("type"), c.type);
        writeIndexText(m_index, ns, QStringLiteral("lat"), c.latitude);
        writeIndexText(m_index, ns, QStringLiteral("lon"), c.longitude);
        m_index.writeTextElement(ns, QStringLiteral("file_pos"), QString::number(c.offset));
        m_index.writeTextElement(ns, QStringLiteral("file_len"), QString::number(c.length));
        m_index.writeStartElement(ns, QStringLiteral("ratings"));
        // No rating of its own: the middle of the scale.
        m_index.writeTextElement(ns, QStringLiteral("awesomeness"), QStringLiteral("3.0"));
        if (!c.difficulty.isEmpty())
            m_index.writeTextElement(ns, QStringLiteral("difficulty"), c.difficulty);
        m_index.writeTextElement(ns, QStringLiteral("size"), c.size);
        if (!c.terrain.isEmpty())
            m_index.writeTextElement(ns, QStringLiteral("terrain"), c.terrain);
        m_index.writeEndElement();
        m_index.writeTextElement(ns, QStringLiteral("found"), c.found ? QStringLiteral("true") : QStringLiteral("false"));
        m_index.writeEndElement();
    }
    m_index.writeEndElement();
    drainIndex(false);
}

void GgzWriter::drainIndex(bool last)
{
    const QByteArray text = m_indexText.toUtf8();
    m_indexText.resize(0);
    m_indexDeflate.append(text);
    if (m_indexRawKept && m_indexRaw.size() + text.size() <= kIndexRawKept) {
        m_indexRaw += text;
    } else {
        m_indexRawKept = false;
        m_indexRaw.clear();
    }
    if (last)
        m_indexDeflate.finish();
}

bool GgzWriter::finish()
{
    if (!m_begun)
        return false;
    GPXhelper::LostTally tally(&m_lost);
    m_rows.reset();
    bool ok = m_ok && closeFile();
    ok = writePending() && ok;
    m_index.writeEndDocument();
    drainIndex(true);
    ok = m_zip->add(IndexPath, m_indexDeflate, m_indexRawKept ? QByteArrayView(m_indexRaw) : QByteArrayView()) && ok;
    ok = m_zip->finish() && ok;
    return ok && !m_index.hasError();
}

QString GgzWriter::lostCharactersText() const
{
    return GpxWriter::lostCharactersText(m_lost);
}

