#include "core/export/GgzWriter.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QStringEncoder>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>

#include "core/Library.h"
#include "core/database/PreparedStatements.h"
#include "core/database/ReadConnections.h"
#include "core/platform/Notice.h"
#include "core/platform/SqlDatabase.h"

namespace {

// The index's text is kept beside its deflate only while it is this small:
// a larger one always deflates to less.
constexpr qsizetype kIndexRawKept = 64 * 1024;
// What ends a GPX file after its last cache ("\n</gpx>\n").
constexpr qint64 kFileEnd = 16;
// Caches a thread writes at a time, batches handed out ahead to each thread,
// threads at most, and how long a step waits for the next batch.
constexpr int kBatch = 50;
constexpr int kBatchesAheadEach = 4;
constexpr int kThreadsAtMost = 6;
constexpr int kWaitMs = 20;
// A thread for every so many caches (a few for a few dozen caches).
constexpr qint64 kCachesEach = 8;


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

// Writes caches one at a time as the GGZ's files hold them, through one
// connection, on one thread.
class GgzWriter::CacheWriter {
public:
    CacheWriter(SqlDatabase &db, PreparedStatements &statements, const GpxWriter::Options &options)
        : m_reads{db, statements, QString()}, m_options(options), m_xml(&m_text)
    {
        GpxWriter::startDocument(m_xml);
        m_text.resize(0);
    }
    // The columns of the rows written next.
    void columnsOf(const RecordSet &rows)
    {
        static const char *const names[IndexColumns] = {"gcid", "name", "type", "latitude", "longitude",
                                                        "difficulty", "terrain", "size", "foundstatus", "waypointid"};
        for (int i = 0; i < IndexColumns; ++i)
            m_columns[i] = rows.columnIndex(QLatin1String(names[i]));
    }
    Written write(const RecordSet &row);
    // The first read that failed since last asked, for the user; empty when none did.
    QString takeFailure() { return std::exchange(m_reads.failure, QString()); }

private:
    // The columns the index reads (their 0-based places, -1 when missing).
    enum IndexColumn { Code, Name, Type, Latitude, Longitude, Difficulty, Terrain, Size, FoundStatus, WaypointId, IndexColumns };

    GPXhelper::CacheReads m_reads;
    GpxWriter::Options m_options;
    // (The writer writes into a text, taken into the cache's bytes after it.)
    QString m_text;
    QXmlStreamWriter m_xml;
    QStringEncoder m_utf8{QStringEncoder::Utf8};
    bool m_first = true;
    int m_columns[IndexColumns] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

GgzWriter::Written GgzWriter::CacheWriter::write(const RecordSet &row)
{
    Written w;
    {
        GPXhelper::LostTally tally(&w.lost);
        GpxWriter::writeCache(m_reads, m_xml, row, m_options);
    }
    w.bytes.resize(m_utf8.requiredSpace(m_text.size()));
    const char *end = m_utf8.appendToBuffer(w.bytes.data(), m_text);
    w.bytes.resize(end - w.bytes.constData());
    m_text.resize(0);
    // The first element closes the root's start tag: that '>' is the file's, before its first cache.
    if (m_first && w.bytes.startsWith('>'))
        w.bytes.remove(0, 1);
    m_first = false;
    w.wptAt = w.bytes.indexOf("<wpt");

    const auto field = [&row, this](IndexColumn column) { return ::field(row, m_columns[column]); };
    Cache &c = w.cache;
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
    w.id = row.idxField(m_columns[WaypointId] + 1).toLongLong();
    return w;
}

// Threads that read the library each through a connection of its own: one
// lists the selection's caches in batches, the others write the batches, a
// few ahead of the one taken back; the batches are taken back in order.
class GgzWriter::Writers {
public:
    struct Batch {
        std::vector<Written> caches;   // in the selection's order; a cache not found left out
        QString failure;               // a read that failed, for the user
    };

