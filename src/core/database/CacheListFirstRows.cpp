#include "core/database/CacheListFirstRows.h"

#include "core/database/CacheListStore.h"

#include <algorithm>
#include <limits>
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

void CacheListFirstRows::appendMerged(const std::vector<std::unique_ptr<CacheListFirstRows>> &parts, qint64 from,
                                      qint64 to)
{
    // Each part's rows of these numbers: from `at` to before `end`.
    struct Run {
        const CacheListFirstRows *part;
        quint32 at, end;
    };
    std::vector<Run> runs;
    std::size_t rows = 0, codes = 0, texts = 0;
    for (const std::unique_ptr<CacheListFirstRows> &part : parts) {
        if (!part)
            continue;
        const auto &ids = part->m_rowids;
        const auto at = quint32(std::lower_bound(ids.begin(), ids.end(), from) - ids.begin());
        const auto end = quint32(std::upper_bound(ids.begin() + at, ids.end(), to) - ids.begin());
        if (at == end)
            continue;
        runs.push_back({part.get(), at, end});
        rows += end - at;
        const auto bytesOf = [at, end](const std::vector<quint32> &ends) {
            return ends.empty() ? 0 : std::size_t(ends[end - 1] - (at == 0 ? 0 : ends[at - 1]));
        };
        codes += bytesOf(part->m_codeEnds);
        texts += part->hasTexts() ? bytesOf(part->m_textEnds) : 0;
    }
    reserve(size() + rows, codeBytes() + codes, textBytes() + texts);
    const bool texts_ = m_textColumn >= 0;
    const auto take = [this, texts_](const CacheListFirstRows &p, quint32 r) {
        const char flags = p.m_flags[r];
        append(p.m_rowids[r], p.code(r), p.m_latitude[r], p.m_longitude[r], (flags & kCorrected) != 0,
               texts_ && p.hasTexts() ? p.text(r) : QByteArrayView(), (flags & kUnavailable) != 0,
               (flags & kArchived) != 0);
    };
    // Row numbers lie close together in most libraries: each number's part is
    // marked at its place in the span of them, and the span walked once takes
    // every part's rows in turn, without comparing the parts' first rows.
    if (!runs.empty() && runs.size() < 256) {
        qint64 low = std::numeric_limits<qint64>::max(), high = std::numeric_limits<qint64>::min();
        for (const Run &run : runs) {
            low = std::min(low, run.part->m_rowids[run.at]);
            high = std::max(high, run.part->m_rowids[run.end - 1]);
        }
        const quint64 span = quint64(high) - quint64(low) + 1;
        if (span <= quint64(rows) * 4 + 4096) {
            std::vector<quint8> partAt(std::size_t(span), 0);   // the run + 1 of each row number, 0 for none
            std::size_t marked = 0;
            for (std::size_t i = 0; i < runs.size(); ++i)
                for (quint32 r = runs[i].at; r < runs[i].end; ++r) {
                    quint8 &mark = partAt[std::size_t(quint64(runs[i].part->m_rowids[r]) - quint64(low))];
                    marked += mark == 0 ? 1 : 0;
                    mark = quint8(i + 1);
                }
            // A row number in two parts (never from the reader) is merged below.
            if (marked == rows) {
                for (const quint8 mark : partAt)
                    if (mark != 0) {
                        Run &run = runs[mark - 1u];
                        take(*run.part, run.at++);
                    }
                return;
            }
        }
    }
    // The parts are few: the next row is the least of their first rows not yet taken.
    while (!runs.empty()) {
        std::size_t least = 0;
        for (std::size_t i = 1; i < runs.size(); ++i)
            if (runs[i].part->m_rowids[runs[i].at] < runs[least].part->m_rowids[runs[least].at])
                least = i;
        Run &run = runs[least];
        take(*run.part, run.at);
        if (++run.at == run.end)
            runs.erase(runs.begin() + std::ptrdiff_t(least));
    }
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
    *this = std::move(joined);
}

quint32 CacheListFirstRows::seekRowid(qint64 rowid, quint32 from) const
{
    const auto it = std::lower_bound(m_rowids.begin() + std::ptrdiff_t(std::min<std::size_t>(from, m_rowids.size())),
                                     m_rowids.end(), rowid);
    return quint32(it - m_rowids.begin());
}
