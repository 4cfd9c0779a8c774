// Times the user's statistics on a library of N caches (five logs of others
// each) of which F were found by the user (one own find log each, on days
// spread over twenty years): every figure of the page (with the JSON and the
// page made from them), the gap list of one D/T cell over the library, a
// thousand challenges of every family checked (their verdicts stored) and
// the caches that would close one challenge (a hundred thousand traditionals).
//
//   bench_stats <caches> <finds> <work dir>
//   bench_stats --library <library file> <work dir>   the same on a library kept elsewhere, whose user's finds
//                                                    are those of "Bench Finder" (4711), as bench/gen_gpx.py --history writes
//   bench_stats --file <library file>                the file's bytes a log
//
// The line printed per step: step, seconds, processor seconds, peak memory in MB.
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <algorithm>

#include "BenchNotices.h"
#include "core/database/tvDatabase.h"
#include "core/platform/SqlDatabase.h"
#include "core/stats/FindStats.h"
#include "core/challenges/ChallengeStore.h"
#include "core/challenges/Challenges.h"
#include "settings/Preferences.h"
#include <memory>
#include "core/Library.h"
#include "../common/BenchLibrary.h"

namespace {

// The processor time of the program so far, in seconds (the wall clock of a busy machine says less).
double cpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

void report(const char *step, qint64 ms, double cpu, int count)
{
    std::printf("%-9s seconds=%.3f cpu=%.3f count=%d peak=%.0fMB\n", step, double(ms) / 1000.0, cpuSeconds() - cpu, count,
                peakMB());
    std::fflush(stdout);
}

// Every figure of the user's page, a D/T cell's gap list, a thousand challenges of every family (on the
// caches `codes`, their rules kept in place of any the library had) checked and one challenge's closing caches.
bool measure(const LibrarySettings &settings, const std::vector<QString> &codes)
{
    QElapsedTimer t;
    t.start();
    double cpu = cpuSeconds();
    FindStats::Options o;
    o.today = QDate(2026, 12, 14);
    o.home = settings.home;
    const std::optional<FindStats::Stats> s = FindStats::compute(lib(), o);
    report("stats", t.elapsed(), cpu, s ? s->finds : -1);
    t.restart();
    cpu = cpuSeconds();
    const QByteArray page = s ? FindStats::html(*s, QStringLiteral("Bench"), true) + FindStats::json(*s) : QByteArray();
    report("page", t.elapsed(), cpu, int(page.size()));
    t.restart();
    cpu = cpuSeconds();
    const auto gaps = FindStats::gapList(lib(), *FindStats::gapCell(QStringLiteral("dt:3.5:4")), settings.home);
    report("gaplist", t.elapsed(), cpu, gaps ? int(gaps->size()) : -1);

    // A thousand challenge caches with rules of every family, checked at once over the finds.
    {
        SqlDatabase &reopened = lib().connection();
        reopened.execute(QStringLiteral("delete from challengerules"));
        auto rule = reopened.prepare(QStringLiteral("insert into challengerules (gcid,family,params) values (?1,?2,?3)"));
        for (int i = 0; i < 1000; ++i) {
            Challenges::Rule r = Challenges::defaultRule(Challenges::Family(i % Challenges::FamilyCount));
            r.count += i / Challenges::FamilyCount % 7;
            if (r.family == Challenges::Family::DTGrid || r.family == Challenges::Family::Calendar
                || r.family == Challenges::Family::Alphabet)
                r.count = std::min(r.count, r.family == Challenges::Family::DTGrid ? 81 : r.family == Challenges::Family::Calendar ? 366 : 26);
            rule->bindText(1, codes[std::size_t(i) % codes.size()]);
            rule->bindText(2, Challenges::familyKey(r.family));
            rule->bindText(3, Challenges::parametersText(r));
            rule->exec();
        }
        rule.reset();
        reopened.commit();
    }
    t.restart();
    cpu = cpuSeconds();
    const std::optional<Challenges::Finds> finds = Challenges::readFinds(lib(), o.today);
    report("finds", t.elapsed(), cpu, finds ? int(finds->found.size()) : -1);
    t.restart();
    cpu = cpuSeconds();
    const auto checked = finds ? ChallengeStore::checkAll(lib(), *finds, nullptr, QStringLiteral("2026-12-14 10:00:00"))
                               : std::nullopt;
    report("challenges", t.elapsed(), cpu, checked ? int(checked->size()) : -1);
    t.restart();
    cpu = cpuSeconds();
    Challenges::Rule traditionals = Challenges::defaultRule(Challenges::Family::Type);
    traditionals.count = 100000;
    const auto closing = finds ? Challenges::closingCaches(lib(), traditionals, *finds, settings.home) : std::nullopt;
    report("closing", t.elapsed(), cpu, closing ? int(closing->size()) : -1);
    return s && gaps && checked && closing;
}

// The rules of the challenges go on caches spread over the library.
std::vector<QString> spreadCodes(int most)
{
    std::vector<QString> codes;
    auto rs = lib().connection().select(QStringLiteral("select gcid from waypoints where rowid % 97 = 0 limit ")
                                        + QString::number(most));
    for (; rs && !rs->eof(); rs->moveNext())
        codes.push_back(rs->idxField(1));
    return codes;
}

// A library kept elsewhere (the user's finds by "Bench Finder", number 4711).
int keptLibrary(const QString &file)
{
    LibrarySettings settings = Preferences::librarySettings(Preferences::settings().prefDefaultDatabase);
    settings.owner = QStringLiteral("Bench Finder");
    settings.finderId = QStringLiteral("4711");
    settings.home = GeoShapes::Point{46.5, 9.5};
    if (!openBenchLibrary(file, settings))
        return 1;
    const std::vector<QString> codes = spreadCodes(1000);
    const bool ok = !codes.empty() && measure(settings, codes);
    closeBenchLibrary();
    return ok ? 0 : 1;
}

// The bytes of the library file a log, with what its tables hold.
int fileFigures(const QString &file)
{
    SqlDatabase db;
    db.setDatabaseFile(file);
    if (!db.connect())
        return 1;
    const auto number = [&db](const char *sql) { return db.select(QString::fromLatin1(sql))->idxField(1).toLongLong(); };
    const qint64 bytes = number("pragma page_count") * number("pragma page_size");
    const qint64 logs = number("select count(*) from logs");
    const qint64 caches = number("select count(*) from waypoints");
    const qint64 text = number("select sum(length(FoundNote)) from logs");
    std::printf("file     bytes=%lld caches=%lld logs=%lld free_pages=%lld bytes_a_log=%.0f "
                "(log text %.0f bytes a log; the file less the caches' share at 7 KB each: %.0f bytes a log)\n",
                (long long)bytes, (long long)caches, (long long)logs, (long long)number("pragma freelist_count"),
                double(bytes) / double(std::max<qint64>(logs, 1)), double(text) / double(std::max<qint64>(logs, 1)),
                double(bytes - caches * 7000) / double(std::max<qint64>(logs, 1)));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    Preferences::Settings preferences;
    Preferences::install(&preferences);
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--file")
        return fileFigures(QString::fromLocal8Bit(argv[2]));
    if (argc == 4 && QByteArray(argv[1]) == "--library") {
        pointBenchHomeAt(QString::fromLocal8Bit(argv[3]) + QStringLiteral("/home-stats"));
        Printer printer;
        Notice::setSink(&printer);
        return keptLibrary(QString::fromLocal8Bit(argv[2]));
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_stats <caches> <finds> <work dir>\n"
                             "       bench_stats --library <library file> <work dir>\n       bench_stats --file <library file>\n");
        return 2;
    }
    const int n = std::atoi(argv[1]);
    const int f = std::atoi(argv[2]);
    const QString home = QString::fromLocal8Bit(argv[3]) + QStringLiteral("/home-stats");
    QDir(home).removeRecursively();
    pointBenchHomeAt(home);
    Printer printer;
    Notice::setSink(&printer);
    LibrarySettings settings = Preferences::librarySettings(Preferences::settings().prefDefaultDatabase);
    settings.owner = QStringLiteral("Bench Finder");
    settings.finderId = QStringLiteral("4711");
    settings.home = GeoShapes::Point{46.5, 9.5};
    if (!openBenchLibrary(tvDatabase::findDbFile(Preferences::settings().prefDefaultDatabase), settings))
        return 1;
    SqlDatabase &db = lib().connection();
    auto cache = db.prepare(QStringLiteral(
        "insert into waypoints (waypointid,gcid,name,latitude,longitude,type,size,difficulty,terrain,country,state,"
        "owner,date,foundstatus,lastfound) values (?1,?2,?3,?4,?5,?6,'Small',?7,?8,?9,?10,?11,?12,?13,?14)"));
    auto log = db.prepare(QStringLiteral(
        "insert into logs (logid,gcid,foundType,FoundBy,FoundDate,FoundDateTime,finderid,FoundNote) "
        "values (?1,?2,?3,?4,?5,?6,?7,'Log text')"));
    const char *const types[] = {"Traditional Cache", "Multi-cache", "Unknown Cache", "Letterbox Hybrid", "Earthcache"};
    const char *const countries[] = {"Switzerland", "Germany", "Austria", "Italy", "France"};
    qint64 logId = 1;
    const QDate start(2005, 1, 1);
    for (int i = 0; i < n; ++i) {
        const QString code = QStringLiteral("GCS%1").arg(i);
        const bool found = i % (n / std::max(f, 1)) == 0 && i / (n / std::max(f, 1)) < f;
        const QDate day = start.addDays((i * 7919LL) % 7300);
        const QString moment = day.toString(Qt::ISODate) + QStringLiteral("T10:00:00Z");
        cache->bindInt(1, i + 1);
        cache->bindText(2, code);
        cache->bindText(3, QStringLiteral("Cache ") + code);
        cache->bind(4, 45.0 + (i % 1000) / 500.0);
        cache->bind(5, 6.0 + (i / 1000 % 1000) / 100.0);
        cache->bindText(6, QLatin1String(types[i % 5]));
        cache->bind(7, 1 + (i % 9) * 0.5);
        cache->bind(8, 1 + (i / 9 % 9) * 0.5);
        cache->bindText(9, QLatin1String(countries[i / 7 % 5]));
        cache->bindText(10, QStringLiteral("State %1").arg(i % 40));
        cache->bindText(11, QStringLiteral("Owner %1").arg(i % 5000));
        cache->bindText(12, start.addDays(-(i % 1800)).toString(Qt::ISODate) + QStringLiteral("T00:00:00"));
        cache->bindText(13, found ? QStringLiteral("Found") : QStringLiteral("Not Found"));
        cache->bind(14, found ? QVariant(day.toString(Qt::ISODate) + QStringLiteral(" 10:00:00")) : QVariant());
        cache->exec();
        for (int k = 0; k < 5; ++k) {
            log->bindInt(1, logId++);
            log->bindText(2, code);
            log->bindText(3, QStringLiteral("Found it"));
            log->bindText(4, QStringLiteral("Finder %1").arg((i + k) % 20000));
            log->bindText(5, day.addDays(k).toString(Qt::ISODate));
            log->bindText(6, day.addDays(k).toString(Qt::ISODate) + QStringLiteral("T09:00:00Z"));
            log->bindInt(7, 100000 + (i + k) % 20000);
            log->exec();
        }
        if (found) {
            log->bindInt(1, logId++);
            log->bindText(2, code);
            log->bindText(3, QStringLiteral("Found it"));
            log->bindText(4, QStringLiteral("Bench Finder"));
            log->bindText(5, day.toString(Qt::ISODate));
            log->bindText(6, moment);
            log->bindInt(7, 4711);
            log->exec();
        }
    }
    db.commit();
    std::printf("library  caches=%d finds=%d logs=%lld peak=%.0fMB\n", n, f, logId - 1, peakMB());
    // Closed (the log copied into the file) and opened again, as the user's library is when the page is asked for.
    cache.reset();
    log.reset();
    closeBenchLibrary();
    if (!openBenchLibrary(tvDatabase::findDbFile(Preferences::settings().prefDefaultDatabase), settings))
        return 1;

    std::vector<QString> codes;
    for (int i = 0; i < 1000; ++i)
        codes.push_back(QStringLiteral("GCS%1").arg(i * 337 % n));
    const bool ok = measure(settings, codes);
    closeBenchLibrary();
    return ok ? 0 : 1;
}