    // Lists the caches `selection` selects; `readers` holds two connections or more.
    Writers(std::unique_ptr<ReadConnections> readers, const GpxWriter::Options &options, const QString &selection)
        : m_readers(std::move(readers)), m_options(options), m_selection(selection)
    {
        m_threads.emplace_back([this] { list(); });
        for (int i = 1; i < m_readers->count(); ++i)
            m_threads.emplace_back([this, i] { run(i); });
    }
    ~Writers() { stop(); }
    // How many threads write.
    int count() const { return m_readers->count() - 1; }

    // The batch once written, waiting up to `ms` for it; nothing while it is not.
    std::optional<Batch> take(qint64 batch, int ms)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_results.count(batch) > 0 || over(batch); });
        const auto it = m_results.find(batch);
        if (it == m_results.end())
            return std::nullopt;
        std::optional<Batch> out(std::move(it->second));
        m_results.erase(it);
        m_taken = batch + 1;
        lock.unlock();
        m_work.notify_all();
        return out;
    }
    // Every batch before `batch` is all there is.
    bool isOver(qint64 batch)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return over(batch);
    }
    // Why the listing stopped short; empty when it did not.
    QString listFailure()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_listFailure;
    }
    // Each thread ends after the batch it writes; the rest are dropped.
    void stop()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
            m_queue.clear();
        }
        m_work.notify_all();
        for (std::thread &t : m_threads)
            if (t.joinable())
                t.join();
    }

private:
    bool over(qint64 batch) const { return m_listed && batch >= m_batches; }

    // Lists the row ids of the selection in batches, in its order.
    void list()
    {
        SqlDatabase db;
        db.borrow(m_readers->at(0));
        QString failure;
        qint64 batches = 0;
        {
            auto rows = db.select(m_selection);
            const int id = rows->columnIndex(QStringLiteral("waypointid"));
            std::vector<qint64> ids;
            const auto hand = [&] {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_queue.emplace_back(batches++, std::move(ids));
                ids = std::vector<qint64>();
                return !m_stop;
            };
            bool going = !db.error() && id >= 0;
            for (; going && !rows->eof(); rows->moveNext()) {
                ids.push_back(rows->idxField(id + 1).toLongLong());
                if (int(ids.size()) >= kBatch) {
                    going = hand();
                    m_work.notify_all();
                }
            }
            if (going && !ids.empty())
                hand();
            if (db.error())
                failure = QCoreApplication::translate("GpxWriter", "Error: ") + m_selection + QLatin1Char('\n')
                          + db.errorMessage();
        }
        db.close();
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_listed = true;
            m_batches = batches;
            m_listFailure = failure;
        }
        m_work.notify_all();
        m_done.notify_all();
    }

    void run(int i)
    {
        SqlDatabase db;
        db.borrow(m_readers->at(i));
        PreparedStatements statements(db);
        CacheWriter writer(db, statements, m_options);
        const qint64 ahead = qint64(count()) * kBatchesAheadEach;
        for (;;) {
            std::pair<qint64, std::vector<qint64>> job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_work.wait(lock, [&] { return m_stop || (!m_queue.empty() && m_queue.front().first < m_taken + ahead); });
                if (m_stop)
                    break;
                job = std::move(m_queue.front());
                m_queue.pop_front();
            }
            Batch batch = write(db, writer, job.second);
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_results.emplace(job.first, std::move(batch));
            }
            m_done.notify_all();
        }
        statements.clear();
        db.close();
    }
    // The caches of the row ids (numbers, never a text), in the order of the ids.
    static Batch write(SqlDatabase &db, CacheWriter &writer, const std::vector<qint64> &ids)
    {
        Batch out;
        QString sql = QStringLiteral("select * from waypoints where waypointid in (");
        std::unordered_map<qint64, std::size_t> place;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (i > 0)
                sql += QLatin1Char(',');
            sql += QString::number(ids[i]);
            place.emplace(ids[i], i);
        }
        sql += QLatin1Char(')');
        std::vector<std::optional<Written>> written(ids.size());
        auto rows = db.select(sql);
        if (!db.error()) {
            writer.columnsOf(*rows);
            for (; !rows->eof(); rows->moveNext()) {
                Written w = writer.write(*rows);
                const auto at = place.find(w.id);
                if (at != place.end())
                    written[at->second] = std::move(w);
            }
        }
        if (db.error())
            out.failure = QCoreApplication::translate("GpxWriter", "Error: ") + sql + QLatin1Char('\n') + db.errorMessage();
        else
            out.failure = writer.takeFailure();
        out.caches.reserve(ids.size());
        for (std::optional<Written> &w : written)
            if (w)
                out.caches.push_back(std::move(*w));
        return out;
    }

    std::unique_ptr<ReadConnections> m_readers;
    GpxWriter::Options m_options;
    QString m_selection;
    std::mutex m_mutex;
    std::condition_variable m_work, m_done;
    std::deque<std::pair<qint64, std::vector<qint64>>> m_queue;   // listed, not yet written
    std::map<qint64, Batch> m_results;                             // written, not yet taken
    qint64 m_taken = 0;      // the batches before it are taken
    qint64 m_batches = 0;    // how many there are, once listed
    bool m_listed = false;
    QString m_listFailure;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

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
    stopThreads();
    // The files' threads end before their bytes go, the index's before the index goes.
    for (const std::unique_ptr<Pending> &p : m_pending)
        if (p->deflated.valid())
            p->deflated.wait();
    if (m_indexed.valid())
        m_indexed.wait();
}

