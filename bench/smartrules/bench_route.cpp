// Times a route rule of a smart list as its editor's OK makes it, on a library
// of N caches (a tenth of a degree apart over Switzerland, more or less):
// the route taken from its GPX file (read and thinned, as the editor's worker
// does) and the list's statement made and its rows read (as OK does).
// Routes of 10,000 points: a road that wanders 200 m a point, and zigzags
// whose legs run from side to side of a band `width` km wide.
//
//   bench_route <work dir> <caches> <width km>...
//
// The line printed per route: its length, the seconds to take it, the
// seconds of the statement and its rows (or the refusal), peak memory in MB.
// For a route taken, a second line: the list made of it shown as the window
// shows a list (ShownList::request), the library changed just before so its
// rules are made anew: the longest time the list's thread did not turn its
// event loop (a timer of no interval measures the gaps), and the seconds
// until the rows were shown. A third line: a cache of the list moved off the
// route by an edit while the list is shown, and back onto it, with the
// longest time the list's thread was blocked by each.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "BenchNotices.h"
#include "core/database/SmartSql.h"
#include "core/edits/CacheEdits.h"
#include "core/smartlists/SmartListManager.h"
#include "core/Library.h"
#include "workspace/CacheListModel.h"
#include "workspace/ShownList.h"
#include "../common/BenchLibrary.h"

namespace {

using GeoShapes::Point;
constexpr int kPoints = 10000;

bool writeRoute(const QString &path, const std::vector<Point> &points)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray out = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n<rte>\n";
    char line[96];
    for (const Point &p : points)
        out.append(line, std::snprintf(line, sizeof line, "<rtept lat=\"%.7f\" lon=\"%.7f\"/>\n", p.lat, p.lon));
    return f.write(out + "</rte>\n</gpx>\n") > 0;
}

double lengthKm(const std::vector<Point> &points)
{
    double km = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double dLat = (points[i].lat - points[i - 1].lat) * 111.195;
        const double dLon = (points[i].lon - points[i - 1].lon) * 111.195 * std::cos(points[i].lat * M_PI / 180);
        km += std::sqrt(dLat * dLat + dLon * dLon);
    }
    return km;
}

// The longest time the event loop of this thread is not turned, from start()
// on: a timer of no interval measures the gaps.
struct LoopGaps {
    QElapsedTimer gap;
    qint64 longest = 0;
    QTimer probe;

    LoopGaps()
    {
        probe.setInterval(0);
        QObject::connect(&probe, &QTimer::timeout, [this] { note(); });
    }
    void start()
    {
        longest = 0;
        gap.start();
        probe.start();
    }
    void note()
    {
        longest = std::max(longest, gap.nsecsElapsed());
        gap.restart();
    }
    double seconds() const { return double(longest) / 1e9; }
};

// The caches of the list shown, moved by an edit of their corrected
// coordinates while it is shown: the first cache off the route (its row
// leaves), then back (the list is filled again). Prints the longest time the
// list's thread was blocked by each edit.
void edit(ShownList &shown, CacheListModel &model, LoopGaps &gaps)
{
    if (model.rows() == 0)
        return;
    const QString code = QString::fromUtf8(model.codeAt(0));
    const QString lat = tvDatabase::getField(lib(), code, QStringLiteral("latitude"));
    const QString lon = tvDatabase::getField(lib(), code, QStringLiteral("longitude"));
    gaps.start();
    CacheEdits::setCorrectedCoordinates(lib(), code, 0.5, 0.5);
    QCoreApplication::processEvents();
    gaps.note();
    const double off = gaps.seconds();
    const int rowsOff = model.rows();
    QEventLoop loop;
    QObject::connect(&shown, &ShownList::filled, &loop, &QEventLoop::quit);
    gaps.start();
    CacheEdits::setCorrectedCoordinates(lib(), code, lat.toDouble(), lon.toDouble());
    if (shown.isRefreshing())
        loop.exec();
    gaps.note();
    std::printf("%-22s edit under it: off the route blocked %.3fs (rows=%d), back on it blocked at most %.3fs "
                "(rows=%d)\n", "", off, rowsOff, gaps.seconds(), model.rows());
    std::fflush(stdout);
    // One write naming every cache shown (all of them marked found at once).
    QStringList codes;
    for (int r = 0; r < model.rows(); ++r)
        codes << QString::fromUtf8(model.codeAt(r));
    QElapsedTimer write;
    write.start();
    gaps.start();
    CacheEdits::markFound(lib(), codes);
    const double written = double(write.nsecsElapsed()) / 1e9;
    if (shown.isRefreshing())
        loop.exec();
    gaps.note();
    std::printf("%-22s %d caches written at once: the write %.3fs, blocked at most %.3fs with it (rows=%d)\n", "",
                int(codes.size()), written, gaps.seconds(), model.rows());
    std::fflush(stdout);
}

