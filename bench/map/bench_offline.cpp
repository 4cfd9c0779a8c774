// Times what an offline map file (MBTiles) costs when it misbehaves: how long
// a file whose metadata or tiles are a view over a query that never ends takes
// to be refused (the budget of steps of each statement), and what reading a
// tile of 300 MB costs (it is past the cap, so it is not read).
//
//   bench_offline <work dir> [big tile MB]
//
// Each line: what, milliseconds (median of 5, slowest), bytes read, peak memory.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

#include "core/database/OfflineTiles.h"

namespace {

long peakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

bool make(const QString &path, const QByteArray &script, qint64 bigTile = 0)
{
    QFile::remove(path);
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK
              && sqlite3_exec(db, script.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (ok && bigTile > 0) {
        sqlite3_stmt *s = nullptr;
        ok = sqlite3_prepare_v2(db, "insert into tiles values (0, 0, 0, ?)", -1, &s, nullptr) == SQLITE_OK
             && sqlite3_bind_zeroblob64(s, 1, sqlite3_uint64(bigTile)) == SQLITE_OK && sqlite3_step(s) == SQLITE_DONE;
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return ok;
}

void line(const char *what, std::vector<double> ms, qint64 bytes)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-34s %9.1f ms %9.1f ms %12lld bytes %6ld MB\n", what, ms[ms.size() / 2], ms.back(),
                static_cast<long long>(bytes), peakMb());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_offline <work dir> [big tile MB]\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const qint64 bigMb = argc > 2 ? QByteArray(argv[2]).toLongLong() : 300;
    QDir().mkpath(dir);
    const QByteArray endless = "with recursive r(n) as (select 1 union all select n+1 from r) ";
    const QByteArray tilesTable =
        "create table tiles (zoom_level integer, tile_column integer, tile_row integer, tile_data blob);"
        "create unique index tile_index on tiles (zoom_level, tile_column, tile_row);";
    const QByteArray pngMetadata =
        "create table metadata (name text, value text); insert into metadata values ('format', 'png');";
    const struct {
        const char *what;
        QByteArray script;
    } endlessFiles[] = {
        {"refused: metadata without end", tilesTable + "create view metadata as " + endless
                                              + "select 'name' as name, n as value from r;"},
        {"refused: tiles without end", pngMetadata + "create view tiles as " + endless
                                           + "select 0 as zoom_level, 0 as tile_column, n as tile_row, "
                                             "x'89504e47' as tile_data from r;"},
    };
    for (const auto &f : endlessFiles) {
        const QString path = dir + "/endless.mbtiles";
        if (!make(path, f.script))
            return 1;
        std::vector<double> ms;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            if (OfflineTiles::open(path))
                return 1;
            ms.push_back(t.nsecsElapsed() / 1e6);
        }
        line(f.what, ms, 0);
        QFile::remove(path);
    }

    const QString big = dir + "/big.mbtiles";
    if (!make(big, pngMetadata + tilesTable, bigMb * 1024 * 1024))
        return 1;
    const auto tiles = OfflineTiles::open(big);
    if (!tiles)
        return 1;
    std::vector<double> ms;
    qint64 bytes = 0;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        bytes = tiles->tile(0, 0, 0).size();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    const QByteArray what = "the tile of " + QByteArray::number(bigMb) + " MB";
    line(what.constData(), ms, bytes);
    QFile::remove(big);
    return 0;
}
