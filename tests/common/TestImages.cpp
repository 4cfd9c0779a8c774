#include "TestImages.h"

#include <QtEndian>
#include <cmath>
#include <zlib.h>

namespace TestImages {

namespace {

void be32(QByteArray &b, quint32 v)
{
    char c[4];
    qToBigEndian(v, c);
    b.append(c, 4);
}
void le32(QByteArray &b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
void le16(QByteArray &b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
void be16(QByteArray &b, quint16 v)
{
    char c[2];
    qToBigEndian(v, c);
    b.append(c, 2);
}

void chunk(QByteArray &png, const char *type, const QByteArray &data)
{
    be32(png, quint32(data.size()));
    QByteArray typed(type, 4);
    typed += data;
    png += typed;
    be32(png, quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()))));
}

QByteArray deflated(const QByteArray &raw, int level)
{
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray out(int(size), '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(raw.constData()),
              uLong(raw.size()), level);
    out.resize(int(size));
    return out;
}

QByteArray pngWith(int w, int h, const QByteArray &idat)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr;
    be32(ihdr, quint32(w));
    be32(ihdr, quint32(h));
    ihdr += QByteArray("\x08\x02\x00\x00\x00", 5);   // 8 bits, RGB, deflate, filter 0, not interlaced
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", idat);
    chunk(png, "IEND", QByteArray());
    return png;
}

} // namespace

QByteArray png(int w, int h, bool noise, quint32 seed0)
{
    QByteArray raw;
    raw.reserve((w * 3 + 1) * h);
    quint32 seed = 0x12345678u ^ quint32(w * 31 + h) ^ (seed0 * 2654435761u);
    for (int y = 0; y < h; ++y) {
        raw.append('\0');
        for (int x = 0; x < w; ++x) {
            if (noise) {
                for (int c = 0; c < 3; ++c) {
                    seed = seed * 1664525u + 1013904223u;
                    raw.append(char(seed >> 24));
                }
            } else {
                raw.append(char(x * 255 / std::max(1, w - 1)));
                raw.append(char(y * 255 / std::max(1, h - 1)));
                raw.append(char(0x80));
            }
        }
    }
    return pngWith(w, h, deflated(raw, noise ? 0 : 6));
}

QByteArray pngOfSize(int bytes, quint32 seed)
{
    const int side = std::max(1, int(std::sqrt(double(bytes) / 3.0)));
    return png(side, side, true, seed);
}

QByteArray pngBomb(int w, int h)
{
    return pngWith(w, h, deflated(QByteArray(64, '\0'), 9));
}