void GgzWriter::stopThreads()
{
    if (m_writers)
        m_writers->stop();
    m_writers.reset();
}

void GgzWriter::cancel()
{
    stopThreads();
    m_ok = false;
}

bool GgzWriter::begin(QIODevice *out, const QString &stem)
{
    m_begun = true;
    m_stem = stem;
    m_zip = std::make_unique<ZipWriter>(out, QDateTime::fromString(m_time, Qt::ISODate));

    startIndex(m_index, m_indexText, m_time);
    addToIndex(m_indexText.toUtf8());
    m_indexText.resize(0);

    // What every GPX file begins and ends with (the root's start tag still
    // open at its beginning, closed by its first cache).
    {
        QString text;
        QXmlStreamWriter xml(&text);
        GpxWriter::startDocument(xml);
        declareUtf8(text);
        m_head = text.toUtf8();
        xml.writeStartElement(GPXhelper::Gpx10Namespace, QStringLiteral("wpt"));
        xml.writeCharacters(QStringLiteral("x"));
        xml.writeEndElement();
        const qsizetype caches = text.size();
        xml.writeEndDocument();
        m_tail = QStringView(text).mid(caches).toUtf8();
    }

    QString sql;
    m_ok = m_library && GpxWriter::selectCaches(*m_library, m_options, sql, m_cacheCount, m_rows);
    if (!m_rows)
        return m_ok;
    m_idColumn = m_rows->columnIndex(QStringLiteral("waypointid"));
    SqlDatabase &db = m_library->connection();
    const int threads =
        m_threads > 0 ? m_threads : std::clamp(int(ReadConnections::processors()) - 1, 1, kThreadsAtMost);
    if (threads > 1 && m_idColumn >= 0 && m_cacheCount > 0) {
        // One more connection lists the caches.
        std::unique_ptr<ReadConnections> readers = ReadConnections::open(db, unsigned(threads) + 1, kCachesEach);
        if (readers && readers->count() > 2) {
            m_rows.reset();
            m_writers = std::make_unique<Writers>(std::move(readers), m_options, sql);
        }
    }
    m_threadsUsed = m_writers ? m_writers->count() : 1;
    if (!m_writers) {
        m_here = std::make_unique<CacheWriter>(db, m_library->statements(), m_options);
        m_here->columnsOf(*m_rows);
    }
    return m_ok;
}

bool GgzWriter::step()
{
    if (!m_ok || m_zip->failed())
        return false;
    if (m_writers)
        return stepOnThreads();
    if (!m_rows || m_rows->eof())
        return false;
    Written w = m_here->write(*m_rows);
    tellFailure(m_here->takeFailure());
    m_rows->moveNext();
    return place(w);
}

