// Times the main window on a large library:
//   bench_mainwindow <library folder> <gpx file> [screenshot.png]
// The library "benchlib" in the folder is made from the GPX file through the
// real import the first time (and kept for later runs). Then, with the window
// shown offscreen: "All" (query, fill, saved sort, first paint), a sort by
// distance and one by name (header clicks), one keystroke in the search field
// to the narrowed list, and the peak memory. With a third argument it only
// shows "All" with its first cache and saves a picture of the window there.
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <vector>

#include <sys/resource.h>

#include <cstdio>

#include "gui/app/MenuBar1.h"
#include "gui/controls/MacOSXSearchField.h"
#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "gui/mainwindow/CacheListBox.h"
#include "gui/mainwindow/MainWindow.h"
#include "core/preferences/Preferences.h"

namespace {

long peakKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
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

void report(const char *what, double ms, int rows)
{
    std::printf("%-34s %9.1f ms  %8d rows  %10.0f caches/s\n", what, ms, rows, ms > 0 ? rows * 1000.0 / ms : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <library folder> <gpx file>\n", argv[0]);
        return 2;
    }
    qputenv("XDG_DATA_HOME", QByteArray(argv[1]));
    qputenv("XDG_CONFIG_HOME", QByteArray(argv[1]) + "/config");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A message box nobody answers would stop the run: it is closed.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
    });
    closer.start(50);
    const QString gpx = QString::fromLocal8Bit(argv[2]);

    Preferences::resetToStartValues();
    Preferences::prefCurrentDatabase = QStringLiteral("benchlib");
    Preferences::prefHomeLat = 45.46;
    Preferences::prefHomeLong = 9.19;
    tvDatabase::initDictionaries();
    if (!tvDatabase::openDB(tvDatabase::db))
        return 1;

    MainWindow *w = MainWindow::instance();
    // As start-up prepares the list: the default widths, every heading.
    LibraryManager::saveColWidths(Preferences::prefColWidths);
    w->CoordList->setColumnCount(tvDatabase::dictColHeadings.count());
    w->CoordList->setHeadings(LibraryManager::loadColNames());
    w->CoordList->setColumnWidths(LibraryManager::loadColWidths());
    w->setContentSize(1200, 800);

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
    w->show();
    QCoreApplication::processEvents();

    CacheListBox *list = w->CoordList;
    const int nameColumn = headingColumn(list, QStringLiteral("Name"));
    const int distanceColumn = headingColumn(list, QStringLiteral("Distance"));

    if (argc > 3) {
        w->setMenuBar(MenuBar1::instance());
        w->setContentSize(1100, 720);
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
        tvDatabase::db.reset();
        return saved ? 0 : 1;
    }

    // "All" with a saved sort by name (as the last session left it), five times: the median.
    Preferences::prefLastSort = nameColumn;
    Preferences::prefSortDir = 1;
    QElapsedTimer t;
    std::vector<double> shown;
    for (int i = 0; i < 5; ++i) {
        t.restart();
        w->refreshCoordList(QStringLiteral("All"));
        showNow(w);
        shown.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(shown.begin(), shown.end());
    report("\"All\" shown (sorted by name), median of 5", shown[2], list->rowCount());

    t.restart();
    emit list->header()->sectionClicked(distanceColumn);
    list->viewport()->repaint();
    report("sort by distance", double(t.nsecsElapsed()) / 1e6, list->rowCount());

    t.restart();
    emit list->header()->sectionClicked(nameColumn);
    list->viewport()->repaint();
    report("sort by name", double(t.nsecsElapsed()) / 1e6, list->rowCount());

    t.restart();
    emit list->header()->sectionClicked(distanceColumn);
    list->viewport()->repaint();
    report("sort by distance again (keys kept)", double(t.nsecsElapsed()) / 1e6, list->rowCount());

    // Every keystroke of "oak tree" typed into the empty box, then every
    // backspace back to empty: narrowing, then widening.
    QLineEdit *box = w->txtSearchField->Handle();
    if (box) {
        const QString word = QStringLiteral("oak tree");
        double slowestNarrow = 0, slowestWiden = 0;
        for (const QChar ch : word) {
            t.restart();
            QTest::keyClick(box, ch.toLatin1());
            showNow(w);
            const double ms = double(t.nsecsElapsed()) / 1e6;
            slowestNarrow = std::max(slowestNarrow, ms);
            report(qPrintable(QStringLiteral("  type \"%1\"").arg(box->text())), ms, list->rowCount());
        }
        while (!box->text().isEmpty()) {
            t.restart();
            QTest::keyClick(box, Qt::Key_Backspace);
            showNow(w);
            const double ms = double(t.nsecsElapsed()) / 1e6;
            slowestWiden = std::max(slowestWiden, ms);
            report(qPrintable(QStringLiteral("  back to \"%1\"").arg(box->text())), ms, list->rowCount());
        }
        report("slowest narrowing keystroke", slowestNarrow, 0);
        report("slowest widening keystroke", slowestWiden, 0);
    }

    std::printf("%-34s %9.1f MB\n", "peak memory", peakKiB() / 1024.0);
    std::printf("library: %d caches\n", caches);
    w->CoordList->deleteAllRows();
    delete w;
    tvDatabase::db.reset();
    return 0;
}
