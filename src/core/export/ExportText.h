#pragma once

#include <QString>

// The text rules of the exports: what tags a text file loses, what a file
// name may hold, how a vCard value is escaped and folded, and which
// addresses a page or a card may link to.
namespace ExportText {

// Removes the tags of a fixed list (p, br, b, table, a, img, ...; opening and
// closing, any case) and every "&nbsp;"; other tags stay.
QString stripHtml(const QString &text);
// Removes the characters !@#$%^&*()+=[]{}\|';:/?.,<>`~" (for text file names).
QString stripSymbols(const QString &text);
// A name that can only ever be one file inside the folder it is used in:
// path separators, "..", and control characters removed, cut to a length the
// file system takes. `fallback` when nothing is left.
QString safeFileName(const QString &name, const QString &fallback = QStringLiteral("export"));
// safeFileName with the extension (".gpx") after it, unless the name ends
// with that extension already (any case): a list named "week.gpx" gives
// "week.gpx", not "week.gpx.gpx".
QString fileNameWithExtension(const QString &name, const QString &extension,
                              const QString &fallback = QStringLiteral("export"));

// A value as a vCard property value: a backslash, "," and ";" each behind a
// backslash, a line break (CR LF, CR or LF) as "\n".
QString vCardEscape(const QString &value);
// The card's lines folded at 75 octets, continuation lines beginning with a blank.
QString vCardFold(const QString &card);

// True for an http, https or mailto address (leading blanks aside).
bool isSafeAddress(const QString &address);
// The address a card may carry: the value when it is a safe address, else nothing.
QString vCardAddress(const QString &value);

} // namespace ExportText
