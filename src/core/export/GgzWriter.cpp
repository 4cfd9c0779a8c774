#include "core/export/GgzWriter.h"

#include <QIODevice>

#include <algorithm>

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

QString field(const RecordSet &row, const QString &column)
{
    return row.columnIndex(column) < 0 ? QString() : row.field(column).trimmed();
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

GgzWriter::GgzWriter(const GpxWriter::Options &options, const QDateTime &now, const Limits &limits)
    : m_options(options), m_limits(limits), m_time(now.toUTC().toString(Qt::ISODate))
{
    // A Garmin that reads GGZ shows codes whole; the index names caches by their codes.
    m_options.stripGC = false;
}

GgzWriter::GgzWriter(const GpxWriter::Options &options, const QDateTime &now) : GgzWriter(options, now, Limits()) {}

GgzWriter::~GgzWriter() = default;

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
    m_ok = GpxWriter::selectCaches(m_options, sql, m_cacheCount, m_rows);
    return m_ok;
}

void GgzWriter::openFile()
{
    m_bytes = QByteArray();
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
    m_bytes += m_text.toUtf8();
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
    GpxWriter::writeCache(*m_gpx, row, m_options);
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
        GpxWriter::writeCache(*m_gpx, row, m_options);
        takeText();
    }
    const QByteArray &written = m_bytes;
    Cache c;
    c.offset = written.indexOf("<wpt", start);
    c.length = written.size() - c.offset;
    c.code = field(row, QStringLiteral("gcid"));
    c.name = field(row, QStringLiteral("name"));
    c.type = field(row, QStringLiteral("type"));
    c.latitude = field(row, QStringLiteral("latitude"));
    c.longitude = field(row, QStringLiteral("longitude"));
    c.difficulty = rating(field(row, QStringLiteral("difficulty")));
    c.terrain = rating(field(row, QStringLiteral("terrain")));
    c.size = containerRating(field(row, QStringLiteral("size")));
    c.found = field(row, QStringLiteral("foundstatus")).compare(QLatin1String("Found"), Qt::CaseInsensitive) == 0;
    m_caches << c;
    m_ids << row.field(QStringLiteral("waypointid")).toLongLong();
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
    pending->caches = std::move(m_caches);
    m_caches.clear();
    pending->deflated = std::async(std::launch::async, [bytes = pending->bytes] {
        auto deflated = std::make_unique<ZipWriter::Deflate>();
        deflated->append(bytes);
        deflated->finish();
        return deflated;
    });
    m_pending = std::move(pending);
    return ok;
}

bool GgzWriter::writePending()
{
    if (!m_pending)
        return true;
    const std::unique_ptr<Pending> file = std::move(m_pending);
    const std::unique_ptr<ZipWriter::Deflate> deflated = file->deflated.get();
    const bool added = m_zip->add(QStringLiteral("data/") + file->name, *deflated, file->bytes);

    // The file in the index, with where each of its caches lies (what its
    // texts lose is counted in the file already).
    GPXhelper::LostTally uncounted(nullptr);
    const QString &ns = Namespace;
    m_index.writeStartElement(ns, QStringLiteral("file"));
    m_index.writeTextElement(ns, QStringLiteral("name"), file->name);
    m_index.writeTextElement(ns, QStringLiteral("crc"), QStringLiteral("%1").arg(deflated->crc(), 8, 16, QLatin1Char('0')).toUpper());
    m_index.writeTextElement(ns, QStringLiteral("time"), m_time);
    for (const Cache &c : std::as_const(file->caches)) {
        m_index.writeStartElement(ns, QStringLiteral("gch"));
        GPXhelper::writeTextElement(m_index, ns, QStringLiteral("code"), c.code);
        GPXhelper::writeTextElement(m_index, ns, QStringLiteral("name"), c.name);
        GPXhelper::writeTextElement(m_index, ns, QStringLiteral("type"), c.type);
        GPXhelper::writeTextElement(m_index, ns, QStringLiteral("lat"), c.latitude);
        GPXhelper::writeTextElement(m_index, ns, QStringLiteral("lon"), c.longitude);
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
    return added;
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
