// Times the import of a GPX file into a fresh library, against an honest floor.
//
//   bench_import floor    <file.gpx> <work dir>   the floor: the file parsed as a stream by expat and
//                                                  the same rows (the caches' columns the import fills,
//                                                  their logs and list memberships) inserted with
//                                                  prepared statements through SQLite's C interface,
//                                                  in one transaction, into the same schema with its
//                                                  indexes, on the library's own connection with the
//                                                  page cache the import's run gives it
//   bench_import import   <file.gpx> <work dir>   the real import (LibraryManager::importFile and the
//                                                  import job, end steps included)
//   bench_import reimport <file.gpx> <work dir>   the real import of the same file a second time,
//                                                  every duplicate answered "skip"
//   bench_import noindex  <file.gpx> <work dir>   the real import into a library without the index of
//                                                  positions (what that index costs the import)
//   bench_import roundtrip <file.gpx> <work dir>  the file imported (not timed), the library's GPX
//                                                  export with logs and the import of that export into
//                                                  a fresh library timed; then every table of the two
//                                                  libraries compared (waypoints but the import's times,
//                                                  logs, additional waypoints, attributes, trackables)
//
// The floor does nothing else: texts go into the database as the file holds
// them (the import's HTML clean-up is work that changes the result, and is
// part of what the import may cost over the floor).
// Each mode runs in its own process, so that its peak memory is its own. The
// line printed: mode, caches, seconds, caches per second, processor seconds,
// peak memory in MB (an import's also the processor seconds of the thread
// that stores, apart from the workers that read ahead).
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <expat.h>
#include <sqlite3.h>
#include <string>
#include <sys/resource.h>

#include "BenchNotices.h"
#include "core/database/SpatialIndex.h"
#include "core/database/tvDatabase.h"
#include "core/edits/EditHistory.h"
#include "core/export/GpxDocument.h"
#include "core/library/DuplicateQuestion.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "core/platform/Notice.h"
#include <memory>
#include "core/Library.h"
#include "../common/BenchLibrary.h"


