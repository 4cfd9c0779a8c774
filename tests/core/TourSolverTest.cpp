// The tour solver: the exact answer against trying every order, the first
// answer and its improvement against the best tours known for fixed sets of
// 100 and 500 places (tests/data/tour, the length on each file's first line).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "TestFiles.h"
#include "TourFixture.h"
#include "core/tour/TourProblem.h"
#include "core/tour/TourSolver.h"

namespace {

using GeoShapes::Point;
using End = TourProblem::End;

// The shortest path by trying every order of the inner nodes.
double bruteForce(const TourProblem &problem)
{
    std::vector<int> inner;
    for (int n = 1; n < problem.endNode(); ++n)
        inner.push_back(n);
    double best = 1e300;
    do {
        std::vector<int> path{0};
        path.insert(path.end(), inner.begin(), inner.end());
        path.push_back(problem.endNode());
        best = std::min(best, problem.pathCost(path));
    } while (std::next_permutation(inner.begin(), inner.end()));
    return best;
}

// A path from the start to the end through every node once.
void expectWholePath(const TourProblem &problem, const TourSolver::Tour &tour)
{
    ASSERT_EQ(static_cast<int>(tour.path.size()), problem.nodeCount());
    EXPECT_EQ(tour.path.front(), 0);
    EXPECT_EQ(tour.path.back(), problem.endNode());
    std::vector<int> sorted = tour.path;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < problem.nodeCount(); ++i)
        EXPECT_EQ(sorted[i], i);
    EXPECT_NEAR(tour.km, problem.pathCost(tour.path), 1e-9);
}

// Places near Bonn, about a kilometre apart: a grid, a line walked out of
// order, clusters, and random ones with home far off to the side.
std::vector<Point> places(const std::string &kind, int count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<Point> points;
    for (int i = 0; i < count; ++i) {
        if (kind == "grid")
            points.push_back({50.70 + (i / 3) * 0.01, 7.10 + (i % 3) * 0.014});
        else if (kind == "line")
            points.push_back({50.70, 7.10 + ((i * 5) % count) * 0.01});
        else if (kind == "clusters")
            points.push_back({50.70 + (i % 3) * 0.1 + unit(random) * 0.005,
                              7.10 + (i % 2) * 0.15 + unit(random) * 0.005});
        else
            points.push_back({50.70 + unit(random) * 0.05, 7.10 + unit(random) * 0.08});
    }
    if (kind == "home" && count > 0)
        points[0] = {50.60, 7.30};
    return points;
}

TEST(TourSolver, ExactIsTheShortestOfEveryOrder)
{
    for (const std::string kind : {"grid", "line", "clusters", "random", "home"})
        for (int n = 1; n <= 9; ++n)
            for (End end : {End::Start, End::Last, End::Free})
                for (unsigned seed : {1u, 2u}) {
                    SCOPED_TRACE(kind + " n=" + std::to_string(n) + " end=" + std::to_string(int(end))
                                 + " seed=" + std::to_string(seed));
                    const TourProblem problem(places(kind, n, seed), end, seed == 2 ? 1.3 : 1.0);
                    const TourSolver::Tour tour = TourSolver::exact(problem);
                    expectWholePath(problem, tour);
                    EXPECT_TRUE(tour.exact);
                    EXPECT_NEAR(tour.km, bruteForce(problem), 1e-9);
                    // The heuristic's first answer is a whole path too, never shorter than the best.
                    const TourSolver::Tour quick = TourSolver::first(problem);
                    expectWholePath(problem, quick);
                    EXPECT_GE(quick.km, tour.km - 1e-9);
                }
}

