#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringEncoder>
#include <QXmlStreamWriter>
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
// begin() selects the caches, each step() writes one, finish() writes the
// last file, the index and the zip's directory. A file is deflated on a
// thread of its own while the next one is written. Memory holds two GPX
// files and the compressed index, whatever the number of caches.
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

    int cacheCount() const { return m_cacheCount; }
    int cachesWritten() const { return m_written; }
    int filesWritten() const { return m_files; }
    const QList<qint64> &writtenIds() const { return m_ids; }
    // One sentence about texts of which characters were left out; empty when none.
    QString lostCharactersText() const;
    // Why the file could not be written; empty when it could or when a statement failed.
    QString reason() const { return m_zip ? m_zip->reason() : QString(); }

private:
    struct Cache {
        QString code, name, type, latitude, longitude, difficulty, terrain, size;
        bool found = false;
        qint64 offset = 0, length = 0;
    };
    // A GPX file written, deflated on a thread of its own meanwhile.
    struct Pending {
        QString name;
        QByteArray bytes;
        std::future<std::unique_ptr<ZipWriter::Deflate>> deflated;
    };
    // The columns of the selection the index reads (their 0-based places, -1 when missing).
    enum IndexColumn { Code, Name, Type, Latitude, Longitude, Difficulty, Terrain, Size, FoundStatus, WaypointId, IndexColumns };
    void openFile();
    void takeText();
    bool closeFile();
    // Puts the file deflated meanwhile into the zip (its thread has put it into the index).
    bool writePending();
    // A file and its caches in the index.
    void writeIndexEntry(const QString &fileName, quint32 crc, const QList<Cache> &caches);
    void drainIndex(bool last);

    GgzWriter(Library *library, const GpxWriter::Options &options, const QDateTime &now, const Limits &limits);

    Library *m_library;
    GpxWriter::Options m_options;
    Limits m_limits;
    QString m_time;   // the moment in the index (UTC)
    QString m_stem;
    std::unique_ptr<ZipWriter> m_zip;
    std::unique_ptr<RecordSet> m_rows;

    // The GPX file being written, and its caches for the index.
    // (The writer writes into a text, taken into the file's bytes after each
    // cache: many small writes to a device cost more than the writing itself.)
    QString m_text;
    QByteArray m_bytes;
    QStringEncoder m_utf8{QStringEncoder::Utf8};
    std::unique_ptr<QXmlStreamWriter> m_gpx;
    QList<Cache> m_caches;
    std::unique_ptr<Pending> m_pending;
    QByteArray m_spare;   // the buffer of the last file put into the zip, for the next
    int m_columns[IndexColumns] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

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
