#include "core/tour/TourSolver.h"

#include <algorithm>
#include <array>
#include <limits>
#include <tuple>
#include <random>

#include "core/tour/HeldKarp.h"
#include "core/tour/TourProblem.h"
#include "core/tour/TourSearch.h"

namespace TourSolver {

std::function<bool()> stopAfter(double ms, const std::atomic_bool *flag, Clock clock)
{
    if (!clock)
        clock = [] { return std::chrono::steady_clock::now(); };
    const auto until = clock() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                     std::chrono::duration<double, std::milli>(ms));
    return [=] { return (flag && flag->load()) || clock() >= until; };
}

Tour exact(const TourProblem &problem)
{
    const HeldKarp table(problem);
    const std::uint32_t all = table.innerCount() ? (1u << table.innerCount()) - 1 : 0;
    Tour tour;
    tour.path = table.path(all);
    tour.km = problem.pathCost(tour.path);
    tour.exact = true;
    return tour;
}

namespace {

std::vector<int> nearestNeighbour(const TourProblem &problem)
{
    const int n = problem.nodeCount(), end = problem.endNode();
    std::vector<char> used(n, 0);
    std::vector<int> path{0};
    used[0] = used[end] = 1;
    for (int step = 2; step < n; ++step) {
        const int here = path.back();
        int best = -1;
        double bestKm = std::numeric_limits<double>::infinity();
        for (int c = 1; c < end; ++c)
            if (!used[c] && problem.cost(here, c) < bestKm) {
                bestKm = problem.cost(here, c);
                best = c;
            }
        used[best] = 1;
        path.push_back(best);
    }
    path.push_back(end);
    return path;
}

// Fragments of path made by taking the shortest edges first among each
// node's nearest neighbours, as long as no node gets a third edge (the start
// and the end a second) and no circle closes.
class GreedyEdges {
public:
    explicit GreedyEdges(const TourProblem &problem)
        : m_problem(problem), m_end(problem.endNode()), m_free(problem.end() == TourProblem::End::Free),
          m_edges(problem.nodeCount(), {-1, -1}), m_set(problem.nodeCount())
    {
        for (int v = 0; v < problem.nodeCount(); ++v)
            m_set[v] = v;
    }

    std::vector<int> path()
    {
        linkShortest();
        joinFragments();
        std::vector<int> path{0};
        for (int prev = -1, v = 0; v != m_end;) {
            const int next = m_edges[v][0] != prev ? m_edges[v][0] : m_edges[v][1];
            prev = v;
            v = next;
            path.push_back(v);
        }
        return path;
    }

private:
    int degree(int v) const { return (m_edges[v][0] >= 0) + (m_edges[v][1] >= 0); }
    int most(int v) const { return v == 0 || v == m_end ? 1 : 2; }
    int root(int v)
    {
        while (m_set[v] != v)
            v = m_set[v] = m_set[m_set[v]];
        return v;
    }
    void link(int a, int b)
    {
        m_edges[a][m_edges[a][0] >= 0] = b;
        m_edges[b][m_edges[b][0] >= 0] = a;
        m_set[root(a)] = root(b);
    }
    // The far end of the fragment that has `v` at one end.
    int otherEnd(int v) const
    {
        for (int prev = -1;;) {
            int next = -1;
            for (int w : m_edges[v])
                if (w >= 0 && w != prev)
                    next = w;
            if (next < 0)
                return v;
            prev = v;
            v = next;
        }
    }

    void linkShortest()
    {
        std::vector<std::tuple<double, int, int>> edges;
        for (int a = 0; a < m_problem.nodeCount(); ++a)
            for (int b : m_problem.neighbours(a))
                if (a < b && !(m_free && (a == m_end || b == m_end)))
                    edges.emplace_back(m_problem.cost(a, b), a, b);
        std::sort(edges.begin(), edges.end());
        for (const auto &[km, a, b] : edges)
            tryLink(a, b);
    }

