// Times the import of a GPX file into a fresh library.
//
//   bench_import baseline <file.gpx> <work dir>   the bare baseline: the file read as a stream
//                                                  and its rows inserted with prepared statements
//                                                  in one transaction
//   bench_import import   <file.gpx> <work dir>   the real import (LibraryManager::importFile and
//                                                  the import job, end steps included)
//   bench_import reimport <file.gpx> <work dir>   the real import of the same file a second
//                                                  time, every duplicate answered "skip"
//
// Each mode runs in its own process so that its peak memory is its own. The
// line printed: mode, caches, seconds, caches per second, peak memory in MB.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QXmlStreamReader>
#include <cstdio>
#include <sys/resource.h>

#include "database/tvDatabase.h"
#include "library/AskDuplicate.h"
#include "library/LibraryManager.h"
#include "library/ThreadParseGPX.h"
#include "platform/Dialogs.h"
#include "preferences/Preferences.h"

namespace {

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

// ---- the baseline: stream parse, prepared inserts, one transaction

QString text(QXmlStreamReader &xml) { return xml.readElementText(QXmlStreamReader::IncludeChildElements); }

int baseline(const QString &file)
{
    if (!openLibrary())
        return 1;
    SqlDatabase &db = *tvDatabase::db;
    db.execute("insert into cacheListKeys (cachelistname,smart,liveupdate,XMLdescription) values ('bench',0,0,'')");
    auto wpt = db.prepare(
        "insert into waypoints (waypointid,gcid,latitude,longitude,descstring,URL,symbol,name,placer,owner,type,size,"
        "difficulty,terrain,country,state,shortdesc,longdesc,hint,lastupdate) "
        "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    auto log = db.prepare("insert into logs (logid,gcid,FoundDate,foundType,FoundBy,FoundNote) values (?,?,?,?,?,?)");
    auto member = db.prepare("insert into cacheInLists (cachelistid,cachekeyid,gcid) values (null,1,?)");
    const QStringList gs = {"name", "placed_by", "owner", "type", "container", "difficulty", "terrain", "country",
                            "state", "short_description", "long_description", "encoded_hints"};

    QElapsedTimer clock;
    clock.start();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    QXmlStreamReader xml(&f);
    qint64 id = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("wpt"))
            continue;
        ++id;
        QString values[20];
        values[0] = QString::number(id);
        values[2] = xml.attributes().value("lat").toString();
        values[3] = xml.attributes().value("lon").toString();
        while (xml.readNextStartElement()) {
            const auto n = xml.name();
            if (n == QLatin1String("name")) values[1] = text(xml);
            else if (n == QLatin1String("desc")) values[4] = text(xml);
            else if (n == QLatin1String("url")) values[5] = text(xml);
            else if (n == QLatin1String("sym")) values[6] = text(xml);
            else if (n == QLatin1String("cache")) {
                while (xml.readNextStartElement()) {
                    if (xml.name() == QLatin1String("logs")) {
                        while (xml.readNextStartElement()) {
                            QString l[6];
                            l[0] = xml.attributes().value("id").toString();
                            l[1] = values[1];
                            while (xml.readNextStartElement()) {
                                const auto ln = xml.name();
                                if (ln == QLatin1String("date")) l[2] = text(xml);
                                else if (ln == QLatin1String("type")) l[3] = text(xml);
                                else if (ln == QLatin1String("finder")) l[4] = text(xml);
                                else if (ln == QLatin1String("text")) l[5] = text(xml);
                                else xml.skipCurrentElement();
                            }
                            for (int i = 0; i < 6; ++i)
                                log->bindText(i + 1, l[i]);
                            log->exec();
                        }
                        continue;
                    }
                    const int i = int(gs.indexOf(xml.name().toString()));
                    if (i >= 0)
                        values[7 + i] = text(xml);
                    else
                        xml.skipCurrentElement();
                }
            } else {
                xml.skipCurrentElement();
            }
        }
        values[19] = tvDatabase::nowText();
        for (int i = 0; i < 20; ++i)
            wpt->bindText(i + 1, values[i]);
        wpt->exec();
        member->bindText(1, values[1]);
        member->exec();
    }
    db.commit();
    if (xml.hasError())
        std::printf("baseline: %s\n", qPrintable(xml.errorString()));
    report("baseline", id, clock.elapsed());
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
               .arg(Dialogs::shownTexts().size()));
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
    Dialogs::setScripted(true);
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
