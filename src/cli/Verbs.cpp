// The verbs of trovella-cli, one declaration each. A new verb is one more
// declaration below (a function returning its Verb, named in declared(); a
// call of more than a line goes into Commands.cpp); a new option is one more
// entry in its verb's with({...}), taken into a field of CommandLine::Options.
// The parser, --help, the run, the manual page's synopsis and the shell
// completion follow (scripts/cli-pages writes the last two; tests/cli/VerbsTest
// checks them).
#include "cli/Verbs.h"

#include <QTime>

#include <QFileInfo>
#include <cmath>

#include "cli/Commands.h"
#include "core/Library.h"
#include "settings/Preferences.h"
#include "workspace/BackupCommands.h"
#include "workspace/ChallengeCommands.h"
#include "workspace/Commands.h"
#include "workspace/ExchangeCommands.h"
#include "workspace/IgnoreCommands.h"
#include "workspace/ImageCommands.h"
#include "workspace/WhatChangedCommands.h"

namespace Verbs {

namespace {

using CliCommands::lib;
using CliCommands::print;
using LibraryFile::Use;
namespace Calls = CliCommands::Calls;

// ---- how options keep their values

QString notTaken(const QString &name, const char *what, const QString &value)
{
    return name + QStringLiteral(" takes ") + QLatin1String(what) + QStringLiteral(", not \"") + value + QLatin1Char('"');
}

template <QString Options::*field>
QString text(Options &o, const QString &, const QString &value)
{
    o.*field = value;
    return QString();
}

template <bool Options::*field>
QString flag(Options &o, const QString &, const QString &)
{
    o.*field = true;
    return QString();
}

// A number above 0 (and at most 10,000).
template <double Options::*field>
QString positive(Options &o, const QString &name, const QString &value)
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok || v <= 0 || v > 10000)
        return notTaken(name, "a number above 0", value);
    o.*field = v;
    return QString();
}

// The photos' budget: whole megabytes within the bounds the window takes too.
QString photoBudget(Options &o, const QString &name, const QString &value)
{
    bool ok = false;
    const int v = value.toInt(&ok);
    if (!ok || v < DrivePhotoCommands::MinBudget || v > DrivePhotoCommands::MaxBudget)
        return notTaken(name, "a whole number of megabytes from 1 to 100000", value);
    o.photoBudget = v;
    o.photoBudgetGiven = true;
    return QString();
}

// CODE,CODE,...: the codes in capitals.
template <QStringList Options::*field>
QString codes(Options &o, const QString &name, const QString &value)
{
    QStringList &list = o.*field;
    for (const QString &code : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!code.trimmed().isEmpty())
            list << code.trimmed().toUpper();
    return list.isEmpty() ? notTaken(name, "CODE,CODE,...", value) : QString();
}

// One code, or several separated by commas, as given.
template <QStringList Options::*field>
QString codesAsGiven(Options &o, const QString &name, const QString &value)
{
    const QStringList list = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (list.isEmpty())
        return name + QStringLiteral(" needs a cache's code");
    o.*field << list;
    return QString();
}

QString duplicates(Options &o, const QString &, const QString &value)
{
    if (value == QLatin1String("skip"))
        o.duplicates = DuplicateQuestion::SkipDuplicates;
    else if (value == QLatin1String("replace"))
        o.duplicates = DuplicateQuestion::ReplaceExisting;
    else if (value == QLatin1String("copy"))
        o.duplicates = DuplicateQuestion::AddWithNewName;
    else
        return QStringLiteral("unknown answer \"") + value + QStringLiteral("\" for --duplicates (skip, replace or copy)");
    return QString();
}

QString format(Options &o, const QString &, const QString &value)
{
    if (value != QLatin1String("gpx") && value != QLatin1String("text") && value != QLatin1String("ggz"))
        return QStringLiteral("unknown format \"") + value + QStringLiteral("\" (gpx, text or ggz)");
    o.format = value;
    return QString();
}

QString limit(Options &o, const QString &, const QString &value)
{
    bool ok = false;
    o.limit = value.toInt(&ok);
    if (!ok || o.limit < 0)
        return QStringLiteral("--limit takes a number of caches, not \"") + value + QLatin1Char('"');
    return QString();
}

// export's template, or solve's coordinates.
QString templateName(Options &o, const QString &, const QString &value)
{
    o.templateName = value;
    o.templateGiven = true;
    return QString();
}

QString note(Options &o, const QString &, const QString &value)
{
    o.hasNote = true;
    o.note = value;
    return QString();
}

