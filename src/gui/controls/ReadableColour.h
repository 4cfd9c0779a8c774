#pragma once

#include <QColor>

// Colours a window fixes in its code, kept readable whatever the desktop's
// palette: a text colour is checked against the background it stands on.
namespace ReadableColour {

// The contrast of two colours (1 to 21), as accessibility guidelines measure it.
double contrast(const QColor &a, const QColor &b);

// `wanted` when it stands out from `background` (at least 3:1, what large or
// underlined text needs), else `fallback` when that does, else the wanted
// hue made lighter or darker until it does.
QColor on(const QColor &wanted, const QColor &background, const QColor &fallback = QColor());

} // namespace ReadableColour
