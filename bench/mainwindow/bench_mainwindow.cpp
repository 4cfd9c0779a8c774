// Times the main window on a large library:
//   bench_mainwindow <library folder> <gpx file> [screenshot.png]
//   bench_mainwindow --start <library folder>
// The library "benchlib" in the folder is made from the GPX file through the
// real import the first time (and kept for later runs, with a preferences file
// for the start below). Then, with the window shown offscreen: "All" (query,
// the first reading, saved sort by name, first paint) and the rest of its
// rows read behind it (every column), sorts by distance and by name
// (header clicks), every keystroke of a word typed into the search field and
// erased again, a text found nowhere typed into the empty field (every row
// looked at), a smart list of about 1,000 caches, and the peak memory of each
// step. With a third argument it only shows "All" with its first cache and
// saves a picture of the window there.
//
// Environment: BENCH_LAYOUT=today shows "Today's Columns" (and times sorts by
// the columns of today; a third of the caches get a day the user found them
// and every cache favourite points, which a pocket query does not give);
// BENCH_HOME="lat,lon" another home (distances then in km); BENCH_WIDTH and
// BENCH_HEIGHT the window's size for the picture; BENCH_SPILL=read reads the
// list's spill file with pread instead of through its mapping; with --start,
// BENCH_SEARCH="text" types the text into the search field once the list is
// read whole, and says the time and the resident memory then.
//
// At the end the sorts again with an accessibility client attached, one that
// reads the cells of the rows on screen as the user pages down through the
// list (BENCH_A11Y_PAGES screens, 40), as a screen reader does: it keeps an
// interface, and with it a persistent index, per cell read.
//
// --start: the program's own start-up (preferences, library, window) until the
// window shows "All" with every cache counted and its first rows sorted, timed
// from the start of the process, with the peak memory then; then until the
// whole list is sorted (behind the first rows), and until the list's rows are
// read whole (every column, what a search needs), with the peak memory then.
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <vector>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

#include "core/database/Columns.h"
#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "settings/Preferences.h"
#include "gui/app/MenuBar1.h"
#include "gui/app/Pellow1.h"
#include "gui/controls/MacOSXSearchField.h"
#include "gui/mainwindow/CacheListBox.h"
#include "gui/mainwindow/ColumnLayouts.h"
#include "workspace/CacheListModel.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/shown/ShownForms.h"