TEST(TourSolver, EndsAndDetourAsAsked)
{
    // Four places on a line east of the start, the farthest listed second.
    const std::vector<Point> line{{50.7, 7.10}, {50.7, 7.13}, {50.7, 7.11}, {50.7, 7.12}};
    const double step = GeoShapes::distanceKm(line[0], line[2]);
    const TourProblem round(line, End::Start), free(line, End::Free), last(line, End::Last);
    const TourProblem roundDetour(line, End::Start, 1.5);
    EXPECT_NEAR(TourSolver::exact(round).km, 6 * step, 1e-6);
    EXPECT_NEAR(TourSolver::exact(free).km, 3 * step, 1e-6);
    EXPECT_NEAR(TourSolver::exact(roundDetour).km, 9 * step, 1e-6);
    // A round trip along a line is as long either way round.
    const std::vector<int> roundOrder = TourSolver::order(round, TourSolver::exact(round).path);
    EXPECT_TRUE(roundOrder == (std::vector<int>{0, 2, 3, 1}) || roundOrder == (std::vector<int>{0, 1, 3, 2}));
    EXPECT_EQ(TourSolver::order(free, TourSolver::exact(free).path), (std::vector<int>{0, 2, 3, 1}));
    // Ending at the last place listed (7.12) goes out to 7.13 first.
    EXPECT_EQ(TourSolver::order(last, TourSolver::exact(last).path), (std::vector<int>{0, 2, 1, 3}));
    // Nothing, or the start alone, is a tour of no length.
    EXPECT_EQ(TourSolver::solve(TourProblem({}, End::Start), {}).path.size(), 0u);
    EXPECT_EQ(TourSolver::order(TourProblem({line[0]}, End::Start),
                                TourSolver::solve(TourProblem({line[0]}, End::Start), {}).path),
              std::vector<int>{0});
}

TEST(TourSolver, NearTheBestKnownTour)
{
    struct Case {
        const char *file;
        int count;
        long kicks;
        double within, firstWithin;
    };
    for (const Case &c : {Case{"uniform-100.txt", 100, 20000, 0.01, 0.05}, Case{"clustered-100.txt", 100, 20000, 0.01, 0.05},
                          Case{"uniform-500.txt", 500, 5000, 0.05, 0.05}, Case{"clustered-500.txt", 500, 5000, 0.05, 0.05},
                          Case{"uniform-2000.txt", 2000, 0, 0.05, 0.05}, Case{"clustered-2000.txt", 2000, 0, 0.05, 0.05}}) {
        SCOPED_TRACE(c.file);
        const TourFixture f = TourFixture::read(testDataPath(QString("tour/") + c.file));
        ASSERT_EQ(static_cast<int>(f.points.size()), c.count);
        const TourProblem problem(f.points, End::Start);
        const TourSolver::Tour quick = TourSolver::first(problem);
        expectWholePath(problem, quick);
        EXPECT_LE(quick.km, f.bestKm * (1 + c.firstWithin));
        // The first answer is the same every time.
        EXPECT_EQ(TourSolver::first(problem).path, quick.path);
        if (c.kicks == 0)
            continue;
        int heard = 0;
        const TourSolver::Tour better = TourSolver::improve(problem, quick, {c.kicks, {}}, 7,
                                                            [&](const TourSolver::Tour &) { ++heard; });
        expectWholePath(problem, better);
        EXPECT_LE(better.km, f.bestKm * (1 + c.within));
        EXPECT_GE(better.km, f.bestKm - 1e-6);   // else the stored best (to a millimetre) is not the best known
        EXPECT_GT(heard, 0);
        // The same seed gives the same tour.
        EXPECT_EQ(TourSolver::improve(problem, quick, {c.kicks, {}}, 7).path, better.path);
    }
}

TEST(TourSolver, StopsWhenTold)
{
    const TourFixture f = TourFixture::read(testDataPath("tour/uniform-500.txt"));
    const TourProblem problem(f.points, End::Free);
    const TourSolver::Tour quick = TourSolver::first(problem);
    std::atomic_bool flag{true};
    int asked = 0;
    auto now = std::chrono::steady_clock::time_point{};
    const TourSolver::Clock clock = [&] { ++asked; return now; };
    // Set at the start: no kick is tried, the answer is the first one's local search.
    const std::vector<int> unkicked = TourSolver::improve(problem, quick, {0, {}}, 1).path;
    EXPECT_EQ(TourSolver::improve(problem, quick, {-1, TourSolver::stopAfter(1e9, &flag, clock)}, 1).path,
              unkicked);
    // A clock past the deadline stops it too; before it, kicks are tried.
    flag = false;
    const auto stop = TourSolver::stopAfter(1000, &flag, clock);
    now += std::chrono::seconds(2);
    EXPECT_EQ(TourSolver::improve(problem, quick, {-1, stop}, 1).path, unkicked);
    EXPECT_GT(asked, 1);
    EXPECT_NE(TourSolver::improve(problem, quick, {200, TourSolver::stopAfter(1000, &flag, clock)}, 1).path, unkicked);
}

} // namespace
