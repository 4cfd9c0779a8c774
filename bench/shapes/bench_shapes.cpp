// Times what a place rule's file dialog starts: a route read from a GPX file
// and thinned to the rule's bound, on the files that once held the editor:
//
//   zigzag <points>  a route of that many points zigzagging 40 m from side to
//                    side along a road with three spurs (about 41 bytes a point)
//   segments <n>     a track of n empty segments (9 bytes each)
//
//   bench_shapes zigzag|segments <count> <work dir>
//
// The line printed: the file, its size, the seconds to read it, to thin it,
// and for the whole taking (read and thin, as the editor's worker does it),
// the points read and kept (or the refusal), peak memory in MB. Each file in
// its own process, so its peak memory is its own.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "BenchNotices.h"
#include "core/database/SmartSql.h"
#include "core/tools/ShapeFile.h"

namespace {

bool writeFile(const QString &path, bool zigzag, int count)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray out = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
    out += zigzag ? "<rte>\n" : "<trk>";
    char line[96];
    for (int i = 0; i < count; ++i) {
        if (zigzag) {
            const double t = double(i) / count;
            const bool spur = i == count / 4 || i == count / 2 || i == count / 5 * 4;
            out.append(line, std::snprintf(line, sizeof line, "<rtept lat=\"%.7f\" lon=\"%.7f\"/>\n", 45 + 2 * t,
                                           6 + t + (i % 2) * 0.0005 + (spur ? 0.3 : 0)));
        } else {
            out += "<trkseg/>";
        }
        if (out.size() > (1 << 20)) {
            f.write(out);
            out.clear();
        }
    }
    out += zigzag ? "</rte>\n</gpx>\n" : "</trk>\n</gpx>\n";
    return f.write(out) == out.size() && f.flush();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4 || (std::strcmp(argv[1], "zigzag") != 0 && std::strcmp(argv[1], "segments") != 0)) {
        std::fprintf(stderr, "usage: bench_shapes zigzag|segments <count> <work dir>\n");
        return 2;
    }
    const bool zigzag = std::strcmp(argv[1], "zigzag") == 0;
    const int count = std::atoi(argv[2]);
    QDir().mkpath(QString::fromLocal8Bit(argv[3]));
    const QString path = QString::fromLocal8Bit(argv[3]) + QStringLiteral("/%1-%2.gpx").arg(argv[1]).arg(count);
    if (!writeFile(path, zigzag, count)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const qint64 bytes = QFile(path).size();

    QElapsedTimer timer;
    timer.start();
    const ShapeFile::Route route = ShapeFile::readRoute(path);
    const qint64 readMs = timer.elapsed();
    timer.restart();
    const std::vector<GeoShapes::Point> thin =
        route.ok() ? ShapeFile::thinned(route.points, std::size_t(SmartListManager::kMaxShapePoints))
                   : std::vector<GeoShapes::Point>();
    const qint64 thinMs = timer.elapsed();
    timer.restart();
    SmartListManager::SmartListRules::Rule rule{QStringLiteral("Along the route"), QStringLiteral("within"),
                                                QStringLiteral("100")};
    const QString refusal = SmartListManager::takeShapeFile(rule, path);
    const qint64 takeMs = timer.elapsed();

    std::printf("%-8s count=%d MB=%.1f read=%.3fs thin=%.3fs take=%.3fs points=%zu kept=%zu peak=%.0fMB%s%s\n",
                argv[1], count, double(bytes) / (1024 * 1024), readMs / 1000.0, thinMs / 1000.0, takeMs / 1000.0,
                route.points.size(), rule.shape.empty() ? std::size_t(0) : rule.shape[0].size(), peakMB(),
                refusal.isEmpty() ? "" : " refused: ", qPrintable(refusal));
    QFile::remove(path);
    return 0;
}
