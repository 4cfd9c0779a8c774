// Times each smart-list rule on attributes, dates, what a cache has, favourite
// points and ownership, alone and together with a place rule (caches within
// 50 km of home), on a library of N caches (350,000 by default) with five logs,
// eight attributes and one companion waypoint each, as pocket queries give them.
//
//   bench_rules <work dir> [caches]
//
// Each figure is the statement made from the description and every row it
// selects read (the gcid column), as the list reads them: median and slowest
// of five runs in milliseconds, the processor time's median, and the caches found.
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <random>
#include <time.h>
#include <vector>

#include "../common/BenchLibrary.h"
#include "../library/BenchNotices.h"
#include "core/database/SmartRules.h"
#include "core/database/SpatialIndex.h"
#include "core/smartlists/SmartListManager.h"

namespace {

using SmartListManager::SmartListRules;

// Wall time since the timer started, in milliseconds, taken from nanoseconds so fractions of a
// millisecond are kept.
double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// The processor time of this thread, in milliseconds (what the machine's other work does not add to).
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // Seconds and nanoseconds joined into one figure: 1 s and 500,000 ns give 1000.5 ms.
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// A fixed day. The made dates count back from it, and it is passed to CreateSmartSQL as today, so
// "within the last" rules select the same caches on every run.
const QDate kToday(2024, 6, 15);

QString dayText(std::mt19937 &rng, int spanDays)
{
    // A day from 0 to spanDays−1 days before kToday, with a time of day added. A draw of 10 gives
    // 2024-06-05T19:00:00Z. spanDays must be above zero, since it is the divisor.
    return kToday.addDays(-int(rng() % unsigned(spanDays))).toString(Qt::ISODate) + QStringLiteral("T19:00:00Z");
}

// Writes n caches with their logs, attributes, trackables and companion waypoints in one
// transaction. It stops with false at the first insert that fails, and otherwise returns what the
// commit gives. The seed of 7 makes each run write the same library.
bool fill(SqlDatabase &db, int n)
{
    std::mt19937 rng(7);
    // A new distribution is made on each call, but every draw comes from the shared rng, so the
    // sequence stays reproducible.
    const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto cache = db.prepare("insert into waypoints (waypointid,gcid,name,latitude,longitude,type,foundstatus,date,"
                            "lastfound,lastdnf,corrected,usernote,favpoints) values (?,?,?,?,?,?,?,?,?,?,?,?,?)");
    auto log = db.prepare("insert into logs (logid,gcid,foundType,FoundBy,FoundDate,FoundNote) values (?,?,?,?,?,?)");
    auto attribute = db.prepare("insert into cacheattributes (gcid,attrid,inc) values (?,?,?)");
    auto bug = db.prepare("insert into travelbugs (gcid,tbid,ref,name) values (?,'1','TB1','A bug')");
    auto child = db.prepare("insert into childwaypoints (code,parent,name,usermade) values (?,?,'Parking',?)");
    const char *types[] = {"Found it", "Found it", "Found it", "Didn't find it", "Write note", "Found it"};
    const QString note(300, QLatin1Char('n'));
    qint64 logId = 0;
    for (int i = 1; i <= n; ++i) {
        // The cache number in base 36, padded to six digits and upper-cased: 1 gives GC000001, 36
        // gives GC000010.
        const QString code = QStringLiteral("GC%1").arg(i, 6, 36, QLatin1Char('0')).toUpper();
        const bool found = i % 9 == 0;
        // The values follow the order of the 13 placeholders. "Owner" is tested first, so i = 450
        // (a multiple of 9 and of 50) is Owner, not Found. lastfound is set only for found caches.
        // lastdnf is set every 23rd, corrected every 17th, and a note every 31st. favpoints runs
        // from 0 to 39.
        const QVariant values[] = {i, code, "A cache", QString::number(uniform(45, 55), 'f', 6),
                                   QString::number(uniform(0, 20), 'f', 6), "Traditional Cache",
                                   i % 50 == 0 ? "Owner" : found ? "Found" : "Not Found", dayText(rng, 8000),
                                   found ? QVariant(dayText(rng, 3000)) : QVariant(),
                                   i % 23 == 0 ? QVariant(dayText(rng, 3000)) : QVariant(), i % 17 == 0 ? 1 : 0,
                                   i % 31 == 0 ? QVariant("under the stone") : QVariant(), int(rng() % 40)};
        for (int c = 0; c < 13; ++c)
            cache->bind(c + 1, values[c]);
        if (!cache->exec())
            return false;
        for (int k = 0; k < 5; ++k) {
            // Four of the six log types are "Found it". The type is picked with rng() % 6, which
            // matches the size of the array.
            const QVariant l[] = {++logId, code, types[rng() % 6], "someone", dayText(rng, 2000), note};
            for (int c = 0; c < 6; ++c)
                log->bind(c + 1, l[c]);
            if (!log->exec())
                return false;
        }
        for (int k = 0; k < 8; ++k) {
            // The attribute id runs from 1 to 70. inc is 0 only when rng() % 5 is 0, about one
            // draw in five.
            const QVariant a[] = {code, int(rng() % 70) + 1, rng() % 5 ? 1 : 0};
            for (int c = 0; c < 3; ++c)
                attribute->bind(c + 1, a[c]);
            if (!attribute->exec())
                return false;
        }
        // One trackable for every tenth cache.
        if (i % 10 == 0) {
            bug->bind(1, code);
            if (!bug->exec())
                return false;
        }
        // The companion's code swaps the GC prefix for PK. Every 20th companion is marked
        // user-made.
        child->bind(1, QStringLiteral("PK") + code.mid(2));
        child->bind(2, code);
        child->bind(3, i % 20 == 0 ? 1 : 0);
        if (!child->exec())
            return false;
    }
    return db.commit();
}

// Takes a copy and sorts it. With five times, index 2 is the middle. It needs at least one value.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_rules <work dir> [caches]\n");
        return 2;
    }
    // 350,000 caches when no count is given.
    const int n = argc > 2 ? std::atoi(argv[2]) : 350000;
    // A library of the same size left there by an earlier run is used again (bench/run-rules.sh removes it at its end).
    pointBenchHomeAt(QString::fromLocal8Bit(argv[1]) + "/home-rules");
    QCoreApplication app(argc, argv);
    Printer printer;
    Notice::setSink(&printer);
    LibrarySettings settings;
    // Home lies in the middle of the area the caches are spread over (latitude 45–55, longitude
    // 0–20), so the 50 km rule selects some of them.
    settings.home = GeoShapes::Point{50, 10};
    if (!openBenchLibrary(tvDatabase::findDbFile(settings.name), settings))
        return 1;
    SqlDatabase &db = lib().connection();
    QElapsedTimer t;
    t.start();
    auto rows = db.select(QStringLiteral("select count(*) from waypoints"));
    // The library is reused only if its cache count equals n exactly. Any other count, such as one
    // from a run with a different size, makes fill run again.
    const bool made = rows->idxField(1).toInt() == n;
    rows.reset();
    if (!made && !fill(db, n)) {
        std::fprintf(stderr, "fill: %s\n", qPrintable(db.errorMessage()));
        return 1;
    }
    // The log count is worked out as five per cache, not counted in the library.
    std::printf("%-52s %8.1f ms  (%d caches, %d logs)\n", made ? "rows made by an earlier run" : "rows written", ms(t), n, n * 5);
    // The library opened anew, as the program finds it (its indexes made on open).
    closeBenchLibrary();
    t.restart();
    // This timing covers only the reopen, with index making included.
    if (!openBenchLibrary(tvDatabase::findDbFile(settings.name), settings))
        return 1;
    std::printf("%-52s %8.1f ms\n", "opened, indexes made", ms(t));
    std::fflush(stdout);

    // Kept apart from the rules below so it can be put first in the second pass.
    SmartListRules::Rule near{"Distance from Home", "is less than", "50"};
    near.unit = "km";
    const QList<SmartListRules::Rule> rules = {
        {"Attributes", "has all of", "6:1,24:1"},
        {"Attributes", "has none of", "6:1,24:0,32:1"},
        {"Attributes", "has any of", "6:1,24:0"},
        {"Placed", "before", "2010-01-01"},
        {"Placed", "after", "2023-01-01"},
        {"Placed", "within the last", "30"},
        {"Last Found by anyone", "before", "2020-01-01"},
        {"Last Found by anyone", "within the last", "30"},
        {"Last Found by anyone", "never", ""},
        {"Found by me", "after", "2020-01-01"},
        {"Found by me", "never", ""},
        {"Last Log", "before", "2020-01-01"},
        {"Last Log", "within the last", "7"},
        {"DNF by me", "within the last", "365"},
        {"Corrected coordinates", "yes", ""},
        {"Personal note", "yes", ""},
        {"User waypoints", "yes", ""},
        {"Trackables", "yes", ""},
        {"Trackables", "no", ""},
        {"Favourite points", "at least", "30"},
        {"Owner is me", "yes", ""},
    };
    double slowest = 0;
    // The first pass times each rule alone, the second pass behind the place rule.
    for (const bool withPlace : {false, true}) {
        std::printf("-- %s\n", withPlace ? "with caches within 50 km of home" : "alone");
        for (const SmartListRules::Rule &rule : rules) {
            SmartListRules list;
            if (withPlace)
                list.rules.push_back(near);
            list.rules.push_back(rule);
            const QString xml = SmartListManager::CreateSmartXML(list);
            std::vector<double> times, cpu;
            int found = 0;
            // Each run times the whole path: making the statement, preparing it, and stepping
            // every row.
            for (int run = 0; run < 5; ++run) {
                QElapsedTimer r;
                r.start();
                const double cpuStart = cpuMs();
                const QString sql = SmartListManager::CreateSmartSQL(lib(), xml, 0, kToday);
                auto q = lib().connection().prepare(sql);
                found = 0;
                // A statement that fails to prepare leaves found at 0.
                while (q && q->next())
                    ++found;
                times.push_back(ms(r));
                cpu.push_back(cpuMs() - cpuStart);
            }
            // The slowest single run over both passes, printed at the end.
            slowest = std::max(slowest, *std::max_element(times.begin(), times.end()));
            // The label joins noun, operation and value, leaving the value out when it is empty.
            const QString what = rule.noun + " " + rule.operation + (rule.adj.isEmpty() ? QString() : " " + rule.adj);
            std::printf("%-52s median=%7.1f ms  slowest=%7.1f ms  (processor: median %6.1f ms)  caches=%d\n",
                        qPrintable(what), median(times), *std::max_element(times.begin(), times.end()), median(cpu),
                        found);
            std::fflush(stdout);
        }
    }
    std::printf("%-52s %7.1f ms  peak=%.0fMB\n", "slowest of all", slowest, peakMB());
    closeBenchLibrary();
    // Exit status 1 when the printer's told flag is set after the run, otherwise 0.
    return printer.told ? 1 : 0;
}
