// Times the import of a GPX file into a fresh library.
//
//   bench_import baseline <file.gpx> <work dir>   the floor: the file parsed as a stream by expat
//                                                  and its rows inserted with prepared statements
//                                                  in one transaction
//   bench_import import   <file.gpx> <work dir>   the real import (LibraryManager::importFile and
//                                                  the import job, end steps included)
//   bench_import reimport <file.gpx> <work dir>   the real import of the same file a second
//                                                  time, every duplicate answered "skip"
//
// BENCH_FLOOR_CACHE=<pages> gives the floor the page cache the import sets
// itself (pragma cache_size), to compare the two on equal terms.
// Each mode runs in its own process so that its peak memory is its own. The
// line printed: mode, caches, seconds, caches per second, peak memory in MB.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <expat.h>
#include <string>
#include <sys/resource.h>

#include "core/database/tvDatabase.h"
#include "gui/library/AskDuplicate.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "core/preferences/Preferences.h"

namespace {

int boxesClosed = 0;

double peakMB()
{
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

void report(const char *mode, qint64 caches, qint64 ms, const QString &note = QString())
{
    const double s = double(ms) / 1000.0;
    std::printf("%-9s caches=%lld seconds=%.2f rate=%.0f/s peak=%.0fMB%s\n", mode, (long long)caches, s,
                s > 0 ? double(caches) / s : 0.0, peakMB(), note.isEmpty() ? "" : qPrintable(" " + note));
    std::fflush(stdout);
}

void pointHomeAt(const QString &home)
{
    QDir(home).removeRecursively();
    QDir().mkpath(home);
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", (home + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
}

bool openLibrary()
{
    Preferences::resetToStartValues();
    Preferences::prefOwner = QStringLiteral("Bench Owner");
    tvDatabase::initDictionaries();
    return tvDatabase::openDB(tvDatabase::db);
}

// ---- the baseline (the floor): expat stream parse, prepared inserts of the
// same rows, one transaction

struct Floor {
    SqlStatement *wpt = nullptr;
    SqlStatement *log = nullptr;
    SqlStatement *member = nullptr;
    qint64 id = 0;
    int depth = 0;
    // Where the text of the element being read goes (none: not wanted).
    std::string *target = nullptr;
    std::string values[20];
    std::string logValues[6];
    bool inLog = false;
};

// Local name of an expat name "uri|local".
const char *localName(const char *name)
{
    const char *bar = std::strrchr(name, '|');
    return bar ? bar + 1 : name;
}

const char *attr(const char **atts, const char *name)
{
    for (; atts && atts[0]; atts += 2)
        if (std::strcmp(atts[0], name) == 0)
            return atts[1];
    return "";
}

void XMLCALL floorStart(void *data, const char *name, const char **atts)
{
    static const char *const gs[] = {"name",    "placed_by", "owner", "type",  "container",         "difficulty",
                                     "terrain", "country",   "state", "short_description", "long_description", "encoded_hints"};
    Floor &f = *static_cast<Floor *>(data);
    ++f.depth;
    const char *local = localName(name);
    f.target = nullptr;
    if (f.depth == 2 && std::strcmp(local, "wpt") == 0) {
        for (std::string &v : f.values)
            v.clear();
        f.values[2] = attr(atts, "lat");
        f.values[3] = attr(atts, "lon");
    } else if (f.depth == 3) {
        if (std::strcmp(local, "name") == 0) f.target = &f.values[1];
        else if (std::strcmp(local, "desc") == 0) f.target = &f.values[4];
        else if (std::strcmp(local, "url") == 0) f.target = &f.values[5];
        else if (std::strcmp(local, "sym") == 0) f.target = &f.values[6];
    } else if (f.depth == 4) {
        for (int i = 0; i < 12; ++i)
            if (std::strcmp(local, gs[i]) == 0)
                f.target = &f.values[7 + i];
    } else if (f.depth == 5 && std::strcmp(local, "log") == 0) {
        for (std::string &v : f.logValues)
            v.clear();
        f.logValues[0] = attr(atts, "id");
        f.inLog = true;
    } else if (f.depth == 6 && f.inLog) {
        if (std::strcmp(local, "date") == 0) f.target = &f.logValues[2];
        else if (std::strcmp(local, "type") == 0) f.target = &f.logValues[3];
        else if (std::strcmp(local, "finder") == 0) f.target = &f.logValues[4];
        else if (std::strcmp(local, "text") == 0) f.target = &f.logValues[5];
    }
}

void XMLCALL floorText(void *data, const char *s, int len)
{
    Floor &f = *static_cast<Floor *>(data);
    if (f.target)
        f.target->append(s, std::size_t(len));
}

void bindUtf8(SqlStatement *stmt, int index, const std::string &v)
{
    stmt->bindText(index, QString::fromUtf8(v.data(), qsizetype(v.size())));
}

void XMLCALL floorEnd(void *data, const char *name)
{
    Floor &f = *static_cast<Floor *>(data);
    f.target = nullptr;
    const char *local = localName(name);
    if (f.depth == 5 && f.inLog) {
        f.inLog = false;
        f.logValues[1] = f.values[1];
        for (int i = 0; i < 6; ++i)
            bindUtf8(f.log, i + 1, f.logValues[i]);
        f.log->exec();
    } else if (f.depth == 2 && std::strcmp(local, "wpt") == 0) {
        f.values[0] = std::to_string(++f.id);
        f.values[19] = tvDatabase::nowText().toStdString();
        for (int i = 0; i < 20; ++i)
            bindUtf8(f.wpt, i + 1, f.values[i]);
        f.wpt->exec();
        bindUtf8(f.member, 1, f.values[1]);
        f.member->exec();
    }
    --f.depth;
}

int baseline(const QString &file)
{
    if (!openLibrary())
        return 1;
    SqlDatabase &db = *tvDatabase::db;
    // The page cache the import gives itself while it runs.
    if (qEnvironmentVariableIsSet("BENCH_FLOOR_CACHE"))
        db.execute(QStringLiteral("pragma cache_size=") + qEnvironmentVariable("BENCH_FLOOR_CACHE"));
    db.execute("insert into cacheListKeys (cachelistname,smart,liveupdate,XMLdescription) values ('bench',0,0,'')");
    auto wpt = db.prepare(
        "insert into waypoints (waypointid,gcid,latitude,longitude,descstring,URL,symbol,name,placer,owner,type,size,"
        "difficulty,terrain,country,state,shortdesc,longdesc,hint,lastupdate) "
        "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    auto log = db.prepare("insert into logs (logid,gcid,FoundDate,foundType,FoundBy,FoundNote) values (?,?,?,?,?,?)");
    auto member = db.prepare("insert into cacheInLists (cachelistid,cachekeyid,gcid) values (null,1,?)");

    QElapsedTimer clock;
    clock.start();
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return 1;
    Floor f;
    f.wpt = wpt.get();
    f.log = log.get();
    f.member = member.get();
    XML_Parser parser = XML_ParserCreateNS(nullptr, '|');
    XML_SetUserData(parser, &f);
    XML_SetElementHandler(parser, floorStart, floorEnd);
    XML_SetCharacterDataHandler(parser, floorText);
    constexpr int kChunk = 256 * 1024;
    for (;;) {
        void *buf = XML_GetBuffer(parser, kChunk);
        const qint64 n = buf ? in.read(static_cast<char *>(buf), kChunk) : -1;
        if (n < 0 || XML_ParseBuffer(parser, int(n), n == 0) == XML_STATUS_ERROR) {
            std::printf("baseline: %s\n", XML_ErrorString(XML_GetErrorCode(parser)));
            break;
        }
        if (n == 0)
            break;
    }
    XML_ParserFree(parser);
    db.commit();
    report("baseline", f.id, clock.elapsed());
    return 0;
}

// ---- the real import

qint64 runImport(const QString &file)
{
    LibraryManager::importFile(file);
    LibraryManager::importThread()->runQueueToEnd();
    return tvDatabase::db->select("select count(*) from waypoints")->idxField(1).toLongLong();
}

int import(const QString &file, bool again)
{
    if (!openLibrary())
        return 1;
    if (again) {
        runImport(file);
        AskDuplicate::instance()->Response = AskDuplicate::SkipDuplicates;
    }
    const qint64 before = tvDatabase::db->select("select count(*) from waypoints")->idxField(1).toLongLong();
    QElapsedTimer clock;
    clock.start();
    const qint64 after = runImport(file);
    const qint64 ms = clock.elapsed();
    // The end steps (ANALYZE, VACUUM) are part of the run; their share, timed once more on their own:
    QElapsedTimer cleanup;
    cleanup.start();
    tvDatabase::DatabaseCleanup();
    const qint64 cleanupMs = cleanup.elapsed();
    const qint64 caches = again ? before : after - before;
    report(again ? "reimport" : "import", caches, ms,
           QStringLiteral("(clean-up at the end about %1 s; stored %2; messages %3)")
               .arg(double(cleanupMs) / 1000.0, 0, 'f', 2)
               .arg(after)
               .arg(boxesClosed));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_import baseline|import|reimport <file.gpx> <work dir>\n");
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString file = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    pointHomeAt(QString::fromLocal8Bit(argv[3]) + "/home-" + mode);
    QApplication app(argc, argv);
    // A message box nobody answers would stop the run: it is closed and counted.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            ++boxesClosed;
            box->close();
        }
    });
    closer.start(50);
    int rc = 2;
    if (mode == QLatin1String("baseline"))
        rc = baseline(file);
    else if (mode == QLatin1String("import"))
        rc = import(file, false);
    else if (mode == QLatin1String("reimport"))
        rc = import(file, true);
    tvDatabase::db.reset();
    return rc;
}
