#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QXmlStreamWriter>
#include <deque>
#include <future>
#include <memory>

#include "core/export/GpxWriter.h"
#include "core/export/ZipWriter.h"
#include "core/library/GPXhelper.h"

class Library;
class QIODevice;
class RecordSet;

// A Garmin GGZ file: a zip that holds the caches as GPX files in data/ and
// the index a Garmin reads instead of those files,
// index/com/garmin/geocaches/v0/index.xml. Each GPX file is written as the
// GPX export writes its file (GpxWriter's document and caches) and holds at
// most Limits::caches caches and, unless one cache is larger alone, at most
// Limits::bytes bytes. The index names each file with its CRC-32 and time,
// and each cache with its code, name, type, position, difficulty, terrain,
// size, found state and where its <wpt> element lies in its file (byte
// offset and length). The companion waypoints are left out: the index has no
// place for them.
//
// begin() selects the caches, each step() writes one (or takes a few written
// meanwhile), finish() writes the last file, the index and the zip's
// directory. The caches' <wpt> elements are written on several threads, each
// reading the library through a connection of its own (ReadConnections), a
// few dozen caches at a time, and put into the files in the selection's order
// on the caller's thread; each file is deflated on a thread of its own while
// the next ones are written, its place in the index written on another in the
// files' order. The bytes are those one thread writes. Memory holds a few GPX
// files and batches of caches, the compressed index and the row ids listed
// and not yet written (8 bytes a cache). A library that cannot be read so (see ReadConnections) is
// written on the caller's thread alone.
class GgzWriter {
public:
    struct Limits {
        int caches = 400;
        qint64 bytes = 1500 * 1000;
    };
    // Where the index lies in the zip.
    static inline const QString IndexPath = QStringLiteral("index/com/garmin/geocaches/v0/index.xml");
    // The namespace of the index.
    static inline const QString Namespace = QStringLiteral("http://www.opencaching.com/xmlschemas/ggz/1/0");

    // The caches as the options choose them (the names as written, never
    // stripped of "GC": the index names each cache by its code), the files
    // and the index dated `now`, of `library`.
    GgzWriter(Library &library, const GpxWriter::Options &options, const QDateTime &now, const Limits &limits);
    GgzWriter(Library &library, const GpxWriter::Options &options, const QDateTime &now);
    ~GgzWriter();
    GgzWriter(const GgzWriter &) = delete;
    GgzWriter &operator=(const GgzWriter &) = delete;

    // Selects the caches; the GPX files are named <stem>_1.gpx, <stem>_2.gpx, ...
    // False when a statement failed (told).
    bool begin(QIODevice *out, const QString &stem);
    // Writes the next cache; false when every cache is written.
    bool step();
    // Ends the last file, writes the index and the directory. False when a
    // statement failed or a write did (reason()).
    bool finish();

    // How many threads write the caches (before begin()): 0, the default, as
    // many as the processor is worth; 1 the caller's alone.
    void setThreads(int threads) { m_threads = threads; }
    // Stops the threads (the file is not finished).
    void cancel();

    int cacheCount() const { return m_cacheCount; }
    int cachesWritten() const { return m_written; }
    int filesWritten() const { return m_files; }
    // How many threads wrote the caches (known after begin).
    int threadsUsed() const { return m_threadsUsed; }
    const QList<qint64> &writtenIds() const { return m_ids; }
    // One sentence about texts of which characters were left out; empty when none.
    QString lostCharactersText() const;
    // Why the file could not be written; empty when it could or when a statement failed.
    QString reason() const { return m_zip ? m_zip->reason() : QString(); }

    // A cache in the index.
    struct Cache {
        QString code, name, type, latitude, longitude, difficulty, terrain, size;
        bool found = false;
        qint64 offset = 0, length = 0;
    };
    // A cache written: its <wpt> element as it follows the one before in a
    // file (UTF-8), where the element begins in those bytes, what the index
    // says of it, its row id and what its texts lost.
    struct Written {
        QByteArray bytes;
        qsizetype wptAt = 0;
        Cache cache;
        qint64 id = 0;
        GPXhelper::LostCharacters lost;
    };
    class CacheWriter;
    class Writers;

private:
    // A GPX file deflated, and its place in the index (UTF-8).
    struct Deflated {
        ZipWriter::Deflate deflate;
        QByteArray index;
    };
    // A GPX file written, deflated on a thread of its own meanwhile.
    struct Pending {
        QString name;
        QByteArray bytes;
        std::future<std::unique_ptr<Deflated>> deflated;
    };
    bool stepOnThreads();
    // Tells the first read that failed (once).
    void tellFailure(const QString &failure);
    // Puts a cache written into the file being written, beginning the next
    // file when it would take this one past its size; false after a failure.
    bool place(Written &written);
    void openFile();
    bool closeFile();
    // Puts the oldest file deflated meanwhile into the zip, and has its place written into the index.
    bool writePending();
    // The index's start, and a file with its caches in it as the index's text
    // has it (UTF-8), written by a writer of its own.
    static void startIndex(QXmlStreamWriter &xml, QString &text, const QString &time);
    static QByteArray indexEntry(const QString &time, const QString &fileName, quint32 crc, const QList<Cache> &caches);
    // Text that follows in the index.
    void addToIndex(const QByteArray &text);
    void stopThreads();

    GgzWriter(Library *library, const GpxWriter::Options &options, const QDateTime &now, const Limits &limits);

    Library *m_library;
    GpxWriter::Options m_options;
    Limits m_limits;
    QString m_time;   // the moment in the index (UTC)
    QString m_stem;
    std::unique_ptr<ZipWriter> m_zip;
    std::unique_ptr<RecordSet> m_rows;
    int m_threads = 0;
    int m_threadsUsed = 1;
    int m_idColumn = -1;   // the rows' waypointid (0-based)

    // The caches written on the caller's thread (m_rows), or on threads of their own.
    std::unique_ptr<CacheWriter> m_here;
    std::unique_ptr<Writers> m_writers;
    qint64 m_batchesIn = 0;     // the threads' batches taken back, in order
    bool m_failureTold = false;

    // The GPX file being written (its start and end the same in every file), and its caches for the index.
    QByteArray m_head, m_tail;
    bool m_fileOpen = false;
    QByteArray m_bytes;
    QList<Cache> m_caches;
    std::deque<std::unique_ptr<Pending>> m_pending;
    QByteArray m_spare;   // the buffer of the last file put into the zip, for the next
    std::future<void> m_indexed;   // the last file's place added to the index

    // The index, deflated as it grows; its text kept too while it is small.
    QString m_indexText;
    QXmlStreamWriter m_index{&m_indexText};
    ZipWriter::Deflate m_indexDeflate;
    QByteArray m_indexRaw;
    bool m_indexRawKept = true;

    GPXhelper::LostCharacters m_lost;
    QList<qint64> m_ids;
    int m_cacheCount = 0;
    int m_written = 0;
    int m_files = 0;
    bool m_ok = true;
    bool m_begun = false;
};
