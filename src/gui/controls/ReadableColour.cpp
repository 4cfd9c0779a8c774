/*
 * Measures how far two colours differ in relative luminance and picks a text colour readable on a
 * background.
 */
#include "gui/controls/ReadableColour.h"

#include <algorithm>
#include <cmath>

namespace ReadableColour {

namespace {

double channel(double c)
{
    // Turns an sRGB channel (0 to 1) into linear light before weighting.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &c)
{
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

constexpr double kEnough = 3.0;

} // namespace

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    // White on black gives 1.05 / 0.05 = 21; equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor on(const QColor &wanted, const QColor &background, const QColor &fallback)
{
    if (contrast(wanted, background) >= kEnough)
        return wanted;
    if (fallback.isValid() && contrast(fallback, background) >= kEnough)
        return fallback;
    // Towards white on a dark background, towards black on a light one.
    const bool lighter = luminance(background) < 0.18;
    QColor c = wanted.toHsl();
    // At most 20 steps of 16 lightness, so the result can still fall short of 3:1.
    for (int step = 0; step < 20 && contrast(c, background) < kEnough; ++step) {
        const int l = c.lightness();
        c.setHsl(c.hslHue(), c.hslSaturation(), lighter ? std::min(255, l + 16) : std::max(0, l - 16));
    }
    return c.toRgb();
}

} // namespace ReadableColour
