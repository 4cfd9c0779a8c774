// The cache page showing a cache whose listing holds 30 pictures kept in the
// library's image store (photos of 2,000 x 1,500 pixels, as a phone's spoiler
// photo is, as JPEG):
//   bench_pictures <work folder>
// Each click on the cache (another cache in between) is timed until the pane
// is laid out and the window answers; then, while the pictures are read
// beside the window and put in, a probe turning with the window's loop gives
// the longest the loop waited. The slowest of each over the clicks is printed.
// Environment: BENCH_CLICKS the clicks (5), BENCH_PICTURES the pictures (30).
#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <cstdio>

#include "core/Library.h"
#include "core/database/tvDatabase.h"
#include "core/images/ImageCheck.h"
#include "core/images/ImageStore.h"
#include "core/library/LibraryManager.h"
#include "core/database/Columns.h"
#include "gui/mainwindow/CacheListBox.h"
#include "gui/mainwindow/DetailsBrowser.h"
#include "gui/mainwindow/DetailsPane.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/mainwindow/PanePictures.h"
#include "gui/shown/ShownForms.h"
#include "settings/Preferences.h"
#include "workspace/CacheListModel.h"
#include "workspace/ShownList.h"

namespace {

QByteArray photo(int i)
{
    QImage image(2000, 1500, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 2000, 1500);
    g.setColorAt(0, QColor::fromHsv((i * 37) % 360, 120, 200));
    g.setColorAt(1, QColor::fromHsv((i * 37 + 180) % 360, 200, 90));
    p.fillRect(image.rect(), g);
    for (int k = 0; k < 400; ++k)
        p.fillRect((k * 97 + i * 13) % 1980, (k * 61) % 1480, 20, 20, QColor::fromHsv((k * 7) % 360, 255, 255));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// The row of the code as the list shows it (the shown list's own numbering is the store's).
int rowOf(MainWindow *w, const QString &code)
{
    int codeColumn = 0;
    for (int c = 0; c < w->CoordList->columnCount(); ++c)
        if (w->CoordList->heading(c) == QLatin1String("GC Code"))
            codeColumn = c;
    for (int r = 0; r < w->CoordList->rowCount(); ++r)
        if (w->CoordList->cell(r, codeColumn) == code)
            return r;
    return -1;
}

struct Click {
    double shown = 0;     // ms from the click until the pane is laid out and the window answers
    double longest = 0;   // the longest wait of the window's loop while the pictures come
    double all = 0;       // ms until every picture stands
};

Click click(MainWindow *w, const QString &code)
{
    Click r;
    const int row = rowOf(w, code);
    const QRect cell = w->CoordList->visualRect(w->CoordList->model()->index(row, 0));
    QElapsedTimer t;
    t.start();
    QTest::mouseClick(w->CoordList->viewport(), Qt::LeftButton, {}, cell.center());
    w->txtDescription->viewport()->repaint();
    bool answered = false;
    QTimer::singleShot(0, w, [&answered] { answered = true; });
    while (!answered)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    r.shown = double(t.nsecsElapsed()) / 1e6;
    QElapsedTimer gap;
    gap.start();
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        r.longest = std::max(r.longest, double(gap.nsecsElapsed()) / 1e6);
        gap.restart();
        w->txtDescription->viewport()->repaint();   // as the screen asks for it
    });
    probe.start(0);
    PanePictures *pictures = w->txtDescription->pictures();
    while (!pictures->settled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    r.longest = std::max(r.longest, double(gap.nsecsElapsed()) / 1e6);
    r.all = double(t.nsecsElapsed()) / 1e6;
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <work folder>\n", argv[0]);
        return 2;
    }
    const QString work = QString::fromLocal8Bit(argv[1]);
    QDir(work + QStringLiteral("/home")).removeRecursively();
    QDir().mkpath(work + QStringLiteral("/home"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(work + QStringLiteral("/home")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(work + QStringLiteral("/home/config")));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Preferences::Settings preferences;
    Preferences::install(&preferences);
    QApplication app(argc, argv);
    Preferences::settings().prefCurrentDatabase = QStringLiteral("pictureslib");
    Preferences::settings().prefAllowUpdateCheck = false;
    Preferences::setImageFetch(Preferences::settings(), Preferences::ImageFetch::Never);
    LibrarySettings settings;
    settings.name = QStringLiteral("pictureslib");
    if (!shownWorkspace().open(tvDatabase::findDbFile(settings.name), settings))
        return 1;

    const int count = qEnvironmentVariableIntValue("BENCH_PICTURES") > 0 ? qEnvironmentVariableIntValue("BENCH_PICTURES") : 30;
    // The listing and its pictures, kept as a fetch keeps them.
    auto store = std::make_unique<ImageStore>(ImageStore::folderOf(shownLibrary()->path()));
    QString html = QStringLiteral("<p>A walk along the river.</p>");
    qint64 bytes = 0;
    for (int i = 0; i < count; ++i) {
        const QString address = QStringLiteral("https://img.example.com/photo%1.jpg").arg(i);
        const QByteArray jpeg = photo(i);
        bytes += jpeg.size();
        QString why;
        const auto facts = ImageCheck::check(jpeg, &why);
        if (!facts || !store->keep(address, jpeg, *facts, QDateTime::currentDateTimeUtc(), &why)) {
            std::fprintf(stderr, "cannot keep a picture: %s\n", qPrintable(why));
            return 1;
        }
        html += QStringLiteral("<p>Stage %1 <img src=\"%2\" alt=\"Stage %1\"></p>").arg(i).arg(address);
    }
    store.reset();   // its index written and closed, as a fetch leaves it
    int id = 1;
    for (const char *code : {"GCPIC0", "GCPIC1"}) {
        auto insert = tvDatabase::db->prepare(QStringLiteral(
            "insert into waypoints (waypointid,gcid,name,latitude,longitude,longdeschtml,longhtml) "
            "values (?,?,?,45.1,9.1,?,'True')"));
        insert->bindInt(1, id++);
        insert->bindText(2, QLatin1String(code));
        insert->bindText(3, QLatin1String(code));
        insert->bindText(4, QLatin1String(code) == QLatin1String("GCPIC1") ? html : QStringLiteral("<p>plain</p>"));
        insert->exec();
    }
    tvDatabase::db->commit();

    MainWindow *w = MainWindow::instance();
    // The list's columns as a first start lays them out, so a row has a cell to click.
    w->CoordList->setColumnCount(Columns::AllListCount);
    w->CoordList->setHeadings(Columns::allHeadingsText());
    w->CoordList->keepWidths(Columns::allWidthsText(LibraryManager::loadColWidths(Preferences::settings().prefColWidths)));
    w->CoordList->setColumnWidths(w->CoordList->keptWidths());
    w->setContentSize(1200, 800);
    w->show();
    w->refreshCoordList(QStringLiteral("All"));
    w->finishRefresh();
    w->CoordList->listModel()->waitForStore();
    QCoreApplication::processEvents();
    if (rowOf(w, QStringLiteral("GCPIC1")) < 0) {
        std::fprintf(stderr, "the cache is not in the list shown (%d rows, %d columns, first heading %s, first cell %s)\n",
                     w->CoordList->rowCount(), w->CoordList->columnCount(), qPrintable(w->CoordList->heading(0)),
                     qPrintable(w->CoordList->cell(0, 0)));
        return 1;
    }

    const int clicks = qEnvironmentVariableIntValue("BENCH_CLICKS") > 0 ? qEnvironmentVariableIntValue("BENCH_CLICKS") : 5;
    Click worst;
    double plain = 0;   // the same click on a cache without pictures
    for (int i = 0; i < clicks; ++i) {
        plain = std::max(plain, click(w, QStringLiteral("GCPIC0")).shown);
        const Click r = click(w, QStringLiteral("GCPIC1"));
        worst = {std::max(worst.shown, r.shown), std::max(worst.longest, r.longest), std::max(worst.all, r.all)};
    }
    int shown = 0;
    for (int i = 0; i < count; ++i)
        shown += w->txtDescription->pictures()->state(i) == PanePictures::State::Shown ? 1 : 0;
    std::printf("%d kept pictures (%.1f MB of JPEG, 2000 x 1500 each), %d shown; slowest of %d clicks:\n", count,
                double(bytes) / (1024.0 * 1024.0), shown, clicks);
    std::printf("  click until the pane is laid out and the window answers  %8.1f ms\n", worst.shown);
    std::printf("    (the same on a cache without pictures                   %8.1f ms)\n", plain);
    std::printf("  longest wait of the window's loop while pictures come    %8.1f ms\n", worst.longest);
    std::printf("  click until every picture stands                         %8.1f ms\n", worst.all);
    std::fflush(stdout);
    delete w;
    shownWorkspace().show(nullptr);
    return 0;
}
