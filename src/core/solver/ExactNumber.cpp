#include "core/solver/ExactNumber.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using Limbs = std::vector<uint32_t>;
constexpr uint32_t kBase = 1000000000u;
constexpr uint32_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

void trim(Limbs &v)
{
    while (!v.empty() && v.back() == 0)
        v.pop_back();
}

int compareMag(const Limbs &a, const Limbs &b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

Limbs addMag(const Limbs &a, const Limbs &b)
{
    Limbs out(std::max(a.size(), b.size()) + 1, 0);
    uint64_t carry = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const uint64_t s = carry + (i < a.size() ? a[i] : 0) + (i < b.size() ? b[i] : 0);
        out[i] = uint32_t(s % kBase);
        carry = s / kBase;
    }
    trim(out);
    return out;
}

// a - b, with a >= b.
Limbs subMag(const Limbs &a, const Limbs &b)
{
    Limbs out(a.size(), 0);
    int64_t borrow = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        int64_t d = int64_t(a[i]) - borrow - (i < b.size() ? b[i] : 0);
        borrow = d < 0;
        if (d < 0)
            d += kBase;
        out[i] = uint32_t(d);
    }
    trim(out);
    return out;
}

Limbs mulMag(const Limbs &a, const Limbs &b)
{
    if (a.empty() || b.empty())
        return {};
    std::vector<uint64_t> acc(a.size() + b.size() + 1, 0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        uint64_t carry = 0;
        for (std::size_t j = 0; j < b.size(); ++j) {
            const uint64_t t = acc[i + j] + uint64_t(a[i]) * b[j] + carry;
            acc[i + j] = t % kBase;
            carry = t / kBase;
        }
        std::size_t k = i + b.size();
        while (carry) {
            const uint64_t t = acc[k] + carry;
            acc[k++] = t % kBase;
            carry = t / kBase;
        }
    }
    Limbs out(acc.begin(), acc.end());
    trim(out);
    return out;
}

Limbs mulSmall(const Limbs &a, uint32_t m)
{
    Limbs out;
    out.reserve(a.size() + 1);
    uint64_t carry = 0;
    for (uint32_t limb : a) {
        const uint64_t t = uint64_t(limb) * m + carry;
        out.push_back(uint32_t(t % kBase));
        carry = t / kBase;
    }
    if (carry)
        out.push_back(uint32_t(carry));
    trim(out);
    return out;
}

// a / d for a small divisor; the remainder in `rest`.
Limbs divSmall(const Limbs &a, uint32_t d, uint32_t &rest)
{
    Limbs out(a.size(), 0);
    uint64_t r = 0;
    for (std::size_t i = a.size(); i-- > 0;) {
        const uint64_t cur = r * kBase + a[i];
        out[i] = uint32_t(cur / d);
        r = cur % d;
    }
    trim(out);
    rest = uint32_t(r);
    return out;
}

// a / b by long division in base 1e9, each quotient limb found by halving.
Limbs divMag(const Limbs &a, const Limbs &b, Limbs &rest)
{
    if (b.size() == 1) {
        uint32_t r = 0;
        Limbs q = divSmall(a, b[0], r);
        rest = r ? Limbs{r} : Limbs{};
        return q;
    }
    Limbs q(a.size(), 0), r;
    for (std::size_t i = a.size(); i-- > 0;) {
        r.insert(r.begin(), a[i]);
        trim(r);
        uint32_t lo = 0, hi = kBase - 1;
        while (lo < hi) {
            const uint32_t mid = lo + (hi - lo + 1) / 2;
            if (compareMag(mulSmall(b, mid), r) <= 0)
                lo = mid;
            else
                hi = mid - 1;
        }
        q[i] = lo;
        if (lo)
            r = subMag(r, mulSmall(b, lo));
    }
    trim(q);
    rest = r;
    return q;
}

} // namespace

ExactNumber::ExactNumber(long long v)
{
    m_negative = v < 0;
    unsigned long long u = m_negative ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    while (u) {
        m_limbs.push_back(uint32_t(u % kBase));
        u /= kBase;
    }
}

ExactNumber ExactNumber::make(bool negative, Limbs limbs, int scale)
{
    ExactNumber n;
    n.m_negative = negative;
    n.m_limbs = std::move(limbs);
    n.m_scale = scale;
    n.normalize();
    return n;
}

void ExactNumber::normalize()
{
    trim(m_limbs);
    if (m_scale > kMostDecimals)
        *this = rounded(kMostDecimals);
    while (m_scale > 0 && !m_limbs.empty()) {
        uint32_t r = 0;
        Limbs q = divSmall(m_limbs, 10, r);
        if (r)
            break;
        m_limbs = std::move(q);
        --m_scale;
    }
    if (m_limbs.empty()) {
        m_negative = false;
        m_scale = 0;
    }
}