QString variable(Options &o, const QString &name, const QString &value)
{
    const qsizetype eq = value.indexOf(QLatin1Char('='));
    if (eq <= 0 || value.left(eq).trimmed().isEmpty())
        return notTaken(name, "NAME=VALUE", value);
    o.variables << value;
    return QString();
}

QString within(Options &o, const QString &name, const QString &value)
{
    const QStringList parts = value.split(QLatin1Char(','));
    bool ok = parts.size() == 3;
    for (const QString &part : parts) {
        bool number = false;
        part.trimmed().toDouble(&number);
        ok = ok && number;
    }
    if (!ok || parts.value(2).toDouble() <= 0 || std::abs(parts.value(0).toDouble()) > 90
        || std::abs(parts.value(1).toDouble()) > 180)
        return notTaken(name, "LAT,LON,KM in degrees and kilometres", value);
    o.within = value;
    return QString();
}

QString detour(Options &o, const QString &name, const QString &value)
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok || v < 1 || v > 5)
        return notTaken(name, "a factor from 1 to 5", value);
    o.detour = v;
    return QString();
}

// HH:MM, a time of day.
QString startTime(Options &o, const QString &name, const QString &value)
{
    if (!QTime::fromString(value.trimmed(), QStringLiteral("H:mm")).isValid())
        return notTaken(name, "a time of day HH:MM", value);
    o.startTime = value.trimmed();
    return QString();
}

QString minutes(Options &o, const QString &name, const QString &value)
{
    const qsizetype eq = value.indexOf(QLatin1Char('='));
    bool ok = false;
    const double m = value.mid(eq + 1).toDouble(&ok);
    if (eq <= 0 || !ok || m < 0 || m > 24 * 60)
        return notTaken(name, "CODE=MINUTES", value);
    o.minutes << value;
    return QString();
}

QString findsOf(Options &o, const QString &, const QString &value)
{
    o.findsOf = value.trimmed();
    return QString();
}

QString people(Options &o, const QString &name, const QString &value)
{
    for (const QString &person : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!person.trimmed().isEmpty())
            o.people << person.trimmed();
    if (!value.trimmed().isEmpty() && o.people.isEmpty())
        return notTaken(name, "names separated by commas", value);
    return QString();
}

QString composeTemplate(Options &o, const QString &, const QString &value)
{
    o.templates << value;
    return QString();
}

// ---- how an option is declared

Option flagOption(const char *name, Take take, const char *help)
{
    Option o;
    o.name = QLatin1String(name);
    o.take = take;
    o.help = QString::fromUtf8(help);
    return o;
}

Option valueOption(const char *name, const char *value, Take take, const char *help)
{
    Option o = flagOption(name, take, help);
    o.value = QLatin1String(value);
    return o;
}

// A shared option (shared() below) as this verb takes it: `help` is what it
// does here, told after the option's own text; `value` is what its value may
// be here when that is less than the option's (send-drive's --format gpx|ggz).
Option use(const char *name, const char *help = "", const char *value = nullptr)
{
    for (Option o : shared())
        if (o.name == QLatin1String(name)) {
            o.entry = o.heading();
            o.help = QString::fromUtf8(help);
            if (value)
                o.value = QLatin1String(value);
            return o;
        }
    qFatal("no shared option %s", name);
}

// ---- the verbs' checks of their options

QString exportNeeds(const Options &o)
{
    if (o.list.isEmpty())
        return QStringLiteral("export needs --list NAME");
    if (o.format.isEmpty())
        return QStringLiteral("export needs --format gpx, --format text or --format ggz");
    return QString();
}

QString sendDriveNeeds(const Options &o)
{
    if (o.format == QLatin1String("text"))
        return QStringLiteral("send-drive writes --format gpx or --format ggz, not text");
    if (o.photoBudgetGiven && !o.photos)
        return QStringLiteral("send-drive takes --photo-budget with --photos");
    return QString();
}

QString setNeeds(const Options &o)
{
    const int changes = int(o.found) + int(o.notFound) + int(o.hasNote) + int(!o.corrected.isEmpty());
    if (changes == 0)
        return QStringLiteral("set needs --found, --not-found, --note TEXT or --corrected COORDS");
    if (changes > 1)
        return QStringLiteral("set makes one change at a time: --found, --not-found, --note or --corrected");
    return QString();
}

QString planNeeds(const Options &o)
{
    return o.list.isEmpty() && o.codes.isEmpty() && o.within.isEmpty()
               ? QStringLiteral("plan needs --list NAME, --codes CODE,... or --within LAT,LON,KM")
               : QString();
}

QString imagesNeeds(const Options &o)
{
    return o.list.isEmpty() ? QStringLiteral("images needs --list NAME") : QString();
}

// ---- the verbs, one declaration each

