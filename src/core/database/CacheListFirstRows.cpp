#include "core/database/CacheListFirstRows.h"

#include "core/database/CacheListStore.h"

#include <algorithm>
#include <numeric>

void CacheListFirstRows::append(qint64 rowid, QByteArrayView code, double latitude, double longitude, bool corrected,
                                QByteArrayView text, bool unavailable, bool archived)
{
    m_rowids.push_back(rowid);
    m_codes.append(code.data(), std::size_t(code.size()));
    m_codeEnds.push_back(quint32(m_codes.size()));
    m_latitude.push_back(latitude);
    m_longitude.push_back(longitude);
    m_flags.push_back(char((corrected ? kCorrected : 0) | (unavailable ? kUnavailable : 0) | (archived ? kArchived : 0)));
    if (m_textColumn >= 0) {
        m_texts.append(text.data(), std::size_t(text.size()));
        m_textEnds.push_back(quint32(m_texts.size()));
    }
}

void CacheListFirstRows::reserve(std::size_t rows, std::size_t codeBytes, std::size_t textBytes)
{
    m_rowids.reserve(rows);
    m_codes.reserve(codeBytes);
    m_codeEnds.reserve(rows);
    m_latitude.reserve(rows);
    m_longitude.reserve(rows);
    m_flags.reserve(rows);
    if (m_textColumn >= 0) {
        m_texts.reserve(textBytes);
        m_textEnds.reserve(rows);
    }
}

void CacheListFirstRows::absorb(CacheListFirstRows &&part)
{
    const quint32 codeOffset = quint32(m_codes.size());
    const quint32 textOffset = quint32(m_texts.size());
    m_rowids.insert(m_rowids.end(), part.m_rowids.begin(), part.m_rowids.end());
    m_codes.append(part.m_codes);
    for (const quint32 end : part.m_codeEnds)
        m_codeEnds.push_back(end + codeOffset);
    m_latitude.insert(m_latitude.end(), part.m_latitude.begin(), part.m_latitude.end());
    m_longitude.insert(m_longitude.end(), part.m_longitude.begin(), part.m_longitude.end());
    m_flags.insert(m_flags.end(), part.m_flags.begin(), part.m_flags.end());
    m_texts.append(part.m_texts);
    for (const quint32 end : part.m_textEnds)
        m_textEnds.push_back(end + textOffset);
    part = CacheListFirstRows();
}

void CacheListFirstRows::shrink()
{
    m_rowids.shrink_to_fit();
    m_codes.shrink_to_fit();
    m_codeEnds.shrink_to_fit();
    m_latitude.shrink_to_fit();
    m_longitude.shrink_to_fit();
    m_flags.shrink_to_fit();
    m_texts.shrink_to_fit();
    m_textEnds.shrink_to_fit();
}

void CacheListFirstRows::dropTexts()
{
    m_textColumn = -1;
    std::string().swap(m_texts);
    std::vector<quint32>().swap(m_textEnds);
}

std::size_t CacheListFirstRows::bytes() const
{
    return m_rowids.capacity() * sizeof(qint64) + m_codes.capacity() + m_codeEnds.capacity() * sizeof(quint32)
           + (m_latitude.capacity() + m_longitude.capacity()) * sizeof(double) + m_flags.capacity()
           + m_texts.capacity() + m_textEnds.capacity() * sizeof(quint32);
}

void CacheListFirstRows::orderByRowid()
{
    if (std::is_sorted(m_rowids.begin(), m_rowids.end()))
        return;
    std::vector<quint32> order(m_rowids.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [this](quint32 a, quint32 b) { return m_rowids[a] < m_rowids[b]; });
    CacheListFirstRows sorted;
    sorted.setTextColumn(m_textColumn);
    sorted.reserve(order.size(), m_codes.size(), m_texts.size());
    const bool texts = hasTexts();
    for (const quint32 r : order) {
        const char flags = m_flags[r];
        sorted.append(m_rowids[r], code(r), m_latitude[r], m_longitude[r], (flags & kCorrected) != 0,
                      texts ? text(r) : QByteArrayView(), (flags & kUnavailable) != 0, (flags & kArchived) != 0);
    }
    *this = std::move(sorted);
}

