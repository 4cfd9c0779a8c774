// Times the tour solver on the stored sets of places (tests/data/tour:
// uniform and clustered, 12, 100, 500 and 2,000 places, each with the
// shortest round trip known): the first answer, then the improvement after
// 0.1 s and 1 s, each as its length over the best known and its time; the
// first tour (set-up and first answer) also as processor time.
//
//   bench_tour                      the table
//   bench_tour best <file> <secs>   a long run of the solver from several seeds;
//                                   writes its length as the file's best when shorter
#include <QString>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "TourFixture.h"
#include "core/tour/TourProblem.h"
#include "core/tour/TourSolver.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The processor time of this thread, in milliseconds.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int findBest(const QString &path, double seconds)
{
    TourFixture f = TourFixture::read(path);
    if (f.points.empty()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    const TourProblem problem(f.points, TourProblem::End::Start);
    const TourSolver::Tour quick = TourSolver::first(problem);
    double best = quick.exact ? quick.km : 1e300;
    if (problem.nodeCount() - 2 <= TourSolver::kMostExact)
        best = TourSolver::exact(problem).km;
    else
        for (unsigned seed = 1; seed <= 4; ++seed) {
            const auto tour = TourSolver::improve(problem, quick, {-1, TourSolver::stopAfter(seconds * 250)}, seed);
            std::printf("seed %u: %.6f km\n", seed, tour.km);
            best = std::min(best, tour.km);
        }
    if (f.bestKm <= 0 || best < f.bestKm) {
        f.bestKm = best;
        f.write(path);
    }
    std::printf("%s: best %.6f km\n", qPrintable(path), f.bestKm);
    return 0;
}

void row(const char *name)
{
    const TourFixture f = TourFixture::read(QString(TOUR_FIXTURES) + "/" + name);
    if (f.points.empty()) {
        std::printf("%-18s missing\n", name);
        return;
    }
    const double cpu = cpuMs();
    auto t = Clock::now();
    const TourProblem problem(f.points, TourProblem::End::Start);
    const double setUp = msSince(t);
    t = Clock::now();
    const TourSolver::Tour quick = problem.nodeCount() - 2 <= TourSolver::kMostExact ? TourSolver::exact(problem)
                                                                                      : TourSolver::first(problem);
    const double firstMs = msSince(t);
    std::printf("%-18s n=%-5zu setup=%8.2fms first=%8.2fms (cpu both %8.2fms) ratio=%.4f", name, f.points.size(),
                setUp, firstMs, cpuMs() - cpu, quick.km / f.bestKm);
    for (double ms : {100.0, 1000.0}) {
        long kicks = 0;
        const auto stop = TourSolver::stopAfter(ms);
        const TourSolver::Tour better =
            TourSolver::improve(problem, quick, {-1, [&] { ++kicks; return stop(); }}, 1);
        std::printf("  %4.0fms: ratio=%.4f kicks=%ld", ms, better.km / f.bestKm, kicks);
    }
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && QString(argv[1]) == "best")
        return findBest(argv[2], std::atof(argv[3]));
    for (const char *kind : {"uniform", "clustered"})
        for (const char *size : {"12", "100", "500", "2000"})
            row(qPrintable(QString("%1-%2.txt").arg(kind, size)));
    return 0;
}