namespace {

// A line of /proc/self/status in MB ("VmHWM", "VmRSS").
double statusMB(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Starts a new peak: the peak read afterwards is that of what follows.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Seconds since this process started.
double sinceProcessStart()
{
    QFile f(QStringLiteral("/proc/self/stat"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    const double started = fields.value(19).toDouble() / double(sysconf(_SC_CLK_TCK));   // field 22 of stat
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9 - started;
}

int count(const QString &sql)
{
    auto rs = tvDatabase::db->select(sql);
    return rs && !rs->eof() ? rs->idxField(1).toInt() : 0;
}

int headingColumn(CacheListBox *list, const QString &heading)
{
    for (int c = 0; c < list->columnCount(); ++c)
        if (list->heading(c) == heading)
            return c;
    return -1;
}

// Lets the window finish its refresh and paint once.
void showNow(MainWindow *w)
{
    w->finishRefresh();
    w->CoordList->viewport()->repaint();
    QCoreApplication::processEvents();
}

// The processor time of the whole process (every thread) in milliseconds:
// unlike the wall clock, it does not grow when other programs hold the processors.
double processorMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void report(const char *what, double ms, int rows)
{
    std::printf("%-40s %9.1f ms  %8d rows  peak %6.0f MB  now %6.0f MB\n", what, ms, rows, statusMB("VmHWM"),
                statusMB("VmRSS"));
    std::fflush(stdout);
}

// What a screen reader does with the list on screen: it reads every cell of
// the visible rows through the table's accessible interface, one screen
// after another as the user pages down `pages` times (what it read stays in
// its cache until the list tells of a change). Returns the cells read.
int readVisibleRows(CacheListBox *list, int pages)
{
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(list);
    QAccessibleTableInterface *table = view ? view->tableInterface() : nullptr;
    if (!table)
        return 0;
    const int first = std::max(0, list->indexAt(QPoint(1, 1)).row());
    int last = list->indexAt(QPoint(1, list->viewport()->height() - 2)).row();
    if (last < 0)
        last = list->rowCount() - 1;
    last = std::min(list->rowCount() - 1, first + (last - first + 1) * (pages + 1) - 1);
    int cells = 0;
    for (int r = first; r <= last; ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            if (QAccessibleInterface *cell = table->cellAt(r, c)) {
                cell->text(QAccessible::Name);
                ++cells;
            }
    return cells;
}

// A message box nobody answers would stop the run: it is closed.
void closeBoxes(QTimer &closer)
{
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
    });
    closer.start(50);
}

// The resident memory by kind: the program's own (anonymous) and the pages of
// files mapped into it (the list's spill file once a search read it through
// its mapping: the system's cache of the file, which it takes back when short).
void reportResident(const char *what)
{
    std::printf("%-40s anonymous %6.0f MB  files %6.0f MB\n", what, statusMB("RssAnon"), statusMB("RssFile"));
    std::fflush(stdout);
}

// BENCH_SPILL=read: the list's spill file read block by block with pread, not mapped.
void chooseSpillReading()
{
    if (qgetenv("BENCH_SPILL") == "read")
        CacheListStore::readSpillsThroughMapping(false);
}

// The memory the list's rows take, and the long texts they keep in a file instead.
void reportStore(const CacheListStore &store)
{
    std::printf("%-40s %9.1f MB  (long texts in the spill file %.1f MB)\n", "  of which the list's rows",
                store.bytes() / 1048576.0, store.spilledBytes() / 1048576.0);
}

int startMode(char **argv)
{
    chooseSpillReading();
    qputenv("XDG_DATA_HOME", QByteArray(argv[2]));
    qputenv("XDG_CONFIG_HOME", QByteArray(argv[2]) + "/config");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int programArgc = 1;   // the rest would be documents to open
    Pellow1 app(programArgc, argv);
    QTimer closer;
    closeBoxes(closer);
    MainWindow *w = MainWindow::instance();
    QTimer::singleShot(0, &app, &Pellow1::Open);
    QTimer probe;
    double shownAfter = -1;
    double windowAfter = -1;   // the window shown and its loop turning
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (windowAfter < 0 && MainWindow::exists() && w->isVisible()) {
            windowAfter = sinceProcessStart();
            std::printf("%-40s %9.1f ms\n", "start until the window is shown", windowAfter * 1000.0);
            std::fflush(stdout);
        }
        if (!MainWindow::exists() || w->isRefreshing() || w->LastRefresh() != QLatin1String("All")
            || !w->txtStatusLine->text().contains(QLatin1String("Contains ")))
            return;
        w->CoordList->viewport()->repaint();
        shownAfter = sinceProcessStart();
        probe.stop();
        std::printf("%-40s %9.1f ms  %8d rows  peak %6.0f MB  now %6.0f MB\n", "start until \"All\" is shown",
                    shownAfter * 1000.0, w->CoordList->rowCount(), statusMB("VmHWM"), statusMB("VmRSS"));
        std::printf("status line: %s\n", qPrintable(w->txtStatusLine->text()));
        rusage self{}, thread{};
        getrusage(RUSAGE_SELF, &self);
        getrusage(RUSAGE_THREAD, &thread);
        const auto secs = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
        std::printf("cpu: %.2f s in all threads, %.2f s in the window's thread\n", secs(self.ru_utime) + secs(self.ru_stime),
                    secs(thread.ru_utime) + secs(thread.ru_stime));
        std::fflush(stdout);
        // The whole order, sorted behind the rows shown first.
        const bool sortedBehind = w->CoordList->listModel()->sortPending();
        w->CoordList->listModel()->waitForSort();
        std::printf("%-40s %9.1f ms%s\n", "start until the list is sorted whole", sinceProcessStart() * 1000.0,
                    sortedBehind ? "  (sorted behind the first rows)" : "");
        std::fflush(stdout);
        // Then the rest of the rows, read behind the window.
        w->CoordList->listModel()->waitForStore();
        std::printf("%-40s %9.1f ms  %8d rows  peak %6.0f MB  now %6.0f MB\n", "start until every column is read",
                    sinceProcessStart() * 1000.0, w->CoordList->rowCount(), statusMB("VmHWM"), statusMB("VmRSS"));
        if (const CacheListStore *store = w->CoordList->listModel()->cells().store.get())
            reportStore(*store);
        std::fflush(stdout);
        // BENCH_SEARCH: that text typed into the search field then, at once.
        const QString search = qEnvironmentVariable("BENCH_SEARCH");
        if (QLineEdit *box = w->txtSearchField->Handle(); box && !search.isEmpty()) {
            QElapsedTimer t;
            t.start();
            for (const QChar ch : search) {
                QTest::keyClick(box, ch.toLatin1());
                showNow(w);
            }
            std::printf("%-40s %9.1f ms  %8d rows  peak %6.0f MB  now %6.0f MB\n",
                        qPrintable(QStringLiteral("search \"%1\" typed").arg(search)), double(t.nsecsElapsed()) / 1e6,
                        w->CoordList->rowCount(), statusMB("VmHWM"), statusMB("VmRSS"));
            reportResident("  resident after the search");
        }
        QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    });
    probe.start(2);
    app.exec();
    return shownAfter >= 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && QByteArray(argv[1]) == "--start")
        return startMode(argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <library folder> <gpx file> [screenshot.png]\n       %s --start <library folder>\n",
                     argv[0], argv[0]);
        return 2;
    }
    chooseSpillReading();
    qputenv("XDG_DATA_HOME", QByteArray(argv[1]));
    qputenv("XDG_CONFIG_HOME", QByteArray(argv[1]) + "/config");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's settings, as its main owns them.
    Preferences::Settings preferences;
    Preferences::install(&preferences);
    QApplication app(argc, argv);
    QTimer closer;
    closeBoxes(closer);
    const QString gpx = QString::fromLocal8Bit(argv[2]);

    Preferences::settings().prefCurrentDatabase = QStringLiteral("benchlib");
    Preferences::settings().prefHomeLat = 45.46;
    Preferences::settings().prefHomeLong = 9.19;
    // BENCH_HOME="lat,lon": another home (the screenshot's).
    if (const QList<QByteArray> home = qgetenv("BENCH_HOME").split(','); home.size() == 2) {
        Preferences::settings().prefHomeLat = home[0].toDouble();
        Preferences::settings().prefHomeLong = home[1].toDouble();
        Preferences::settings().prefDisplayUnits = 1.609;
    }
    LibrarySettings settings;
    settings.name = QStringLiteral("benchlib");
    if (!shownWorkspace().open(tvDatabase::findDbFile(settings.name), settings))
        return 1;

    MainWindow *w = MainWindow::instance();
    // As start-up prepares the list: the default widths, every heading.
    w->CoordList->setColumnCount(Columns::AllListCount);
    w->CoordList->setHeadings(Columns::allHeadingsText());
    w->CoordList->keepWidths(Columns::allWidthsText(LibraryManager::loadColWidths(Preferences::settings().prefColWidths)));
    w->CoordList->setColumnWidths(w->CoordList->keptWidths());
    // BENCH_LAYOUT=today: the list shows "Today's Columns".
    const bool today = qgetenv("BENCH_LAYOUT") == "today";
    if (today)
        ColumnLayouts::apply(w->CoordList, ColumnLayouts::Today);
    w->setContentSize(1200, 800);

    CacheListBox *list = w->CoordList;
    const int nameColumn = headingColumn(list, QStringLiteral("Name"));
    const int distanceColumn = headingColumn(list, QStringLiteral("Distance"));
    const int distColumn = headingColumn(list, QStringLiteral("Dist."));
    const int lastFoundColumn = headingColumn(list, QStringLiteral("Last Found"));
    const int placedColumn = headingColumn(list, QStringLiteral("Placed"));

    auto rs = tvDatabase::db->select(QStringLiteral("select count(*) from waypoints"));
    int caches = rs && !rs->eof() ? rs->idxField(1).toInt() : 0;
    rs.reset();
    if (caches == 0) {
        QElapsedTimer t;
        t.start();
        LibraryManager::importFile(gpx);
        LibraryManager::importThread()->runQueueToEnd();
        QCoreApplication::processEvents();
        rs = tvDatabase::db->select(QStringLiteral("select count(*) from waypoints"));
        caches = rs && !rs->eof() ? rs->idxField(1).toInt() : 0;
        rs.reset();
        report("import (once, kept for later runs)", double(t.elapsed()), caches);
    }
    // The columns of today sort by values a pocket query does not fill: a
    // third of the caches found by the user on some day, favourite points on all.
    if (today && argc <= 3 && count("select count(*) from waypoints where lastfound is not null and lastfound<>''") == 0) {
        tvDatabase::db->execute(QStringLiteral(
            "update waypoints set favpoints=abs(random()%500), lastfound=case when rowid%3=0 then "
            "date('2005-01-01', '+'||(abs(random())%7000)||' days')||' 12:00:00' end"));
        tvDatabase::db->commit();
    }
    // The smart list timed below: about 1,000 caches of a whole library.
    tvDatabase::db->execute(QStringLiteral("delete from cachelistkeys where cachelistname='Bench Smart'"));
    tvDatabase::db->execute(QStringLiteral(
        "insert into cachelistkeys (cachelistname,smart,liveupdate,XMLdescription) values ('Bench Smart',1,0,"
        "'<?xml version=\"1.0\" encoding=\"UTF-8\"?><SmartList>"
        "<Branch id=\"1\"><noun>Difficulty</noun><operation>is</operation><adj>5</adj><Limit>0</Limit>"
        "<LiveUpdate>False</LiveUpdate><booleanOperation>and</booleanOperation></Branch>"
        "<Branch id=\"2\"><noun>Terrain</noun><operation>is</operation><adj>4.5</adj><Limit>0</Limit>"
        "<LiveUpdate>False</LiveUpdate><booleanOperation>and</booleanOperation></Branch>"
        "<Branch id=\"3\"><noun>Latitude</noun><operation>is greater than</operation><adj>40</adj><Limit>0</Limit>"
        "<LiveUpdate>False</LiveUpdate><booleanOperation>and</booleanOperation></Branch></SmartList>')"));
    tvDatabase::db->commit();
    // What a later start (--start) reads: this library, its list sorted by name.
    Preferences::settings().prefAllowUpdateCheck = false;
    Preferences::settings().prefDefaultDatabase = QStringLiteral("benchlib");   // the library a start opens
    Preferences::settings().prefLastSort = nameColumn;
    Preferences::settings().prefSortDir = 1;
    Preferences::SavePreferences();

    w->show();
    QCoreApplication::processEvents();
    report("window shown, no list yet", 0, 0);

    if (argc > 3) {
        // The picture shows the library's own lists only.
        tvDatabase::db->execute(QStringLiteral("delete from cachelistkeys where cachelistname='Bench Smart'"));
        tvDatabase::db->commit();
        w->setMenuBar(MenuBar1::instance());
        w->setContentSize(qEnvironmentVariableIntValue("BENCH_WIDTH") > 0 ? qEnvironmentVariableIntValue("BENCH_WIDTH") : 1100,
                          qEnvironmentVariableIntValue("BENCH_HEIGHT") > 0 ? qEnvironmentVariableIntValue("BENCH_HEIGHT") : 720);
        w->refreshLibraryListBox();
        w->refreshCoordList(QStringLiteral("All"));
        showNow(w);
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(20);
        }
        const bool saved = w->grab().save(QString::fromLocal8Bit(argv[3]));
        std::printf("screenshot %s: %s\n", argv[3], saved ? "saved" : "FAILED");
        delete w;
        shownWorkspace().show(nullptr);
        return saved ? 0 : 1;
    }

    // "All" with a saved sort by name (as the last session left it), five
    // times: the median; each time the rest of the rows are read behind it
    // (every column, which a search needs), the median of that as well.
    QElapsedTimer t;
    std::vector<double> shown, whole, shownCpu;
    resetPeak();
    for (int i = 0; i < 5; ++i) {
        const double cpu = processorMs();
        t.restart();
        w->refreshCoordList(QStringLiteral("All"));
        showNow(w);
        shown.push_back(double(t.nsecsElapsed()) / 1e6);
        shownCpu.push_back(processorMs() - cpu);
        list->listModel()->waitForStore();
        whole.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(shown.begin(), shown.end());
    std::sort(whole.begin(), whole.end());
    report("\"All\" shown (sorted by name), median of 5", shown[2], list->rowCount());
    std::sort(shownCpu.begin(), shownCpu.end());
    report("  \"All\" shown, processor time", shownCpu[2], list->rowCount());
    report("  every column read (search ready)", whole[2], list->rowCount());
    if (const CacheListStore *store = list->listModel()->cells().store.get())
        reportStore(*store);

    const auto click = [&](const char *what, int column) {
        resetPeak();
        t.restart();
        emit list->header()->sectionClicked(column);
        list->viewport()->repaint();
        report(what, double(t.nsecsElapsed()) / 1e6, list->rowCount());
    };
    click("sort by distance", distanceColumn);
    click("sort by name", nameColumn);
    click("sort by distance again", distanceColumn);
    click("sort by name again", nameColumn);
    if (today) {
        click("sort by \"Dist.\"", distColumn);
        click("sort by \"Last Found\"", lastFoundColumn);
        click("sort by \"Placed\"", placedColumn);
        click("sort by \"Dist.\" again", distColumn);
        click("sort by \"Last Log\" (the logs read)", headingColumn(list, QStringLiteral("Last Log")));
        click("sort by \"Waypoints\" (counted)", headingColumn(list, QStringLiteral("Waypoints")));
        click("sort by name (after those)", nameColumn);
    }

    // Every keystroke of "oak tree" typed into the empty box, then every
    // backspace back to empty: narrowing, then widening.
    QLineEdit *box = w->txtSearchField->Handle();
    if (box) {
        const QString word = QStringLiteral("oak tree");
        double slowestNarrow = 0, slowestWiden = 0;
        std::vector<double> narrowing, widening, narrowingCpu, wideningCpu;
        // BENCH_KEY_ROUNDS: the word is typed and erased that many times (1), the
        // medians taken over every round (a profile of the keystrokes wants many).
        const int rounds = std::max(1, qEnvironmentVariableIntValue("BENCH_KEY_ROUNDS"));
        for (int round = 0; round < rounds; ++round) {
            const bool say = round == 0;
            for (const QChar ch : word) {
                resetPeak();
                const double cpu = processorMs();
                t.restart();
                QTest::keyClick(box, ch.toLatin1());
                showNow(w);
                const double ms = double(t.nsecsElapsed()) / 1e6;
                narrowingCpu.push_back(processorMs() - cpu);
                slowestNarrow = std::max(slowestNarrow, ms);
                narrowing.push_back(ms);
                if (say)
                    report(qPrintable(QStringLiteral("  type \"%1\"").arg(box->text())), ms, list->rowCount());
            }
            while (!box->text().isEmpty()) {
                resetPeak();
                const double cpu = processorMs();
                t.restart();
                QTest::keyClick(box, Qt::Key_Backspace);
                showNow(w);
                const double ms = double(t.nsecsElapsed()) / 1e6;
                wideningCpu.push_back(processorMs() - cpu);
                slowestWiden = std::max(slowestWiden, ms);
                widening.push_back(ms);
                if (say)
                    report(qPrintable(QStringLiteral("  back to \"%1\"").arg(box->text())), ms, list->rowCount());
            }
        }
        const auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
        };
        report("median narrowing keystroke", median(narrowing), 0);
        report("median widening keystroke", median(widening), 0);
        report("  narrowing, processor time", median(narrowingCpu), 0);
        report("  widening, processor time", median(wideningCpu), 0);
        report("slowest narrowing keystroke", slowestNarrow, 0);
        report("slowest widening keystroke", slowestWiden, 0);
        // A text found in no cache: every row and every column is looked at.
        resetPeak();
        t.restart();
        QTest::keyClick(box, 'q');
        showNow(w);
        report("  type \"q\" (nearly every row read whole)", double(t.nsecsElapsed()) / 1e6, list->rowCount());
        resetPeak();
        t.restart();
        QTest::keyClick(box, 'x');
        showNow(w);
        report("  type \"qx\" (found nowhere)", double(t.nsecsElapsed()) / 1e6, list->rowCount());
        QTest::keyClick(box, Qt::Key_Backspace);
        showNow(w);
        QTest::keyClick(box, Qt::Key_Backspace);
        showNow(w);
        // Words only the descriptions hold (one sentence's end and the next
        // one's start: a name or a hint is one sentence): from "walk. " on,
        // every row the short columns do not select is looked for in its
        // descriptions.
        double slowest = 0;
        for (const QChar ch : QStringLiteral("walk. church")) {
            resetPeak();
            t.restart();
            QTest::keyClick(box, ch.toLatin1());
            showNow(w);
            const double ms = double(t.nsecsElapsed()) / 1e6;
            slowest = std::max(slowest, ms);
            report(qPrintable(QStringLiteral("  type \"%1\"").arg(box->text())), ms, list->rowCount());
        }
        report("slowest keystroke of \"walk. church\"", slowest, 0);
        reportResident("  resident after the searches");
        box->clear();
        showNow(w);
    }

    // The smart list (about 1,000 caches), then "All" again.
    resetPeak();
    t.restart();
    w->refreshCoordList(QStringLiteral("Bench Smart"));
    showNow(w);
    report("smart list shown", double(t.nsecsElapsed()) / 1e6, list->rowCount());
    resetPeak();
    t.restart();
    w->refreshCoordList(QStringLiteral("All"));
    showNow(w);
    report("\"All\" again after the smart list", double(t.nsecsElapsed()) / 1e6, list->rowCount());
    list->listModel()->waitForStore();
    report("  every column read (search ready)", double(t.nsecsElapsed()) / 1e6, list->rowCount());

    // The sorts with an accessibility client attached, which reads the rows
    // on screen before each one; the selection of a cache stays on it.
    QAccessible::setActive(true);
    list->setListIndex(std::min(list->rowCount() - 1, 5));
    const QString selectedCode = list->cell(list->listIndex(), 0);
    // BENCH_A11Y_PAGES: how many screens the user paged through before each sort (40).
    const int pages = qEnvironmentVariableIsSet("BENCH_A11Y_PAGES") ? qEnvironmentVariableIntValue("BENCH_A11Y_PAGES") : 40;
    const auto clickRead = [&](const char *what, int column) {
        t.restart();
        const int cells = readVisibleRows(list, pages);
        std::printf("    (the client read %d cells, %d screens, in %.1f ms)\n", cells, pages + 1,
                    double(t.nsecsElapsed()) / 1e6);
        resetPeak();
        t.restart();
        emit list->header()->sectionClicked(column);
        list->viewport()->repaint();
        report(what, double(t.nsecsElapsed()) / 1e6, list->rowCount());
        std::printf("    (the selection %s)\n", list->cell(list->listIndex(), 0) == selectedCode ? "kept" : "LOST");
    };
    clickRead("a11y client: sort by distance", distanceColumn >= 0 ? distanceColumn : distColumn);
    clickRead("a11y client: sort by name", nameColumn);
    clickRead("a11y client: sort by name again", nameColumn);
    QAccessible::setActive(false);

    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("%-40s %9.1f MB\n", "peak memory of the whole run", u.ru_maxrss / 1024.0);
    std::printf("library: %d caches\n", caches);
    w->CoordList->deleteAllRows();
    delete w;
    shownWorkspace().show(nullptr);
    return 0;
}
