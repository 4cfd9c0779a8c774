#include "core/images/ImageCheck.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace ImageCheck {

namespace {

quint32 be32(const QByteArray &b, qsizetype at)
{
    return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16) | (quint32(quint8(b[at + 2])) << 8)
        | quint32(quint8(b[at + 3]));
}
quint16 be16(const QByteArray &b, qsizetype at) { return quint16((quint8(b[at]) << 8) | quint8(b[at + 1])); }
quint32 le32(const QByteArray &b, qsizetype at)
{
    return quint32(quint8(b[at])) | (quint32(quint8(b[at + 1])) << 8) | (quint32(quint8(b[at + 2])) << 16)
        | (quint32(quint8(b[at + 3])) << 24);
}
quint16 le16(const QByteArray &b, qsizetype at) { return quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8)); }

QString cutShort() { return QCoreApplication::translate("ImageCheck", "the image is cut short"); }

// The last `span` bytes hold `marker` (a few bytes of padding after an end marker are usual).
bool endsWith(const QByteArray &b, QByteArrayView marker, qsizetype span)
{
    const qsizetype from = std::max<qsizetype>(0, b.size() - span);
    return b.indexOf(marker, from) >= 0;
}

std::optional<Facts> png(const QByteArray &b, QString *why)
{
    if (b.size() < 33 || b.mid(12, 4) != "IHDR") {
        *why = cutShort();
        return std::nullopt;
    }
    Facts f{QStringLiteral("png"), QStringLiteral("image/png"), 0, 0};
    const quint32 w = be32(b, 16), h = be32(b, 20);
    if (w == 0 || h == 0 || w > 0x7fffffffU || h > 0x7fffffffU) {
        *why = QCoreApplication::translate("ImageCheck", "the image's header gives no size");
        return std::nullopt;
    }
    f.width = int(std::min<quint32>(w, 0x7fffffff));
    f.height = int(std::min<quint32>(h, 0x7fffffff));
    if (!endsWith(b, "IEND", 64)) {
        *why = cutShort();
        return std::nullopt;
    }
    return f;
}

std::optional<Facts> jpeg(const QByteArray &b, QString *why)
{
    Facts f{QStringLiteral("jpeg"), QStringLiteral("image/jpeg"), 0, 0};
    qsizetype at = 2;
    while (at + 4 <= b.size()) {
        if (quint8(b[at]) != 0xFF) {
            *why = QCoreApplication::translate("ImageCheck", "the image's header is damaged");
            return std::nullopt;
        }
        const quint8 marker = quint8(b[at + 1]);
        if (marker == 0xFF) {   // fill bytes
            ++at;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        const quint16 length = be16(b, at + 2);
        if (length < 2) {
            *why = QCoreApplication::translate("ImageCheck", "the image's header is damaged");
            return std::nullopt;
        }
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > b.size())
                break;
            f.height = be16(b, at + 5);
            f.width = be16(b, at + 7);
            break;
        }
        if (marker == 0xDA || marker == 0xD9)   // the scan (or the end) before any frame
            break;
        at += 2 + length;
    }
    if (f.width == 0 || f.height == 0) {
        *why = at + 4 > b.size() ? cutShort() : QCoreApplication::translate("ImageCheck", "the image's header gives no size");
        return std::nullopt;
    }
    if (!endsWith(b, "\xFF\xD9", 64)) {
        *why = cutShort();
        return std::nullopt;
    }
    return f;
}

std::optional<Facts> gif(const QByteArray &b, QString *why)
{
    if (b.size() < 14) {
        *why = cutShort();
        return std::nullopt;
    }
    Facts f{QStringLiteral("gif"), QStringLiteral("image/gif"), le16(b, 6), le16(b, 8)};
    if (f.width == 0 || f.height == 0) {
        *why = QCoreApplication::translate("ImageCheck", "the image's header gives no size");
        return std::nullopt;
    }
    if (!endsWith(b, ";", 16)) {
        *why = cutShort();
        return std::nullopt;
    }
    return f;
}

std::optional<Facts> webp(const QByteArray &b, QString *why)
{
    Facts f{QStringLiteral("webp"), QStringLiteral("image/webp"), 0, 0};
    if (b.size() < 30 || qint64(le32(b, 4)) + 8 > b.size()) {
        *why = cutShort();
        return std::nullopt;
    }
    const QByteArray chunk = b.mid(12, 4);
    if (chunk == "VP8X") {
        f.width = int((le32(b, 24) & 0xFFFFFF) + 1);
        f.height = int((le32(b, 27) & 0xFFFFFF) + 1);
    } else if (chunk == "VP8L" && quint8(b[20]) == 0x2F) {
        const quint32 bits = le32(b, 21);
        f.width = int((bits & 0x3FFF) + 1);
        f.height = int(((bits >> 14) & 0x3FFF) + 1);
    } else if (chunk == "VP8 " && quint8(b[23]) == 0x9D && quint8(b[24]) == 0x01 && quint8(b[25]) == 0x2A) {
        f.width = le16(b, 26) & 0x3FFF;
        f.height = le16(b, 28) & 0x3FFF;
    }
    if (f.width == 0 || f.height == 0) {
        *why = QCoreApplication::translate("ImageCheck", "the image's header gives no size");
        return std::nullopt;
    }
    return f;
}

