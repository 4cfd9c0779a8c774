#include "core/database/CacheListFirstRows.h"

#include "core/database/CacheListStore.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <thread>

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
    if (mergeByPlaces(parts, merged, rows)) {
        *this = std::move(merged);
        return;
    }
    merged.reserve(rows, codes, texts);
    // The parts are few: the next row is the least of their first rows not yet taken.
    std::vector<std::pair<CacheListFirstRows *, quint32>> at;
    for (const std::unique_ptr<CacheListFirstRows> &part : parts)
        if (part && part->size() > 0)
            at.emplace_back(part.get(), 0u);
    const bool texts_ = merged.m_textColumn >= 0;
    while (!at.empty()) {
        std::size_t least = 0;
        for (std::size_t i = 1; i < at.size(); ++i)
            if (at[i].first->m_rowids[at[i].second] < at[least].first->m_rowids[at[least].second])
                least = i;
        CacheListFirstRows &p = *at[least].first;
        const quint32 r = at[least].second;
        const char flags = p.m_flags[r];
        merged.append(p.m_rowids[r], p.code(r), p.m_latitude[r], p.m_longitude[r], (flags & kCorrected) != 0,
                      texts_ && p.hasTexts() ? p.text(r) : QByteArrayView(), (flags & kUnavailable) != 0,
                      (flags & kArchived) != 0);
        if (++at[least].second == p.size())
            at.erase(at.begin() + std::ptrdiff_t(least));
    }
    for (std::unique_ptr<CacheListFirstRows> &part : parts)
        part.reset();
    *this = std::move(merged);
}

bool CacheListFirstRows::mergeByPlaces(std::vector<std::unique_ptr<CacheListFirstRows>> &parts,
                                       CacheListFirstRows &merged, std::size_t rows)
{
    // The numbers the rows span, each part's rows being in their order.
    qint64 low = 0, high = -1;
    std::vector<CacheListFirstRows *> given;
    for (const std::unique_ptr<CacheListFirstRows> &part : parts) {
        if (!part || part->size() == 0)
            continue;
        if (given.empty() || part->m_rowids.front() < low)
            low = part->m_rowids.front();
        if (given.empty() || part->m_rowids.back() > high)
            high = part->m_rowids.back();
        given.push_back(part.get());
    }
    // Rows numbered closely enough (a library with few rows deleted): each
    // row's place is the count of rows of lower numbers, and every part's
    // rows are put in their places at once, each part on a thread.
    if (given.size() < 2 || rows == 0 || high - low >= qint64(rows) * 4 || rows >= std::size_t(1u << 31))
        return false;
    const std::size_t span = std::size_t(high - low) + 1;
    std::vector<quint32> place(span + 1, 0);
    for (const CacheListFirstRows *p : given)
        for (const qint64 rowid : p->m_rowids)
            place[std::size_t(rowid - low) + 1] = 1;
    std::partial_sum(place.begin(), place.end(), place.begin());
    if (place.back() != rows)
        return false;   // a row number twice: merged one by one as always
    const bool texts = merged.m_textColumn >= 0;
    merged.m_rowids.resize(rows);
    merged.m_codeEnds.resize(rows);
    merged.m_latitude.resize(rows);
    merged.m_longitude.resize(rows);
    merged.m_flags.resize(rows);
    if (texts)
        merged.m_textEnds.resize(rows);
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(std::min<std::size_t>(given.size(), 8)));
    const auto inParallel = [&](const auto &work) {
        std::vector<std::thread> helpers;
        for (unsigned t = 1; t < threads; ++t)
            helpers.emplace_back([&, t] {
                for (std::size_t i = t; i < given.size(); i += threads)
                    work(*given[i]);
            });
        for (std::size_t i = 0; i < given.size(); i += threads)
            work(*given[i]);
        for (std::thread &h : helpers)
            h.join();
    };
    // Each row's fixed cells in its place, and the lengths of its code and text.
    inParallel([&](const CacheListFirstRows &p) {
        const bool partTexts = texts && p.hasTexts();
        for (quint32 r = 0; r < p.size(); ++r) {
            const std::size_t at = place[std::size_t(p.m_rowids[r] - low)];
            merged.m_rowids[at] = p.m_rowids[r];
            merged.m_latitude[at] = p.m_latitude[r];
            merged.m_longitude[at] = p.m_longitude[r];
            merged.m_flags[at] = p.m_flags[r];
            merged.m_codeEnds[at] = quint32(p.code(r).size());
            if (texts)
                merged.m_textEnds[at] = partTexts ? quint32(p.text(r).size()) : 0;
        }
    });
    std::partial_sum(merged.m_codeEnds.begin(), merged.m_codeEnds.end(), merged.m_codeEnds.begin());
    merged.m_codes.resize(merged.m_codeEnds.back());
    if (texts) {
        std::partial_sum(merged.m_textEnds.begin(), merged.m_textEnds.end(), merged.m_textEnds.begin());
        merged.m_texts.resize(merged.m_textEnds.back());
    }
    // Then the bytes of each.
    inParallel([&](const CacheListFirstRows &p) {
        const bool partTexts = texts && p.hasTexts();
        for (quint32 r = 0; r < p.size(); ++r) {
            const std::size_t at = place[std::size_t(p.m_rowids[r] - low)];
            const QByteArrayView code = p.code(r);
            if (!code.isEmpty())
                std::memcpy(merged.m_codes.data() + (at == 0 ? 0 : merged.m_codeEnds[at - 1]), code.data(), std::size_t(code.size()));
            if (partTexts) {
                const QByteArrayView text = p.text(r);
                if (!text.isEmpty())
                    std::memcpy(merged.m_texts.data() + (at == 0 ? 0 : merged.m_textEnds[at - 1]), text.data(),
                                std::size_t(text.size()));
            }
        }
    });
    for (std::unique_ptr<CacheListFirstRows> &part : parts)
        part.reset();
    return true;
}

quint32 CacheListFirstRows::seekRowid(qint64 rowid, quint32 from) const
{
    const auto it = std::lower_bound(m_rowids.begin() + std::ptrdiff_t(std::min<std::size_t>(from, m_rowids.size())),
                                     m_rowids.end(), rowid);
    return quint32(it - m_rowids.begin());
}
