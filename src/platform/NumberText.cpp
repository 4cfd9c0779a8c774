/*
 * Converts between numbers and text the same way in every locale. val reads a strictly checked
 * decimal prefix of the text and gives 0 for anything it cannot read or that overflows. str writes
 * whole values without a fraction and other values with 15 significant digits. format lays out a
 * value by a pattern of '0' and '#' digit places around an optional '.'.
 */
#include "platform/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace NumberText {

double val(const QString &text)
{
    const QByteArray a = text.trimmed().toLatin1();
    const char *s = a.constData();
    // Accept [+-]digits[.digits][e[+-]digits] only; no hex, no inf/nan.
    int i = 0;
    if (s[i] == '+' || s[i] == '-')
        ++i;
    const int startDigits = i;
    while (s[i] >= '0' && s[i] <= '9')
        ++i;
    if (s[i] == '.') {
        ++i;
        while (s[i] >= '0' && s[i] <= '9')
            ++i;
    }
    // No digit was read, or only a lone "." was: "abc", "" and "." all give 0, while "-.5" and
    // "5." are accepted.
    if (i == startDigits || (i == startDigits + 1 && s[startDigits] == '.'))
        return 0.0;
    // The exponent is taken only when a digit follows it, so "2e" and "2e+" read as 2 and "1e5x"
    // reads as 100000.
    if (s[i] == 'e' || s[i] == 'E') {
        int j = i + 1;
        if (s[j] == '+' || s[j] == '-')
            ++j;
        if (s[j] >= '0' && s[j] <= '9') {
            while (s[j] >= '0' && s[j] <= '9')
                ++j;
            i = j;
        }
    }
    // Only the checked prefix reaches strtod, so trailing text is ignored: "12abc" gives 12.
    const std::string num(s, s + i);
    const double v = std::strtod(num.c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0;
}

QString str(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Whole values below 1e15 go through qint64, so 3.0 gives "3"; 1e20 falls to %.15g and gives
    // "1e+20".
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
    // '0' and '#' after the '.' both allow a decimal, but only '0' forces one: for "0.0#", 2.5
    // prints "2.50" and is chopped to "2.5", while 3 gives "3.0".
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
    // With no '0' before the '.', a lone zero integer part is dropped: "#.##" on 0.25 gives ".25".
    if (ip == QLatin1String("0") && minIntDigits == 0)
        ip.clear();
    while (ip.size() < minIntDigits)
        ip.prepend(QLatin1Char('0'));
    QString out = ip;
    if (!fp.isEmpty())
        out += QLatin1Char('.') + fp;
    else if (dot >= 0 && minDecimals > 0)
        out += QLatin1Char('.');
    // The minus sign appears only when a nonzero digit shows, so -0.001 with "0.00" gives "0.00",
    // not "-0.00".
    bool nonZero = false;
    for (QChar c : out)
        if (c.isDigit() && c != QLatin1Char('0'))
            nonZero = true;
    if (value < 0 && nonZero)
        out.prepend(QLatin1Char('-'));
    // Reached when everything was dropped, for example 0 with the pattern "#".
    if (out.isEmpty())
        out = QStringLiteral("0");
    return out;
}

} // namespace NumberText
