// Times the judging of a sheet's candidates against an area whose polygon has
// many corners, as a sheet carried by a file may have:
//   saw    a saw-tooth ring whose every edge spans the ring's whole height
//          (each edge meets every latitude the ring has);
//   round  a round ring of as many corners, each edge a few metres long.
// The area is taken into the rules as the Solver window and the command line
// take it, then the candidates (spread over the ring's box) are judged.
//
//   bench_solver_area <saw|round> [corners] [candidates]
//
// Prints the seconds of taking the area, of judging, the corners judged by,
// the plausible candidates, and the peak memory (run it under /usr/bin/time -v
// for the kernel's own figure).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "BenchNotices.h"
#include "core/platform/SqlDatabase.h"
#include "core/solver/CandidateJudge.h"

namespace {

using GeoShapes::Point;

constexpr double kSouth = 47.3, kNorth = 47.5, kWest = 8.4, kEast = 8.7;

std::vector<Point> saw(int corners)
{
    std::vector<Point> ring;
    ring.reserve(std::size_t(corners));
    const int teeth = corners / 2;
    for (int i = 0; i < teeth; ++i) {
        const double lon = kWest + (kEast - kWest) * i / teeth;
        ring.push_back({kSouth, lon});
        ring.push_back({kNorth, lon + (kEast - kWest) / teeth / 2});
    }
    return ring;
}

std::vector<Point> round(int corners)
{
    std::vector<Point> ring;
    ring.reserve(std::size_t(corners));
    const double pi = std::acos(-1.0);
    for (int i = 0; i < corners; ++i) {
        const double a = 2 * pi * i / corners;
        ring.push_back({(kSouth + kNorth) / 2 + (kNorth - kSouth) / 2 * std::sin(a),
                        (kWest + kEast) / 2 + (kEast - kWest) / 2 * std::cos(a)});
    }
    return ring;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || (std::strcmp(argv[1], "saw") != 0 && std::strcmp(argv[1], "round") != 0)) {
        std::fprintf(stderr, "usage: bench_solver_area <saw|round> [corners] [candidates]\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const int corners = argc > 2 ? std::atoi(argv[2]) : 1000000;
    const int count = argc > 3 ? std::atoi(argv[3]) : 1;
    SolverArea area;
    area.polygon.push_back(std::strcmp(argv[1], "saw") == 0 ? saw(corners) : round(corners));
    area.polygonName = QStringLiteral("area.gpx");

    std::mt19937 rng(7);
    std::uniform_real_distribution<double> lat(kSouth, kNorth), lon(kWest, kEast);
    std::vector<Point> candidates;
    for (int i = 0; i < count; ++i)
        candidates.push_back({lat(rng), lon(rng)});

    QElapsedTimer t;
    t.start();
    CandidateJudge::Rules rules;
    rules.separation = false;   // the area alone: no library is read
    CandidateJudge::useArea(rules, area, 0);
    const double taken = double(t.nsecsElapsed()) / 1e9;
    std::size_t kept = 0;
    for (const auto &ring : rules.polygon)
        kept += ring.size();
    t.restart();
    SqlDatabase unused;
    const std::vector<CandidateJudge::Verdict> verdicts = CandidateJudge::judge(unused, rules, candidates);
    const double judged = double(t.nsecsElapsed()) / 1e9;
    int plausible = 0;
    for (const CandidateJudge::Verdict &v : verdicts)
        plausible += v.plausible;
    std::printf("%-5s %8d corners (%zu judged by)  %6d candidates: area %.2f s, judging %.2f s, %d plausible, peak=%.0fMB\n",
                argv[1], corners, kept, count, taken, judged, plausible, peakMB());
    return 0;
}