Limbs ExactNumber::scaledUp(const Limbs &v, int digits)
{
    Limbs out = v;
    while (digits >= 9) {
        out.insert(out.begin(), 0);
        digits -= 9;
    }
    if (digits > 0)
        out = mulSmall(out, kPow10[digits]);
    trim(out);
    return out;
}

std::optional<ExactNumber> ExactNumber::parse(const QString &text)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        negative = t[i++] == u'-';
    QString digits;
    int scale = 0;
    bool point = false, any = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9') {
            digits += c;
            any = true;
            if (point)
                ++scale;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any)
        return std::nullopt;
    long long exponent = 0;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        bool ok = false;
        exponent = t.mid(i + 1).toLongLong(&ok);
        if (!ok || std::llabs(exponent) > 100000)
            return std::nullopt;
        i = t.size();
    }
    if (i != t.size())
        return std::nullopt;
    Limbs limbs;
    for (int end = digits.size(); end > 0; end -= 9) {
        const int start = std::max(0, end - 9);
        limbs.push_back(digits.mid(start, end - start).toUInt());
    }
    trim(limbs);
    long long s = scale - exponent;
    if (s < 0) {
        limbs = scaledUp(limbs, int(-s));
        s = 0;
    }
    if (s > kMostDecimals + 60)
        return ExactNumber();
    return make(negative, std::move(limbs), int(s));
}

std::optional<ExactNumber> ExactNumber::fromDouble(double v, int digits)
{
    if (!std::isfinite(v))
        return std::nullopt;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", std::clamp(digits, 1, 17) - 1, v);
    return parse(QString::fromLatin1(buffer));
}

std::optional<long long> ExactNumber::toInteger() const
{
    if (m_scale != 0 || m_limbs.size() > 3)
        return std::nullopt;
    unsigned long long u = 0;
    for (std::size_t i = m_limbs.size(); i-- > 0;) {
        if (u > (~0ull - m_limbs[i]) / kBase)
            return std::nullopt;
        u = u * kBase + m_limbs[i];
    }
    if (u > 9223372036854775807ull)
        return std::nullopt;
    return m_negative ? -static_cast<long long>(u) : static_cast<long long>(u);
}

QString ExactNumber::digits() const
{
    QString out;
    if (m_limbs.size() <= 2) {   // below 10^18: one conversion
        out = QString::number(m_limbs.empty() ? 0ull : m_limbs.size() == 1 ? m_limbs[0] : m_limbs[1] * 1000000000ull + m_limbs[0]);
    } else {
        out = QString::number(m_limbs.back());
        for (std::size_t i = m_limbs.size() - 1; i-- > 0;) {
            const QString limb = QString::number(m_limbs[i]);
            out += QString(9 - limb.size(), u'0') + limb;
        }
    }
    if (out.size() <= m_scale)
        out = QString(m_scale - out.size() + 1, u'0') + out;
    return out;
}

QString ExactNumber::toString(int decimals) const
{
    if (m_scale > std::max(0, decimals))
        return rounded(std::max(0, decimals)).toString(decimals);
    QString d = digits();
    if (m_scale > 0)
        d.insert(d.size() - m_scale, u'.');
    return m_negative ? QLatin1Char('-') + d : d;
}

double ExactNumber::toDouble() const { return std::strtod(toString(kMostDecimals).toLatin1().constData(), nullptr); }

ExactNumber ExactNumber::operator-() const
{
    ExactNumber n = *this;
    if (!n.m_limbs.empty())
        n.m_negative = !n.m_negative;
    return n;
}

ExactNumber operator+(const ExactNumber &a, const ExactNumber &b)
{
    const int scale = std::max(a.m_scale, b.m_scale);
    const Limbs x = ExactNumber::scaledUp(a.m_limbs, scale - a.m_scale);
    const Limbs y = ExactNumber::scaledUp(b.m_limbs, scale - b.m_scale);
    if (a.m_negative == b.m_negative)
        return ExactNumber::make(a.m_negative, addMag(x, y), scale);
    const int c = compareMag(x, y);
    if (c == 0)
        return ExactNumber();
    return c > 0 ? ExactNumber::make(a.m_negative, subMag(x, y), scale)
                 : ExactNumber::make(b.m_negative, subMag(y, x), scale);
}

ExactNumber operator-(const ExactNumber &a, const ExactNumber &b) { return a + (-b); }

ExactNumber operator*(const ExactNumber &a, const ExactNumber &b)
{
    return ExactNumber::make(a.m_negative != b.m_negative, mulMag(a.m_limbs, b.m_limbs), a.m_scale + b.m_scale);
}

