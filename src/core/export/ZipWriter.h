#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>

class QIODevice;

// A zip archive written front to back onto a device that need not seek:
// each entry's local header, then its bytes, then the central directory at
// finish(). An entry is deflated, or stored when deflating would not make it
// smaller; sizes and CRC-32 go into the local header, so no data descriptors
// are written (some receivers read only what the local headers say). No
// ZIP64: an archive that would pass 4 GB, or an entry that would, is refused.
class ZipWriter {
public:
    // A deflate stream that takes its input in parts: the raw deflate of
    // everything appended, its CRC-32 and size. Memory holds only the
    // compressed bytes.
    class Deflate {
    public:
        Deflate();
        ~Deflate();
        Deflate(const Deflate &) = delete;
        Deflate &operator=(const Deflate &) = delete;

        void append(QByteArrayView bytes);
        // Ends the stream; nothing is appended after.
        void finish();
        quint32 crc() const { return m_crc; }
        quint64 size() const { return m_size; }
        const QByteArray &compressed() const { return m_out; }
        bool failed() const { return m_failed; }

    private:
        void run(const char *data, qsizetype length, int flush);
        struct Stream;
        std::unique_ptr<Stream> m_stream;
        QByteArray m_out;
        quint32 m_crc = 0;
        quint64 m_size = 0;
        bool m_failed = false;
        bool m_finished = false;
    };

    // Writes onto `out` (open for writing); the entries are dated `when` (local time).
    ZipWriter(QIODevice *out, const QDateTime &when);

    // An entry of these bytes, deflated or stored, whichever is smaller.
    bool add(const QString &name, QByteArrayView bytes);
    // An entry deflated already; `raw` is its bytes when they are at hand
    // (stored instead when that is smaller), else empty.
    bool add(const QString &name, const Deflate &deflated, QByteArrayView raw = {});
    // Writes the central directory. False when any write failed.
    bool finish();

    // Why the archive could not be written; empty while all is well.
    QString reason() const { return m_reason; }
    bool failed() const { return !m_reason.isEmpty(); }
    // The bytes written so far.
    quint64 written() const { return m_offset; }

private:
    struct Entry {
        QByteArray name;      // UTF-8
        quint32 crc = 0;
        quint32 compressedSize = 0;
        quint32 size = 0;
        quint32 offset = 0;   // of the local header
        quint16 method = 0;   // 0 stored, 8 deflated
    };
    bool put(const QString &name, quint32 crc, quint64 size, quint16 method, QByteArrayView data);
    bool write(QByteArrayView bytes);
    bool fail(const QString &why);

    QIODevice *m_out;
    quint16 m_time = 0;   // the entries' date and time as the format has them
    quint16 m_date = 0;
    quint64 m_offset = 0;
    QList<Entry> m_entries;
    QString m_reason;
};