// Shows the smart list of `rules` named `name` as the window does, after a
// change of the library; prints the longest gap of the event loop, then edits
// a cache of it (edit).
void show(const QString &name, const SmartListManager::SmartListRules &rules)
{
    if (SmartListManager::createNamedSmartList(lib(), name, SmartListManager::CreateSmartXML(rules), false) != name) {
        std::fprintf(stderr, "the list could not be made\n");
        return;
    }
    lib().connection().execute(QStringLiteral("update waypoints set name=name where waypointid=1"));
    lib().connection().commit();
    CacheListModel model;
    model.showEveryColumn();
    ShownList shown(&model);
    shown.setLibrary(&lib());
    QEventLoop loop;
    QObject::connect(&shown, &ShownList::filled, &loop, &QEventLoop::quit);
    QElapsedTimer total;
    LoopGaps gaps;
    total.start();
    gaps.start();
    shown.request(name, QString());
    loop.exec();
    gaps.note();
    std::printf("%-22s shown: window blocked at most %.3fs, rows after %.3fs, rows=%d peak=%.0fMB\n", "",
                gaps.seconds(), double(total.nsecsElapsed()) / 1e9, model.rows(), peakMB());
    std::fflush(stdout);
    edit(shown, model, gaps);
}

void run(const char *what, const QString &work, const std::vector<Point> &points)
{
    const QString path = work + QStringLiteral("/route.gpx");
    if (!writeRoute(path, points)) {
        std::fprintf(stderr, "the route could not be written\n");
        return;
    }
    SmartListManager::SmartListRules rules;
    rules.rules.push_back({QStringLiteral("Along the route"), QStringLiteral("within"), QStringLiteral("1")});
    SmartListManager::SmartListRules::Rule &rule = rules.rules[0];
    rule.unit = QStringLiteral("km");
    QElapsedTimer t;
    t.start();
    const QString refusal = SmartListManager::takeShapeFile(rule, path);
    const double take = double(t.nsecsElapsed()) / 1e9;
    if (!refusal.isEmpty()) {
        std::printf("%-22s length=%.0fkm take=%.3fs refused: %s peak=%.0fMB\n", what, lengthKm(points), take,
                    qPrintable(refusal), peakMB());
        std::fflush(stdout);
        return;
    }
    t.restart();
    const QString sql = SmartListManager::CreateSmartSQL(lib(), SmartListManager::CreateSmartXML(rules));
    long rows = 0;
    for (auto rs = lib().connection().select(sql); !rs->eof(); rs->moveNext())
        ++rows;
    std::printf("%-22s length=%.0fkm take=%.3fs list=%.3fs caches=%ld peak=%.0fMB\n", what, lengthKm(points), take,
                double(t.nsecsElapsed()) / 1e9, rows, peakMB());
    std::fflush(stdout);
    show(QString::fromUtf8(what), rules);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_route <work dir> <caches> <width km>...\n");
        return 2;
    }
    const QString work = QString::fromLocal8Bit(argv[1]);
    const QString home = work + QStringLiteral("/home-route");
    QDir(home).removeRecursively();
    pointBenchHomeAt(home);
    QCoreApplication app(argc, argv);
    Printer printer;
    Notice::setSink(&printer);
    LibrarySettings settings;
    if (!openBenchLibrary(tvDatabase::findDbFile(settings.name), settings))
        return 1;
    SqlDatabase &db = lib().connection();
    const int n = std::atoi(argv[2]);
    const int side = std::max(1, int(std::sqrt(double(n))));
    auto insert = db.prepare(QStringLiteral("insert into waypoints (waypointid,gcid,name,latitude,longitude,type) "
                                            "values (?1,?2,'A cache',?3,?4,'Traditional Cache')"));
    for (int i = 0; i < n; ++i) {
        insert->bind(1, i + 1);
        insert->bindText(2, QStringLiteral("GCR%1").arg(i));
        insert->bindText(3, QString::number(45.5 + 2.0 * (i / side) / side, 'f', 6));
        insert->bindText(4, QString::number(6.0 + 4.0 * (i % side) / side, 'f', 6));
        if (!insert->exec()) {
            std::fprintf(stderr, "insert: %s\n", qPrintable(db.errorMessage()));
            return 1;
        }
    }
    insert.reset();
    if (!db.commit())
        return 1;
    std::vector<Point> road{{45.6, 6.1}};
    for (int i = 1; i < kPoints; ++i)
        road.push_back({road.back().lat + 0.0012 * std::cos(i * 0.001), road.back().lon + 0.0012 * std::sin(i * 0.001)});
    run("road", work, road);
    for (int a = 3; a < argc; ++a) {
        const double width = std::atof(argv[a]);
        std::vector<Point> zigzag;
        for (int i = 0; i < kPoints; ++i)
            zigzag.push_back({45.5 + 2.0 * i / kPoints, 6.0 + (i % 2) * width / (111.195 * std::cos(46.5 * M_PI / 180))});
        run(qPrintable(QStringLiteral("zigzag %1 km").arg(width)), work, zigzag);
    }
    closeBenchLibrary();
    QDir(home).removeRecursively();
    return 0;
}
