// Times the questions a map and the smart lists ask of the index of positions,
// on a library of N caches (350,000 by default) spread over a continent:
// thinly everywhere, thickly round a few hundred towns, as caches lie.
//
//   bench_map <work dir> [caches]
//
// The rows are written straight into a fresh library (the triggers fill the
// index as they go; the time of that and of a fill in one statement are
// printed too). Then, each figure in milliseconds:
//   clusters of the whole continent, and of 20 random pans and zooms (median,
//   slowest), each also limited to a list of half the caches (and the time to
//   make that list's set of 350,000 codes); a radius of 50 km; the 10 nearest;
//   a polygon of 1,000 vertices; a route of 500 km within 1 km; and as smart
//   lists (the statement made and its rows read): a radius of 50 km, the
//   polygon, the route, and a polygon round the whole continent (beside the
//   time to read every cache's row). Then the map of "All" as the map window's
//   worker gives it: from the list of every cache to the answer of its first
//   view, and the answer (JSON) to each of 100 pans and zooms; then the same
//   from the copy of every cache's place the worker holds (and the time to read it).
// The line of each: what, median, slowest, items or hits (median), peak memory.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <time.h>
#include <vector>

#include "../library/BenchNotices.h"
#include "core/database/MapClusters.h"
#include "core/database/MapWorker.h"
#include "core/database/SpatialIndex.h"
#include "core/database/tvDatabase.h"
#include "core/smartlists/SmartListManager.h"
#include <memory>
#include "core/Library.h"
#include "../common/BenchLibrary.h"


namespace {

using GeoShapes::Box;
using GeoShapes::Point;

constexpr double kPi = 3.14159265358979323846;
// The continent: Europe's box, more or less.
constexpr double kSouth = 36, kNorth = 71, kWest = -10, kEast = 40;

void pointHomeAt(const QString &home)
{
    QDir(home).removeRecursively();
    pointBenchHomeAt(home);
}

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// The processor time of this thread, in milliseconds.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Figures {
    std::vector<double> times;
    std::vector<double> cpu;
    std::vector<double> sizes;
};

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void print(const char *what, const Figures &f, const char *unit = "items")
{
    std::printf("%-44s median=%7.1f ms  slowest=%7.1f ms  (processor: median %6.1f ms, slowest %6.1f ms)  %s=%.0f  "
                "peak=%.0fMB\n",
                what, median(f.times), *std::max_element(f.times.begin(), f.times.end()), median(f.cpu),
                *std::max_element(f.cpu.begin(), f.cpu.end()), unit, median(f.sizes), peakMB());
    std::fflush(stdout);
}

// Runs a question `n` times with the i-th arguments; it returns the size of its answer.
Figures timeIt(int n, const std::function<double(int)> &question)
{
    Figures f;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        t.start();
        const double cpu = cpuMs();
        const double size = question(i);
        f.cpu.push_back(cpuMs() - cpu);
        f.times.push_back(ms(t));
        f.sizes.push_back(size);
    }
    return f;
}

// A point `km` away from `from` in the direction `bearing` (radians).
Point travel(Point from, double km, double bearing)
{
    const double d = km / GeoShapes::kEarthRadiusKm, f1 = from.lat * kPi / 180, l1 = from.lon * kPi / 180;
    const double f2 = std::asin(std::sin(f1) * std::cos(d) + std::cos(f1) * std::sin(d) * std::cos(bearing));
    const double l2 = l1 + std::atan2(std::sin(bearing) * std::sin(d) * std::cos(f1), std::cos(d) - std::sin(f1) * std::sin(f2));
    return {f2 * 180 / kPi, l2 * 180 / kPi};
}

// The box a window of w x h pixels shows round a centre at a zoom.
Box viewAt(Point centre, int zoom, double w, double h)
{
    const double x = GeoShapes::mercatorX(centre.lon, zoom), y = GeoShapes::mercatorY(centre.lat, zoom);
    const double world = std::ldexp(256.0, zoom);
    return {GeoShapes::mercatorLat(y + h / 2, zoom), (x - w / 2) / world * 360 - 180, GeoShapes::mercatorLat(y - h / 2, zoom),
            (x + w / 2) / world * 360 - 180};
}

