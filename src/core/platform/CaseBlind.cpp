#include "core/platform/CaseBlind.h"

namespace CaseBlind {

namespace {

bool isAscii(const QString &s)
{
    for (const QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

} // namespace

bool equal(const QString &a, const QString &b)
{
    const qsizetype n = a.size();
    // Texts of other lengths can only match through a letter beyond ASCII.
    if (n != b.size())
        return !(isAscii(a) && isAscii(b)) && a.compare(b, Qt::CaseInsensitive) == 0;
    const QChar *p = a.constData();
    const QChar *q = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = p[i].unicode();
        const char16_t y = q[i].unicode();
        if (x == y)
            continue;
        if (x >= 0x80 || y >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        const char16_t lower = x | 0x20;
        if (lower != (y | 0x20) || lower < 'a' || lower > 'z')
            return false;
    }
    return true;
}

} // namespace CaseBlind