namespace {

double cpuSeconds(int who = RUSAGE_SELF)
{
    struct rusage u {};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void report(const char *mode, qint64 caches, qint64 ms, double cpu, const QString &note = QString())
{
    const double s = double(ms) / 1000.0;
    std::printf("%-9s caches=%lld seconds=%.2f rate=%.0f/s cpu=%.2f peak=%.0fMB%s\n", mode, (long long)caches, s,
                s > 0 ? double(caches) / s : 0.0, cpu, peakMB(), note.isEmpty() ? "" : qPrintable(" " + note));
    std::fflush(stdout);
}

void pointHomeAt(const QString &home)
{
    QDir(home).removeRecursively();
    QDir().mkpath(home + "/tmp");
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", (home + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
    qputenv("TMPDIR", (home + "/tmp").toUtf8());
}

bool openLibrary()
{
    LibrarySettings settings;
    settings.owner = QStringLiteral("Bench Owner");
    return openBenchLibrary(tvDatabase::findDbFile(settings.name), settings);
}

// ---- the floor

// The columns of a cache the import fills from the file, in the order bound.
enum Col {
    Id, Code, Lat, Lon, Time, Desc, Url, Sym, Available, Archived, Name, Placer, Owner, Type, Container, Difficulty,
    Terrain, Country, State, ShortDesc, ShortHtml, LongDesc, LongHtml, Hint, Status, Now, ColCount
};
enum LogCol { LogId, LogCode, LogDate, LogType, LogFinder, LogText, LogColCount };

struct Floor {
    sqlite3_stmt *wpt = nullptr;
    sqlite3_stmt *log = nullptr;
    sqlite3_stmt *member = nullptr;
    qint64 caches = 0;
    int depth = 0;
    std::string *target = nullptr;   // where the text of the element being read goes
    std::string values[ColCount];
    std::string logValues[LogColCount];
    bool inLog = false;
    std::string now;
    qint64 ownLogId = 0;
};

const char *localName(const char *name)
{
    const char *bar = std::strrchr(name, '|');
    return bar ? bar + 1 : name;
}

const char *attr(const char **atts, const char *name)
{
    for (; atts && atts[0]; atts += 2)
        if (std::strcmp(localName(atts[0]), name) == 0)
            return atts[1];
    return "";
}

void XMLCALL floorStart(void *data, const char *name, const char **atts)
{
    static const std::pair<const char *, Col> gs[] = {
        {"name", Name},         {"placed_by", Placer}, {"owner", Owner},    {"type", Type},
        {"container", Container}, {"difficulty", Difficulty}, {"terrain", Terrain}, {"country", Country},
        {"state", State},       {"short_description", ShortDesc}, {"long_description", LongDesc},
        {"encoded_hints", Hint}};
    Floor &f = *static_cast<Floor *>(data);
    ++f.depth;
    const char *local = localName(name);
    f.target = nullptr;
    if (f.depth == 2 && std::strcmp(local, "wpt") == 0) {
        for (std::string &v : f.values)
            v.clear();
        f.values[Lat] = attr(atts, "lat");
        f.values[Lon] = attr(atts, "lon");
    } else if (f.depth == 3) {
        const std::pair<const char *, Col> gpx[] = {
            {"name", Code}, {"desc", Desc}, {"url", Url}, {"sym", Sym}, {"time", Time}};
        for (const auto &[element, col] : gpx)
            if (std::strcmp(local, element) == 0)
                f.target = &f.values[col];
        if (std::strcmp(local, "cache") == 0) {
            f.values[Available] = attr(atts, "available");
            f.values[Archived] = attr(atts, "archived");
        }
    } else if (f.depth == 4) {
        for (const auto &[element, col] : gs)
            if (std::strcmp(local, element) == 0)
                f.target = &f.values[col];
        if (std::strcmp(local, "short_description") == 0)
            f.values[ShortHtml] = attr(atts, "html");
        else if (std::strcmp(local, "long_description") == 0)
            f.values[LongHtml] = attr(atts, "html");
    } else if (f.depth == 5 && std::strcmp(local, "log") == 0) {
        for (std::string &v : f.logValues)
            v.clear();
        f.logValues[LogId] = attr(atts, "id");
        f.inLog = true;
    } else if (f.depth == 6 && f.inLog) {
        const std::pair<const char *, LogCol> log[] = {
            {"date", LogDate}, {"type", LogType}, {"finder", LogFinder}, {"text", LogText}};
        for (const auto &[element, col] : log)
            if (std::strcmp(local, element) == 0)
                f.target = &f.logValues[col];
    }
}

void XMLCALL floorText(void *data, const char *s, int len)
{
    Floor &f = *static_cast<Floor *>(data);
    if (f.target)
        f.target->append(s, std::size_t(len));
}

// Not named bind: std::bind, found through the string argument, would be the better match and bind nothing.
void bindText(sqlite3_stmt *stmt, int index, const std::string &v)
{
    sqlite3_bind_text(stmt, index, v.data(), int(v.size()), SQLITE_STATIC);
}

int g_floorFailures = 0;

void run(sqlite3_stmt *stmt)
{
    if (sqlite3_step(stmt) != SQLITE_DONE && g_floorFailures++ == 0)
        std::printf("floor: %s\n", sqlite3_errmsg(sqlite3_db_handle(stmt)));
    sqlite3_reset(stmt);
}

void XMLCALL floorEnd(void *data, const char *name)
{
    Floor &f = *static_cast<Floor *>(data);
    f.target = nullptr;
    const char *local = localName(name);
    if (f.depth == 5 && f.inLog) {
        f.inLog = false;
        f.logValues[LogCode] = f.values[Code];
        for (int i = 0; i < LogColCount; ++i)
            bindText(f.log, i + 1, f.logValues[i]);
        // The date column holds the day; the date and time as written go beside it.
        const std::string day = f.logValues[LogDate].substr(0, 10) + " 00:00:00";
        bindText(f.log, LogColCount + 1, day);
        run(f.log);
        // A log whose id another cache holds gets one of its own, below every other, as the import gives it.
        if (sqlite3_changes(sqlite3_db_handle(f.log)) == 0) {
            sqlite3_bind_int64(f.log, 1, --f.ownLogId);
            run(f.log);
        }
    } else if (f.depth == 2 && std::strcmp(local, "wpt") == 0) {
        f.values[Id] = std::to_string(++f.caches);
        f.values[Status] = f.values[Sym].find("ound") != std::string::npos ? "Found" : "Not Found";
        f.values[Now] = f.now;
        for (int i = 0; i < ColCount; ++i)
            bindText(f.wpt, i + 1, f.values[i]);
        run(f.wpt);
        bindText(f.member, 1, f.values[Code]);
        run(f.member);
    }
    --f.depth;
}

int floor(const QString &file)
{
    if (!openLibrary())
        return 1;
    sqlite3 *db = lib().connection().handle();
    const double cpu0 = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    // The page cache the import's run gives the connection.
    const QByteArray cacheSize = "pragma cache_size=-" + QByteArray::number(ThreadParseGPX::RunCacheKiB);
    sqlite3_exec(db, cacheSize.constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "insert into cacheListKeys (cachelistname,smart,liveupdate,XMLdescription) values ('bench',0,0,'')",
                 nullptr, nullptr, nullptr);
    Floor f;
    f.now = tvDatabase::nowText().toStdString();
    sqlite3_prepare_v2(db,
                       "insert into waypoints (waypointid,gcid,latitude,longitude,date,descstring,URL,symbol,available,"
                       "archived,name,placer,owner,type,size,difficulty,terrain,country,state,shortdesc,shorthtml,"
                       "longdesc,longhtml,hint,foundstatus,lastupdate,addedon,shortdeschtml,longdeschtml) "
                       "values (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20,?21,?22,?23,"
                       "?24,?25,?26,?26,?20,?22)",
                       -1, &f.wpt, nullptr);
    sqlite3_prepare_v2(db,
                       "insert or ignore into logs (logid,gcid,FoundDateTime,foundType,FoundBy,FoundNote,FoundDate) "
                       "values (?1,?2,?3,?4,?5,?6,?7)",
                       -1, &f.log, nullptr);
    sqlite3_prepare_v2(db, "insert into cacheInLists (cachelistid,cachekeyid,gcid) values (null,1,?1)", -1, &f.member,
                       nullptr);

    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return 1;
    XML_Parser parser = XML_ParserCreateNS(nullptr, '|');
    XML_SetUserData(parser, &f);
    XML_SetElementHandler(parser, floorStart, floorEnd);
    XML_SetCharacterDataHandler(parser, floorText);
    constexpr int kChunk = 256 * 1024;
    for (;;) {
        void *buf = XML_GetBuffer(parser, kChunk);
        const qint64 n = buf ? in.read(static_cast<char *>(buf), kChunk) : -1;
        if (n < 0 || XML_ParseBuffer(parser, int(n), n == 0) == XML_STATUS_ERROR) {
            std::printf("floor: %s\n", XML_ErrorString(XML_GetErrorCode(parser)));
            break;
        }
        if (n == 0)
            break;
    }
    XML_ParserFree(parser);
    for (sqlite3_stmt *s : {f.wpt, f.log, f.member})
        sqlite3_finalize(s);
    if (sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) != SQLITE_OK)
        std::printf("floor: %s\n", sqlite3_errmsg(db));
    const qint64 ms = clock.elapsed();
    const double cpu = cpuSeconds() - cpu0;
    // What the floor stored, so that a floor that stores nothing cannot pass for a fast one.
    const auto count = [](const char *table) {
        return lib().connection().select(QStringLiteral("select count(*) from ") + QLatin1String(table))->idxField(1);
    };
    report("floor", f.caches, ms, cpu,
           QStringLiteral("(stored %1, logs %2, members %3; failures %4)")
               .arg(count("waypoints"), count("logs"), count("cacheinlists"))
               .arg(g_floorFailures));
    return g_floorFailures == 0 ? 0 : 1;
}

// ---- the real import

qint64 runImport(const QString &file)
{
    LibraryManager::importFile(lib(), file);
    ThreadParseGPX::of(lib())->runQueueToEnd();
    return lib().connection().select("select count(*) from waypoints")->idxField(1).toLongLong();
}

int import(const QString &file, bool again, const Printer &printer, bool withoutIndex = false)
{
    if (!openLibrary())
        return 1;
    if (withoutIndex && (!SpatialIndex::remove(lib().connection()) || !lib().connection().commit()))
        return 1;
    if (again)
        runImport(file);
    const qint64 before = lib().connection().select("select count(*) from waypoints")->idxField(1).toLongLong();
    const double cpu0 = cpuSeconds();
    const double store0 = cpuSeconds(RUSAGE_THREAD);
    QElapsedTimer clock;
    clock.start();
    const qint64 after = runImport(file);
    const qint64 ms = clock.elapsed();
    const double cpu = cpuSeconds() - cpu0;
    const double store = cpuSeconds(RUSAGE_THREAD) - store0;
    // The undo's fingerprint of what the import left is made beside, after the import's end: when it is ready.
    EditHistory::of(&lib())->settle();
    const qint64 undoReadyMs = clock.elapsed();
    const auto count = [](const char *table) {
        return lib().connection().select(QStringLiteral("select count(*) from ") + QLatin1String(table))->idxField(1);
    };
    report(again ? "reimport" : withoutIndex ? "noindex" : "import", again ? before : after - before, ms, cpu,
           QStringLiteral("(stored %1, logs %2, members %3; messages %4; storing thread cpu=%5; undo ready at %6 s)")
               .arg(QString::number(after), count("logs"), count("cacheinlists"))
               .arg(printer.told)
               .arg(store, 0, 'f', 2)
               .arg(double(undoReadyMs) / 1000.0, 0, 'f', 2));
    return 0;
}

// ---- the round trip

// A digest of the library's tables as the round trip must keep them, each row
// in a fixed order, nulls told apart from texts; with the rows counted.
QByteArray tablesDigest(QString &counts)
{
    const struct {
        const char *table;
        const char *order;
    } tables[] = {{"waypoints", "gcid"},
                  {"logs", "logid"},
                  {"childwaypoints", "parent,rowid"},
                  {"cacheattributes", "gcid,rowid"},
                  {"travelbugs", "gcid,rowid"}};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    counts.clear();
    for (const auto &t : tables) {
        int rows = 0;
        auto rs = lib().connection().select(QStringLiteral("select * from %1 order by %2")
                                             .arg(QLatin1String(t.table), QLatin1String(t.order)));
        for (; !rs->eof(); rs->moveNext(), ++rows) {
            for (int i = 1; i <= rs->fieldCount(); ++i) {
                const QString name = rs->columnName(i);
                if (name == QLatin1String("addedon") || name == QLatin1String("lastupdate"))
                    continue;
                hash.addData(rs->isNull(name) ? QByteArray("\x01") : rs->idxField(i).toUtf8());
                hash.addData(QByteArray("\x00", 1));
            }
            hash.addData(QByteArray("\n"));
        }
        counts += QStringLiteral("%1 %2, ").arg(QLatin1String(t.table)).arg(rows);
    }
    counts.chop(2);
    return hash.result();
}

int roundTrip(const QString &file, const QString &work, const Printer &printer)
{
    if (!openLibrary())
        return 1;
    runImport(file);
    QString firstCounts;
    const QByteArray first = tablesDigest(firstCounts);
    const qint64 caches = lib().connection().select("select count(*) from waypoints")->idxField(1).toLongLong();
    const QString exported = work + QStringLiteral("/roundtrip-export.gpx");
    const double cpu0 = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    {
        QFile out(exported);
        if (!out.open(QIODevice::WriteOnly) || !GPXhelper::WriteGPX(lib(), &out, QStringLiteral("All"), 0, false, false, true))
            return 1;
    }
    const qint64 exportMs = clock.elapsed();
    LibrarySettings settings;
    settings.owner = QStringLiteral("Bench Owner");
    settings.name = QStringLiteral("Round trip");
    if (!openBenchLibrary(tvDatabase::findDbFile(settings.name), settings))
        return 1;
    runImport(exported);
    const qint64 ms = clock.elapsed();
    const double cpu = cpuSeconds() - cpu0;
    QString secondCounts;
    const bool equal = tablesDigest(secondCounts) == first;
    report("roundtrip", caches, ms, cpu,
           QStringLiteral("(export %1 s, %2 MB; tables %3: %4; messages %5)")
               .arg(double(exportMs) / 1000.0, 0, 'f', 2)
               .arg(QFileInfo(exported).size() / (1024 * 1024))
               .arg(equal ? QStringLiteral("equal") : QStringLiteral("DIFFER"), firstCounts)
               .arg(printer.told));
    QFile::remove(exported);
    return equal ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_import floor|import|reimport|noindex|roundtrip <file.gpx> <work dir>\n");
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString file = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    pointHomeAt(QString::fromLocal8Bit(argv[3]) + "/home-" + mode);
    QCoreApplication app(argc, argv);
    Printer printer;
    Notice::setSink(&printer);
    // Duplicates are skipped, as the re-import asks.
    DuplicateQuestion::setAsker([] { return DuplicateQuestion::SkipDuplicates; });
    int rc = 2;
    if (mode == QLatin1String("floor"))
        rc = floor(file);
    else if (mode == QLatin1String("import"))
        rc = import(file, false, printer);
    else if (mode == QLatin1String("reimport"))
        rc = import(file, true, printer);
    else if (mode == QLatin1String("noindex"))
        rc = import(file, false, printer, true);
    else if (mode == QLatin1String("roundtrip"))
        rc = roundTrip(file, QString::fromLocal8Bit(argv[3]), printer);
    benchLibrary().reset();
    return rc;
}
