#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// What an image's bytes are, judged from their structure alone (nothing is
// decoded here): the kind by its first bytes, the width and height its header
// gives, and whether the file is whole (its end marker, or the length its
// header promises). A header that promises more pixels than a window could
// hold (an image bomb) is refused before anything draws it.
namespace ImageCheck {

// The most pixels an image may have: 64 million (8,000 x 8,000; a phone's
// photo has 12 to 50 million), so a decoder holding it as 32-bit pixels needs
// at most 256 MB.
constexpr qint64 kMostPixels = 64LL * 1000 * 1000;

struct Facts {
    QString type;      // "png", "jpeg", "gif", "webp", "bmp", "svg"
    QString mimeType;  // "image/png", ...
    int width = 0;     // 0 when the image does not say (an SVG without a size)
    int height = 0;
};

// The kind and size of the image `bytes` hold; nothing, the reason in `why`,
// when they are no image of a kind the program shows, are cut short, or are
// larger than `mostPixels`.
std::optional<Facts> check(const QByteArray &bytes, QString *why, qint64 mostPixels = kMostPixels);

// The kind the first bytes say ("png", ...), empty when none; enough of the
// start to tell a refused answer (an HTML page) early.
QString kindOf(const QByteArray &start);

// The file ending of a kind (".png", ".jpg", ...).
QString endingOf(const QString &type);

} // namespace ImageCheck