// The questions of the map and of the smart lists, each timed.
void questions(SqlDatabase &db, const Box &continent, const std::vector<QByteArray> &half,
               const std::vector<std::pair<Box, int>> &pans, const std::vector<Point> &centres)
{
    bool ok = false;
    QElapsedTimer t;
    t.start();
    const MapClusters::CacheSet shown = MapClusters::CacheSet::ofCodes(db, half, ok);
    std::printf("%-44s %7.1f ms  (%zu of %zu codes)\n", "a list's set of codes", ms(t), shown.size(), half.size());
    for (const MapClusters::CacheSet *only : {static_cast<const MapClusters::CacheSet *>(nullptr), &shown}) {
        const char *suffix = only ? " (a list)" : "";
        const auto items = [&](const MapClusters::View &v) {
            if (!v.ok())
                std::fprintf(stderr, "clusters: %s\n", qPrintable(v.error));
            return double(v.clusters.size() + v.caches.size());
        };
        print(qPrintable(QStringLiteral("clusters, the continent at zoom 5") + suffix),
              timeIt(5, [&](int) { return items(MapClusters::clusters(db, continent, 5, only)); }));
        print(qPrintable(QStringLiteral("clusters, 20 pans and zooms") + suffix), timeIt(20, [&](int i) {
                  return items(MapClusters::clusters(db, pans[std::size_t(i)].first, pans[std::size_t(i)].second, only));
              }));
    }
    const auto hits = [](const SpatialIndex::Answer &a) {
        if (!a.ok())
            std::fprintf(stderr, "question: %s\n", qPrintable(a.error));
        return double(a.hits.size());
    };
    print("radius of 50 km", timeIt(20, [&](int i) { return hits(SpatialIndex::withinRadius(db, centres[std::size_t(i)], 50)); }),
          "hits");
    print("the 10 nearest", timeIt(20, [&](int i) { return hits(SpatialIndex::nearest(db, centres[std::size_t(i)], 10)); }),
          "hits");
    print("polygon of 1,000 vertices", timeIt(10, [&](int i) {
              std::vector<Point> ring;
              for (int v = 0; v < 1000; ++v)
                  ring.push_back(travel(centres[std::size_t(i)], 150 + 100 * std::sin(v * 0.37 + i), 2 * kPi * v / 1000));
              return hits(SpatialIndex::inPolygon(db, {ring}));
          }),
          "hits");
    print("route of 500 km within 1 km", timeIt(10, [&](int i) {
              std::vector<Point> route{centres[std::size_t(i)]};
              double bearing = 0.7 * i;
              for (int leg = 0; leg < 250; ++leg) {   // legs of 2 km, turning as roads do
                  bearing += std::sin(leg * 0.2) * 0.15;
                  route.push_back(travel(route.back(), 2, bearing));
              }
              return hits(SpatialIndex::alongRoute(db, route, 1));
          }),
          "hits");

    // The same three as smart lists: the statement made from the description
    // (the index asked) and its rows read, as the cache list reads a list.
    using SmartListManager::SmartListRules;
    const auto listed = [&db](const SmartListRules::Rule &rule) {
        SmartListRules rules;
        rules.rules.push_back(rule);
        const QString sql = SmartListManager::CreateSmartSQL(lib(), SmartListManager::CreateSmartXML(rules));
        double rows = 0;
        for (auto rs = db.select(sql); !rs->eof(); rs->moveNext())
            rows += 1;
        if (db.error())
            std::fprintf(stderr, "smart list: %s\n", qPrintable(db.errorMessage()));
        return rows;
    };
    print("smart list: distance from a point < 50 km", timeIt(20, [&](int i) {
              SmartListRules::Rule r{"Distance from a point", "is less than", "50"};
              r.unit = "km";
              r.point = centres[std::size_t(i)];
              return listed(r);
          }),
          "caches");
    print("smart list: inside a polygon of 1,000 vertices", timeIt(10, [&](int i) {
              SmartListRules::Rule r{"Inside the polygon", "of the file", "p.kml"};
              std::vector<Point> ring;
              for (int v = 0; v < 1000; ++v)
                  ring.push_back(travel(centres[std::size_t(i)], 150 + 100 * std::sin(v * 0.37 + i), 2 * kPi * v / 1000));
              r.shape = {ring};
              return listed(r);
          }),
          "caches");
    print("smart list: along a route of 500 km, 1 km", timeIt(10, [&](int i) {
              SmartListRules::Rule r{"Along the route", "within", "1"};
              r.unit = "km";
              std::vector<Point> route{centres[std::size_t(i)]};
              double bearing = 0.7 * i;
              for (int leg = 0; leg < 250; ++leg) {
                  bearing += std::sin(leg * 0.2) * 0.15;
                  route.push_back(travel(route.back(), 2, bearing));
              }
              r.shape = {route};
              return listed(r);
          }),
          "caches");
    print("every cache's row read, for comparison", timeIt(3, [&](int) {
              double rows = 0;
              for (auto rs = db.select("select * from waypoints"); !rs->eof(); rs->moveNext())
                  rows += 1;
              return rows;
          }),
          "caches");
    print("smart list: a polygon of the whole continent", timeIt(3, [&](int) {
              SmartListRules::Rule r{"Inside the polygon", "of the file", "europe.kml"};
              r.shape = {{{kSouth, kWest}, {kSouth, kEast}, {kNorth, kEast}, {kNorth, kWest}}};
              return listed(r);
          }),
          "caches");
    print("the same, its statement made alone", timeIt(3, [&](int) {
              SmartListRules rules;
              rules.rules.push_back({"Inside the polygon", "of the file", "europe.kml"});
              rules.rules[0].shape = {{{kSouth, kWest}, {kSouth, kEast}, {kNorth, kEast}, {kNorth, kWest}}};
              return double(SmartListManager::CreateSmartSQL(lib(), SmartListManager::CreateSmartXML(rules)).size());
          }),
          "characters");
}

