#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "core/platform/CaseBlind.h"

// A small map that keeps its entries in the order their keys were first set.
// Setting a key that is present replaces its value in place; keys are read by
// position (from 0) in that order. Text keys are compared ignoring case.
template <typename K, typename V>
class Dictionary {
public:
    int count() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }

    // Key and value of the entry at a position; position must be in 0..count()-1.
    const K &key(int position) const { return m_entries[std::size_t(position)].first; }
    const V &valueAt(int position) const { return m_entries[std::size_t(position)].second; }

    bool hasKey(const K &k) const { return indexOf(k) >= 0; }
    // Position of the key, -1 when missing.
    int indexOf(const K &k) const
    {
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            if (same(m_entries[i].first, k))
                return int(i);
        return -1;
    }
    // The value of the key, or the fallback when it is missing.
    V value(const K &k, const V &fallback = V()) const
    {
        const int i = indexOf(k);
        return i >= 0 ? m_entries[std::size_t(i)].second : fallback;
    }
    void setValue(const K &k, const V &v)
    {
        const int i = indexOf(k);
        if (i >= 0)
            m_entries[std::size_t(i)].second = v;
        else
            m_entries.emplace_back(k, v);
    }
    bool remove(const K &k)
    {
        const int i = indexOf(k);
        if (i < 0)
            return false;
        m_entries.erase(m_entries.begin() + i);
        return true;
    }
    void clear() { m_entries.clear(); }

    using const_iterator = typename std::vector<std::pair<K, V>>::const_iterator;
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

private:
    static bool same(const QString &a, const QString &b) { return CaseBlind::equal(a, b); }
    template <typename T>
    static bool same(const T &a, const T &b) { return a == b; }

    std::vector<std::pair<K, V>> m_entries;
};
