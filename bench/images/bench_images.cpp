// Times the fetch of a list's images into the library's image store: C caches
// whose descriptions name I images each of K kB, served by a local HTTP server
// (a child process: each image made as it is asked for, none alike), fetched
// as "Fetch Images for List..." and trovella-cli images fetch them (at most 4
// connections, 2 to the one host). Then the same list again, every image kept.
//
//   bench_images <caches> <images a cache> <kB> <work dir>
//
// The line printed per step: step, seconds, processor seconds, images fetched
// and kept, images a second, peak memory in MB (the fetching process only),
// the store's size, and the machine's load (one, five and fifteen minutes) as it began.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "BenchNotices.h"
#include "ImageServer.h"
#include "TestImages.h"
#include "../common/BenchLibrary.h"
#include "core/platform/SqlDatabase.h"
#include "settings/Preferences.h"
#include "workspace/ImageCommands.h"
#include "workspace/ImageFetchJob.h"

namespace {

double cpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

QString load()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2) : QString();
}

// The server: prints its port, serves until its standard input closes.
int serve(int kb)
{
    ImageServer server;
    server.otherwise([kb](const QString &path) {
        ImageServer::Route r;
        r.body = TestImages::pngOfSize(kb * 1024, qHash(path));
        return r;
    });
    std::printf("%d\n", server.port());
    std::fflush(stdout);
    std::thread([] {
        while (std::fgetc(stdin) != EOF) {
        }
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }).detach();
    return QCoreApplication::exec();
}

void run(const char *step, const ImageCommands::Options &options, const QString &loadAtStart)
{
    const double cpu = cpuSeconds();
    QElapsedTimer t;
    t.start();
    const auto job = ImageCommands::fetchList(lib(), QStringLiteral("All"), options);
    QEventLoop loop;
    QObject::connect(job.get(), &ImageFetchJob::finished, &loop, &QEventLoop::quit);
    job->start();
    if (job->isRunning())
        loop.exec();
    const qint64 ms = t.elapsed();
    const ImageCommands::Report &r = job->report();
    const ImageCommands::StoreSize size = ImageCommands::storeSize(lib());
    std::printf("%-12s seconds=%.3f cpu=%.3f fetched=%d kept=%d failed=%zu images/s=%.0f peak=%.0fMB store=%.0fMB "
                "load=%s\n",
                step, double(ms) / 1000.0, cpuSeconds() - cpu, r.fetched, r.kept, r.failed.size(),
                double(r.fetched + r.kept) * 1000.0 / double(std::max<qint64>(1, ms)), peakMB(),
                double(size.bytes) / (1024.0 * 1024.0), qPrintable(loadAtStart));
    if (!r.failed.empty())
        std::printf("  first failure: %s: %s\n", qPrintable(r.failed.front().address), qPrintable(r.failed.front().why));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    Preferences::Settings preferences;
    Preferences::install(&preferences);
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--serve") == 0)
        return serve(std::atoi(argv[2]));
    if (argc != 5) {
        std::fprintf(stderr, "usage: bench_images <caches> <images a cache> <kB> <work dir>\n");
        return 2;
    }
    const int caches = std::atoi(argv[1]);
    const int perCache = std::atoi(argv[2]);
    const int kb = std::atoi(argv[3]);
    const QString home = QString::fromLocal8Bit(argv[4]) + QStringLiteral("/home-images");
    QDir(home).removeRecursively();
    pointBenchHomeAt(home);
    Printer printer;
    Notice::setSink(&printer);

    QProcess server;
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve"), QString::number(kb)});
    if (!server.waitForReadyRead(30000)) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    const int port = server.readLine().trimmed().toInt();

    if (!openBenchLibrary(tvDatabase::findDbFile(Preferences::settings().prefDefaultDatabase),
                          Preferences::librarySettings(Preferences::settings().prefDefaultDatabase)))
        return 1;
    SqlDatabase &db = lib().connection();
    auto cache = db.prepare(QStringLiteral(
        "insert into waypoints (waypointid,gcid,name,latitude,longitude,type,longdesc,longdeschtml,longhtml) "
        "values (?1,?2,?3,47,8,'Unknown Cache','',?4,'True')"));
    for (int i = 0; i < caches; ++i) {
        const QString code = QStringLiteral("GCB%1").arg(i, 5, 10, QLatin1Char('0'));
        QString html = QStringLiteral("<p>The puzzle is the picture.</p>");
        for (int j = 0; j < perCache; ++j)
            html += QStringLiteral("<img src=\"http://127.0.0.1:%1/%2/%3.png\" alt=\"Picture %3\">").arg(port).arg(code).arg(j);
        cache->bindInt(1, i + 1);
        cache->bindText(2, code);
        cache->bindText(3, QStringLiteral("Picture ") + code);
        cache->bindText(4, html);
        cache->exec();
    }
    cache.reset();
    db.commit();

    ImageCommands::Options options = ImageCommands::optionsFrom(Preferences::settings());
    options.fetch.allowPrivateAddresses = true;   // the server is on this machine
    std::printf("-- %d caches, %d images each of %d kB, from a local server\n", caches, perCache, kb);
    run("fetch", options, load());
    run("again, kept", options, load());

    closeBenchLibrary();
    server.closeWriteChannel();
    server.waitForFinished(10000);
    return 0;
}
