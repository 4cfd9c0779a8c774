// Times the map window on the map of "All": a library of N caches (350,000
// by default) spread over a continent, the main window showing "All", then
// from the "Show Maps ..." command (the map window made then, as the program
// makes it) until the window is on screen and until the map page reports its
// first drawn view of the list, round the cache shown (the window waits its
// usual second before it asks for the page: included); then
// the whole continent until it is drawn; "Zoom to List" from a town until the
// whole list is drawn; then a cache selected in the list until the page has
// centred on it, its nearest caches in view, and drawn that view; then 1,000
// candidates of the solver (a third plausible) from their handing to the map
// until the page reports them drawn, fitted into view and over the view as
// it is (the target: under 0.5 s); then the
// window closed and opened again, the web engine up, to its first drawn view;
// then opened on the engine started ahead (as the program starts it once idle
// after start-up); last, the same while "All" is being filled again. Beside
// the first opening: the memory it takes (this process and the engine's
// helper processes).
//
//   bench_mapview <work dir> [caches] [ahead]
//
// With "ahead" the map terms are accepted from the start: the program starts
// the web engine ahead once idle, and the first "Show Maps ..." comes once
// that engine is up (a user who opens the map a few seconds after start-up).
//
// The web view runs on the offscreen platform; no map tile is asked of the network.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <time.h>
#include <unistd.h>

#include "../library/BenchNotices.h"
#include "core/database/SpatialIndex.h"
#include "core/database/Columns.h"
#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"
#include "settings/Preferences.h"
#include "gui/mainwindow/CacheListBox.h"
#include "workspace/CacheListModel.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/maps/Countdown.h"
#include "gui/maps/MapPage.h"
#include "gui/maps/MapPageHandler.h"
#include "gui/maps/MapView.h"
#include "gui/maps/MapWebView.h"
#include "gui/platform/WindowAccessor.h"
#include "gui/shown/ShownForms.h"

namespace {

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// The monotonic clock's seconds, as a profile's timestamps give them (perf record -k CLOCK_MONOTONIC):
// printed at each step's start when BENCH_STAMPS is set, so a profile can be cut to one step.
void stamp(const char *what)
{
    if (qEnvironmentVariableIsEmpty("BENCH_STAMPS"))
        return;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    std::fprintf(stderr, "stamp %s %ld.%06ld\n", what, long(ts.tv_sec), long(ts.tv_nsec / 1000));
}

// Resident memory in MB: this process's, and that of the processes it started
// (the web engine's helpers), as /proc tells them now.
double residentMB(pid_t of)
{
    std::FILE *f = std::fopen(QStringLiteral("/proc/%1/statm").arg(of).toLocal8Bit().constData(), "r");
    long pages = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double helpersMB(pid_t parent)
{
    double sum = 0;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // The parent is the second field after the command's closing parenthesis.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> after = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (after.size() > 1 && after[1].toInt() == parent)
            sum += residentMB(pid) + helpersMB(pid);
    }
    return sum;
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs = 120000)
{
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done() || clock.elapsed() >= timeoutMs)
            loop.quit();
    });
    poll.start(2);
    loop.exec();
    return done();
}

// The steps of one opening of the map window, each in ms from "Show Maps ...":
// the window made, showMaps() returned, its first paint (on screen), the
// throttle run out (the page asked for), the page begun and loaded.
struct Opening : QObject {
    QElapsedTimer clock;
    double shown = -1, painted = -1, asked = -1, begun = -1, loaded = -1;
    std::vector<QMetaObject::Connection> links;

