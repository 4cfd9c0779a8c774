// Times the weekly pocket query: a zip of a cache file and its companion file
// of additional waypoints, imported into a large library through the real
// import (LibraryManager::importFile, the import job, end steps included).
//
//   bench_pocketquery new     <library.gpx> <pq.zip> <work dir>   the query's caches are new to the library
//   bench_pocketquery refresh <library.gpx> <pq.zip> <work dir>   they are in it: "Replace Existing Caches"
//
// The library is made once from <library.gpx> by the real import and kept in
// the work folder for later runs. The line printed: mode, caches and
// additional waypoints stored, seconds (and the processor time, which a busy
// machine changes less), peak memory in MB.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

#include "BenchNotices.h"
#include "core/database/tvDatabase.h"
#include "core/library/ChangeRecord.h"
#include "core/library/DuplicateQuestion.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "core/platform/Notice.h"
#include "core/platform/SpecialFolders.h"
#include <memory>
#include "core/Library.h"
#include "../common/BenchLibrary.h"


namespace {

// The processor time the process has used, in seconds (all its threads, user and system).
double cpuSeconds()
{
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void pointHomeAt(const QString &home)
{
    QDir(home).removeRecursively();
    QDir().mkpath(home);
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", (home + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
    qputenv("TMPDIR", (home + "/tmp").toUtf8());
    QDir().mkpath(home + "/tmp");
}

qint64 number(const char *sql) { return lib().connection().select(QString::fromLatin1(sql))->idxField(1).toLongLong(); }

void runImport(const QString &item)
{
    LibraryManager::importFile(lib(), item);
    ThreadParseGPX::of(lib())->runQueueToEnd();
}

bool openLibrary()
{
    LibrarySettings settings;
    settings.owner = QStringLiteral("Bench Owner");
    return openBenchLibrary(tvDatabase::findDbFile(settings.name), settings);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: bench_pocketquery new|refresh <library.gpx> <pq.zip> <work dir>\n");
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString libraryGpx = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    const QString pq = QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath();
    const QString work = QFileInfo(QString::fromLocal8Bit(argv[4])).absoluteFilePath();
    pointHomeAt(work + "/home-" + mode);
    QCoreApplication app(argc, argv);
    Printer printer;
    Notice::setSink(&printer);

    // The large library, made once and copied for each run.
    const QString kept = work + "/library-" + QFileInfo(libraryGpx).completeBaseName() + ".rsd";
    const QString file = SpecialFolders::libraryFolder() + "/" + LibrarySettings().name + ".rsd";
    if (!QFileInfo::exists(kept)) {
        if (!openLibrary())
            return 1;
        QElapsedTimer clock;
        clock.start();
        runImport(libraryGpx);
        std::printf("library   caches=%lld made in %.2f s (once)\n", (long long)number("select count(*) from waypoints"),
                    double(clock.elapsed()) / 1000.0);
        // The write-ahead log written into the file first: the copy is the file alone.
        lib().connection().execute(QStringLiteral("pragma wal_checkpoint(truncate)"));
        benchLibrary().reset();
        if (QFileInfo(file + QStringLiteral("-wal")).size() > 0 || !QFile::copy(file, kept)) {
            std::fprintf(stderr, "the library could not be kept whole in %s\n", qPrintable(kept));
            QFile::remove(kept);
            return 1;
        }
    } else {
        QDir().mkpath(QFileInfo(file).path());
        QFile::remove(file);
        QFile::copy(kept, file);
    }
    // The copy's bytes on the disk before the clock starts: the import's saves
    // should not wait for the kernel to write out 700 MB of it.
    ::sync();
    if (!openLibrary())
        return 1;
    const qint64 cachesBefore = number("select count(*) from waypoints");
    const qint64 logsBefore = number("select count(*) from logs");
    const qint64 pagesBefore = number("pragma page_count");
    const qint64 freeBefore = number("pragma freelist_count");
    DuplicateQuestion::setAsker([&mode] {
        return mode == QLatin1String("refresh") ? DuplicateQuestion::ReplaceExisting : DuplicateQuestion::SkipDuplicates;
    });

    QElapsedTimer clock;
    const double cpuBefore = cpuSeconds();
    clock.start();
    LibraryManager::importFile(lib(), pq);   // unpacks the zip and queues its files
    const qint64 unpackMs = clock.elapsed();
    ThreadParseGPX::of(lib())->runQueueToEnd();
    const qint64 ms = clock.elapsed();
    const double cpu = cpuSeconds() - cpuBefore;
    // What Changed as its window reads it: the newest run's changes.
    QElapsedTimer changedClock;
    changedClock.start();
    const std::optional<ChangeRecord::Run> changed = ChangeRecord::read(lib());
    const qint64 changedMs = changedClock.elapsed();
    const qint64 pageSize = number("pragma page_size");
    std::printf("%-9s what changed read in %.3f s (%lld changes); logs %lld -> %lld; file %.1f -> %.1f MB, "
                "free pages %lld -> %lld\n",
                qPrintable(mode), double(changedMs) / 1000.0, changed ? (long long)changed->changes.size() : -1LL,
                (long long)logsBefore, (long long)number("select count(*) from logs"),
                double(pagesBefore * pageSize) / 1048576.0, double(number("pragma page_count") * pageSize) / 1048576.0,
                (long long)freeBefore, (long long)number("pragma freelist_count"));
    std::fflush(stdout);
    // The end steps' clean-up (statistics, compaction when worth it), timed once more on its own.
    QElapsedTimer cleanup;
    cleanup.start();
    tvDatabase::DatabaseCleanup(lib(), false, false);
    const qint64 cleanupMs = cleanup.elapsed();
    const qint64 caches = number("select count(*) from cacheinlists m join cachelistkeys k on k.cachekeyid=m.cachekeyid "
                                 "where k.cachelistname like 'pq%'");
    std::printf("%-9s library=%lld caches=%lld waypoints=%lld seconds=%.3f cpu=%.3f peak=%.0fMB told=%d "
                "(unpacking %.3f s; the clean-up at the end about %.3f s)\n",
                qPrintable(mode), (long long)cachesBefore, (long long)caches,
                (long long)number("select count(*) from childwaypoints"), double(ms) / 1000.0, cpu, peakMB(),
                printer.told, double(unpackMs) / 1000.0, double(cleanupMs) / 1000.0);
    std::fflush(stdout);
    benchLibrary().reset();
    Notice::setSink(nullptr);
    return 0;
}
