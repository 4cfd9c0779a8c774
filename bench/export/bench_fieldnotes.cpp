// Times the reading of a large field notes file into a library.
//
//   bench_fieldnotes make <work dir> <lines> <known>   makes a library of <known> caches and
//                                                      <work dir>/geocache_visits.txt of <lines>
//                                                      notes (UTF-8): with no known caches every
//                                                      note is of a cache the library does not
//                                                      hold; else every other note is of a known
//                                                      cache (several notes each), the rest unknown
//   bench_fieldnotes read <work dir>                   FieldNotes::readFile on that file
//
// Each mode runs in its own process, so the reading's peak memory is its own.
// The line printed: notes read, found, unknown, seconds, notes per second,
// the file's size and the peak memory in MB.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "BenchNotices.h"
#include "core/database/tvDatabase.h"
#include "core/export/FieldNotes.h"
#include "core/platform/SqlDatabase.h"
#include <memory>
#include "core/Library.h"
#include "../common/BenchLibrary.h"


namespace {

bool openLibrary(const QString &work)
{
    qputenv("HOME", work.toUtf8());
    qputenv("XDG_DATA_HOME", (work + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (work + "/.config").toUtf8());
    LibrarySettings settings;
    settings.name = QStringLiteral("bench-fieldnotes");
    return openBenchLibrary(tvDatabase::findDbFile(settings.name), settings);
}

QByteArray code(qint64 n) { return "GC" + QByteArray::number(n + 36 * 36 * 36 * 36 * 36LL, 36).toUpper(); }

int make(const QString &work, qint64 lines, qint64 known)
{
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    if (!openLibrary(work))
        return 1;
    auto insert = lib().connection().prepare(QStringLiteral(
        "insert into waypoints (waypointid,gcid,name,foundstatus,symbol) values (?1,?2,?3,'Not Found','Geocache')"));
    for (qint64 i = 0; i < known; ++i) {
        insert->bindInt(1, i + 1);
        insert->bindText(2, QString::fromLatin1(code(i)));
        insert->bindText(3, QStringLiteral("Cache %1").arg(i));
        insert->exec();
    }
    insert.reset();
    lib().connection().commit();
    closeBenchLibrary();

    QFile file(work + QStringLiteral("/geocache_visits.txt"));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    const QDateTime start(QDate(2024, 5, 1), QTime(0, 0), Qt::UTC);
    QByteArray chunk;
    for (qint64 i = 0; i < lines; ++i) {
        const bool ofKnown = known > 0 && i % 2 == 0;
        chunk += ofKnown ? code((i / 2) % known) : code(known + i);
        chunk += ',' + start.addSecs(60 * i).toString(QStringLiteral("yyyy-MM-ddTHH:mmZ")).toLatin1();
        chunk += i % 3 ? ",Found it,\"Quick\"\r\n" : ",Didn't find it,\"No\"\r\n";
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    std::printf("made    notes=%lld known=%lld bytes=%lld\n", (long long)lines, (long long)known, (long long)file.size());
    return 0;
}

int read(const QString &work)
{
    if (!openLibrary(work))
        return 1;
    const QString path = work + QStringLiteral("/geocache_visits.txt");
    QElapsedTimer clock;
    clock.start();
    QString error;
    const auto s = FieldNotes::readFile(lib(), path, QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC), &error);
    const qint64 ms = clock.elapsed();
    if (!s) {
        std::printf("read failed: %s\n", qPrintable(error));
        return 1;
    }
    const double seconds = double(ms) / 1000.0;
    std::printf("read    notes=%d found=%d unknown=%d seconds=%.2f rate=%.0f/s bytes=%lld peak=%.0fMB summary=%lld chars\n",
                s->read, s->found, s->unknown, seconds, seconds > 0 ? s->read / seconds : 0.0,
                (long long)QFileInfo(path).size(), peakMB(), (long long)FieldNotes::summaryText(*s).size());
    std::fflush(stdout);
    closeBenchLibrary();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Printer printer;
    Notice::setSink(&printer);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_fieldnotes make|read <work dir> [lines [known]]\n");
        return 2;
    }
    const QString work = QDir(args.at(2)).absolutePath();
    int rc = 2;
    if (args.at(1) == QLatin1String("make"))
        rc = make(work, args.value(3, QStringLiteral("1000000")).toLongLong(), args.value(4, QStringLiteral("0")).toLongLong());
    else if (args.at(1) == QLatin1String("read"))
        rc = read(work);
    Notice::setSink(nullptr);
    return rc;
}