Verb importVerb()
{
    return Verb("import")
        .takes(1, -1, "FILE")
        .line("import [--duplicates skip|replace|copy] FILE...")
        .line("import --finds-of NAME FILE...")
        .does("Imports GPX and LOC files, zip archives of them and folders, each file into a list named after "
              "it (a pocket query's file into the query's list, made the first time and refreshed after: its "
              "caches that the query no longer brings stay, marked \"not in the last refresh\"), and prints "
              "what each import did and what its refresh changed, as changes prints it. When the library file "
              "does not exist yet, it is made (and said so). A GSAK database (its sqlite.db3, under any name, "
              "or its folder) is imported the same way into a list named after it; the file is only read, and "
              "what its version lacks is named.")
        .with({
            valueOption("--duplicates", "skip|replace|copy", duplicates,
                        "What import does with a cache the library holds already: leave it as it is (skip, the "
                        "default), refresh it from the file (replace), or add the file's one as a copy under a "
                        "new code (copy)."),
            valueOption("--finds-of", "NAME", findsOf,
                        "import: the files are the My Finds of the person NAME (GPX files or zip archives of "
                        "them): their find logs are kept as that person's finds, in place of those kept before; "
                        "the caches of the library and the user's own finds are not changed. At most six "
                        "people."),
        })
        .writes(Use::Create)
        .first(Calls::importable)
        .calls(Calls::import)
        .completes("@(gpx|GPX|loc|LOC|zip|ZIP|db3|DB3)")
        .example("Refresh the library from this week's pocket queries, replacing the caches it has",
                 {"trovella-cli import --duplicates replace ~/Downloads/*.zip"});
}

Verb exportVerb()
{
    return Verb("export")
        .takes(1, 1, "FILE")
        .line("export --list NAME --format gpx|text|ggz [--template NAME] [--limit N] [--strip-gc] [--long-names] "
              "FILE")
        .told("export --list NAME --format gpx|text|ggz FILE")
        .does("Writes the caches of the list (All for the whole library): as one GPX file FILE, as one Garmin "
              "GGZ file FILE, or as one text file per cache (CODE-Name.txt), filled from a Text template, into "
              "the folder FILE (made when missing).")
        .with({
            use("--list"),
            use("--format", "What export writes;"),
            use("--template", "The Text template of a text export (default \"Basic (Default)\")."),
            valueOption("--limit", "N", limit, "A GPX or GGZ export holds at most N caches."),
            flagOption("--strip-gc", flag<&Options::stripGC>,
                       "GPX names lose a leading \"GC\" (a file export only: a drive keeps the codes as they "
                       "are, as Garmin field notes name them)."),
            use("--long-names"),
        })
        .checked(exportNeeds)
        .calls(Calls::exportList)
        .completes("*")
        .example("Write the list \"Weekend\" of another library as a GPX file",
                 {"trovella-cli --library ~/club.rsd export --list Weekend --format gpx weekend.gpx"});
}

Verb listsVerb()
{
    return Verb("lists")
        .line("lists [--json]")
        .does("Prints the cache lists, the plain ones first, then the smart ones, one a line: the name, a tab, "
              "and \"plain\" or \"smart\".")
        .with({use("--json", "lists: an array of objects (name, smart).")})
        .calls(Calls::lists);
}

Verb listVerb()
{
    return Verb("list")
        .takes(1, 1, "NAME")
        .line("list [--json] NAME")
        .does("Prints the caches of the list (All for the whole library; a smart list gives the caches its "
              "rules find), one a line: code, name, latitude and longitude (decimal degrees), separated by "
              "tabs.")
        .with({use("--json",
                   "list and find: an array of objects, one a cache, written as the caches are read: code, name, "
                   "latitude and longitude (decimal degrees), and every column of the cache list by its heading, "
                   "with the text the list shows (\"GC Code\", \"Type\", \"D\", \"T\", \"Size\", \"Dist.\", "
                   "\"Bearing\", \"Placed\", \"Last Found\", ...).")})
        .calls(Calls::list)
        .example("The codes of the caches of a list, for a script", {"trovella-cli list --json Weekend | jq -r '.[].code'"});
}

Verb findVerb()
{
    return Verb("find")
        .takes(1, 1, "TEXT")
        .line("find [--list NAME] [--json] TEXT")
        .does("Prints the caches of the list (All unless --list) that hold TEXT in any of the cache list's "
              "columns, as the search box finds them, in the form list prints.")
        .with({use("--list"), use("--json")})
        .calls(Calls::find)
        .example("The caches whose columns mention a bridge, with their distance from home",
                 {"trovella-cli find --json bridge | jq -r '.[] | .code + \" \" + .[\"Dist.\"]'"});
}

