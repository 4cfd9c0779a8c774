#include "core/tour/DayPlan.h"

#include <algorithm>
#include <limits>

#include "core/tour/HeldKarp.h"
#include "core/tour/TourProblem.h"

namespace DayPlan {

double defaultMinutes(double difficulty, double terrain)
{
    return 5.0 * (std::clamp(difficulty, 1.0, 5.0) + std::clamp(terrain, 1.0, 5.0));
}

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

double stay(const TourProblem &problem, const Request &request, int node)
{
    const int p = problem.pointOf(node);
    if (p < 0 || (node != 0 && p == 0) || p >= static_cast<int>(request.minutes.size()))
        return 0;
    return request.minutes[p];
}

bool pinned(const TourProblem &problem, const Request &request, int node)
{
    const int p = problem.pointOf(node);
    return p >= 0 && p < static_cast<int>(request.pinned.size()) && request.pinned[p];
}

double walk(const Request &request, double km)
{
    return request.kmh > 0 ? km / request.kmh * 60.0 : kInfinity;
}

// The day's minutes of a path.
double minutesOf(const TourProblem &problem, const Request &request, const std::vector<int> &path)
{
    double m = walk(request, problem.pathCost(path));
    for (int node : path)
        m += stay(problem, request, node);
    return m;
}

// What taking a node into a path adds at its best place, and that place (insert after path[at]).
std::pair<double, int> cheapestPlace(const TourProblem &problem, const Request &request,
                                     const std::vector<int> &path, int node)
{
    double best = kInfinity;
    int at = 0;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const double d = problem.cost(path[i], node) + problem.cost(node, path[i + 1])
            - problem.cost(path[i], path[i + 1]);
        if (d < best) {
            best = d;
            at = static_cast<int>(i);
        }
    }
    return {walk(request, best) + stay(problem, request, node), at};
}

// The path through some of the problem's nodes made shorter by local search
// on a problem of those nodes alone.
std::vector<int> shortened(const TourProblem &problem, const std::vector<int> &path,
                           const TourSolver::Budget &budget, unsigned seed)
{
    if (path.size() < 5)
        return path;
    std::vector<GeoShapes::Point> points;
    const bool copyEnd = problem.end() == TourProblem::End::Last;
    for (size_t i = 0; i + 1 < path.size(); ++i)
        points.push_back(problem.points()[problem.pointOf(path[i])]);
    if (copyEnd)
        points.push_back(problem.points()[problem.pointOf(path.back())]);
    const TourProblem part(points, problem.end(), problem.detour());
    const TourSolver::Tour tour = TourSolver::solve(part, budget, seed);
    std::vector<int> result;
    for (int node : tour.path)
        result.push_back(node < static_cast<int>(path.size()) - 1 ? path[node] : path.back());
    return result;
}

void fill(const TourProblem &problem, const Request &request, std::vector<int> &path, std::vector<char> &in)
{
    const double limit = request.hours * 60.0;
    double used = minutesOf(problem, request, path);
    for (;;) {
        double best = kInfinity;
        int bestNode = -1, bestAt = 0;
        for (int node = 1; node < problem.endNode(); ++node) {
            if (in[node])
                continue;
            const auto [adds, at] = cheapestPlace(problem, request, path, node);
            if (adds < best) {
                best = adds;
                bestNode = node;
                bestAt = at;
            }
        }
        if (bestNode < 0 || used + best > limit + 1e-9)
            return;
        path.insert(path.begin() + bestAt + 1, bestNode);
        in[bestNode] = 1;
        used += best;
    }
}

} // namespace

std::vector<int> greedy(const TourProblem &problem, const Request &request, const TourSolver::Budget &budget,
                        unsigned seed)
{
    const TourSolver::Tour whole = TourSolver::first(problem);
    if (minutesOf(problem, request, whole.path) <= request.hours * 60.0 + 1e-9)
        return TourSolver::improve(problem, whole, budget, seed).path;
    std::vector<char> in(problem.nodeCount(), 0);
    std::vector<int> path{0};
    for (int node = 1; node < problem.endNode(); ++node)
        if (pinned(problem, request, node)) {
            path.push_back(node);
            in[node] = 1;
        }
    path.push_back(problem.endNode());
    path = shortened(problem, path, budget, seed);
    for (int round = 0; round < 3; ++round) {
        const size_t before = path.size();
        fill(problem, request, path, in);
        path = shortened(problem, path, budget, seed);
        if (path.size() == before)
            break;
    }
    return path;
}

namespace {

// The most nodes that fit, each set of them in its shortest order.
std::vector<int> exactChoice(const TourProblem &problem, const Request &request)
{
    const HeldKarp table(problem);
    const int inner = table.innerCount();
    std::uint32_t must = 0;
    for (int i = 0; i < inner; ++i)
        if (pinned(problem, request, i + 1))
            must |= 1u << i;
    const double limit = request.hours * 60.0, fixed = stay(problem, request, 0)
        + stay(problem, request, problem.endNode());
    std::uint32_t best = must;
    double bestMinutes = kInfinity;
    int bestCount = -1;
    for (std::uint32_t set = 0; set < (1u << inner); ++set) {
        if ((set & must) != must)
            continue;
        double m = walk(request, table.length(set)) + fixed;
        for (int i = 0; i < inner; ++i)
            if (set >> i & 1u)
                m += stay(problem, request, i + 1);
        const int count = __builtin_popcount(set);
        if (m <= limit + 1e-9 && (count > bestCount || (count == bestCount && m < bestMinutes))) {
            best = set;
            bestCount = count;
            bestMinutes = m;
        }
    }
    return table.path(best);
}

} // namespace

Plan timed(const TourProblem &problem, const Request &request, const std::vector<int> &path)
{
    Plan plan;
    double clock = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        if (i > 0) {
            const double km = problem.cost(path[i - 1], path[i]);
            plan.km += km;
            plan.walkMinutes += walk(request, km);
            clock += walk(request, km);
        }
        const int p = problem.pointOf(path[i]);
        if (p >= 0 && !(i > 0 && p == 0)) {
            plan.order.push_back(p);
            plan.arrivals.push_back(clock);
        }
        clock += stay(problem, request, path[i]);
        plan.stayMinutes += stay(problem, request, path[i]);
    }
    plan.finishMinutes = clock;
    return plan;
}

Plan plan(const TourProblem &problem, const Request &request, const TourSolver::Budget &budget, unsigned seed)
{
    if (problem.nodeCount() == 0)
        return {};
    const bool small = problem.nodeCount() - 2 <= HeldKarp::kMostInner;
    std::vector<int> path = small ? exactChoice(problem, request) : greedy(problem, request, budget, seed);
    // A round trip is as long either way round: it sets off to the nearer of its ends.
    if (problem.end() == TourProblem::End::Start && path.size() > 3
        && problem.cost(0, path[1]) > problem.cost(0, path[path.size() - 2]))
        std::reverse(path.begin() + 1, path.end() - 1);
    Plan result = timed(problem, request, path);
    result.exact = small;
    std::vector<char> in(problem.nodeCount(), 0);
    for (int node : path)
        in[node] = 1;
    for (int node = 1; node < problem.endNode(); ++node)
        if (!in[node])
            result.leftOut.push_back({problem.pointOf(node), cheapestPlace(problem, request, path, node).first});
    std::sort(result.leftOut.begin(), result.leftOut.end(),
              [](const Plan::Out &a, const Plan::Out &b) { return a.needsMinutes < b.needsMinutes; });
    result.pinnedTooLong = result.finishMinutes > request.hours * 60.0 + 1e-9;
    return result;
}

} // namespace DayPlan
