/*
 * Answers a search text from a list's held rows, without the database. matchHeldRows hands the
 * text to the rows' store, optionally limited to given rows. searchHeldRows first reuses a kept
 * answer for the same text. Otherwise it narrows the match to the rows of the longest earlier text
 * that the new text contains. Answers are kept as bitsets in held.answers, the one used last at
 * the back, and the oldest is dropped once kKeptAnswers are held.
 */
#include "workspace/CacheListSearch.h"

#include <algorithm>

std::vector<quint32> matchHeldRows(const HeldCacheRows &held, const QString &text, const std::vector<quint32> *within)
{
    if (!held.cells.store)
        return {};
    return held.cells.store->match(text, within);
}

namespace {

// Answers kept beside the last one: at a million rows, 125 KB each.
constexpr std::size_t kKeptAnswers = 16;

// Each row index sets one bit, so the vector holds ceil(count / 64) words: a count of 100 gives
// (100 + 63) / 64 = 2 words, and row 70 sets bit 6 of word 1. Every row must be below count.
std::vector<quint64> asBits(const std::vector<quint32> &rows, quint32 count)
{
    std::vector<quint64> bits((std::size_t(count) + 63) / 64);
    for (const quint32 r : rows)
        bits[r / 64] |= quint64(1) << (r % 64);
    return bits;
}

std::vector<quint32> asRows(const std::vector<quint64> &bits)
{
    std::vector<quint32> rows;
    for (std::size_t w = 0; w < bits.size(); ++w)
        for (quint64 word = bits[w]; word; word &= word - 1)
            rows.push_back(quint32(w * 64 + std::size_t(__builtin_ctzll(word))));
    return rows;
}

} // namespace

std::vector<quint32> searchHeldRows(HeldCacheRows &held, const QString &text)
{
    if (!held.cells.store)
        return {};
    auto &answers = held.answers;
    for (auto it = answers.begin(); it != answers.end(); ++it) {
        if (it->text != text)
            continue;
        // Rotating the hit to the back marks it as used last, so it is the last to be erased.
        std::rotate(it, it + 1, answers.end());
        return asRows(answers.back().rows);
    }
    // A longer text selects among the rows a shorter one did.
    const std::vector<quint32> *within = nullptr;
    std::vector<quint32> kept;
    int narrowest = -1;
    // The last answer (search, result) qualifies when the new text contains it: every row matching
    // "abc" also matches "ab".
    if (text.contains(held.search)) {
        within = &held.result;
        narrowest = int(held.search.size());
    }
    const HeldCacheRows::Answer *best = nullptr;
    for (const HeldCacheRows::Answer &a : answers)
        if (int(a.text.size()) > narrowest && text.contains(a.text)) {
            best = &a;
            narrowest = int(a.text.size());
        }
    if (best) {
        kept = asRows(best->rows);
        within = &kept;
    }
    std::vector<quint32> result = matchHeldRows(held, text, within);
    // The front answer goes before the new one is pushed, so the count never passes kKeptAnswers.
    if (answers.size() >= kKeptAnswers)
        answers.erase(answers.begin());
    answers.push_back({text, asBits(result, held.cells.store->size())});
    return result;
}