Verb showVerb()
{
    return Verb("show")
        .takes(1, 1, "CODE")
        .line("show [--json] CODE")
        .does("Prints the cache as the details pane of the window shows it: its values, whether it is "
              "locked, the images the library keeps, its place in each list's tour, its additional waypoints, "
              "attributes and trackables, the values of the library's user columns (name: value), and its "
              "logs, the newest first.")
        .with({use("--json",
                   "show: one object with the cache's values, \"logs\" (newest first), \"waypoints\", "
                   "\"attributes\", \"trackables\", \"userColumns\" (name, type, value, readOnly, "
                   "expression), \"favorites\", \"locked\", \"images\" (link, name) and \"tours\" (list, "
                   "number, of, and for all but the first fromCode, fromName, km, bearing).")})
        .calls(Calls::show);
}

Verb setVerb()
{
    return Verb("set")
        .takes(1, 1, "CODE")
        .line("set CODE --found | --not-found | --note TEXT | --corrected COORDS")
        .told("set CODE --found | --not-found | --note TEXT | --corrected COORDS")
        .does("Makes one change to the cache, as its editor does: marks it Found (with the found symbol) or "
              "Not Found, keeps TEXT as its personal note (an empty TEXT clears it), or keeps COORDS as its "
              "corrected coordinates (the posted ones are kept beside them). One change at a time.")
        .with({
            flagOption("--found", flag<&Options::found>, "set marks the cache Found or Not Found."),
            flagOption("--not-found", flag<&Options::notFound>, "").joinedToPrevious(),
            valueOption("--note", "TEXT", note, "set keeps TEXT as the cache's personal note.").mayBeEmptyValue(),
            valueOption("--corrected", "COORDS", text<&Options::corrected>,
                        "set keeps COORDS as the cache's corrected coordinates, written as the program's "
                        "coordinate fields take them: \"N 47 23.500 E 008 33.900\", \"47.39166, 8.565\", "
                        "\"47 23 30 N 8 33 54 E\"."),
        })
        .writes()
        .checked(setNeeds)
        .first(Calls::changeable)
        .calls(Calls::set)
        .example("Mark a cache found, and keep the final's coordinates of a puzzle",
                 {"trovella-cli set GC1A2B3 --found", "trovella-cli set GC4C5D6 --corrected \"N 47 23.512 E 008 33.871\""});
}

Verb fieldNotesVerb()
{
    return Verb("field-notes")
        .takes(1, 1, "FILE")
        .line("field-notes FILE")
        .does("Applies a field notes file (geocache_visits.txt) as Get Field Notes does and prints what it did.")
        .writes()
        .calls(Calls::fieldNotes)
        .completes("txt");
}

Verb sendDriveVerb()
{
    return Verb("send-drive")
        .line("send-drive [--list NAME] [--format gpx|ggz] [--drive PATH] [--long-names] [--photos [--photo-budget MB]]")
        .told("send-drive")
        .does("Writes the list (All unless --list) as a GPX file named after the list (a list named "
              "\"week.gpx\" gives week.gpx) into the GPX folder of a Garmin that shows as a drive: the first "
              "one found among the mounted volumes, or the one whose root --drive names. With --format ggz it "
              "writes a Garmin GGZ file into Garmin/GGZ instead, and the caches' additional waypoints as a GPX "
              "file of waypoints beside the GPX files, as the window's send does. The caches sent are stamped "
              "as exported, unless another Trovella has the library open. With --photos the caches' images kept "
              "on this machine follow into Garmin/GeocachePhotos, as the window's send writes them, and the last "
              "line says how many went and how large, and what was left out.")
        .with({
            use("--list"),
            use("--format", "send-drive: gpx (the default) or ggz.", "gpx|ggz"),
            valueOption("--drive", "PATH", text<&Options::drive>, "The root of the Garmin drive to send to.")
                .completes("dir"),
            use("--long-names"),
            flagOption("--photos", flag<&Options::photos>,
                       "send-drive writes the caches' kept images (JPEG) into Garmin/GeocachePhotos/<last character "
                       "of the code>/<the one before>/<code>/, spoilers in Spoilers/ below it, named after their "
                       "captions; its earlier photos of caches it no longer carries are removed."),
            valueOption("--photo-budget", "MB", photoBudget,
                        "send-drive --photos writes at most MB megabytes of photos (100 unless given): spoilers "
                        "first, then the others in the list's order; a photo that does not fit is left out and counted."),
        })
        .checked(sendDriveNeeds)
        .calls(Calls::sendDrive)
        .example("Send the whole library to the Garmin mounted at /media/gps", {"trovella-cli send-drive --drive /media/gps"})
        .example("Send the list \"Weekend\" as a GGZ file to the first Garmin drive found",
                 {"trovella-cli send-drive --list Weekend --format ggz"})
        .example("Send the list \"Weekend\" with at most 50 MB of its caches' photos",
                 {"trovella-cli send-drive --list Weekend --photos --photo-budget 50"});
}

