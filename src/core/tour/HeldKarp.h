#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TourProblem;

// The shortest path from a TourProblem's start through every set of its
// inner nodes to its end, by dynamic programming over the sets (Held and
// Karp): exact, for a few inner nodes only (time and memory grow as 2^n).
class HeldKarp {
public:
    // The most inner nodes it takes.
    static constexpr int kMostInner = 13;

    explicit HeldKarp(const TourProblem &problem);

    int innerCount() const { return m_inner; }
    // Inner node i (0-based) is node i+1; a set is a bit mask of them.
    double length(std::uint32_t set) const;
    std::vector<int> path(std::uint32_t set) const;

private:
    double &at(std::uint32_t set, int last) { return m_best[static_cast<std::size_t>(set) * m_inner + last]; }
    double at(std::uint32_t set, int last) const { return m_best[static_cast<std::size_t>(set) * m_inner + last]; }
    int lastOf(std::uint32_t set) const;

    const TourProblem &m_problem;
    int m_inner = 0;
    std::vector<double> m_best;   // set by last inner node: the shortest path from the start
};
