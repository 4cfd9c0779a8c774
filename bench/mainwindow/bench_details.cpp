// Times a click on a cache in the list until the details pane shows it, for
// caches whose file gave them very many attributes, trackables or additional
// waypoints:
//   bench_details <work folder>
// A pocket-query style file of such caches (written here) goes through the
// real import into a fresh library; one cache more gets 100,000 attribute
// rows written straight into the library, as an import that stored every row
// a file repeated left them. Then, with the window shown offscreen, each
// cache is clicked three times (another cache in between) and the slowest
// click is printed: from the click until the pane is laid out to its end and
// the window answers a zero-timer. The pane's first lines are printed too.
// Environment: BENCH_CLICKS the clicks on each cache (3), BENCH_ONLY codes
// to click, separated by commas (all).
//   bench_details --library <home folder> <library name> <code>...
// clicks the caches of a library kept in that home folder instead (a cache of
// a long log history, say): the slowest of the clicks until the pane shows the
// cache, the longest the window's loop then waits while the rest of the logs
// are laid out, and the time until every log is laid out.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>
#include <cstdio>
#include <ctime>

#include "core/database/Columns.h"
#include "core/Library.h"
#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "gui/mainwindow/CacheListBox.h"
#include "gui/mainwindow/DetailsBrowser.h"
#include "gui/mainwindow/DetailsPane.h"
#include "workspace/CacheListModel.h"
#include "workspace/ShownList.h"
#include "gui/mainwindow/MainWindow.h"
#include "settings/Preferences.h"
#include "gui/shown/ShownForms.h"

namespace {

struct Big {
    const char *code, *what;
    int attributes = 0;        // attribute elements, their numbers 1..80 over and over
    int unknownAttributes = 0; // attribute elements of numbers no catalogue knows, each once
    int trackables = 0;
    int waypoints = 0;         // additional waypoints (companions under the cache)
};

const Big kCaches[] = {
    {"GCBIG01", "10,000 attributes", 10000, 0, 0, 0},
    {"GCBIG02", "20,000 attributes", 20000, 0, 0, 0},
    {"GCBIG03", "100,000 attributes", 100000, 0, 0, 0},
    {"GCBIG04", "100,000 unknown attributes", 0, 100000, 0, 0},
    {"GCBIG05", "100,000 trackables", 0, 0, 100000, 0},
    {"GCBIG06", "100,000 additional waypoints", 0, 0, 0, 100000},
};
const char kStoredRows[] = "GCBIG07";   // 100,000 attribute rows already in the library
const char kPlain[] = "GCBIG00";

void writeFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<gpx version=\"1.0\" xmlns=\"http://www.topografix.com/GPX/1/0\" "
            "xmlns:groundspeak=\"http://www.groundspeak.com/cache/1/0/1\">\n");
    const auto cache = [&f](const char *code, double lat, const Big *big) {
        f.write(QStringLiteral("<wpt lat=\"%1\" lon=\"9.1\"><name>%2</name><type>Geocache|Traditional Cache</type>"
                               "<groundspeak:cache id=\"1\"><groundspeak:name>%2</groundspeak:name>"
                               "<groundspeak:long_description html=\"True\">&lt;p&gt;A walk.&lt;/p&gt;</groundspeak:long_description>")
                    .arg(lat)
                    .arg(QLatin1String(code))
                    .toUtf8());
        if (big && (big->attributes || big->unknownAttributes)) {
            f.write("<groundspeak:attributes>");
            for (int i = 0; i < big->attributes; ++i)
                f.write(QByteArray("<groundspeak:attribute id=\"") + QByteArray::number(1 + i % 80) + "\" inc=\""
                        + QByteArray::number(i % 3 ? 1 : 0) + "\">A</groundspeak:attribute>");
            for (int i = 0; i < big->unknownAttributes; ++i)
                f.write(QByteArray("<groundspeak:attribute id=\"") + QByteArray::number(1000 + i)
                        + "\" inc=\"1\">A</groundspeak:attribute>");
            f.write("</groundspeak:attributes>");
        }
        if (big && big->trackables) {
            f.write("<groundspeak:travelbugs>");
            for (int i = 0; i < big->trackables; ++i)
                f.write(QByteArray("<groundspeak:travelbug id=\"") + QByteArray::number(i) + "\" ref=\"TB" + QByteArray::number(i)
                        + "\"><groundspeak:name>Bug " + QByteArray::number(i) + "</groundspeak:name></groundspeak:travelbug>");
            f.write("</groundspeak:travelbugs>");
        }
        f.write("</groundspeak:cache></wpt>\n");
    };
    cache(kPlain, 45.0, nullptr);
    cache(kStoredRows, 45.07, nullptr);
    double lat = 45.01;
    for (const Big &b : kCaches) {
        cache(b.code, lat, &b);
        lat += 0.01;
    }
    f.write("</gpx>\n");
}