std::optional<Facts> bmp(const QByteArray &b, QString *why)
{
    if (b.size() < 26 || qint64(le32(b, 2)) > b.size()) {
        *why = cutShort();
        return std::nullopt;
    }
    const qint64 w = qint32(le32(b, 18)), h = qint32(le32(b, 22));
    Facts f{QStringLiteral("bmp"), QStringLiteral("image/bmp"), int(std::min<qint64>(std::abs(w), 0x7fffffff)),
            int(std::min<qint64>(std::abs(h), 0x7fffffff))};
    if (f.width == 0 || f.height == 0) {
        *why = QCoreApplication::translate("ImageCheck", "the image's header gives no size");
        return std::nullopt;
    }
    return f;
}

// The number of an SVG length ("120", "120px", "12.5"); 0 for a relative one ("100%", "10em").
double svgLength(const QString &value)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([0-9]+(?:\\.[0-9]+)?)\\s*(px)?\\s*$"));
    const auto m = number.match(value);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

std::optional<Facts> svg(const QByteArray &b, QString *why)
{
    const QString text = QString::fromUtf8(b.left(4 * 1024 * 1024));
    // An entity declared in the document can grow it without end; a listing's drawing needs none.
    if (text.contains(QLatin1String("<!ENTITY"), Qt::CaseInsensitive)) {
        *why = QCoreApplication::translate("ImageCheck", "the drawing declares entities");
        return std::nullopt;
    }
    static const QRegularExpression root(QStringLiteral("<svg\\b([^>]*)>"), QRegularExpression::CaseInsensitiveOption);
    const auto m = root.match(text);
    if (!m.hasMatch()) {
        *why = QCoreApplication::translate("ImageCheck", "this is no image");
        return std::nullopt;
    }
    const bool closed = m.captured(1).trimmed().endsWith(QLatin1Char('/'))
        || text.contains(QLatin1String("</svg>"), Qt::CaseInsensitive);
    if (!closed) {
        *why = cutShort();
        return std::nullopt;
    }
    Facts f{QStringLiteral("svg"), QStringLiteral("image/svg+xml"), 0, 0};
    static const QRegularExpression attribute(QStringLiteral("\\b(width|height|viewBox)\\s*=\\s*[\"']([^\"']*)[\"']"));
    double w = 0, h = 0, vw = 0, vh = 0;
    for (auto a = attribute.globalMatch(m.captured(1)); a.hasNext();) {
        const auto at = a.next();
        if (at.captured(1) == QLatin1String("width"))
            w = svgLength(at.captured(2));
        else if (at.captured(1) == QLatin1String("height"))
            h = svgLength(at.captured(2));
        else {
            const QStringList box = at.captured(2).simplified().replace(QLatin1Char(','), QLatin1Char(' ')).split(QLatin1Char(' '));
            if (box.size() == 4) {
                vw = box.at(2).toDouble();
                vh = box.at(3).toDouble();
            }
        }
    }
    if (w <= 0 || h <= 0) {
        w = vw;
        h = vh;
    }
    f.width = int(std::min(w, 2.0e9));
    f.height = int(std::min(h, 2.0e9));
    return f;
}

} // namespace

QString kindOf(const QByteArray &b)
{
    if (b.startsWith("\x89PNG\r\n\x1a\n"))
        return QStringLiteral("png");
    if (b.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("jpeg");
    if (b.startsWith("GIF87a") || b.startsWith("GIF89a"))
        return QStringLiteral("gif");
    if (b.startsWith("RIFF") && b.mid(8, 4) == "WEBP")
        return QStringLiteral("webp");
    if (b.startsWith("BM") && b.size() >= 14)
        return QStringLiteral("bmp");
    // A drawing: text whose first element, after a declaration, comments or blanks, is <svg.
    const QByteArray head = b.left(2048).trimmed();
    if (head.startsWith("\xEF\xBB\xBF<") || head.startsWith('<')) {
        const qsizetype svgAt = head.indexOf("<svg");
        if (svgAt >= 0) {
            const QByteArray before = head.left(svgAt);
            if (!before.contains("<html") && !before.contains("<HTML") && !before.contains("<body"))
                return QStringLiteral("svg");
        }
    }
    return QString();
}

QString endingOf(const QString &type)
{
    if (type == QLatin1String("jpeg"))
        return QStringLiteral(".jpg");
    return type.isEmpty() ? QString() : QLatin1Char('.') + type;
}

std::optional<Facts> check(const QByteArray &bytes, QString *why, qint64 mostPixels)
{
    QString ignored;
    QString &reason = why ? *why : ignored;
    const QString kind = kindOf(bytes);
    std::optional<Facts> f;
    if (kind == QLatin1String("png"))
        f = png(bytes, &reason);
    else if (kind == QLatin1String("jpeg"))
        f = jpeg(bytes, &reason);
    else if (kind == QLatin1String("gif"))
        f = gif(bytes, &reason);
    else if (kind == QLatin1String("webp"))
        f = webp(bytes, &reason);
    else if (kind == QLatin1String("bmp"))
        f = bmp(bytes, &reason);
    else if (kind == QLatin1String("svg"))
        f = svg(bytes, &reason);
    else
        reason = bytes.isEmpty() ? QCoreApplication::translate("ImageCheck", "the answer is empty") : QCoreApplication::translate("ImageCheck", "this is no image");
    if (f && qint64(f->width) * qint64(f->height) > mostPixels) {
        reason = QCoreApplication::translate("ImageCheck", "the image is too large to show (%1 x %2 pixels)").arg(f->width).arg(f->height);
        return std::nullopt;
    }
    return f;
}

} // namespace ImageCheck