std::optional<ExactNumber> ExactNumber::divide(const ExactNumber &a, const ExactNumber &b)
{
    if (b.isZero())
        return std::nullopt;
    // a/b = (ma * 10^k / mb) * 10^-(k + sa - sb), with k chosen for one digit beyond the decimals kept.
    const int wanted = kQuotientDecimals + 1;
    const int k = std::max(0, wanted - a.m_scale + b.m_scale);
    Limbs rest;
    Limbs q = divMag(scaledUp(a.m_limbs, k), b.m_limbs, rest);
    int scale = k + a.m_scale - b.m_scale;
    // Exact when nothing remains: kept whole; otherwise cut to the decimals with the extra digit rounding.
    ExactNumber out = make(a.m_negative != b.m_negative, std::move(q), scale);
    if (!rest.empty())
        out = out.rounded(kQuotientDecimals);
    return out;
}

std::optional<ExactNumber> ExactNumber::remainder(const ExactNumber &a, const ExactNumber &b)
{
    if (b.isZero())
        return std::nullopt;
    const int scale = std::max(a.m_scale, b.m_scale);
    Limbs rest;
    divMag(scaledUp(a.m_limbs, scale - a.m_scale), scaledUp(b.m_limbs, scale - b.m_scale), rest);
    return make(a.m_negative, std::move(rest), scale);
}

std::optional<ExactNumber> ExactNumber::power(const ExactNumber &a, long long exponent, int maxDigits)
{
    if (exponent < 0) {
        if (a.isZero())
            return std::nullopt;
        const auto p = power(a, -exponent, maxDigits);
        if (!p)
            return std::nullopt;
        return divide(ExactNumber(1), *p);
    }
    // Its size is known before it is made (from the logarithm of the whole number): refuse what would not fit.
    if (!a.isZero()) {
        const double top = double(a.m_limbs.back()) + (a.m_limbs.size() > 1 ? a.m_limbs[a.m_limbs.size() - 2] / 1e9 : 0);
        const double digitsOf = std::log10(top) + 9.0 * double(a.m_limbs.size() - 1);
        if (std::max(digitsOf, double(a.m_scale)) * double(exponent) > maxDigits + 9)
            return std::nullopt;
    }
    long long e = exponent;
    Limbs r{1}, b = a.m_limbs;
    while (e > 0) {
        if (e & 1)
            r = mulMag(r, b);
        e >>= 1;
        if (e)
            b = mulMag(b, b);
    }
    if (a.isZero())
        r = exponent == 0 ? Limbs{1} : Limbs{};
    const bool negative = a.m_negative && (exponent & 1);
    ExactNumber out;
    out.m_negative = negative;
    out.m_limbs = std::move(r);
    out.m_scale = int(std::min<long long>(a.m_scale * exponent, 1 << 30));
    out.normalize();
    if (int(out.m_limbs.size()) * 9 > maxDigits + 18 + out.m_scale)
        return std::nullopt;
    return out;
}

int ExactNumber::compare(const ExactNumber &a, const ExactNumber &b)
{
    if (a.m_negative != b.m_negative)
        return a.m_negative ? -1 : 1;
    const int scale = std::max(a.m_scale, b.m_scale);
    const int c = compareMag(scaledUp(a.m_limbs, scale - a.m_scale), scaledUp(b.m_limbs, scale - b.m_scale));
    return a.m_negative ? -c : c;
}

ExactNumber ExactNumber::rounded(int decimals, Rounding how) const
{
    if (m_scale <= decimals)
        return *this;
    const int cut = m_scale - decimals;
    // Divide the magnitude by 10^cut, keeping what was cut off.
    Limbs q = m_limbs, rest;
    int left = cut;
    Limbs divisor{1};
    while (left >= 9) {
        divisor.insert(divisor.begin(), 0);
        left -= 9;
    }
    divisor = mulSmall(divisor, kPow10[left]);
    q = divMag(m_limbs, divisor, rest);
    bool up = false;
    if (!rest.empty()) {
        switch (how) {
        case Rounding::HalfAway: {
            const Limbs twice = addMag(rest, rest);
            up = compareMag(twice, divisor) >= 0;
            break;
        }
        case Rounding::Floor: up = m_negative; break;
        case Rounding::Ceiling: up = !m_negative; break;
        case Rounding::Toward0: up = false; break;
        }
    }
    if (up)
        q = addMag(q, Limbs{1});
    ExactNumber out;
    out.m_negative = m_negative;
    out.m_limbs = std::move(q);
    out.m_scale = decimals;
    trim(out.m_limbs);
    while (out.m_scale > 0 && !out.m_limbs.empty()) {
        uint32_t r = 0;
        Limbs d = divSmall(out.m_limbs, 10, r);
        if (r)
            break;
        out.m_limbs = std::move(d);
        --out.m_scale;
    }
    if (out.m_limbs.empty()) {
        out.m_negative = false;
        out.m_scale = 0;
    }
    return out;
}
