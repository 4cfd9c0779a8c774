#include "cli/Commands.h"

#include <QTime>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <unistd.h>

#include "cli/LibraryFile.h"
#include "cli/Verbs.h"
#include "workspace/UserColumnCommands.h"
#include "workspace/ChallengeCommands.h"
#include "workspace/TourCommands.h"
#include "workspace/TourSheet.h"
#include "workspace/ExchangeCommands.h"
#include "workspace/Commands.h"
#include "workspace/BackupCommands.h"
#include "workspace/ComposeCommands.h"
#include "workspace/GroupCommands.h"
#include "workspace/IgnoreCommands.h"
#include "workspace/ShowCommands.h"
#include "workspace/SolverCommands.h"
#include "workspace/StatisticsCommands.h"
#include "workspace/WhatChangedCommands.h"
#include "cli/PrintingSink.h"
#include "core/database/Attributes.h"
#include "core/database/CacheQueries.h"
#include "core/database/Columns.h"
#include "core/Library.h"
#include "core/database/ListColumns.h"
#include "core/export/GarminDrive.h"
#include "core/export/GgzExportJob.h"
#include "core/export/GpxExportJob.h"
#include "core/export/TemplateExport.h"
#include "core/platform/CheckedFile.h"
#include "core/stats/FindStats.h"
#include "core/platform/NumberText.h"
#include "core/tools/CoordinateText.h"
#include "settings/Preferences.h"
#include "core/library/DuplicateQuestion.h"
#include "core/library/FileKind.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "core/platform/SqlDatabase.h"

namespace CliCommands {

Library &lib() { return *LibraryFile::library(); }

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

} // namespace

int print(const Outcome &outcome)
{
    if (!outcome.summary.isEmpty())
        out(outcome.summary);
    for (const QString &m : outcome.messages)
        PrintingSink::say(m);
    return outcome.done ? Done : Failed;
}

namespace {

Outcome failure(const QString &message) { return Outcome::failure(message); }

using Commands::noCache;
using Commands::noList;

// The moment the files a command writes are dated: SOURCE_DATE_EPOCH (seconds
// since 1970, UTC) when it is set, so that a run can write the same bytes
// again, else now.
QDateTime fileMoment()
{
    bool ok = false;
    const qint64 seconds = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&ok);
    return ok && seconds >= 0 ? QDateTime::fromSecsSinceEpoch(seconds) : QDateTime::currentDateTime();
}

// Progress goes to the standard error, and only to a terminal.
bool showProgress()
{
    static const bool terminal = isatty(STDERR_FILENO) == 1;
    return terminal;
}

// The library has the list (All always).
bool holdsList(const QString &name) { return Commands::holdsList(lib(), name); }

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
        if (!fi.isDir() && FileKind::isSQLiteKind(FileKind::kind(FileKind::typeText(item)))
            && !Commands::isGsakDatabase(item)) {
            PrintingSink::say(item + QStringLiteral(" is a library, not a file of caches; use --library to work on it."));
            return false;
        }
    }
    return true;
}

int importItems(const Options &o, PrintingSink &sink)
{
    DuplicateQuestion::setAsker([answer = o.duplicates] { return answer; });
    QStringList items;
    for (const QString &item : o.arguments)
        items << QFileInfo(item).absoluteFilePath();
    std::function<void(const QString &, int)> progress;
    if (showProgress())
        progress = [](const QString &document, int percent) {
            std::fprintf(stderr, "\r\033[KImporting %s: %d%%", qUtf8Printable(document), percent);
            std::fflush(stderr);
        };
    const int toldBefore = sink.count();
    if (!o.findsOf.isEmpty())   // the finds of a person: the caches of the library are not touched
        return print(GroupCommands::importFindsOf(lib(), o.findsOf, items));
    const Outcome imported = Commands::import(lib(), items, progress);
    if (showProgress())
        std::fputs("\r\033[K", stderr);
    if (!imported.summary.isEmpty())
        out(imported.summary);
    return imported.done && sink.count() == toldBefore ? Done : Failed;
}