Verb solveVerb()
{
    return Verb("solve")
        .takes(1, 1, "CODE")
        .line("solve [--var NAME=VALUE|RANGE]... [--template TEXT] [--json] CODE")
        .does("Prints the cache's solver sheet worked out: each variable with its value (or why it has none), "
              "the coordinates, and every candidate the ranges give, one a line: the values of the ranges, "
              "latitude and longitude (decimal degrees) and whether it is plausible, or why not: a Mystery's "
              "or a Multi's final lies within 2 miles of the posted coordinates, and at least 161 m from every "
              "other physical cache and stage of the library. At most 100,000 candidates. A sheet that cannot "
              "be worked out (a variable without a value, a formula that cannot be read, no candidate with a "
              "position) is printed all the same and the status is 1, the reasons on the standard error. A "
              "bare word in a value is the name of a variable: a word meant as text goes in quotes.")
        .with({
            valueOption("--var", "NAME=VALUE|RANGE", variable,
                        "solve: the variable NAME takes VALUE (a number, a word in quotes, a formula) or a RANGE "
                        "to try (0..9, 2,4,6, 1..20 step 2) in place of the sheet's; it may be given again for "
                        "other variables. Neither --var nor --template is stored."),
            use("--template",
                "solve: the final's coordinates in place of the sheet's, in any form the coordinate fields take, "
                "with formulas in brackets and letters standing for the digits of variables: "
                "\"N 47 2A.B(C+1)0 E 008 3D.(E*2)00\"."),
            use("--json",
                "solve: one object with \"code\", \"variables\" (name, kind, value, error), \"coordinates\", "
                "\"error\" and \"candidates\" (values, text, latitude, longitude, plausible, reasons)."),
        })
        .calls(Calls::solve)
        .example("The candidates of a puzzle whose last digit is unknown",
                 {"trovella-cli solve GC4C5D6 --var A=4 --var B=0..9 --template \"N 47 23.51B E 008 33.8A1\""});
}

Verb statsVerb()
{
    return Verb("stats")
        .line("stats [--list NAME] [--json | --html FILE]")
        .line("stats --people NAME,NAME... [--json]")
        .does("Prints the statistics of the user's finds, as Tools > My Finds Statistics shows them: every find "
              "of the user's own logs (of the list, with --list; a cache found twice counts twice) and the "
              "finds dated by hand: totals, years, months, weekdays, streaks, milestones, the "
              "difficulty/terrain grid and more. With --people, the finds of the people the user caches with "
              "side by side.")
        .with({
            use("--list"),
            use("--json"),
            use("--html",
                "stats: the statistics as one page that needs nothing else (no script, nothing fetched), "
                "written to FILE."),
            valueOption("--people", "NAME,NAME...", people,
                        "stats: the finds of these people side by side, a column each: finds, caches found, the "
                        "first and the newest find, the difficulty/terrain pairs found, and the caches found by "
                        "type, difficulty and terrain. With --json: an array of objects, one a person (person, "
                        "finds, caches, first, last, dtPairs, byType, byDifficulty, byTerrain)."),
        })
        .calls(Calls::stats);
}

Verb changesVerb()
{
    return Verb("changes")
        .line("changes [--json]")
        .does("Prints what the last import that refreshed caches changed, grouped: new logs (how many, the "
              "newest one's type), difficulty, terrain, size, type, coordinates moved (in metres), additional "
              "waypoints moved (in metres), enabled, disabled or archived, name, owner, description, "
              "attributes added or removed, and the caches new in a pocket query or gone from it.")
        .with({use("--json",
                   "changes: one object (run, at, source, caches) with \"changes\", one object a change: code, "
                   "name, what, before, after, amount and text.")})
        .calls([](const Options &o, PrintingSink &) { return print(WhatChangedCommands::changes(lib(), o.json)); });
}

Verb checkVerb()
{
    return Verb("check")
        .line("check [--list NAME] [--json]")
        .does("Checks every challenge cache that has a rule (of the list, with --list) against the user's "
              "finds and keeps each verdict in the library: prints one line a challenge (code, name, verdict: "
              "qualifies, close or not, what is missing, how many finds count) and a count. When another "
              "Trovella has the library open, the verdicts are printed but not kept, and the status is 1.")
        .with({
            use("--list", "check: the challenge caches of the list only."),
            use("--json",
                "check: an array of objects, one a challenge: code, name, family, parameters, rule, verdict, "
                "have, need, missing, missingText and evidence (the finds that count: number, code, name, "
                "date)."),
        })
        .calls([](const Options &o, PrintingSink &) {
            return print(ChallengeCommands::check(lib(), o.list, o.json, lib().now()));
        });
}

