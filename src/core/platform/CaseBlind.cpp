#include "core/platform/CaseBlind.h"

namespace CaseBlind {

bool equal(const QString &a, const QString &b)
{
    // QString folds case one UTF-16 unit for one: texts of other lengths differ.
    const qsizetype n = a.size();
    if (n != b.size())
        return false;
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