// The map window's part of the map of a list: the worker learns the list and
// answers its first view (the continent); "All" needs no list of codes, a
// list is its codes (here every cache's: the most a list can be). Then the
// answer (JSON) to each of the pans and zooms as the page asks for them.
void mapOfAll(SqlDatabase &db, const std::vector<QByteArray> &all, const Box &continent,
              const std::vector<std::pair<Box, int>> &pans)
{
    for (const bool asList : {false, true}) {
        MapWorker worker;
        QByteArray first;
        QObject::connect(&worker, &MapWorker::answered, [&](quint64, const QByteArray &json) { first = json; });
        QElapsedTimer t;
        t.start();
        if (!(asList ? worker.showList(db, all) : worker.showEveryCache(db))) {
            std::fprintf(stderr, "the map's worker cannot read the library\n");
            return;
        }
        worker.ask(1, continent, 5);
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!first.isEmpty())
                loop.quit();
        });
        poll.start(1);
        loop.exec();
        std::printf("%-44s %7.1f ms  (%lld bytes of answer)\n",
                    asList ? "a list of every cache: list to first answer" : "map of All: to the first view's answer",
                    ms(t), qlonglong(first.size()));
    }
    bool ok = false;
    const MapClusters::CacheSet every = MapClusters::CacheSet::ofCodes(db, all, ok);
    for (const bool asList : {false, true})
        print(asList ? "a list of every cache: answer per pan, zoom" : "map of All: the answer per pan or zoom",
              timeIt(int(pans.size()), [&](int i) {
                  const auto &[box, zoom] = pans[std::size_t(i)];
                  return double(MapWorker::answer(db.handle(), quint64(i), box, zoom, asList ? &every : nullptr).size());
              }),
              "bytes");
    // The same from the copy of every cache's place the worker reads after its first answer.
    std::shared_ptr<const MapClusters::Places> places;
    print("every cache's place read into memory", timeIt(3, [&](int) {
              places = MapClusters::Places::read(db.handle());
              return double(places ? places->size() : 0);
          }),
          "caches");
    if (!places)
        return;
    print("clusters, the continent at zoom 5, from memory", timeIt(5, [&](int) {
              const MapClusters::View v = MapClusters::clusters(db.handle(), *places, continent, 5);
              return double(v.clusters.size() + v.caches.size());
          }));
    for (const bool asList : {false, true})
        print(asList ? "a list of every cache: per pan, zoom, from memory" : "map of All: per pan or zoom, from memory",
              timeIt(int(pans.size()), [&](int i) {
                  const auto &[box, zoom] = pans[std::size_t(i)];
                  return double(
                      MapWorker::answer(db.handle(), quint64(i), box, zoom, asList ? &every : nullptr, places.get()).size());
              }),
              "bytes");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_map <work dir> [caches]\n");
        return 2;
    }
    const int n = argc > 2 ? std::atoi(argv[2]) : 350000;
    pointHomeAt(QString::fromLocal8Bit(argv[1]) + "/home-map");
    QCoreApplication app(argc, argv);
    Printer printer;
    Notice::setSink(&printer);
    LibrarySettings settings;
    if (!openBenchLibrary(tvDatabase::findDbFile(settings.name), settings))
        return 1;
    SqlDatabase &db = lib().connection();

    // ---- the library
    std::mt19937 rng(42);
    const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    std::vector<Point> towns;
    for (int i = 0; i < 400; ++i)
        towns.push_back({uniform(kSouth + 2, kNorth - 6), uniform(kWest + 2, kEast - 2)});
    std::normal_distribution<double> spread(0, 0.15);
    const QString description(600, QLatin1Char('d'));
    QElapsedTimer t;
    t.start();
    {
        auto insert = db.prepare("insert into waypoints (waypointid, gcid, name, latitude, longitude, type, foundstatus, "
                                 "available, archived, shortdesc) values (?,?,?,?,?,?,?,?,?,?)");
        for (int i = 1; i <= n; ++i) {
            Point p;
            if (i % 3 == 0) {
                p = {uniform(kSouth, kNorth), uniform(kWest, kEast)};
            } else {
                const Point &town = towns[std::size_t(i) % towns.size()];
                p = {std::clamp(town.lat + spread(rng), kSouth, kNorth), std::clamp(town.lon + 1.5 * spread(rng), kWest, kEast)};
            }
            const QVariant values[] = {i, QStringLiteral("GC%1").arg(i, 6, 36, QLatin1Char('0')).toUpper(), "A cache",
                                       QString::number(p.lat, 'f', 6), QString::number(p.lon, 'f', 6),
                                       i % 4 ? "Traditional Cache" : "Multi-cache", i % 9 ? "Not Found" : "Found",
                                       i % 20 ? "True" : "False", "False", description};
            for (int c = 0; c < 10; ++c)
                insert->bind(c + 1, values[c]);
            if (!insert->exec()) {
                std::fprintf(stderr, "insert: %s\n", qPrintable(db.errorMessage()));
                return 1;
            }
        }
    }
    if (!db.commit())
        return 1;
    std::printf("%-44s %7.1f ms  (%d caches, the triggers filling the index)\n", "rows written", ms(t), n);
    t.restart();
    if (!SpatialIndex::remove(db) || !db.commit() || !SpatialIndex::ensure(db))
        return 1;
    std::printf("%-44s %7.1f ms  peak=%.0fMB\n", "index made anew in one statement", ms(t), peakMB());
    std::fflush(stdout);

    const Box continent{kSouth, kWest, kNorth, kEast};
    std::vector<QByteArray> half;
    for (int i = 1; i <= n; i += 2)
        half.push_back(QStringLiteral("GC%1").arg(i, 6, 36, QLatin1Char('0')).toUpper().toUtf8());
    std::vector<std::pair<Box, int>> pans;
    for (int i = 0; i < 20; ++i) {
        const int zoom = 5 + int(uniform(0, 12));
        pans.push_back({viewAt({uniform(kSouth + 3, kNorth - 3), uniform(kWest + 3, kEast - 3)}, zoom, 1600, 1000), zoom});
    }
    std::vector<Point> centres;
    for (int i = 0; i < 20; ++i)
        centres.push_back(i % 2 ? towns[std::size_t(i) * 7] : Point{uniform(kSouth + 3, kNorth - 3), uniform(kWest + 3, kEast - 3)});

    // The questions on the connection's page cache as it is (2 MB), then on one
    // that holds the index (what a map's worker connection is given).
    for (const int cacheKiB : {0, 32768}) {
        if (cacheKiB)
            db.execute(QStringLiteral("pragma cache_size=-%1").arg(cacheKiB));
        std::printf("-- page cache %s\n", cacheKiB ? "of 32 MB" : "as it is (2 MB)");
        questions(db, continent, half, pans, centres);
    }
    std::vector<QByteArray> all;
    for (int i = 1; i <= n; ++i)
        all.push_back(QStringLiteral("GC%1").arg(i, 6, 36, QLatin1Char('0')).toUpper().toUtf8());
    std::vector<std::pair<Box, int>> views = pans;   // 100 views: zooms 3 to 18
    while (views.size() < 100) {
        const int zoom = 3 + int(uniform(0, 16));
        views.push_back({viewAt({uniform(kSouth + 3, kNorth - 3), uniform(kWest + 3, kEast - 3)}, zoom, 1600, 1000), zoom});
    }
    std::printf("-- the map of the list\n");
    mapOfAll(db, all, continent, views);
    benchLibrary().reset();
    return printer.told ? 1 : 0;
}