QByteArray jpeg(int w, int h)
{
    QByteArray j("\xFF\xD8", 2);
    j += QByteArray("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
    j += QByteArray("\xFF\xDB\x00\x43\x00", 5) + QByteArray(64, '\x01');
    j += QByteArray("\xFF\xC0\x00\x0B\x08", 5);
    be16(j, quint16(h));
    be16(j, quint16(w));
    j += QByteArray("\x01\x01\x11\x00", 4);
    // One code of one bit in each table: the DC difference 0 and the end of block.
    for (const char table : {'\x00', '\x10'}) {
        j += QByteArray("\xFF\xC4\x00\x14", 4);
        j += table;
        j += '\x01';
        j += QByteArray(15, '\0');
        j += '\x00';
    }
    j += QByteArray("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
    // Every 8 x 8 block is "00": grey; the last byte padded with ones.
    const qint64 blocks = qint64((w + 7) / 8) * ((h + 7) / 8);
    const qint64 bits = 2 * blocks;
    QByteArray scan(int((bits + 7) / 8), '\0');
    if (bits % 8)
        scan[scan.size() - 1] = char(0xFF >> (bits % 8));
    j += scan;
    j += QByteArray("\xFF\xD9", 2);
    return j;
}

QByteArray gif(int w, int h)
{
    QByteArray g("GIF89a");
    le16(g, quint16(w));
    le16(g, quint16(h));
    g += QByteArray("\x80\x00\x00", 3);                  // a table of two colours
    g += QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6);
    g += QByteArray("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);   // one pixel at 0,0
    g += QByteArray("\x02\x02\x44\x01\x00", 5);
    g += ';';
    return g;
}

QByteArray bmp(int w, int h)
{
    const int row = (w * 3 + 3) / 4 * 4;
    QByteArray b("BM");
    le32(b, quint32(54 + row * h));
    le32(b, 0);
    le32(b, 54);
    le32(b, 40);
    le32(b, quint32(w));
    le32(b, quint32(h));
    le16(b, 1);
    le16(b, 24);
    for (int i = 0; i < 6; ++i)
        le32(b, i == 1 ? quint32(row * h) : 0);
    b += QByteArray(row * h, '\x7F');
    return b;
}

QByteArray webp(int w, int h)
{
    QByteArray body("WEBPVP8L");
    le32(body, 18);
    body += '\x2F';
    le32(body, quint32((w - 1) & 0x3FFF) | (quint32((h - 1) & 0x3FFF) << 14));
    body += QByteArray(16, '\0');
    QByteArray riff("RIFF");
    le32(riff, quint32(body.size()));
    return riff + body;
}

QByteArray svg(int w, int h)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
                          "<rect width=\"%1\" height=\"%2\" fill=\"#484\"/></svg>\n")
        .arg(w)
        .arg(h)
        .toUtf8();
}

QByteArray listingGpx(const QList<Listing> &listings)
{
    const auto escaped = [](const QString &t) { return t.toHtmlEscaped(); };
    QString gpx = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.0\" creator=\"hand\" "
                                 "xmlns=\"http://www.topografix.com/GPX/1/0\" "
                                 "xmlns:groundspeak=\"http://www.groundspeak.com/cache/1/0/1\">\n<name>Images</name>\n");
    int n = 0;
    for (const Listing &l : listings) {
        ++n;
        gpx += QStringLiteral("<wpt lat=\"%1\" lon=\"%2\"><time>2015-06-01T00:00:00</time><name>%3</name><sym>Geocache</sym>"
                              "<type>Geocache|Mystery Cache</type>\n<groundspeak:cache id=\"%4\" available=\"True\" "
                              "archived=\"False\"><groundspeak:name>Picture %3</groundspeak:name>"
                              "<groundspeak:placed_by>alice</groundspeak:placed_by><groundspeak:owner>alice</groundspeak:owner>"
                              "<groundspeak:type>Unknown Cache</groundspeak:type><groundspeak:container>Small</groundspeak:container>"
                              "<groundspeak:difficulty>2</groundspeak:difficulty><groundspeak:terrain>2</groundspeak:terrain>"
                              "<groundspeak:country>Switzerland</groundspeak:country>"
                              "<groundspeak:long_description html=\"True\">%5</groundspeak:long_description>"
                              "<groundspeak:logs><groundspeak:log id=\"%6\"><groundspeak:date>2024-01-10T12:00:00Z</groundspeak:date>"
                              "<groundspeak:type>Found it</groundspeak:type><groundspeak:finder id=\"1\">bob</groundspeak:finder>"
                              "<groundspeak:text encoded=\"False\">%7</groundspeak:text></groundspeak:log></groundspeak:logs>"
                              "</groundspeak:cache></wpt>\n")
                   .arg(47.0 + n * 0.001, 0, 'f', 6)
                   .arg(8.0 + n * 0.001, 0, 'f', 6)
                   .arg(l.code)
                   .arg(1000 + n)
                   .arg(escaped(l.descriptionHtml))
                   .arg(5000 + n)
                   .arg(escaped(l.logHtml));
    }
    gpx += QStringLiteral("</gpx>\n");
    return gpx.toUtf8();
}

} // namespace TestImages