bool GgzWriter::stepOnThreads()
{
    std::optional<Writers::Batch> batch = m_writers->take(m_batchesIn, kWaitMs);
    if (!batch) {
        if (!m_writers->isOver(m_batchesIn))
            return true;   // the caller's events run meanwhile
        // A file without every cache is no file.
        const QString failure = m_writers->listFailure();
        if (!failure.isEmpty()) {
            tellFailure(failure);
            m_ok = false;
        }
        return false;
    }
    ++m_batchesIn;
    tellFailure(batch->failure);
    for (Written &w : batch->caches)
        if (!place(w))
            return false;
    return true;
}

void GgzWriter::tellFailure(const QString &failure)
{
    // Once: the same statement fails for every cache after it.
    if (failure.isEmpty() || m_failureTold)
        return;
    m_failureTold = true;
    Notice::tell(failure);
}

bool GgzWriter::place(Written &w)
{
    // A cache that would take the file past its size goes into the next
    // file, unless it is the file's first.
    if (m_fileOpen && !m_caches.isEmpty() && m_bytes.size() + w.bytes.size() + kFileEnd > m_limits.bytes
        && !closeFile())
        return false;
    if (!m_fileOpen)
        openFile();
    if (m_caches.isEmpty())
        m_bytes += '>';
    w.cache.offset = m_bytes.size() + w.wptAt;
    m_bytes += w.bytes;
    w.cache.length = m_bytes.size() - w.cache.offset;
    // What the texts lost, in the order first met.
    m_lost.texts += w.lost.texts;
    for (const char32_t c : w.lost.characters)
        if (!m_lost.characters.contains(c))
            m_lost.characters << c;
    m_caches << std::move(w.cache);
    m_ids << w.id;
    ++m_written;
    if (m_caches.size() >= m_limits.caches || m_bytes.size() + kFileEnd >= m_limits.bytes)
        return closeFile();
    return true;
}

void GgzWriter::openFile()
{
    // The buffer of a file put into the zip is used again: a new one would
    // cost a page fault every few kilobytes as it fills.
    m_bytes = std::move(m_spare);
    m_spare = QByteArray();
    m_bytes.resize(0);
    m_bytes.reserve(qsizetype(std::min<qint64>(m_limits.bytes, 4 << 20)) + 64 * 1024);
    m_bytes += m_head;
    m_caches.clear();
    m_fileOpen = true;
}

bool GgzWriter::closeFile()
{
    if (!m_fileOpen)
        return true;
    m_fileOpen = false;
    m_bytes += m_tail;
    ++m_files;
    auto pending = std::make_unique<Pending>();
    pending->name = m_stem + QLatin1Char('_') + QString::number(m_files) + QStringLiteral(".gpx");
    pending->bytes = std::move(m_bytes);
    m_bytes = QByteArray();
    // Deflated on a thread of its own, which writes its place in the index too.
    pending->deflated = std::async(std::launch::async, [bytes = pending->bytes, caches = std::move(m_caches),
                                                        name = pending->name, time = m_time] {
        auto deflated = std::make_unique<Deflated>();
        deflated->deflate.append(bytes);
        deflated->deflate.finish();
        deflated->index = indexEntry(time, name, deflated->deflate.crc(), caches);
        return deflated;
    });
    m_caches = QList<Cache>();
    m_pending.push_back(std::move(pending));
    // A few files deflate at once (one while the caches are written here);
    // they go into the zip in turn, as soon as the oldest is done.
    const std::size_t atOnce = m_writers ? std::size_t(std::max(2, m_writers->count() / 2 + 1)) : 1;
    bool ok = true;
    while (ok && !m_pending.empty()
           && (m_pending.size() > atOnce
               || m_pending.front()->deflated.wait_for(std::chrono::seconds(0)) == std::future_status::ready))
        ok = writePending();
    return ok;
}