    // The loose ends of the fragments joined the same way, shortest first,
    // among all pairs of them; the end's fragment last.
    void joinFragments()
    {
        std::vector<int> ends;
        for (int v = 0; v < m_end; ++v)
            if (degree(v) < most(v))
                ends.push_back(v);
        if (!m_free && degree(m_end) < most(m_end))
            ends.push_back(m_end);
        std::vector<std::tuple<double, int, int>> pairs;
        pairs.reserve(ends.size() * (ends.size() - 1) / 2);
        for (size_t i = 0; i < ends.size(); ++i)
            for (size_t j = i + 1; j < ends.size(); ++j)
                if (root(ends[i]) != root(ends[j]))
                    pairs.emplace_back(m_problem.cost(ends[i], ends[j]), ends[i], ends[j]);
        std::sort(pairs.begin(), pairs.end());
        for (const auto &[km, a, b] : pairs)
            tryLink(a, b);
        link(otherEnd(0), otherEnd(m_end));
    }

    // Links a and b when each has room for an edge and no circle closes, nor the path from the start to the end.
    bool tryLink(int a, int b)
    {
        if (degree(a) >= most(a) || degree(b) >= most(b))
            return false;
        const int ra = root(a), rb = root(b), rs = root(0), re = root(m_end);
        if (ra == rb || (ra == rs && rb == re) || (ra == re && rb == rs))
            return false;
        link(a, b);
        return true;
    }

    const TourProblem &m_problem;
    const int m_end;
    const bool m_free;
    std::vector<std::array<int, 2>> m_edges;
    std::vector<int> m_set;
};

// The kicks of the first answer: a few a place, fewer for many places.
long firstKicks(int nodes)
{
    return std::min(nodes / 5, 200);
}

constexpr unsigned kFirstSeed = 12345;

} // namespace

Tour first(const TourProblem &problem)
{
    if (problem.nodeCount() == 0)
        return {};
    // Two starts, each made as short as local search makes it; the shorter is kicked a few times.
    TourSearch nearest(problem, nearestNeighbour(problem));
    nearest.improveAll();
    TourSearch greedy(problem, GreedyEdges(problem).path());
    greedy.improveAll();
    const std::vector<int> &path = nearest.length() <= greedy.length() ? nearest.path() : greedy.path();
    const Tour tour{path, problem.pathCost(path), problem.nodeCount() <= 3};
    return improve(problem, tour, {firstKicks(problem.nodeCount()), {}}, kFirstSeed);
}

Tour improve(const TourProblem &problem, const Tour &from, const Budget &budget, unsigned seed,
             const std::function<void(const Tour &)> &better)
{
    if (from.exact || problem.nodeCount() < 5)
        return from;
    std::mt19937 random(seed);
    TourSearch search(problem, from.path);
    search.improveAll();
    std::vector<int> best = search.path();
    double bestKm = search.length();
    if (bestKm < from.km - 1e-9 && better)
        better({best, problem.pathCost(best), false});
    const long kicks = budget.iterations < 0 && !budget.stop ? 20L * problem.nodeCount() : budget.iterations;
    for (long i = 0; kicks < 0 || i < kicks; ++i) {
        if (budget.stop && budget.stop())
            break;
        if (!search.kick(random))
            break;
        search.improve();
        if (search.length() < bestKm - 1e-9) {
            best = search.path();
            bestKm = search.length();
            if (better)
                better({best, problem.pathCost(best), false});
        } else if (search.length() > bestKm + 1e-9) {
            search.setPath(best, bestKm);
        } else {
            best = search.path();
        }
    }
    const double km = problem.pathCost(best);
    return km < from.km ? Tour{best, km, false} : from;
}

Tour solve(const TourProblem &problem, const Budget &budget, unsigned seed)
{
    if (problem.nodeCount() - 2 <= kMostExact)
        return exact(problem);
    return improve(problem, first(problem), budget, seed);
}

std::vector<int> order(const TourProblem &problem, const std::vector<int> &path)
{
    std::vector<int> points;
    for (int node : path) {
        const int p = problem.pointOf(node);
        if (p >= 0 && !(node != 0 && p == 0))
            points.push_back(p);
    }
    return points;
}

} // namespace TourSolver
