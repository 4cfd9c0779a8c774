#include "core/tour/HeldKarp.h"

#include <limits>
#include <stdexcept>

#include "core/tour/TourProblem.h"

namespace {
constexpr double kNone = std::numeric_limits<double>::infinity();
}

HeldKarp::HeldKarp(const TourProblem &problem)
    : m_problem(problem), m_inner(std::max(0, problem.nodeCount() - 2))
{
    if (m_inner > kMostInner)
        throw std::length_error("too many points for the exact tour");
    if (m_inner == 0)
        return;
    const std::uint32_t sets = 1u << m_inner;
    m_best.assign(static_cast<size_t>(sets) * m_inner, kNone);
    for (int i = 0; i < m_inner; ++i)
        at(1u << i, i) = problem.cost(0, i + 1);
    for (std::uint32_t set = 1; set < sets; ++set)
        for (int last = 0; last < m_inner; ++last) {
            const double here = at(set, last);
            if (!(set >> last & 1u) || here == kNone)
                continue;
            for (int next = 0; next < m_inner; ++next) {
                if (set >> next & 1u)
                    continue;
                const double d = here + problem.cost(last + 1, next + 1);
                double &there = at(set | 1u << next, next);
                if (d < there)
                    there = d;
            }
        }
}

int HeldKarp::lastOf(std::uint32_t set) const
{
    const int end = m_problem.endNode();
    int best = -1;
    double bestLength = kNone;
    for (int last = 0; last < m_inner; ++last) {
        if (!(set >> last & 1u))
            continue;
        const double d = at(set, last) + m_problem.cost(last + 1, end);
        if (d < bestLength) {
            bestLength = d;
            best = last;
        }
    }
    return best;
}

double HeldKarp::length(std::uint32_t set) const
{
    if (m_problem.nodeCount() < 2)
        return 0;
    if (set == 0)
        return m_problem.cost(0, m_problem.endNode());
    const int last = lastOf(set);
    return at(set, last) + m_problem.cost(last + 1, m_problem.endNode());
}

std::vector<int> HeldKarp::path(std::uint32_t set) const
{
    if (m_problem.nodeCount() == 0)
        return {};
    if (m_problem.nodeCount() == 1)
        return {0};
    std::vector<int> reversed{m_problem.endNode()};
    int last = set ? lastOf(set) : -1;
    while (last >= 0) {
        reversed.push_back(last + 1);
        const std::uint32_t before = set & ~(1u << last);
        int previous = -1;
        for (int p = 0; p < m_inner && before; ++p) {
            if ((before >> p & 1u)
                && at(before, p) + m_problem.cost(p + 1, last + 1) == at(set, last)) {
                previous = p;
                break;
            }
        }
        set = before;
        last = previous;
    }
    reversed.push_back(0);
    return {reversed.rbegin(), reversed.rend()};
}
