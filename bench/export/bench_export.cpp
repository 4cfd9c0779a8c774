// Times the GPX export of a library of N caches.
//
//   bench_export make   <work dir> <N>   makes the library: N caches with five logs
//                                        each and a companion waypoint for every third
//   bench_export export <work dir>       the program's export: GpxExportJob run by the
//                                        event loop in its slices, through the checked
//                                        write, into <work dir>/export.gpx
//   bench_export ggz    <work dir>       the Garmin GGZ export: GgzExportJob the same
//                                        way, into <work dir>/export.ggz
//   bench_export plain  <work dir>       the floor: the same statements and the same
//                                        elements written by a bare QXmlStreamWriter
//                                        into a QFile, <work dir>/plain.gpx
//
// Each mode runs in its own process, so its peak memory is its own. The line
// printed: mode, caches, seconds, caches per second, bytes, peak memory in MB.
#include <memory>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QXmlStreamWriter>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

#include "core/Library.h"
#include "core/database/PreparedStatements.h"
#include "core/database/tvDatabase.h"
#include "core/export/GgzExportJob.h"
#include "core/export/GpxExportJob.h"
#include "core/library/GPXhelper.h"
#include "core/platform/SqlDatabase.h"
#include "../common/BenchLibrary.h"


namespace {

double peakMB()
{
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

void report(const char *mode, qint64 caches, qint64 ms, qint64 bytes)
{
    const double s = double(ms) / 1000.0;
    std::printf("%-7s caches=%lld seconds=%.2f rate=%.0f/s bytes=%lld peak=%.0fMB\n", mode, (long long)caches, s,
                s > 0 ? double(caches) / s : 0.0, (long long)bytes, peakMB());
    std::fflush(stdout);
}

bool openLibrary(const QString &work)
{
    qputenv("HOME", work.toUtf8());
    qputenv("XDG_DATA_HOME", (work + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (work + "/.config").toUtf8());
    LibrarySettings settings;
    settings.name = QStringLiteral("bench-export");
    return openBenchLibrary(tvDatabase::findDbFile(settings.name), settings);
}

QString text(const char *word, int n, int length)
{
    QString out;
    while (out.size() < length)
        out += QString::fromLatin1(word) + QLatin1Char(' ') + QString::number(n + out.size()) + QLatin1Char(' ');
    return out.left(length);
}

int make(const QString &work, int n)
{
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    if (!openLibrary(work))
        return 1;
    SqlDatabase *db = &lib().connection();
    auto wpt = db->prepare(QStringLiteral(
        "insert into waypoints (waypointid,gcid,name,descstring,latitude,longitude,elevation,placer,owner,type,size,"
        "difficulty,terrain,country,state,shortdesc,longdesc,hint,URL,symbol,foundstatus,available,archived,shorthtml,"
        "longhtml,date) values (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20,?21,?22,?23,?24,"
        "?25,?26)"));
    auto log = db->prepare(QStringLiteral(
        "insert into logs (logid,gcid,foundType,FoundBy,FoundDate,FoundNote) values (?1,?2,?3,?4,?5,?6)"));
    auto child = db->prepare(QStringLiteral(
        "insert into childwaypoints (code,parent,name,type,symbol,latitude,longitude,comment,usermade) values "
        "(?1,?2,?3,?4,?5,?6,?7,?8,0)"));
    qint64 logId = 1;
    for (int i = 0; i < n; ++i) {
        const QString code = QStringLiteral("GC%1").arg(i + 0x10000, 5, 16).toUpper();
        const QString values[26] = {
            QString::number(i + 1), code, text("Cache", i, 24), text("Cache by Owner", i, 40),
            QString::number(45.0 + i * 1e-5, 'f', 6), QString::number(9.0 + i * 1e-5, 'f', 6), QStringLiteral("120"),
            QStringLiteral("Placer Name"), QStringLiteral("Owner Name"), QStringLiteral("Traditional Cache"),
            QStringLiteral("Small"), QStringLiteral("2"), QStringLiteral("1.5"), QStringLiteral("Italy"),
            QStringLiteral("Lombardia"), text("short <b>description</b>", i, 200), text("long description & more", i, 1500),
            text("hint", i, 40), QStringLiteral("https://www.example.com/") + code, QStringLiteral("Geocache"),
            i % 7 == 0 ? QStringLiteral("Found") : QStringLiteral("Not Found"), QStringLiteral("True"),
            QStringLiteral("False"), QStringLiteral("True"), QStringLiteral("True"), QStringLiteral("2010-05-01 00:00:00")};
        for (int c = 0; c < 26; ++c)
            wpt->bindText(c + 1, values[c]);
        wpt->exec();
        for (int l = 0; l < 5; ++l) {
            log->bindInt(1, logId++);
            log->bindText(2, code);
            log->bindText(3, l % 3 ? QStringLiteral("Found it") : QStringLiteral("Didn't find it"));
            log->bindText(4, text("Finder", l, 12));
            log->bindText(5, QStringLiteral("2024-0%1-1%2 00:00:00").arg(l + 1).arg(l));
            log->bindText(6, text("Log text with words", i + l, 200));
            log->exec();
        }
        if (i % 3 == 0) {
            child->bindText(1, QStringLiteral("PK") + code.mid(2));
            child->bindText(2, code);
            child->bindText(3, QStringLiteral("Parking"));
            child->bindText(4, QStringLiteral("Waypoint|Parking Area"));
            child->bindText(5, QStringLiteral("Parking Area"));
            child->bindText(6, QString::number(45.0 + i * 1e-5 + 1e-4, 'f', 6));
            child->bindText(7, QString::number(9.0 + i * 1e-5, 'f', 6));
            child->bindText(8, QStringLiteral("Free parking"));
            child->exec();
        }
    }
    wpt.reset();
    log.reset();
    child.reset();
    db->commit();
    closeBenchLibrary();
    std::printf("made    caches=%d\n", n);
    return 0;
}

// Runs an export job of the library by the event loop in its slices, through
// the checked write, into <work dir>/export.<extension>, and reports it as `label`.
template <typename MakeJob>
int timedExport(const QString &work, const char *label, const QString &extension, MakeJob makeJob)
{
    if (!openLibrary(work))
        return 1;
    const QString file = work + QStringLiteral("/export.") + extension;
    QFile::remove(file);
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<GpxExportJob> job = makeJob(file);
    QEventLoop loop;
    QObject::connect(job.get(), &CooperativeJob::finished, &loop, &QEventLoop::quit);
    job->run();
    loop.exec();
    const qint64 ms = clock.elapsed();
    if (!job->result().ok) {
        std::printf("%s failed: %s\n", label, qPrintable(job->result().reason));
        return 1;
    }
    report(label, job->result().caches, ms, QFileInfo(file).size());
    return 0;
}

int exportFile(const QString &work)
{
    return timedExport(work, "export", QStringLiteral("gpx"), [](const QString &file) {
        return std::make_unique<GpxExportJob>(lib(), GpxWriter::Options{QStringLiteral("All"), 0, false, false, true}, file);
    });
}

// The program's Garmin GGZ export of the library.
int exportGgz(const QString &work)
{
    return timedExport(work, "ggz", QStringLiteral("ggz"), [](const QString &file) -> std::unique_ptr<GpxExportJob> {
        return std::make_unique<GgzExportJob>(lib(), GpxWriter::Options{QStringLiteral("All"), 0, false, false, true}, file,
                                              QDateTime::currentDateTime());
    });
}

// The same bytes with nothing but a stream writer: no job, no checked write, no text checks.
int plain(const QString &work)
{
    if (!openLibrary(work))
        return 1;
    const QString path = work + QStringLiteral("/plain.gpx");
    QElapsedTimer clock;
    clock.start();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(0);
    xml.writeStartDocument();
    const QString gpx = GPXhelper::Gpx10Namespace, gs = GPXhelper::GroundspeakNamespace;
    xml.writeDefaultNamespace(gpx);
    xml.writeNamespace(gs, QStringLiteral("groundspeak"));
    xml.writeNamespace(GPXhelper::GsakNamespace, QStringLiteral("gsak"));
    xml.writeStartElement(gpx, QStringLiteral("gpx"));
    xml.writeAttribute(QStringLiteral("creator"), QStringLiteral("Trovella"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    SqlDatabase *db = &lib().connection();
    auto rows = db->select(QStringLiteral("select * from waypoints"));
    SqlStatement *logs = lib().statements().get(
        QStringLiteral("select logid,FoundDate,foundType,FoundBy,FoundNote,FoundDateTime from logs where gcid=?1"));
    const char *const cacheFields[12][2] = {
        {"name", "name"},       {"placed_by", "placer"},   {"owner", "owner"},     {"type", "type"},
        {"container", "size"},  {"difficulty", "difficulty"}, {"terrain", "terrain"}, {"country", "country"},
        {"state", "state"},     {"short_description", "shortdesc"}, {"long_description", "longdesc"},
        {"encoded_hints", "hint"}};
    const char *const logFields[4] = {"date", "type", "finder", "text"};
    qint64 caches = 0;
    for (; !rows->eof(); rows->moveNext(), ++caches) {
        const RecordSet &r = *rows;
        xml.writeStartElement(gpx, QStringLiteral("wpt"));
        xml.writeAttribute(QStringLiteral("lat"), r.field(QStringLiteral("latitude")));
        xml.writeAttribute(QStringLiteral("lon"), r.field(QStringLiteral("longitude")));
        xml.writeTextElement(gpx, QStringLiteral("ele"), r.field(QStringLiteral("elevation")));
        xml.writeTextElement(gpx, QStringLiteral("time"), GPXhelper::isoDateTime(r.field(QStringLiteral("date"))));
        xml.writeTextElement(gpx, QStringLiteral("name"), r.field(QStringLiteral("gcid")));
        xml.writeTextElement(gpx, QStringLiteral("desc"), r.field(QStringLiteral("descstring")));
        xml.writeTextElement(gpx, QStringLiteral("url"), r.field(QStringLiteral("URL")));
        xml.writeTextElement(gpx, QStringLiteral("urlname"), r.field(QStringLiteral("URL")));
        xml.writeTextElement(gpx, QStringLiteral("sym"), r.field(QStringLiteral("foundstatus")) == QLatin1String("Found")
                                                             ? GPXhelper::FoundSymbol
                                                             : r.field(QStringLiteral("symbol")));
        xml.writeTextElement(gpx, QStringLiteral("type"), QStringLiteral("Geocache|") + r.field(QStringLiteral("type")));
        xml.writeStartElement(gs, QStringLiteral("cache"));
        xml.writeAttribute(QStringLiteral("archived"), r.field(QStringLiteral("archived")));
        xml.writeAttribute(QStringLiteral("available"), r.field(QStringLiteral("available")));
        for (const auto &f : cacheFields) {
            xml.writeStartElement(gs, QLatin1String(f[0]));
            if (std::strcmp(f[0], "short_description") == 0)
                xml.writeAttribute(QStringLiteral("html"), r.field(QStringLiteral("shorthtml")));
            else if (std::strcmp(f[0], "long_description") == 0)
                xml.writeAttribute(QStringLiteral("html"), r.field(QStringLiteral("longhtml")));
            xml.writeCharacters(r.field(QLatin1String(f[1])));
            xml.writeEndElement();
        }
        logs->bindText(1, r.field(QStringLiteral("gcid")));
        if (logs->next()) {
            xml.writeStartElement(gs, QStringLiteral("logs"));
            do {
                xml.writeStartElement(gs, QStringLiteral("log"));
                xml.writeAttribute(QStringLiteral("id"), QString::number(logs->integer(0)));
                for (int i = 0; i < 4; ++i)
                    xml.writeTextElement(gs, QLatin1String(logFields[i]),
                                         i == 0 ? GPXhelper::isoDateTime(logs->text(1)) : logs->text(i + 1));
                xml.writeEndElement();
            } while (logs->next());
            xml.writeEndElement();
        }
        logs->reset();
        xml.writeEndElement();
        xml.writeEndElement();
    }
    rows.reset();
    auto children = db->select(QStringLiteral("select code,parent,name,type,symbol,latitude,longitude,comment from "
                                              "childwaypoints where parent in (select gcid from (select * from waypoints)) "
                                              "order by parent, rowid"));
    for (; !children->eof(); children->moveNext()) {
        const RecordSet &c = *children;
        xml.writeStartElement(gpx, QStringLiteral("wpt"));
        xml.writeAttribute(QStringLiteral("lat"), c.field(QStringLiteral("latitude")));
        xml.writeAttribute(QStringLiteral("lon"), c.field(QStringLiteral("longitude")));
        xml.writeTextElement(gpx, QStringLiteral("name"), c.field(QStringLiteral("code")));
        xml.writeTextElement(gpx, QStringLiteral("cmt"), c.field(QStringLiteral("comment")));
        xml.writeTextElement(gpx, QStringLiteral("desc"), c.field(QStringLiteral("name")));
        xml.writeTextElement(gpx, QStringLiteral("sym"), c.field(QStringLiteral("symbol")));
        xml.writeTextElement(gpx, QStringLiteral("type"), c.field(QStringLiteral("type")));
        xml.writeStartElement(GPXhelper::GsakNamespace, QStringLiteral("wptExtension"));
        xml.writeTextElement(GPXhelper::GsakNamespace, QStringLiteral("Parent"), c.field(QStringLiteral("parent")));
        xml.writeEndElement();
        xml.writeEndElement();
    }
    children.reset();
    xml.writeEndDocument();
    file.close();
    report("plain", caches, clock.elapsed(), QFileInfo(path).size());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_export make|export|plain|ggz <work dir> [caches]\n");
        return 2;
    }
    const QString work = QDir(args.at(2)).absolutePath();
    if (args.at(1) == QLatin1String("make"))
        return make(work, args.value(3, QStringLiteral("100000")).toInt());
    if (args.at(1) == QLatin1String("export"))
        return exportFile(work);
    if (args.at(1) == QLatin1String("plain"))
        return plain(work);
    if (args.at(1) == QLatin1String("ggz"))
        return exportGgz(work);
    return 2;
}
