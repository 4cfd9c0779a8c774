#include "core/platform/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace NumberText {

double val(const QString &text)
{
    // Read in place: blanks first, then the characters that may make a number
    // (anything else, or a character beyond ASCII, ends it).
    const QChar *p = text.constData();
    const QChar *const end = p + text.size();
    while (p < end && p->isSpace())
        ++p;
    auto at = [&](const QChar *q) -> char {
        return q < end && q->unicode() < 0x80 ? char(q->unicode()) : '\0';
    };
    // Accept [+-]digits[.digits][e[+-]digits] only; no hex, no inf/nan.
    const QChar *q = p;
    bool negative = false;
    if (at(q) == '+' || at(q) == '-') {
        negative = at(q) == '-';
        ++q;
    }
    const QChar *const startDigits = q;
    while (at(q) >= '0' && at(q) <= '9')
        ++q;
    if (at(q) == '.') {
        ++q;
        while (at(q) >= '0' && at(q) <= '9')
            ++q;
    }
    if (q == startDigits || (q == startDigits + 1 && at(startDigits) == '.'))
        return 0.0;
    if (at(q) == 'e' || at(q) == 'E') {
        const QChar *r = q + 1;
        if (at(r) == '+' || at(r) == '-')
            ++r;
        if (at(r) >= '0' && at(r) <= '9') {
            while (at(r) >= '0' && at(r) <= '9')
                ++r;
            q = r;
        }
    }

    // The digits as bytes, on the stack unless the number is very long.
    const std::size_t len = std::size_t(q - startDigits);
    char small[64] = {};
    std::string large;
    char *digits = small;
    if (len >= sizeof small) {
        large.resize(len);
        digits = large.data();
    }
    for (std::size_t i = 0; i < len; ++i)
        digits[i] = char(startDigits[i].unicode());
    double v = 0.0;
    const std::from_chars_result r = std::from_chars(digits, digits + len, v);
    if (r.ec != std::errc()) {
        // Beyond the range of a double: read as the C library reads it (too
        // small gives a signed 0, too large infinity and so 0 below).
        v = std::strtod(std::string(digits, len).c_str(), nullptr);
    }
    if (negative)
        v = -v;
    return std::isfinite(v) ? v : 0.0;
}

QString str(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return QString::fromLatin1(buf);
}

QString str(qint64 value) { return QString::number(value); }

QString format(double value, const QString &pattern)
{
    const int dot = pattern.indexOf(QLatin1Char('.'));
    const QString intPart = dot >= 0 ? pattern.left(dot) : pattern;
    const QString fracPart = dot >= 0 ? pattern.mid(dot + 1) : QString();
    const int maxDecimals = int(fracPart.count(QLatin1Char('0')) + fracPart.count(QLatin1Char('#')));
    const int minDecimals = int(fracPart.count(QLatin1Char('0')));
    const int minIntDigits = int(intPart.count(QLatin1Char('0')));
    if (!std::isfinite(value))
        value = 0.0;

    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", maxDecimals, std::fabs(value));
    QString digits = QString::fromLatin1(buf);
    QString ip = digits, fp;
    const int p = digits.indexOf(QLatin1Char('.'));
    if (p >= 0) {
        ip = digits.left(p);
        fp = digits.mid(p + 1);
    }
    while (fp.size() > minDecimals && fp.endsWith(QLatin1Char('0')))
        fp.chop(1);
    if (ip == QLatin1String("0") && minIntDigits == 0)
        ip.clear();
    while (ip.size() < minIntDigits)
        ip.prepend(QLatin1Char('0'));
    QString out = ip;
    if (!fp.isEmpty())
        out += QLatin1Char('.') + fp;
    else if (dot >= 0 && minDecimals > 0)
        out += QLatin1Char('.');
    bool nonZero = false;
    for (QChar c : out)
        if (c.isDigit() && c != QLatin1Char('0'))
            nonZero = true;
    if (value < 0 && nonZero)
        out.prepend(QLatin1Char('-'));
    if (out.isEmpty())
        out = QStringLiteral("0");
    return out;
}

} // namespace NumberText