int rowOf(MainWindow *w, const QString &code)
{
    if (w->CoordList->rowCount() > 1000)
        return w->shownList().rowOf(code);
    int codeColumn = 0;
    for (int c = 0; c < w->CoordList->columnCount(); ++c)
        if (w->CoordList->heading(c) == QLatin1String("GC Code"))
            codeColumn = c;
    for (int r = 0; r < w->CoordList->rowCount(); ++r)
        if (w->CoordList->cell(r, codeColumn) == code)
            return r;
    return -1;
}

// Milliseconds from a click on the cache's row until the pane is laid out and the window answers.
double click(MainWindow *w, const QString &code)
{
    const int row = rowOf(w, code);
    if (row < 0)
        return -1;
    const QRect cell = w->CoordList->visualRect(w->CoordList->model()->index(row, 0));
    QElapsedTimer t;
    t.start();
    QTest::mouseClick(w->CoordList->viewport(), Qt::LeftButton, {}, cell.center());
    w->txtDescription->document()->size();   // laid out to its end
    w->txtDescription->viewport()->repaint();
    bool answered = false;
    QTimer::singleShot(0, w, [&answered] { answered = true; });
    while (!answered)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return double(t.nsecsElapsed()) / 1e6;
}

// The program's data and preferences in `home`, its windows offscreen unless a platform is named.
void pointHomeAt(const QString &home)
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/config")));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The processor time of the window's thread so far, in ms (a busy machine stretches the wall clock).
double threadMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct LogClick {
    double shown = 0;     // ms from the click until the pane shows the cache and the window answers
    double shownCpu = 0;  // the window's thread's processor ms of that
    double longest = 0;   // ms of the longest wait of the window's loop while the rest of the logs are laid out
    double whole = 0;     // ms from the click until every log is laid out
};

LogClick clickLogs(MainWindow *w, const QString &code)
{
    LogClick r;
    const int row = rowOf(w, code);
    if (row < 0)
        return {-1, -1, -1, -1};
    QElapsedTimer t;
    t.start();
    const double cpu = threadMs();
    w->CoordList->setListIndex(row);   // as a click on the row does (which may lie far down the list)
    w->detailsPane().loadDetails(row);
    w->txtLogs->viewport()->repaint();
    w->txtDescription->viewport()->repaint();
    bool answered = false;
    QTimer::singleShot(0, w, [&answered] { answered = true; });
    while (!answered)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    r.shown = double(t.nsecsElapsed()) / 1e6;
    r.shownCpu = threadMs() - cpu;
    // A probe turning with the window's loop: the longest time between two of its turns.
    QElapsedTimer gap;
    gap.start();
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        r.longest = std::max(r.longest, double(gap.nsecsElapsed()) / 1e6);
        gap.restart();
    });
    probe.start(0);
    while (!w->detailsPane().logsComplete())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QElapsedTimer last;
    last.start();
    w->txtLogs->document()->size();   // laid out to its end
    r.longest = std::max(r.longest, double(last.nsecsElapsed()) / 1e6);
    r.whole = double(t.nsecsElapsed()) / 1e6;
    return r;
}

