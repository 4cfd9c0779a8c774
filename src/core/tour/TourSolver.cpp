#include "core/tour/TourSolver.h"

#include <limits>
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

} // namespace

Tour first(const TourProblem &problem)
{
    if (problem.nodeCount() == 0)
        return {};
    TourSearch search(problem, nearestNeighbour(problem));
    search.improveAll();
    return {search.path(), problem.pathCost(search.path()), problem.nodeCount() <= 3};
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