void CacheListFirstRows::mergeByRowid(std::vector<std::unique_ptr<CacheListFirstRows>> &parts)
{
    std::size_t rows = 0, codes = 0, texts = 0;
    for (const std::unique_ptr<CacheListFirstRows> &part : parts) {
        rows += part ? part->size() : 0;
        codes += part ? part->codeBytes() : 0;
        texts += part ? part->textBytes() : 0;
    }
    CacheListFirstRows merged;
    merged.setTextColumn(m_textColumn);
    merged.reserve(rows, codes, texts);
    // The parts are few: the next row is the least of their first rows not yet taken.
    std::vector<std::pair<CacheListFirstRows *, quint32>> at;
    for (const std::unique_ptr<CacheListFirstRows> &part : parts)
        if (part && part->size() > 0)
            at.emplace_back(part.get(), 0u);
    const bool texts_ = merged.m_textColumn >= 0;
    const auto take = [&merged, texts_](CacheListFirstRows &p, quint32 r) {
        const char flags = p.m_flags[r];
        merged.append(p.m_rowids[r], p.code(r), p.m_latitude[r], p.m_longitude[r], (flags & kCorrected) != 0,
                      texts_ && p.hasTexts() ? p.text(r) : QByteArrayView(), (flags & kUnavailable) != 0,
                      (flags & kArchived) != 0);
    };
    // Row numbers lie close together in most libraries: each number's part is
    // marked at its place in the span of them, and the span walked once takes
    // every part's rows in turn, without comparing the parts' first rows.
    if (!at.empty() && at.size() < 256) {
        qint64 low = at.front().first->m_rowids.front(), high = at.front().first->m_rowids.back();
        for (const auto &[part, row] : at) {
            low = std::min(low, part->m_rowids.front());
            high = std::max(high, part->m_rowids.back());
        }
        const qint64 span = high - low + 1;
        if (span <= qint64(rows) * 4 + 4096) {
            std::vector<quint8> partAt(std::size_t(span), 0);   // the part + 1 of each row number, 0 for none
            std::size_t marked = 0;
            for (std::size_t i = 0; i < at.size(); ++i)
                for (const qint64 rowid : at[i].first->m_rowids) {
                    quint8 &mark = partAt[std::size_t(rowid - low)];
                    marked += mark == 0 ? 1 : 0;
                    mark = quint8(i + 1);
                }
            // A row number in two parts (never from the reader) is merged below.
            if (marked == rows) {
                for (const quint8 mark : partAt)
                    if (mark != 0)
                        take(*at[mark - 1u].first, at[mark - 1u].second++);
                at.clear();
            }
        }
    }
    while (!at.empty()) {
        std::size_t least = 0;
        for (std::size_t i = 1; i < at.size(); ++i)
            if (at[i].first->m_rowids[at[i].second] < at[least].first->m_rowids[at[least].second])
                least = i;
        CacheListFirstRows &p = *at[least].first;
        take(p, at[least].second);
        if (++at[least].second == p.size())
            at.erase(at.begin() + std::ptrdiff_t(least));
    }
    for (std::unique_ptr<CacheListFirstRows> &part : parts)
        part.reset();
    *this = std::move(merged);
}

void CacheListFirstRows::joinInOrder(std::vector<std::unique_ptr<CacheListFirstRows>> &parts)
{
    std::size_t rows = 0, codes = 0, texts = 0;
    for (const std::unique_ptr<CacheListFirstRows> &part : parts) {
        rows += part ? part->size() : 0;
        codes += part ? part->codeBytes() : 0;
        texts += part ? part->textBytes() : 0;
    }
    CacheListFirstRows joined;
    joined.setTextColumn(m_textColumn);
    joined.reserve(rows, codes, texts);
    for (std::unique_ptr<CacheListFirstRows> &part : parts) {
        if (part)
            joined.absorb(std::move(*part));
        part.reset();
    }
    joined.setTextColumn(m_textColumn);
    *this = std::move(joined);
}

quint32 CacheListFirstRows::seekRowid(qint64 rowid, quint32 from) const
{
    const auto it = std::lower_bound(m_rowids.begin() + std::ptrdiff_t(std::min<std::size_t>(from, m_rowids.size())),
                                     m_rowids.end(), rowid);
    return quint32(it - m_rowids.begin());
}