int libraryMode(int argc, char **argv)
{
    pointHomeAt(QString::fromLocal8Bit(argv[2]));
    Preferences::Settings preferences;
    Preferences::install(&preferences);
    QApplication app(argc, argv);
    Preferences::settings().prefCurrentDatabase = QString::fromLocal8Bit(argv[3]);
    Preferences::settings().prefAllowUpdateCheck = false;
    LibrarySettings settings;
    settings.name = QString::fromLocal8Bit(argv[3]);
    if (!shownWorkspace().open(tvDatabase::findDbFile(settings.name), settings))
        return 1;
    MainWindow *w = MainWindow::instance();
    w->setContentSize(1200, 800);
    w->show();
    w->refreshCoordList(QStringLiteral("All"));
    w->finishRefresh();
    w->CoordList->listModel()->waitForStore();
    QCoreApplication::processEvents();
    const QString other = w->shownList().codeAt(w->CoordList->rowCount() / 2 + 1);
    const int clicks = qEnvironmentVariableIntValue("BENCH_CLICKS") > 0 ? qEnvironmentVariableIntValue("BENCH_CLICKS") : 3;
    for (int i = 4; i < argc; ++i) {
        const QString code = QString::fromLocal8Bit(argv[i]);
        LogClick worst;
        for (int c = 0; c < clicks; ++c) {
            clickLogs(w, other);
            const LogClick r = clickLogs(w, code);
            worst = {std::max(worst.shown, r.shown), std::max(worst.shownCpu, r.shownCpu), std::max(worst.longest, r.longest),
                     std::max(worst.whole, r.whole)};
        }
        const QString logs = w->txtLogs->toPlainText();
        // What the pane's thread paid when every log went in at once: the whole text set and laid out.
        QElapsedTimer once;
        once.start();
        w->txtLogs->setPlainText(logs);
        w->txtLogs->document()->size();
        w->txtLogs->viewport()->repaint();
        const double atOnce = double(once.nsecsElapsed()) / 1e6;
        if (w->detailsPane().shownCode() != code)
            std::printf("the pane shows %s, not %s (row %d)\n", qPrintable(w->detailsPane().shownCode()), qPrintable(code),
                        rowOf(w, code));
        std::printf("click on %s: shown %.1f ms (window's thread %.1f ms processor), the window waited at most %.1f ms, "
                    "every log laid out %.1f ms (%lld characters of logs; set and laid out at once they hold the window "
                    "%.1f ms)\n",
                    qPrintable(code), worst.shown, worst.shownCpu, worst.longest, worst.whole, qlonglong(logs.size()), atOnce);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 5 && QByteArray(argv[1]) == "--library")
        return libraryMode(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <work folder>\n", argv[0]);
        return 2;
    }
    const QString work = QString::fromLocal8Bit(argv[1]);
    QDir(work + QStringLiteral("/home")).removeRecursively();
    QDir().mkpath(work + QStringLiteral("/home"));
    pointHomeAt(work + QStringLiteral("/home"));
    // The program's settings, as its main owns them.
    Preferences::Settings preferences;
    Preferences::install(&preferences);
    QApplication app(argc, argv);
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
    });
    closer.start(50);

    const QString gpx = work + QStringLiteral("/big-caches.gpx");
    if (!QFile::exists(gpx))
        writeFile(gpx);
    Preferences::settings().prefCurrentDatabase = QStringLiteral("detailslib");
    Preferences::settings().prefAllowUpdateCheck = false;
    LibrarySettings settings;
    settings.name = QStringLiteral("detailslib");
    if (!shownWorkspace().open(tvDatabase::findDbFile(settings.name), settings))
        return 1;
    MainWindow *w = MainWindow::instance();
    w->CoordList->setColumnCount(Columns::AllListCount);
    w->CoordList->setHeadings(Columns::allHeadingsText());
    w->CoordList->keepWidths(Columns::allWidthsText(LibraryManager::loadColWidths(Preferences::settings().prefColWidths)));
    w->CoordList->setColumnWidths(w->CoordList->keptWidths());
    w->setContentSize(1200, 800);

    QElapsedTimer t;
    t.start();
    LibraryManager::importFile(gpx);
    LibraryManager::importThread()->runQueueToEnd();
    QCoreApplication::processEvents();
    std::printf("%-40s %9.1f ms\n", "import", double(t.nsecsElapsed()) / 1e6);
    tvDatabase::db->execute(QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i<99999) "
                                           "insert into cacheattributes (gcid,attrid,inc) select '%1', 1+i%80, i%2 from n")
                                .arg(QLatin1String(kStoredRows)));
    tvDatabase::db->commit();
    // The companions go straight in as well (a companion file of 100,000 would be a file of its own).
    tvDatabase::db->execute(QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i<99999) "
                                           "insert into childwaypoints (code,parent,name,type,symbol,latitude,longitude,"
                                           "comment,usermade) select 'S'||i, '%1', 'Stage '||i, 'Waypoint|Stages of a "
                                           "Multicache', 'Stage', 45.06, 9.1, 'a comment', 0 from n")
                                .arg(QLatin1String(kCaches[5].code)));
    tvDatabase::db->commit();
    for (const char *table : {"cacheattributes", "travelbugs", "childwaypoints"}) {
        auto rs = tvDatabase::db->select(QStringLiteral("select count(*) from ") + QLatin1String(table));
        std::printf("library: %s rows of %s\n", rs && !rs->eof() ? qPrintable(rs->idxField(1)) : "?", table);
    }

    w->show();
    w->refreshCoordList(QStringLiteral("All"));
    w->finishRefresh();
    QCoreApplication::processEvents();

    std::vector<std::pair<QString, QString>> all;
    for (const Big &b : kCaches)
        all.emplace_back(QLatin1String(b.code), QLatin1String(b.what));
    all.emplace_back(QLatin1String(kStoredRows), QStringLiteral("100,000 attribute rows stored"));
    const int clicks = qEnvironmentVariableIntValue("BENCH_CLICKS") > 0 ? qEnvironmentVariableIntValue("BENCH_CLICKS") : 3;
    const QStringList only = qEnvironmentVariable("BENCH_ONLY").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const auto &[code, what] : all) {
        if (!only.isEmpty() && !only.contains(code))
            continue;
        double slowest = 0;
        for (int i = 0; i < clicks; ++i) {
            click(w, QLatin1String(kPlain));
            slowest = std::max(slowest, click(w, code));
        }
        QString text = w->txtDescription->toPlainText();
        const qlonglong pictures = text.count(QChar::ObjectReplacementCharacter);
        text.remove(QChar::ObjectReplacementCharacter);
        std::printf("%-46s %9.1f ms  (%lld characters, %lld pictures)\n",
                    qPrintable(QStringLiteral("click on %1 (%2)").arg(code, what)), slowest, qlonglong(text.size()),
                    pictures);
        std::printf("    %s\n", qPrintable(text.simplified().left(150)));
        std::fflush(stdout);
    }
    w->CoordList->deleteAllRows();
    delete w;
    shownWorkspace().show(nullptr);
    return 0;
}