bool GgzWriter::writePending()
{
    if (m_pending.empty())
        return true;
    const std::unique_ptr<Pending> file = std::move(m_pending.front());
    m_pending.pop_front();
    const std::unique_ptr<Deflated> deflated = file->deflated.get();
    file->deflated = {};   // the thread's copy of the bytes let go
    // Its place added to the index (deflated as it grows) on a thread of its own, after the file before's.
    std::future<void> before = std::move(m_indexed);
    // (Each lets go of the one before and of its text when done: a chain of
    // them would hold every file's text to the end.)
    m_indexed = std::async(std::launch::async,
                           [this, before = std::move(before), text = std::move(deflated->index)]() mutable {
                               if (before.valid())
                                   before.get();
                               addToIndex(text);
                               text = QByteArray();
                           });
    const bool added = m_zip->add(QStringLiteral("data/") + file->name, deflated->deflate, file->bytes);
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

void GgzWriter::startIndex(QXmlStreamWriter &xml, QString &text, const QString &time)
{
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(0);
    xml.writeStartDocument();
    declareUtf8(text);
    xml.writeDefaultNamespace(Namespace);
    xml.writeStartElement(Namespace, QStringLiteral("ggz"));
    xml.writeTextElement(Namespace, QStringLiteral("time"), time);
}

QByteArray GgzWriter::indexEntry(const QString &time, const QString &fileName, quint32 crc, const QList<Cache> &caches)
{
    // Written after an index's start, as the index's own writer has it there
    // and after every file: only what follows is the file's.
    QString text;
    QXmlStreamWriter xml(&text);
    startIndex(xml, text, time);
    text.resize(0);
    // The file in the index, with where each of its caches lies.
    const QString &ns = Namespace;
    xml.writeStartElement(ns, QStringLiteral("file"));
    xml.writeTextElement(ns, QStringLiteral("name"), fileName);
    xml.writeTextElement(ns, QStringLiteral("crc"), QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0')).toUpper());
    xml.writeTextElement(ns, QStringLiteral("time"), time);
    for (const Cache &c : caches) {
        xml.writeStartElement(ns, QStringLiteral("gch"));
        writeIndexText(xml, ns, QStringLiteral("code"), c.code);
        writeIndexText(xml, ns, QStringLiteral("name"), c.name);
        writeIndexText(xml, ns, QStringLiteral("type"), c.type);
        writeIndexText(xml, ns, QStringLiteral("lat"), c.latitude);
        writeIndexText(xml, ns, QStringLiteral("lon"), c.longitude);
        xml.writeTextElement(ns, QStringLiteral("file_pos"), QString::number(c.offset));
        xml.writeTextElement(ns, QStringLiteral("file_len"), QString::number(c.length));
        xml.writeStartElement(ns, QStringLiteral("ratings"));
        // No rating of its own: the middle of the scale.
        xml.writeTextElement(ns, QStringLiteral("awesomeness"), QStringLiteral("3.0"));
        if (!c.difficulty.isEmpty())
            xml.writeTextElement(ns, QStringLiteral("difficulty"), c.difficulty);
        xml.writeTextElement(ns, QStringLiteral("size"), c.size);
        if (!c.terrain.isEmpty())
            xml.writeTextElement(ns, QStringLiteral("terrain"), c.terrain);
        xml.writeEndElement();
        xml.writeTextElement(ns, QStringLiteral("found"), c.found ? QStringLiteral("true") : QStringLiteral("false"));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    return text.toUtf8();
}

void GgzWriter::addToIndex(const QByteArray &text)
{
    m_indexDeflate.append(text);
    if (m_indexRawKept && m_indexRaw.size() + text.size() <= kIndexRawKept) {
        m_indexRaw += text;
    } else {
        m_indexRawKept = false;
        m_indexRaw.clear();
    }
}

bool GgzWriter::finish()
{
    if (!m_begun)
        return false;
    stopThreads();
    m_rows.reset();
    bool ok = m_ok && closeFile();
    while (!m_pending.empty())
        ok = writePending() && ok;
    if (m_indexed.valid())
        m_indexed.wait();
    m_index.writeEndDocument();
    addToIndex(m_indexText.toUtf8());
    m_indexDeflate.finish();
    ok = m_zip->add(IndexPath, m_indexDeflate, m_indexRawKept ? QByteArrayView(m_indexRaw) : QByteArrayView()) && ok;
    ok = m_zip->finish() && ok;
    return ok && !m_index.hasError();
}

QString GgzWriter::lostCharactersText() const
{
    return GpxWriter::lostCharactersText(m_lost);
}

