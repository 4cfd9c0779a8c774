/*
 * Writes a zip archive in one forward pass. Deflate wraps a zlib raw-deflate stream: it collects
 * compressed bytes in memory and tracks the CRC-32 and the size of everything appended. add picks
 * the stored or deflated form and passes it to put. put writes the local header and the data
 * through write, then records an Entry. finish turns the recorded entries into the central
 * directory and the end record. A failure keeps its first reason, and every later call returns
 * false at once.
 */
#include "core/export/ZipWriter.h"

#include <QCoreApplication>

#include <QIODevice>
#include <QtEndian>

#include <limits>
#include <zlib.h>

namespace {

// Fast enough to keep up with the writing of the caches, and small enough:
// geocache XML shrinks to about a fifth.
constexpr int kLevel = 3;
// The output buffer grows by this much on each deflate pass. Input is fed in parts of sixteen
// times this size, 1 MiB.
constexpr qsizetype kChunk = 64 * 1024;
constexpr quint64 kMax32 = std::numeric_limits<quint32>::max();

// Zip fields are little-endian whatever the host's byte order.
void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// The UTF-8 flag of an entry whose name is not plain ASCII.
quint16 nameFlags(const QByteArray &name)
{
    // Any byte of 0x80 or above means the name is not ASCII, so general-purpose bit 11 is set in
    // both headers.
    for (const char c : name)
        if (static_cast<unsigned char>(c) >= 0x80)
            return 0x0800;
    return 0;
}

} // namespace

struct ZipWriter::Deflate::Stream {
    z_stream z {};
    bool open = false;
};

