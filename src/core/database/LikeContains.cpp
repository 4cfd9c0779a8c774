#include "core/database/LikeContains.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

inline unsigned char foldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

inline unsigned char upperAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }

} // namespace

LikeContains::LikeContains(const QString &text) : m_lower(text.toUtf8())
{
    for (char &c : m_lower)
        c = char(foldAscii(static_cast<unsigned char>(c)));
}

bool LikeContains::in(QByteArrayView cell) const
{
    const auto *h = reinterpret_cast<const unsigned char *>(cell.data());
    std::size_t n = std::size_t(cell.size());
    const auto *p = reinterpret_cast<const unsigned char *>(m_lower.constData());
    const std::size_t m = std::size_t(m_lower.size());
    if (m == 0)
        return true;
    const auto matchesAt = [&](std::size_t at) {
        for (std::size_t j = 1; j < m; ++j)
            if (foldAscii(h[at + j]) != p[j])
                return false;
        return true;
    };
    std::size_t i = 0;
#ifdef __SSE2__
    // Sixteen places at a time: where the first two bytes of the text stand
    // (in either case), and where the cell ends early with a NUL.
    const __m128i zero = _mm_setzero_si128();
    const __m128i lower0 = _mm_set1_epi8(char(p[0]));
    const __m128i upper0 = _mm_set1_epi8(char(upperAscii(p[0])));
    const bool two = m >= 2;
    const __m128i lower1 = _mm_set1_epi8(char(two ? p[1] : 0));
    const __m128i upper1 = _mm_set1_epi8(char(two ? upperAscii(p[1]) : 0));
    for (; i + 17 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i));
        __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(a, lower0), _mm_cmpeq_epi8(a, upper0));
        if (two) {
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i + 1));
            hit = _mm_and_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(b, lower1), _mm_cmpeq_epi8(b, upper1)));
        }
        unsigned mask = unsigned(_mm_movemask_epi8(hit));
        const unsigned nul = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, zero)));
        if (nul)
            n = i + std::size_t(__builtin_ctz(nul));
        for (; mask; mask &= mask - 1) {
            const std::size_t at = i + std::size_t(__builtin_ctz(mask));
            if (at + m <= n && matchesAt(at))
                return true;
        }
        if (nul)
            return false;
    }
#endif
    for (; i < n; ++i) {
        if (h[i] == 0 || i + m > n)
            return false;
        if (foldAscii(h[i]) == p[0] && matchesAt(i))
            return true;
    }
    return false;
}