Verb composeVerb()
{
    return Verb("compose")
        .takes(2, 2, "FIELDNOTES OUT")
        .line("compose [--story TEXT] [--template TYPE=TEXT]... [--json] FIELDNOTES OUT")
        .does("Makes a draft of a log for each visit of the field notes file FIELDNOTES (the library is not "
              "changed) from the template of its log type, and writes the drafts to OUT as a field notes file "
              "the site's draft upload reads (UTF-16 with a byte-order mark, CR LF, times in UTC, in the order "
              "of the visits). The templates are those of the Compose Logs window. Prints how many drafts it "
              "wrote and, a line each, what is marked: a draft over 5,000 characters, blank lines the upload "
              "would drop, a placeholder that is not known.")
        .with({
            valueOption("--story", "TEXT", text<&Options::story>,
                        "compose: the day's text, put where a template says [STORY].")
                .mayBeEmptyValue(),
            valueOption("--template", "TYPE=TEXT", composeTemplate,
                        "compose: TEXT is the template of the log type TYPE (Found it, Didn't find it, Write "
                        "note, Needs Maintenance, Attended, Webcam Photo Taken, Owner Maintenance) for this run; "
                        "it may be given again for other types. Placeholders: [DATE] [TIME] [DAYOFWEEK] (of the "
                        "visit, in the local time zone), [NUMBER] [NAME] [CODE] [OWNER] [TYPE] [DIFFICULTY] "
                        "[TERRAIN] [SIZE] [USER] [LOCATION] [NOTE] [STORY] [PERSONALNOTE] [PROOF]."),
            use("--json",
                "compose: an array of objects, one a draft: code, name, type, time, number, inLibrary, text and "
                "marks."),
        })
        .first(Calls::composable)
        .calls(Calls::compose)
        .completes("*")
        .example("Drafts of the day's logs, one story for all",
                 {"trovella-cli compose --story \"A sunny day at the lake.\" geocache_visits.txt drafts.txt"});
}

Verb planVerb()
{
    return Verb("plan")
        .line("plan --list NAME [--from POS|CODE] [--to POS|CODE|free] [--hours H] [--speed KMH] "
              "[--json | --html FILE] [--codes CODE,...] [--within LAT,LON,KM] [--detour F] "
              "[--drive-speed KMH] [--minutes CODE=M]... [--pin CODE,...] [--seconds S] [--start-time HH:MM]")
        .told("plan")
        .does("Plans a day through the caches of the list: the shortest tour found from the start (home unless "
              "--from) back to it (or to --to), with the distance and bearing of each leg and the time of "
              "arrival at each cache (walking at --speed, 4 km/h unless given, and 5 minutes per point of "
              "difficulty and terrain at each cache). With --hours, only the caches that fit in those hours, "
              "the most that fit, and those left out with the time each would need. The tour is exact up to 12 "
              "caches; a longer one is improved for --seconds (1 unless given). A pinned code that is none of "
              "the caches planned is named. Changes nothing; the window's Plan Tour keeps the tour as the list's order. With "
              "--drive-speed, a day of driving and walking: driven from the start to the caches' \"Parking "
              "Area\" waypoints (a cache without one parks at the nearest within a kilometre, else at itself) "
              "and walked round from each; each leg is printed as Drive or Walk.")
        .with({
            use("--list", "plan: the caches to visit."),
            valueOption("--from", "POS|CODE", text<&Options::from>,
                        "plan: where the tour starts and ends: a position as the coordinate fields take it, or a "
                        "cache's code; --to free ends at the last cache."),
            valueOption("--to", "POS|CODE|free", text<&Options::to>, "").joinedToPrevious(),
            valueOption("--hours", "H", positive<&Options::hours>,
                        "plan: the hours there are; the caches that do not fit are left out."),
            valueOption("--speed", "KMH", positive<&Options::speed>, "plan: the walking speed in kilometres an hour."),
            use("--json",
                "plan: one object (list, start, end, km, walkMinutes, stayMinutes, finishMinutes, backKm, "
                "backBearing, hours, kmh, exact, pinnedTooLong) with \"stops\" (number, code, name, latitude, "
                "longitude, legKm, bearing, arrival, minutes, difficulty, terrain) and \"leftOut\" (code, name, "
                "reason, needsMinutes); a day of driving and walking adds driveKm, driveMinutes, walkKm and "
                "\"legs\" (kind, to, km, minutes, arrival)."),
            use("--html",
                "plan: the day sheet (order, arrival, leg, bearing, D/T, code, name and the hint in ROT13) written "
                "to FILE."),
            valueOption("--codes", "CODE,...", codes<&Options::codes>,
                        "plan: these caches only (of the list; of the library without --list)."),
            valueOption("--within", "LAT,LON,KM", within,
                        "plan: the caches within KM kilometres of a position in degrees only."),
            valueOption("--detour", "F", detour,
                        "plan: distances are the straight ones times F (1 to 5, 1 unless given)."),
            valueOption("--drive-speed", "KMH", positive<&Options::driveSpeed>,
                        "plan: drive between parkings at KMH and walk from each."),
            valueOption("--minutes", "CODE=M", minutes,
                        "plan: M minutes at the cache CODE in place of its kept or D/T minutes; may be given "
                        "again for other caches."),
            valueOption("--pin", "CODE,...", codes<&Options::pinned>,
                        "plan: these caches are always in, whatever --hours leaves out."),
            valueOption("--seconds", "S", positive<&Options::seconds>,
                        "plan: how long the tour is made shorter, in seconds (1 unless given)."),
            valueOption("--start-time", "HH:MM", startTime,
                        "plan: when the day sets off; arrivals are then times of day."),
        })
        .checked(planNeeds)
        .calls(Calls::plan);
}