// ---- export

Outcome exportGpx(const Options &o)
{
    return Commands::exportGpx(lib(), gpxOptions(o, o.list, o.limit), QFileInfo(o.arguments.first()).absoluteFilePath());
}

Outcome exportGgz(const Options &o)
{
    return Commands::exportGgz(lib(), gpxOptions(o, o.list, o.limit), QFileInfo(o.arguments.first()).absoluteFilePath(),
                               fileMoment());
}

// One text file per cache, named after its code and name, with the ".txt"
// a file of text has on the command line (the windows' export names it without).
Outcome exportText(const Options &o)
{
    return Commands::exportText(lib(), o.list, o.templateName, QFileInfo(o.arguments.first()).absoluteFilePath(),
                                Preferences::settings().prefCoordFormat, QStringLiteral(".txt"));
}

Outcome exportList(const Options &o)
{
    if (!holdsList(o.list))
        return failure(noList(o.list));
    if (o.format == QLatin1String("gpx"))
        return exportGpx(o);
    if (o.format == QLatin1String("ggz"))
        return exportGgz(o);
    return exportText(o);
}

// ---- a list's caches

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

// A list's caches on the standard output: a line each (code, name, latitude,
// longitude, separated by tabs), or a JSON array of objects written as the
// caches are read.
class CachePrinter {
public:
    explicit CachePrinter(bool json) : m_json(json) {}
    void operator()(const Commands::ListedCache &c)
    {
        if (!m_json) {
            out(field(c.code) + QLatin1Char('\t') + field(c.name) + QLatin1Char('\t') + field(c.latitude)
                + QLatin1Char('\t') + field(c.longitude));
            return;
        }
        QJsonObject o{{QStringLiteral("code"), c.code},
                      {QStringLiteral("name"), c.name},
                      {QStringLiteral("latitude"), coordinate(c.latitude)},
                      {QStringLiteral("longitude"), coordinate(c.longitude)}};
        // The list's columns by their headings ("Type" and "Size" show the same text twice).
        for (int p = 0; p < Columns::AllListCount && p < c.cells.size(); ++p)
            o.insert(Columns::heading(Columns::idAt(p)), c.cells.at(p));
        // The library's own columns with a value, by their names, as the list shows them.
        QJsonObject own;
        for (int k = 0; k < c.userColumns.size() && Columns::AllListCount + k < c.cells.size(); ++k)
            if (!c.cells.at(Columns::AllListCount + k).isEmpty())
                own.insert(c.userColumns.at(k), c.cells.at(Columns::AllListCount + k));
        if (!own.isEmpty())
            o.insert(QStringLiteral("userColumns"), own);
        std::fputs(m_any ? ",\n  " : "[\n  ", stdout);
        std::fputs(QJsonDocument(o).toJson(QJsonDocument::Compact).constData(), stdout);
        m_any = true;
    }
    // Closes the array (an empty one is written only for a list that was read).
    void end(bool read)
    {
        if (m_json && (m_any || read))
            std::fputs(m_any ? "\n]\n" : "[]\n", stdout);
    }

private:
    bool m_json;
    bool m_any = false;
};

int printCaches(const QString &listName, const QString &search, bool json)
{
    CachePrinter printer(json);
    const Outcome outcome =
        Commands::listCaches(lib(), listName, search, json, [&printer](const Commands::ListedCache &c) { printer(c); });
    printer.end(outcome.done);
    return print(outcome);
}

// ---- one edit of a cache

struct CacheChange {
    enum class Kind { Found, NotFound, Note, Corrected } kind = Kind::Found;
    QString note;
    double latitude = 0, longitude = 0;
};

