// Times the edit path on a library of N caches (five logs, a companion
// waypoint and a list membership each): K caches deleted from "All" as one
// edit (every row they had noted for the undo), the undo that puts them back
// row for row, and the redo. Then Copy to Library of K other caches (or all
// that are left, when fewer) into a second, empty library, and the same copy
// again (every cache there already: each one refreshed). The undo, the redo
// and the copy run once more as the windows run them ("undo job", "redo job",
// "copy job"): cooperative jobs of the event loop, whose line before says how
// often their progress was heard and the longest the event loop waited.
//
//   bench_edits <caches> <deleted> <work dir>
//
// The line printed per step: step, caches deleted, seconds, caches per second,
// peak memory in MB.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <type_traits>
#include <cstdio>
#include <cstdlib>

#include "BenchNotices.h"
#include "core/database/tvDatabase.h"
#include "core/edits/EditHistory.h"
#include "core/library/LibraryCopy.h"
#include "core/library/LibraryManager.h"
#include "core/platform/SqlDatabase.h"
#include "settings/Preferences.h"
#include <memory>
#include "core/Library.h"
#include "../common/BenchLibrary.h"


namespace {

void report(const char *step, int caches, qint64 ms)
{
    const double s = double(ms) / 1000.0;
    std::printf("%-10s caches=%d seconds=%.3f rate=%.0f/s peak=%.0fMB\n", step, caches, s,
                s > 0 ? double(caches) / s : 0.0, peakMB());
    std::fflush(stdout);
}

// Runs a job of the event loop to its end, as the windows do, counting what
// its progress said; false when it did not do its work.
template <typename Job>
bool runJob(Job *job)
{
    if (!job)
        return false;
    int heard = 0;
    QEventLoop loop;
    QObject::connect(job, &Job::progress, &loop, [&heard](int) { ++heard; });
    QObject::connect(job, &CooperativeJob::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    // The longest the event loop waited for the job: how long the window would not repaint.
    QTimer turn;
    QElapsedTimer sinceTurn;
    qint64 longest = 0;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, &loop, [&] {
        longest = std::max(longest, sinceTurn.restart());
    });
    sinceTurn.start();
    turn.start();
    job->run();
    loop.exec();
    turn.stop();
    bool ok = false;
    if constexpr (std::is_same_v<Job, LibraryCopy::CopyJob>)
        ok = job->result().ok;
    else
        ok = job->done();
    delete job;
    std::printf("  (progress said %d times; the event loop's longest wait %lld ms)\n", heard, longest);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    // The program's settings, as its main owns them.
    Preferences::Settings preferences;
    Preferences::install(&preferences);
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_edits <caches> <deleted> <work dir>\n");
        return 2;
    }
    const int n = std::atoi(argv[1]);
    const int k = std::atoi(argv[2]);
    const QString home = QString::fromLocal8Bit(argv[3]) + QStringLiteral("/home-edits");
    QDir(home).removeRecursively();
    pointBenchHomeAt(home);
    Printer printer;
    Notice::setSink(&printer);
    if (!openBenchLibrary(tvDatabase::findDbFile(Preferences::settings().prefDefaultDatabase),
                            Preferences::librarySettings(Preferences::settings().prefDefaultDatabase)))
        return 1;
    SqlDatabase &db = lib().connection();
    LibraryManager::createPlaylist(lib(), QStringLiteral("Bench"));
    auto cache = db.prepare(QStringLiteral(
        "insert into waypoints (waypointid,gcid,name,latitude,longitude,shortdesc,longdesc,type,size) "
        "values (?1,?2,?3,?4,?5,?6,?7,'Traditional Cache','Small')"));
    auto log = db.prepare(QStringLiteral(
        "insert into logs (logid,gcid,foundType,FoundBy,FoundDate,FoundNote) values (?1,?2,'Found it','Finder',"
        "'2024-01-01',?3)"));
    auto child = db.prepare(QStringLiteral(
        "insert into childwaypoints (code,parent,name,type,latitude,longitude) values (?1,?2,'Parking','Parking "
        "Area',?3,?4)"));
    auto member = db.prepare(QStringLiteral("insert into cacheInLists (gcid,cachekeyid) values (?1,1)"));
    const QString longText(2000, QLatin1Char('x'));
    QStringList deleted, copied;
    for (int i = 0; i < n; ++i) {
        const QString code = QStringLiteral("GCB%1").arg(i);
        const double lat = 45 + (i % 1000) / 1000.0, lon = 9 + (i / 1000) / 1000.0;
        cache->bindInt(1, i + 1);
        cache->bindText(2, code);
        cache->bindText(3, QStringLiteral("Cache %1").arg(i));
        cache->bind(4, lat);
        cache->bind(5, lon);
        cache->bindText(6, QStringLiteral("short"));
        cache->bindText(7, longText);
        cache->exec();
        for (int l = 0; l < 5; ++l) {
            log->bindInt(1, qint64(i) * 5 + l + 1);
            log->bindText(2, code);
            log->bindText(3, QStringLiteral("A log of some length, as finders write them."));
            log->exec();
        }
        child->bindText(1, QStringLiteral("PK%1").arg(i));
        child->bindText(2, code);
        child->bind(3, lat);
        child->bind(4, lon);
        child->exec();
        member->bindText(1, code);
        member->exec();
        if (i % (n / k) == 0 && deleted.size() < k)
            deleted << code;
        else if (copied.size() < k)
            copied << code;
    }
    cache.reset();
    log.reset();
    child.reset();
    member.reset();
    if (!db.commit())
        return 1;

    EditHistory &history = *EditHistory::of(&lib());
    QElapsedTimer t;
    t.start();
    if (!LibraryManager::removeCaches(lib(), deleted, QStringLiteral("All")))
        return 1;
    report("delete", int(deleted.size()), t.elapsed());
    t.restart();
    if (!history.undo())
        return 1;
    report("undo", int(deleted.size()), t.elapsed());
    t.restart();
    if (!history.redo())
        return 1;
    report("redo", int(deleted.size()), t.elapsed());
    // The same undo and redo as the windows run them: a job of the event loop
    // in slices, its progress heard.
    for (const bool undo : {true, false}) {
        t.restart();
        if (!runJob(history.stepJob(undo)))
            return 1;
        report(undo ? "undo job" : "redo job", int(deleted.size()), t.elapsed());
    }

    LibrarySettings copySettings;
    copySettings.name = QStringLiteral("Bench Copy");
    Library::Opened other = Library::open(tvDatabase::findDbFile(copySettings.name), copySettings);
    if (!other) {
        std::fprintf(stderr, "%s\n", qPrintable(other.text));
        return 1;
    }
    for (const char *step : {"copy", "copy again"}) {
        t.restart();
        const LibraryCopy::Result r = LibraryCopy::copyCaches(lib(), *other.library, copied);
        if (!r.ok) {
            std::fprintf(stderr, "%s\n", qPrintable(r.message));
            return 1;
        }
        report(step, r.added + r.refreshed, t.elapsed());
    }
    {
        t.restart();
        auto *job = new LibraryCopy::CopyJob(lib(), *other.library, copied);
        if (!runJob(job))
            return 1;
        report("copy job", int(copied.size()), t.elapsed());
    }
    tvDatabase::closeDB(*other.library);
    other.library.reset();
    closeBenchLibrary();
    return printer.told ? 1 : 0;
}