Verb backupVerb()
{
    return Verb("backup")
        .takes(1, 1, "FILE")
        .line("backup FILE")
        .does("Writes a copy of the library, as it is at one moment, to FILE (made, or replaced whole): the "
              "window or another program may go on working on the library meanwhile. Never over the library "
              "itself, by any name. File > Open of the copy opens it as a library of its own.")
        .calls([](const Options &o, PrintingSink &) {
            return print(BackupCommands::backUp(lib(), QFileInfo(o.arguments.first()).absoluteFilePath()));
        })
        .completes("rsd");
}

Verb ignoreVerb()
{
    return Verb("ignore")
        .line("ignore [--add CODE[,CODE...]]... [--remove CODE[,CODE...]]... [--json]")
        .does("Prints the ignore list, one cache a line: code, name and when it was listed, separated by tabs. "
              "No import adds a cache on the list, and a cache the library holds already is left as it is; "
              "each import says how many it passed by (\"3 ignored\"). An import of a GSAK database lists the "
              "caches its Ignore table lists. With --add or --remove, puts the caches on the list or takes "
              "them off (a cache that is not listed cannot be taken off: nothing is changed then) and says "
              "what it did.")
        .with({
            valueOption("--add", "CODE[,CODE...]", codesAsGiven<&Options::addCodes>,
                        "ignore: the caches to put on the ignore list, or to take off it; each may be given "
                        "again."),
            valueOption("--remove", "CODE[,CODE...]", codesAsGiven<&Options::removeCodes>, "").joinedToPrevious(),
            use("--json", "ignore: an array of objects, one a cache listed: code, name, added."),
        })
        .writes("with --add or --remove",
                [](const Options &o) {
                    return o.addCodes.isEmpty() && o.removeCodes.isEmpty() ? Use::Read : Use::Write;
                })
        .calls([](const Options &o, PrintingSink &) {
            return print(IgnoreCommands::ignore(lib(), o.addCodes, o.removeCodes, o.json, lib().now()));
        });
}

Verb lockVerb()
{
    return Verb("lock")
        .twin("unlock")
        .takes(1, -1, "CODE")
        .line("lock|unlock CODE...")
        .told("lock CODE..., unlock CODE...")
        .does("Locks the caches, so that later refreshes leave their data as it is (each import says how many "
              "locked caches it left), or unlocks them.")
        .writes()
        .calls([](const Options &o, PrintingSink &) {
            return print(IgnoreCommands::setLocked(lib(), o.arguments, o.command == QLatin1String("lock")));
        });
}