// The change the options ask for; false, with the reason, when the
// coordinates cannot be read (as the program's coordinate fields read them).
bool changeOf(const Options &o, CacheChange &change, QString *reason)
{
    using Kind = CacheChange::Kind;
    if (o.found) {
        change.kind = Kind::Found;
    } else if (o.notFound) {
        change.kind = Kind::NotFound;
    } else if (o.hasNote) {
        change.kind = Kind::Note;
        change.note = o.note;
    } else {
        change.kind = Kind::Corrected;
        const CoordinateText::Reading r =
            CoordinateText::read(o.corrected, CoordinateText::Field::Position, Preferences::settings().prefCoordFormat);
        if (!r.ok || !r.pair) {
            *reason = QStringLiteral("The coordinates \"") + o.corrected + QStringLiteral("\" cannot be read.")
                      + (r.message.isEmpty() ? QString() : QLatin1Char('\n') + r.message);
            return false;
        }
        change.latitude = r.latitude;
        change.longitude = r.longitude;
    }
    return true;
}

// Makes the change as one edit of the library's history, as the windows make it.
Outcome changeCache(const QString &code, const CacheChange &change)
{
    using Kind = CacheChange::Kind;
    switch (change.kind) {
    case Kind::Found: return Commands::markFound(lib(), code);
    case Kind::NotFound: return Commands::markNotFound(lib(), code);
    case Kind::Note: return Commands::setNote(lib(), code, change.note);
    case Kind::Corrected: return Commands::setCorrected(lib(), code, change.latitude, change.longitude);
    }
    return {};
}

// ---- send to a Garmin drive

// The list as a GPX file (or a GGZ file) on the drive whose root is `drive`,
// else on the first Garmin drive among the mounted volumes.
Outcome sendList(const Options &o, const QString &listName, const QString &drive)
{
    if (!holdsList(listName))
        return failure(noList(listName));
    return Commands::sendDrive(lib(), gpxOptions(o, listName, 0), drive,
                               o.format == QLatin1String("ggz") ? Commands::DriveFormat::Ggz : Commands::DriveFormat::Gpx,
                               fileMoment(), DrivePhotoCommands::Ask{o.photos, o.photoBudget});
}

// compose's --template TYPE=TEXT, each a log type and its text; false (said) when one names no type.
bool composeTemplates(const Options &o, std::vector<std::pair<QString, QString>> &templates)
{
    for (const QString &argument : o.templates) {
        QString problem;
        const auto t = ComposeCommands::templateArgument(argument, &problem);
        if (!t) {
            PrintingSink::say(problem);
            return false;
        }
        templates.push_back(*t);
    }
    return true;
}

// The drafts of the field notes' visits written to the drafts file.
Outcome composeDrafts(const Options &o, const std::vector<std::pair<QString, QString>> &templates)
{
    ComposeCommands::Request request;
    request.story = o.story;
    request.today = lib().now().date();
    return ComposeCommands::compose(lib(), o.arguments.at(0), o.arguments.at(1), request, templates, o.json);
}

} // namespace

