#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Images made for the tests, byte for byte, in the forms listings hold: each
// is whole and well formed unless its name says otherwise, so a decoder can
// draw the PNG, JPEG, GIF and BMP ones.
namespace TestImages {

// A PNG of w x h pixels (RGB); `noise` fills it with pseudo-random pixels
// stored uncompressed, so its size is about 3 x w x h bytes.
QByteArray png(int w, int h, bool noise = false, quint32 seed = 0);
// A PNG of noise of about `bytes` bytes; another `seed`, other pixels.
QByteArray pngOfSize(int bytes, quint32 seed = 0);
// A PNG whose header says w x h while it holds a few bytes (an image bomb).
QByteArray pngBomb(int w, int h);
// A grey baseline JPEG of w x h pixels.
QByteArray jpeg(int w, int h);
// A GIF of a w x h screen with one pixel drawn.
QByteArray gif(int w, int h);
// A 24-bit BMP of w x h pixels.
QByteArray bmp(int w, int h);
// The header of a lossless WebP of w x h (not drawable: its structure only).
QByteArray webp(int w, int h);
// An SVG drawing of w x h.
QByteArray svg(int w, int h);

// A pocket-query style GPX of caches whose long descriptions (HTML) and one
// log each hold the texts given: each listing is (code, description, log).
struct Listing {
    QString code;
    QString descriptionHtml;
    QString logHtml;
};
QByteArray listingGpx(const QList<Listing> &listings);

} // namespace TestImages
