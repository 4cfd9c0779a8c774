// The backup of a large library two ways, in one run: as one step on the
// calling thread (the window's thread was held for the whole copy), and as the
// window takes it now (the copy begun on the calling thread, then carried on
// on a worker in steps). Prints, for each, how long the calling thread was
// held, the whole copy's time, the longest step (how long a Cancel waits at
// most) and the process's processor time.
// Usage: bench_backup LIBRARY OUTFOLDER [ROUNDS]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <ctime>

#include "../common/BenchLibrary.h"
#include "core/database/LibraryBackup.h"
#include "core/platform/SqlDatabase.h"

namespace {

double cpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

struct Figures {
    double held = 0, whole = 0, longestStep = 0, cpu = 0;
    bool ok = false;
};

Figures oneStep(const QString &target)
{
    Figures f;
    const double cpu = cpuSeconds();
    QElapsedTimer t;
    t.start();
    LibraryBackup::Steps steps;
    steps.pages = INT_MAX;
    f.ok = LibraryBackup::write(lib().connection(), target, steps).ok;
    f.held = f.whole = f.longestStep = t.nsecsElapsed() / 1e9;
    f.cpu = cpuSeconds() - cpu;
    return f;
}

Figures inSteps(const QString &target)
{
    Figures f;
    const double cpu = cpuSeconds();
    QElapsedTimer t;
    t.start();
    const LibraryBackup::Source source = LibraryBackup::begin(lib().connection(), target);
    f.held = t.nsecsElapsed() / 1e9;
    QElapsedTimer step;
    step.start();
    LibraryBackup::Steps steps;
    steps.between = [&](int, int) {
        f.longestStep = std::max(f.longestStep, step.nsecsElapsed() / 1e9);
        step.restart();
        return true;
    };
    QThread *worker = QThread::create([&] { f.ok = LibraryBackup::copy(source, steps).ok; });
    worker->start();
    worker->wait();
    delete worker;
    f.longestStep = std::max(f.longestStep, step.nsecsElapsed() / 1e9);
    f.whole = t.nsecsElapsed() / 1e9;
    f.cpu = cpuSeconds() - cpu;
    return f;
}

void print(const char *how, const Figures &f)
{
    std::printf("%-9s ok=%d held=%.4f s whole=%.3f s longest_step=%.4f s cpu=%.3f s\n", how, int(f.ok), f.held, f.whole,
                f.longestStep, f.cpu);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_backup LIBRARY OUTFOLDER [ROUNDS]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    pointBenchHomeAt(out + "/home");
    LibrarySettings settings;
    settings.name = QStringLiteral("bench");
    if (!openBenchLibrary(QString::fromLocal8Bit(argv[1]), settings))
        return 1;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    std::printf("library %.1f MiB\n", QFile(QString::fromLocal8Bit(argv[1])).size() / 1048576.0);
    for (int r = 0; r < rounds; ++r) {
        print("one-step", oneStep(out + "/one.rsd"));
        print("in-steps", inSteps(out + "/steps.rsd"));
    }
    closeBenchLibrary();
    return 0;
}
