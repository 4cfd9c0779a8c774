#pragma once

#include <QList>
#include <QString>

// A piece of a listing read the usual ways a puzzle hides a number or a
// word, side by side, for the user to pick one as a variable. Keeps no state.
namespace Decodings {

struct Decoding {
    QString name;    // "Letter value", "ROT13" ...
    QString value;
};

// Letter value (A=1 ... Z=26, the sum), the letters as numbers (A=1 ...
// each), ROT13, Roman numerals (either way, where the text is one), reversed,
// digit sum and iterated digit sum of its digits, and its length. A decoding
// that does not apply (no letters, no digits, no Roman numeral) is left out.
QList<Decoding> of(const QString &text);

} // namespace Decodings