Verb exchangeVerb()
{
    return Verb("exchange")
        .line("exchange [--folder DIR] [--machine NAME] [--conflicts] [--json]")
        .does("Meets the other machines in the exchange folder: merges each other machine's layer file there "
              "(finds, DNFs, corrections, notes, lists, own waypoints, solver sheets, challenge rules, flags, "
              "the ignore list, the values of the user's own columns) into the library as one step of Undo, "
              "then writes this machine's file, \"<name>.<id>.trovella-layer.jsonl\", with what any machine it "
              "knows may still lack. Prints what came in and what conflicts wait. With --conflicts, "
              "prints the conflicts and changes nothing.")
        .with({
            valueOption("--folder", "DIR", text<&Options::folder>,
                        "exchange: the meeting folder in place of the preferences' one.")
                .completes("dir"),
            valueOption("--machine", "NAME", text<&Options::machine>,
                        "exchange: this machine's name in place of the preferences' one (the host's name unless "
                        "set): letters, digits, '-', '_' and '.'."),
            flagOption("--conflicts", flag<&Options::conflicts>,
                       "exchange: the corrections two machines set differently within a day."),
            use("--json"),
        })
        .writes("without --conflicts", [](const Options &o) { return o.conflicts ? Use::Read : Use::Write; })
        .calls([](const Options &o, PrintingSink &) {
            return print(o.conflicts ? ExchangeCommands::printedConflicts(lib(), o.json)
                                     : ExchangeCommands::printed(
                                           ExchangeCommands::exchange(
                                               lib(), ExchangeCommands::options(ExchangeCommands::orKept({o.folder, o.machine}))),
                                           o.json));
        });
}

Verb imagesVerb()
{
    return Verb("images")
        .line("images --list NAME [--json]")
        .does("Fetches the images the listings of the list's caches name (their descriptions, logs and image "
              "lists) into the library's image store, the folder \"<library file>.images\" beside it, and prints "
              "a summary: the images fetched now, those kept before (not fetched again), and each that failed "
              "with why. An image is kept only when it is whole and really an image (PNG, JPEG, GIF, WebP, BMP, "
              "SVG) of at most 20 MB; addresses of this machine or a private network are not fetched. The "
              "library itself is not changed. The status is 1 when the list is not there or the store cannot be "
              "written.")
        .with({
            use("--list", "images: the list whose caches' images are fetched."),
            use("--json", "images: one object: caches, images, fetched, kept, files, bytes, cancelled and "
                          "\"failed\" (code, address, why)."),
        })
        .checked(imagesNeeds)
        .calls([](const Options &o, PrintingSink &) {
            return print(ImageCommands::images(lib(), o.list, o.json, ImageCommands::optionsFrom(Preferences::settings())));
        })
        .example("Fetch the images of the list \"Weekend\" before a day without a network",
                 {"trovella-cli images --list Weekend"});
}

// Every verb, in the order --help tells them.
std::vector<Verb> declared()
{
    return {importVerb(),  exportVerb(),  listsVerb(),   listVerb(),    findVerb(),
            showVerb(),    setVerb(),     fieldNotesVerb(), sendDriveVerb(), solveVerb(),
            statsVerb(),   changesVerb(), checkVerb(),   composeVerb(), planVerb(),
            backupVerb(),  ignoreVerb(),  lockVerb(),    exchangeVerb(), imagesVerb()};
}

} // namespace

const std::vector<Option> &common()
{
    static const std::vector<Option> options = [] {
        Option help = flagOption("--help", flag<&Options::help>,
                                 "Prints this help (after a command: the command's part of it) and stops.");
        help.entry = QStringLiteral("-h, --help");
        return std::vector<Option>{
            valueOption("--library", "PATH", text<&Options::library>,
                        "The library file to work on. Without it, the library Trovella opens: the current library its "
                        "preferences name. Only import makes a library that is not there.")
                .completes("file:rsd"),
            help,
            flagOption("--version", flag<&Options::version>, "Prints the version and stops."),
        };
    }();
    return options;
}

const std::vector<Option> &shared()
{
    static const std::vector<Option> options{
        valueOption("--list", "NAME", text<&Options::list>,
                    "The cache list to export, send or search; All is the whole library."),
        valueOption("--format", "gpx|text|ggz", format, ""),
        valueOption("--template", "NAME", templateName, ""),
        flagOption("--long-names", flag<&Options::longNames>,
                   "GPX names are the caches' names, their codes the descriptions."),
        valueOption("--html", "FILE", text<&Options::html>, ""),
        flagOption("--json", flag<&Options::json>, "JSON on the standard output."),
    };
    return options;
}

const std::vector<Verb> &all()
{
    static const std::vector<Verb> verbs = declared();
    return verbs;
}

const Verb *find(const QString &name)
{
    for (const Verb &v : all())
        if (v.names.contains(name))
            return &v;
    return nullptr;
}

const Option *Verb::option(const QString &optionName) const
{
    for (const Option &o : options)
        if (o.name == optionName)
            return &o;
    for (const Option &o : common())
        if (o.name == optionName)
            return &o;
    return nullptr;
}

const Option *anyOption(const QString &name)
{
    for (const Option &o : common())
        if (o.name == name)
            return &o;
    for (const Verb &v : all())
        if (const Option *o = v.option(name))
            return o;
    return nullptr;
}

} // namespace Verbs