ZipWriter::Deflate::Deflate() : m_stream(std::make_unique<Stream>())
{
    // Raw deflate (no zlib header), as zip entries hold it.
    m_stream->open = deflateInit2(&m_stream->z, kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    m_failed = !m_stream->open;
    // zlib's starting CRC value, so later crc32 calls can chain from it.
    m_crc = quint32(crc32(0L, Z_NULL, 0));
}

ZipWriter::Deflate::~Deflate()
{
    if (m_stream->open)
        deflateEnd(&m_stream->z);
}

void ZipWriter::Deflate::run(const char *data, qsizetype length, int flush)
{
    z_stream &z = m_stream->z;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    z.avail_in = uInt(length);
    int rc = Z_OK;
    do {
        // Each pass adds kChunk of room and then trims back to what deflate filled. For example,
        // 150 KiB of output takes three passes: 64, 64 and 22 KiB.
        const qsizetype before = m_out.size();
        m_out.resize(before + kChunk);
        z.next_out = reinterpret_cast<Bytef *>(m_out.data() + before);
        z.avail_out = uInt(kChunk);
        rc = deflate(&z, flush);
        m_out.resize(before + kChunk - qsizetype(z.avail_out));
        if (rc == Z_STREAM_ERROR) {
            m_failed = true;
            return;
        }
    } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
}

void ZipWriter::Deflate::append(QByteArrayView bytes)
{
    if (m_failed || m_finished)
        return;
    // In parts zlib's counts can hold.
    for (qsizetype at = 0; at < bytes.size(); at += kChunk * 16) {
        const qsizetype n = std::min<qsizetype>(kChunk * 16, bytes.size() - at);
        m_crc = quint32(crc32(m_crc, reinterpret_cast<const Bytef *>(bytes.data() + at), uInt(n)));
        m_size += quint64(n);
        run(bytes.data() + at, n, Z_NO_FLUSH);
    }
}

void ZipWriter::Deflate::finish()
{
    if (m_failed || m_finished)
        return;
    // Set before the final run, so a second finish or a later append does nothing.
    m_finished = true;
    run(nullptr, 0, Z_FINISH);
}

ZipWriter::ZipWriter(QIODevice *out, const QDateTime &when) : m_out(out)
{
    // The format's own date and time: local time in two-second steps, from 1980.
    const QDateTime local = when.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    // The date field keeps the years since 1980 in 7 bits, which allows up to 1980 + 127 = 2107.
    if (d.isValid() && d.year() >= 1980 && d.year() <= 2107) {
        m_date = quint16(((d.year() - 1980) << 9) | (d.month() << 5) | d.day());
        // Seconds are halved. For example, 14:30:41 gives (14<<11)|(30<<5)|20 = 29652, so it reads
        // back as 14:30:40.
        m_time = quint16((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
    } else {
        // The time stays 0 in this case.
        m_date = quint16((1 << 5) | 1);   // 1980-01-01
    }
}

bool ZipWriter::write(QByteArrayView bytes)
{
    if (failed())
        return false;
    // A short write counts as a failure. The offset advances only after a full write, so it always
    // matches the bytes on the device.
    if (m_out->write(bytes.data(), bytes.size()) != bytes.size())
        return fail(m_out->errorString().isEmpty() ? QCoreApplication::translate("ZipWriter", "The file could not be written.") : m_out->errorString());
    m_offset += quint64(bytes.size());
    return true;
}

bool ZipWriter::fail(const QString &why)
{
    // Only the first reason is kept, so the cause is not replaced by the errors that follow it.
    if (m_reason.isEmpty())
        m_reason = why;
    return false;
}

bool ZipWriter::put(const QString &name, quint32 crc, quint64 size, quint16 method, QByteArrayView data)
{
    if (failed())
        return false;
    const QByteArray utf8 = name.toUtf8();
    // Here 30 is the fixed size of a local header. The check makes sure the header, the name and
    // the data all end below 4 GB, because offsets and sizes are 32-bit fields.
    if (size > kMax32 || m_offset + 30 + quint64(utf8.size()) + quint64(data.size()) > kMax32)
        return fail(QCoreApplication::translate("ZipWriter", "The archive would be larger than 4 GB."));
    // The end record counts entries in 16 bits, so no more than 65535 entries are allowed.
    if (m_entries.size() >= 0xFFFF)
        return fail(QCoreApplication::translate("ZipWriter", "The archive would hold too many files."));
    Entry e;
    e.name = utf8;
    e.crc = crc;
    e.size = quint32(size);
    e.compressedSize = quint32(data.size());
    e.offset = quint32(m_offset);
    e.method = method;
    QByteArray header;
    header.reserve(30 + utf8.size());
    // Field order of a local header: signature, version needed, flags, method, time, date, CRC,
    // compressed size, size, name length, extra length, then the name.
    put32(header, 0x04034b50);
    put16(header, 20);   // the version that reads deflate
    put16(header, nameFlags(utf8));
    put16(header, method);
    put16(header, m_time);
    put16(header, m_date);
    put32(header, e.crc);
    put32(header, e.compressedSize);
    put32(header, e.size);
    put16(header, quint16(utf8.size()));
    put16(header, 0);
    header += utf8;
    if (!write(header) || !write(data))
        return false;
    // The entry is recorded only after its header and data are written, so the directory lists
    // only complete entries.
    m_entries << e;
    return true;
}

bool ZipWriter::add(const QString &name, QByteArrayView bytes)
{
    // Compresses everything in one go. A failure inside Deflate is reported by the other overload.
    Deflate d;
    d.append(bytes);
    d.finish();
    return add(name, d, bytes);
}

bool ZipWriter::add(const QString &name, const Deflate &deflated, QByteArrayView raw)
{
    if (deflated.failed())
        return fail(QCoreApplication::translate("ZipWriter", "The data could not be compressed."));
    // The entry is stored only when `raw` holds every appended byte and is no larger than the
    // compressed form. For example, 100 raw bytes that deflate to 105 are stored. An empty `raw`
    // with data appended is always deflated.
    const bool stored = quint64(raw.size()) == deflated.size() && raw.size() <= deflated.compressed().size();
    if (stored)
        return put(name, deflated.crc(), deflated.size(), 0, raw);
    return put(name, deflated.crc(), deflated.size(), 8, deflated.compressed());
}

bool ZipWriter::finish()
{
    if (failed())
        return false;
    // The directory starts where the last entry ended; the end record points here.
    const quint64 start = m_offset;
    QByteArray directory;
    for (const Entry &e : m_entries) {
        put32(directory, 0x02014b50);
        put16(directory, 20);   // made by: the version, the attributes of MS-DOS
        put16(directory, 20);
        put16(directory, nameFlags(e.name));
        put16(directory, e.method);
        put16(directory, m_time);
        put16(directory, m_date);
        put32(directory, e.crc);
        put32(directory, e.compressedSize);
        put32(directory, e.size);
        put16(directory, quint16(e.name.size()));
        put16(directory, 0);   // extra field
        put16(directory, 0);   // comment
        put16(directory, 0);   // disk
        put16(directory, 0);   // internal attributes
        put32(directory, 0);   // external attributes
        put32(directory, e.offset);
        directory += e.name;
    }
    // Here 22 is the size of the end record, which is appended after the directory.
    if (start + quint64(directory.size()) + 22 > kMax32)
        return fail(QCoreApplication::translate("ZipWriter", "The archive would be larger than 4 GB."));
    // The directory's size is taken before the end record is appended to the same buffer.
    const quint32 size = quint32(directory.size());
    put32(directory, 0x06054b50);
    // Disk numbers are zero, since the archive is one file. The entry count appears twice: on this
    // disk and in total.
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, quint16(m_entries.size()));
    put16(directory, quint16(m_entries.size()));
    put32(directory, size);
    put32(directory, quint32(start));
    put16(directory, 0);
    // The directory and the end record go out in a single write.
    return write(directory);
}