    Opening() { clock.start(); }
    void watch(MapView *m)
    {
        m->installEventFilter(this);
        links.push_back(QObject::connect(m->ThrottleTimer, &Countdown::timeout, [this] { note(asked); }));
        links.push_back(QObject::connect(m->MapViewer, &MapWebView::documentBegin, [this] { note(begun); }));
        links.push_back(QObject::connect(m->MapViewer, &MapWebView::documentComplete, [this] { note(loaded); }));
    }
    void note(double &when)
    {
        if (when < 0)
            when = ms(clock);
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            note(painted);
        return false;
    }
    void report(double drawn, const char *onScreen, const char *firstView, MapView *m)
    {
        for (const auto &c : links)
            QObject::disconnect(c);
        m->removeEventFilter(this);
        std::printf("%-48s %9.1f ms  (showMaps returned after %.1f ms)\n", onScreen, painted, shown);
        std::printf("%-48s %9.1f ms  (page asked at %.1f, begun %.1f, loaded %.1f; %d clusters, %d caches for %lld)\n",
                    firstView, drawn, asked, begun, loaded, m->LastDrawn.clusters, m->LastDrawn.caches,
                    qlonglong(m->LastDrawn.total));
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_mapview <work dir> [caches]\n");
        return 2;
    }
    const int n = argc > 2 ? std::atoi(argv[2]) : 350000;
    const bool startedAhead = argc > 3 && QByteArray(argv[3]) == "ahead";
    const QString home = QString::fromLocal8Bit(argv[1]) + "/home-mapview";
    QDir(home).removeRecursively();
    QDir().mkpath(home + "/tmp");
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", (home + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
    qputenv("TMPDIR", (home + "/tmp").toUtf8());
    qunsetenv("TROVELLA_WEB_HOST");
    qputenv("TROVELLA_MAP_TILES", "http://127.0.0.1:1/{z}/{x}/{y}.png");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the tests run it (the web engine's sandbox refuses to run as root).
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    MapPage::registerScheme();
    // The program's settings, as its main owns them.
    Preferences::Settings preferences;
    Preferences::install(&preferences);
    QApplication app(argc, argv);
    Printer printer;
    Notice::setSink(&printer);
    Preferences::settings().prefCurrentDatabase = QStringLiteral("benchmap");
    // The map terms are accepted only as "Show Maps ..." is first asked for:
    // the engine is not started ahead (a user who had not accepted them, or
    // who asks for the map within the program's first seconds).
    Preferences::settings().prefAgreeMapTerms = startedAhead;
    Preferences::settings().prefAllowUpdateCheck = false;
    if (!shownWorkspace().open(tvDatabase::findDbFile(Preferences::settings().prefDefaultDatabase),
                            Preferences::librarySettings(Preferences::settings().prefDefaultDatabase)))
        return 1;
    SqlDatabase &db = *tvDatabase::db;

    // The library: as bench_map makes it, the index made in one statement after the rows.
    QElapsedTimer t;
    t.start();
    if (!SpatialIndex::remove(db) || !db.commit())
        return 1;
    {
        std::mt19937 rng(42);
        const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
        std::vector<std::pair<double, double>> towns;
        for (int i = 0; i < 400; ++i)
            towns.push_back({uniform(38, 65), uniform(-8, 38)});
        std::normal_distribution<double> spread(0, 0.15);
        auto insert = db.prepare("insert into waypoints (waypointid, gcid, name, latitude, longitude, type, foundstatus, "
                                 "available, archived) values (?,?,?,?,?,?,?,?,?)");
        for (int i = 1; i <= n; ++i) {
            double lat, lon;
            if (i % 3 == 0) {
                lat = uniform(36, 71);
                lon = uniform(-10, 40);
            } else {
                const auto &town = towns[std::size_t(i) % towns.size()];
                lat = std::clamp(town.first + spread(rng), 36.0, 71.0);
                lon = std::clamp(town.second + 1.5 * spread(rng), -10.0, 40.0);
            }
            const QVariant values[] = {i, QStringLiteral("GC%1").arg(i, 6, 36, QLatin1Char('0')).toUpper(), "A cache",
                                       QString::number(lat, 'f', 6), QString::number(lon, 'f', 6),
                                       i % 4 ? "Traditional Cache" : "Multi-cache", i % 9 ? "Not Found" : "Found",
                                       i % 20 ? "True" : "False", "False"};
            for (int c = 0; c < 9; ++c)
                insert->bind(c + 1, values[c]);
            if (!insert->exec())
                return 1;
        }
    }
    if (!db.commit() || !SpatialIndex::ensure(db) || !db.commit())
        return 1;
    std::printf("%-48s %9.1f ms  (%d caches)\n", "library made", ms(t), n);

    MainWindow *w = MainWindow::instance();
    w->CoordList->setColumnCount(Columns::ListCount);
    w->CoordList->setHeadings(LibraryManager::loadColNames());
    w->CoordList->keepWidths(LibraryManager::loadColWidths(QString()));
    w->CoordList->setColumnWidths(w->CoordList->keptWidths());
    w->show();
    t.restart();
    w->refreshCoordList(QStringLiteral("All"));
    w->finishRefresh();
    QCoreApplication::processEvents();
    std::printf("%-48s %9.1f ms  (%d rows)\n", "\"All\" shown", ms(t), w->CoordList->rowCount());
    // The map opens on the cache the main window shows (the first).
    waitUntil([&] { return !w->CoordList->listModel()->storePending(); });
    delete WindowAccessor::existing<MapView>();

    // "Show Maps ..." as the user meets it, the map window not yet made (it is
    // made when it is first asked for): until the window is on screen (its
    // first paint), and until the page reports its first drawn view.
    if (startedAhead) {
        // The engine started ahead, its empty page and Leaflet read.
        if (!waitUntil([] { return MapWebView::startedAhead(); }, 60000)
            || !waitUntil([] { return MapPageHandler::requests().contains(QStringLiteral("/leaflet/leaflet.js")); }, 60000)) {
            std::fprintf(stderr, "the engine was not started ahead\n");
            return 1;
        }
        waitUntil([] { return false; }, 1000);
    }
    Preferences::settings().prefAgreeMapTerms = true;
    const double ownBefore = residentMB(getpid()), helpersBefore = helpersMB(getpid());
    Opening first;
    t.restart();
    stamp("first-view");
    MapView *m = MapView::instance();
    m->resize(1000, 760);
    first.watch(m);
    MapView::showMaps();
    first.shown = ms(t);
    if (!waitUntil([&] { return m->LastDrawn.views > 0; })) {
        std::fprintf(stderr, "the map drew nothing\n");
        return 1;
    }
    stamp("first-view-drawn");
    first.report(ms(t), "map of All: Show Maps to the window on screen", "map of All: Show Maps to its first drawn view", m);
    // What the web engine's start costs in memory (resident, this process and its helpers).
    std::printf("%-48s %+9.0f MB  (this process %+.0f MB, the engine's helper processes %+.0f MB)\n",
                "the map's first opening: memory resident", residentMB(getpid()) - ownBefore + helpersMB(getpid()) - helpersBefore,
                residentMB(getpid()) - ownBefore, helpersMB(getpid()) - helpersBefore);

    // The whole continent, as the user zooms out to it: until that view is drawn.
    {
        const quint64 before = m->LastDrawn.views;
        t.restart();
        stamp("continent");
        m->MapViewer->runScript(QStringLiteral("trovellaMap.fit(36, -10, 71, 40)"));
        if (!waitUntil([&] { return m->LastDrawn.views > before && m->LastDrawn.total > n / 2; }, 60000)) {
            std::fprintf(stderr, "the continent was not drawn\n");
            return 1;
        }
        std::printf("%-48s %9.1f ms  (%d clusters, %d caches for %lld)\n", "map of All: the continent drawn", ms(t),
                    m->LastDrawn.clusters, m->LastDrawn.caches, qlonglong(m->LastDrawn.total));
    }

    // "Zoom to List" from a town: the box of every cache is found, and the page fits and draws it.
    {
        m->MapViewer->runScript(QStringLiteral("trovellaMap.fit(46, 7, 46.2, 7.2)"));
        waitUntil([&] { return m->LastDrawn.total < n / 2; }, 30000);
        const quint64 before = m->LastDrawn.views;
        t.restart();
        m->btnZoomToList_Action();
        if (!waitUntil([&] { return m->LastDrawn.views > before && m->LastDrawn.total == n; }, 60000)) {
            std::fprintf(stderr, "the list was not fitted\n");
            return 1;
        }
        std::printf("%-48s %9.1f ms  (%d clusters, %d caches for %lld)\n", "map of All: Zoom to List drawn", ms(t),
                    m->LastDrawn.clusters, m->LastDrawn.caches, qlonglong(m->LastDrawn.total));
    }

    // A cache selected in the list: the page centres on it, its nearest caches in view, and draws that view.
    std::vector<double> centred;
    for (int i = 0; i < 10; ++i) {
        const quint64 before = m->LastDrawn.views;
        const QString code = w->CoordList->cell(i * 997 % w->CoordList->rowCount(), 0);
        t.restart();
        m->LoadCache(code);
        m->ThrottleTimer_Action();
        if (!waitUntil([&] { return m->LastDrawn.views > before && m->windowTitle() == "Map of " + code; }, 30000)) {
            std::fprintf(stderr, "no view drawn for %s\n", qPrintable(code));
            return 1;
        }
        centred.push_back(ms(t));
    }
    std::sort(centred.begin(), centred.end());
    std::printf("%-48s median=%7.1f ms  slowest=%7.1f ms  peak=%.0fMB\n", "selection centred and drawn",
                centred[centred.size() / 2], centred.back(), peakMB());

    // 1,000 candidates of the solver, as the Solver window hands them over: until the page has drawn them.
    for (const bool fit : {true, false}) {
        std::vector<double> drawn;
        for (int round = 0; round < 5; ++round) {
            std::vector<MapView::Candidate> candidates;
            for (int i = 0; i < 1000; ++i)
                candidates.push_back({46.0 + 0.002 * (i / 100) + 0.0001 * round, 7.0 + 0.002 * (i % 100), i % 3 == 0,
                                      QStringLiteral("A=%1 B=%2 C=%3").arg(i / 100).arg(i / 10 % 10).arg(i % 10)});
            const quint64 before = m->LastCandidates.times;
            t.restart();
            m->showCandidates(QStringLiteral("GC0001"), candidates, fit);
            if (!waitUntil([&] { return m->LastCandidates.times > before; }, 30000)) {
                std::fprintf(stderr, "the candidates were not drawn\n");
                return 1;
            }
            drawn.push_back(ms(t));
            if (m->LastCandidates.plausible + m->LastCandidates.rest != 1000) {
                std::fprintf(stderr, "%d candidates drawn, not 1000\n", m->LastCandidates.plausible + m->LastCandidates.rest);
                return 1;
            }
        }
        std::sort(drawn.begin(), drawn.end());
        std::printf("%-48s median=%7.1f ms  slowest=%7.1f ms  (target < 500 ms)\n",
                    fit ? "1,000 candidates drawn, fitted into view" : "1,000 candidates drawn over the view",
                    drawn[drawn.size() / 2], drawn.back());
    }
    m->showCandidates(QString(), {});

    // The window closed and "Show Maps ..." again, the web engine now up.
    {
        delete m;
        Opening again;
        t.restart();
        m = MapView::instance();
        m->resize(1000, 760);
        again.watch(m);
        MapView::showMaps();
        again.shown = ms(t);
        if (!waitUntil([&] { return m->LastDrawn.views > 0; })) {
            std::fprintf(stderr, "the map drew nothing\n");
            return 1;
        }
        again.report(ms(t), "opened again, the engine up: window on screen", "opened again, the engine up: first view", m);
    }
    // The window closed and the engine started ahead, as the program starts it
    // once idle after start-up for a user who has accepted the map terms; then "Show Maps ...".
    {
        delete m;
        MapWebView::startAhead(w);
        waitUntil([] { return false; }, 3000);
        Opening ahead;
        t.restart();
        m = MapView::instance();
        m->resize(1000, 760);
        ahead.watch(m);
        MapView::showMaps();
        ahead.shown = ms(t);
        if (!waitUntil([&] { return m->LastDrawn.views > 0; })) {
            std::fprintf(stderr, "the map drew nothing\n");
            return 1;
        }
        ahead.report(ms(t), "on the engine started ahead: window on screen", "on the engine started ahead: first view", m);
    }
    // The window closed, a cache renamed (the rows held for "All" no longer
    // serve), "All" shown again and the map opened at once, while the list
    // fills (as at a start with the map left open): until it has drawn the
    // first view with every cache's place known to the map's worker.
    {
        delete m;
        db.execute(QStringLiteral("update waypoints set name = 'Renamed' where waypointid = 1"));
        if (!db.commit())
            return 1;
        w->CoordList->setListIndex(0);
        m = MapView::instance();
        m->resize(1000, 760);
        bool fillingWhenAsked = false;
        QElapsedTimer asked;
        QObject::connect(m->ThrottleTimer, &Countdown::timeout, [&] {
            asked.start();
            fillingWhenAsked = w->CoordList->isFilling();
        });
        t.restart();
        w->refreshCoordList(QStringLiteral("All"));
        MapView::showMaps();
        if (!waitUntil([&] { return m->LastDrawn.views > 0; })) {
            std::fprintf(stderr, "the map drew nothing\n");
            return 1;
        }
        const double whole = ms(t), after = asked.isValid() ? ms(asked) : whole;
        std::printf("%-48s %9.1f ms  (%.1f ms after the window's wait, the list %s then; %d clusters, %d caches for %lld)\n",
                    "opened as \"All\" fills, the web engine up", whole, after,
                    fillingWhenAsked ? "filling" : "filled", m->LastDrawn.clusters, m->LastDrawn.caches,
                    qlonglong(m->LastDrawn.total));
        w->finishRefresh();
    }
    delete m;
    delete w;
    tvDatabase::closeDB();
    return 0;
}
