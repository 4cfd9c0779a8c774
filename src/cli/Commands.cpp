#include "cli/Commands.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cstdio>
#include <unistd.h>

#include "cli/LibraryFile.h"
#include "cli/PrintingSink.h"
#include "core/database/CacheQueries.h"
#include "core/database/tvDatabase.h"
#include "core/export/FieldNotes.h"
#include "core/export/GarminDrive.h"
#include "core/export/GpxExportJob.h"
#include "core/database/Columns.h"
#include "core/export/TemplateExport.h"
#include "settings/Preferences.h"
#include "core/library/DuplicateQuestion.h"
#include "core/library/FileKind.h"
#include "core/library/ImportSummary.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "core/platform/SqlDatabase.h"

namespace Commands {

namespace {

using CommandLine::Options;

void out(const QString &text)
{
    std::fputs(qUtf8Printable(text + QLatin1Char('\n')), stdout);
}

int failed(const QString &text)
{
    PrintingSink::say(text);
    return Failed;
}

// Progress goes to the standard error, and only to a terminal.
bool showProgress()
{
    static const bool terminal = isatty(STDERR_FILENO) == 1;
    return terminal;
}

// The list exists (All always does); told when not.
bool listThere(const QString &name)
{
    if (LibraryManager::isAll(name) || LibraryManager::listExists(name))
        return true;
    PrintingSink::say(QStringLiteral("There is no list named \"") + name
                      + QStringLiteral("\" in the library (trovella-cli lists shows them)."));
    return false;
}

// The options of a GPX file, as the export dialogs choose them.
GpxWriter::Options gpxOptions(const Options &o, const QString &listName, int limit)
{
    return {listName, limit, o.stripGC, o.longNames, true};
}

// ---- import

// Every item of an import is there and is no library, told when not; looked
// at before the library is opened (or made).
bool importItemsThere(const Options &o)
{
    for (const QString &item : o.arguments) {
        const QFileInfo fi(item);
        if (!fi.exists()) {
            PrintingSink::say(QStringLiteral("There is no file ") + item + QLatin1Char('.'));
            return false;
        }
        if (!fi.isDir() && FileKind::isSQLiteKind(FileKind::kind(FileKind::typeText(item)))) {
            PrintingSink::say(item + QStringLiteral(" is a library, not a file of caches; use --library to work on it."));
            return false;
        }
    }
    return true;
}

int import(const Options &o, PrintingSink &sink)
{
    DuplicateQuestion::setAsker([answer = o.duplicates] { return answer; });
    ThreadParseGPX *job = LibraryManager::importThread();
    job->duplicateAnswer = DuplicateQuestion::NotAsked;
    bool ok = true;
    QList<QMetaObject::Connection> said;
    said << QObject::connect(job, &ThreadParseGPX::runSummarized, job, [&ok](const ImportSummary &s) {
        if (showProgress())
            std::fputs("\r\033[K", stderr);
        out(s.text());
        if (s.ending != ImportSummary::Ending::Finished || s.failed > 0)
            ok = false;
    });
    if (showProgress())
        said << QObject::connect(job, &ThreadParseGPX::progress, job, [job](int percent) {
            std::fprintf(stderr, "\r\033[KImporting %s: %d%%", qUtf8Printable(QFileInfo(job->doc).fileName()), percent);
            std::fflush(stderr);
        });
    const int toldBefore = sink.count();
    for (const QString &item : o.arguments) {
        LibraryManager::importFile(QFileInfo(item).absoluteFilePath());
        job->runQueueToEnd();
    }
    for (const QMetaObject::Connection &c : said)
        QObject::disconnect(c);
    return ok && sink.count() == toldBefore ? Done : Failed;
}

// ---- export

int exportGpx(const Options &o)
{
    const QString file = QFileInfo(o.arguments.first()).absoluteFilePath();
    const GpxExportJob::Result r = GpxExportJob::writeNow(gpxOptions(o, o.list, o.limit), file);
    if (!r.ok)
        return failed(QStringLiteral("Error creating GPX file.") + QLatin1Char('\n') + r.file + QLatin1Char('\n') + r.reason);
    out(QString::number(r.caches) + (r.caches == 1 ? QStringLiteral(" cache written to ") : QStringLiteral(" caches written to "))
        + r.file);
    return Done;
}

int exportText(const Options &o)
{
    const std::optional<QString> templateText = TemplateExport::findTemplate(o.templateName, QStringLiteral("Text"));
    if (!templateText)
        return failed(QStringLiteral("The Text template \"") + o.templateName
                      + QStringLiteral("\" was not found.\nNothing was exported."));
    const QString folder = QFileInfo(o.arguments.first()).absoluteFilePath();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return failed(QStringLiteral("The folder ") + folder + QStringLiteral(" could not be made."));
    QString sql, reason;
    auto rows = CacheQueries::exportRows(o.list, sql, reason);
    if (!rows)
        return failed(QStringLiteral("Unable to complete text file export\n") + sql + QLatin1Char('\n') + reason);
    int written = 0;
    for (; !rows->atEnd(); rows->next()) {
        QString failure;
        if (!TemplateExport::writeTextFile(rows->current(), folder, *templateText, Preferences::prefCoordFormat, &failure))
            return failed(QStringLiteral("error creating text file") + QLatin1Char('\n') + failure
                          + QStringLiteral("\nThe export was stopped."));
        ++written;
    }
    out(QString::number(written) + (written == 1 ? QStringLiteral(" text file written to ") : QStringLiteral(" text files written to "))
        + folder);
    return Done;
}

int exportList(const Options &o)
{
    if (!listThere(o.list))
        return Failed;
    return o.format == QLatin1String("gpx") ? exportGpx(o) : exportText(o);
}

// ---- lists

int lists()
{
    const auto names = LibraryManager::listNames();
    if (!names)
        return Failed;
    for (const LibraryManager::ListName &l : *names)
        if (!l.smart)
            out(l.name);
    for (const LibraryManager::ListName &l : *names)
        if (l.smart)
            out(l.name);
    return Done;
}

// A text as one tab-separated field: its tabs and line breaks as blanks.
QString field(QString text)
{
    for (QChar &c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

QJsonValue coordinate(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? QJsonValue(v) : QJsonValue();
}

int list(const Options &o)
{
    const QString name = o.arguments.first();
    if (!listThere(name))
        return Failed;
    QString sql, reason;
    auto rows = CacheQueries::exportRows(name, sql, reason);
    if (!rows)
        return failed(QStringLiteral("The list \"") + name + QStringLiteral("\" could not be read: ") + reason);
    QJsonArray caches;
    for (; !rows->atEnd(); rows->next()) {
        const QString code = rows->text(Columns::Id::Code);
        const QString cacheName = rows->text(Columns::Id::Name);
        const QString lat = rows->text(Columns::Id::Latitude);
        const QString lon = rows->text(Columns::Id::Longitude);
        if (o.json)
            caches.append(QJsonObject{{QStringLiteral("code"), code},
                                      {QStringLiteral("name"), cacheName},
                                      {QStringLiteral("latitude"), coordinate(lat)},
                                      {QStringLiteral("longitude"), coordinate(lon)}});
        else
            out(field(code) + QLatin1Char('\t') + field(cacheName) + QLatin1Char('\t') + field(lat) + QLatin1Char('\t')
                + field(lon));
    }
    if (o.json)
        std::fputs(QJsonDocument(caches).toJson(QJsonDocument::Indented).constData(), stdout);
    return Done;
}

// ---- field notes

int fieldNotes(const Options &o)
{
    const QString file = o.arguments.first();
    QString error;
    const std::optional<FieldNotes::Summary> s = FieldNotes::readFile(file, QDateTime::currentDateTime(), &error);
    if (!s)
        return failed(QStringLiteral("The field notes could not be read:") + QLatin1Char('\n') + file + QLatin1Char('\n')
                      + error);
    out(FieldNotes::summaryText(*s));
    return Done;
}

// ---- send to a Garmin drive

int sendDrive(const Options &o)
{
    const QString listName = o.list.isEmpty() ? QStringLiteral("All") : o.list;
    if (!listThere(listName))
        return Failed;
    std::optional<GarminDrive::Device> device;
    if (!o.drive.isEmpty()) {
        device = GarminDrive::read(QFileInfo(o.drive).absoluteFilePath());
        if (!device)
            return failed(o.drive + QStringLiteral(" holds no Garmin drive (Garmin/GarminDevice.xml).") + QLatin1Char('\n')
                          + QStringLiteral("Nothing was sent."));
    } else {
        const QList<GarminDrive::Device> found = GarminDrive::find();
        if (found.isEmpty())
            return failed(QStringLiteral("No Garmin drive was found.") + QLatin1Char('\n')
                          + QStringLiteral("Connect the Garmin with its USB cable so that it shows as a drive (or "
                                           "through the desktop's MTP mount) and try again. Nothing was sent."));
        device = found.first();
    }
    const GarminDrive::SendResult r =
        GarminDrive::send(*device, gpxOptions(o, listName, 0), listName, QDateTime::currentDateTime());
    const QString where = QStringLiteral("the ") + device->name + QStringLiteral(" (") + device->root + QLatin1Char(')');
    if (!r.ok)
        return failed(QStringLiteral("The caches could not be written to ") + where + QLatin1Char(':') + QLatin1Char('\n')
                      + r.file + QLatin1Char('\n') + r.reason);
    QString what = QString::number(r.caches) + (r.caches == 1 ? QStringLiteral(" cache") : QStringLiteral(" caches"));
    if (r.companions > 0)
        what += QStringLiteral(" and ") + QString::number(r.companions)
                + (r.companions == 1 ? QStringLiteral(" waypoint") : QStringLiteral(" waypoints"));
    out(what + QStringLiteral(" written to ") + where + QLatin1Char(':') + QLatin1Char('\n') + r.file);
    return Done;
}

} // namespace

int run(const Options &o, PrintingSink &sink)
{
    QString path = o.library;
    if (path.isEmpty()) {
        path = LibraryFile::currentLibrary();
        if (path.isEmpty())
            return Failed;
    } else {
        LibraryFile::currentLibrary();   // the user's settings all the same (the owner, the coordinates' format)
    }
    const bool imports = o.command == QLatin1String("import");
    if (imports && !importItemsThere(o))
        return Failed;
    const bool writes = imports || o.command == QLatin1String("field-notes") || o.command == QLatin1String("send-drive");
    QString error;
    if (!LibraryFile::open(path, imports ? LibraryFile::Use::Create : writes ? LibraryFile::Use::Write : LibraryFile::Use::Read,
                           &error))
        return failed(error);

    int status = Failed;
    if (imports)
        status = import(o, sink);
    else if (o.command == QLatin1String("export"))
        status = exportList(o);
    else if (o.command == QLatin1String("lists"))
        status = lists();
    else if (o.command == QLatin1String("list"))
        status = list(o);
    else if (o.command == QLatin1String("field-notes"))
        status = fieldNotes(o);
    else if (o.command == QLatin1String("send-drive"))
        status = sendDrive(o);
    LibraryFile::close();
    return status;
}

} // namespace Commands