namespace Calls {

int importable(const Options &o) { return importItemsThere(o) ? Done : Failed; }

int import(const Options &o, PrintingSink &sink) { return importItems(o, sink); }

int exportList(const Options &o, PrintingSink &) { return print(CliCommands::exportList(o)); }

int lists(const Options &o, PrintingSink &) { return print(Commands::lists(lib(), o.json)); }

int list(const Options &o, PrintingSink &) { return printCaches(o.arguments.first(), QString(), o.json); }

int find(const Options &o, PrintingSink &)
{
    return printCaches(o.list.isEmpty() ? QStringLiteral("All") : o.list, o.arguments.first(), o.json);
}

int show(const Options &o, PrintingSink &) { return print(ShowCommands::show(lib(), o.arguments.first(), o.json)); }

// Coordinates that cannot be read are refused before the library is opened.
int changeable(const Options &o)
{
    CacheChange change;
    QString refused;
    if (changeOf(o, change, &refused))
        return Done;
    PrintingSink::say(refused);
    return BadArguments;
}

int set(const Options &o, PrintingSink &)
{
    CacheChange change;
    QString refused;
    changeOf(o, change, &refused);   // read before the library was opened
    return print(changeCache(o.arguments.first(), change));
}

int fieldNotes(const Options &o, PrintingSink &)
{
    return print(Commands::fieldNotes(lib(), o.arguments.first(), QDateTime::currentDateTime()));
}

int sendDrive(const Options &o, PrintingSink &)
{
    return print(sendList(o, o.list.isEmpty() ? QStringLiteral("All") : o.list, o.drive));
}

// The cache's solver sheet worked out, with what --var and --template set in
// place of the stored values (they are not stored), as the workspace prints it.
int solve(const Options &o, PrintingSink &)
{
    return print(SolverCommands::solve(lib(), o.arguments.first(), o.variables,
                                       o.templateGiven ? std::optional<QString>(o.templateName) : std::nullopt, o.json));
}

// The user's statistics: a summary, the JSON, or the page written to a file.
int stats(const Options &o, PrintingSink &)
{
    const QDate today = lib().now().date();
    if (!o.people.isEmpty())
        return print(GroupCommands::stats(lib(), o.people, o.json));
    if (!o.json && !o.html.isEmpty())
        return print(StatisticsCommands::savePage(lib(), o.list, today, o.html));
    return print(StatisticsCommands::stats(lib(), o.list, today, o.json));
}

// A log type compose does not know is refused before the library is opened.
int composable(const Options &o)
{
    std::vector<std::pair<QString, QString>> templates;
    return composeTemplates(o, templates) ? Done : BadArguments;
}

int compose(const Options &o, PrintingSink &)
{
    std::vector<std::pair<QString, QString>> templates;
    composeTemplates(o, templates);   // looked at before the library was opened
    return print(composeDrafts(o, templates));
}

int plan(const Options &o, PrintingSink &)
{
    TourCommands::Request r;
    r.list = o.list;
    r.from = o.from;
    r.to = o.to;
    r.hours = o.hours;
    r.kmh = o.speed;
    r.codes = o.codes;
    r.pinned = o.pinned;
    if (!o.within.isEmpty()) {
        const QStringList w = o.within.split(QLatin1Char(','));
        r.within = TourCommands::Area{w[0].toDouble(), w[1].toDouble(), w[2].toDouble()};
    }
    r.detour = o.detour;
    r.driveKmh = o.driveSpeed;
    for (const QString &m : o.minutes) {
        const qsizetype eq = m.indexOf(QLatin1Char('='));
        r.minutes[m.left(eq).trimmed().toUpper()] = m.mid(eq + 1).toDouble();
    }
    r.budget.stop = TourSolver::stopAfter(o.seconds * 1000);
    if (!o.startTime.isEmpty())
        r.startTime = QTime::fromString(o.startTime, QStringLiteral("H:mm"));
    return print(!o.json && !o.html.isEmpty() ? TourSheet::planned(lib(), r, o.html) : TourCommands::planned(lib(), r, o.json));
}

} // namespace Calls

int run(const Options &o, PrintingSink &sink)
{
    const Verbs::Verb *verb = Verbs::find(o.command);
    if (!verb)   // the parser lets no other through
        return BadArguments;
    QString path = o.library;
    if (path.isEmpty()) {
        path = LibraryFile::currentLibrary();
        if (path.isEmpty())
            return Failed;
    } else {
        LibraryFile::currentLibrary();   // the user's settings all the same (the owner, the coordinates' format)
    }
    if (verb->before) {
        const int status = verb->before(o);
        if (status != Done)
            return status;
    }
    QString error;
    if (!LibraryFile::open(path, verb->useFor(o), &error))
        return failed(error);
    const int status = verb->call(o, sink);
    LibraryFile::close();
    return status;
}

} // namespace CliCommands
