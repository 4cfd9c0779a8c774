#include "cli/CommandLine.h"

#include <cmath>
#include <QRegularExpression>

#include "core/platform/BuildInfo.h"

namespace CommandLine {

namespace {

struct OptionRule {
    const char *name;
    bool takesValue;
    const char *commands;   // the commands that take it, separated by blanks; empty: every command
};

const OptionRule kOptions[] = {
    {"--library", true, ""},
    {"--help", false, ""},
    {"--version", false, ""},
    {"--duplicates", true, "import"},
    {"--list", true, "export send-drive find stats check plan"},
    {"--format", true, "export send-drive"},
    {"--template", true, "export solve compose"},
    {"--limit", true, "export"},
    {"--strip-gc", false, "export"},
    {"--long-names", false, "export send-drive"},
    {"--json", false, "lists list find show solve stats changes check compose plan ignore exchange"},
    {"--html", true, "stats plan"},
    {"--found", false, "set"},
    {"--not-found", false, "set"},
    {"--note", true, "set"},
    {"--corrected", true, "set"},
    {"--drive", true, "send-drive"},
    {"--var", true, "solve"},
    {"--story", true, "compose"},
    {"--from", true, "plan"},
    {"--to", true, "plan"},
    {"--hours", true, "plan"},
    {"--speed", true, "plan"},
    {"--codes", true, "plan"},
    {"--within", true, "plan"},
    {"--detour", true, "plan"},
    {"--drive-speed", true, "plan"},
    {"--minutes", true, "plan"},
    {"--pin", true, "plan"},
    {"--finds-of", true, "import"},
    {"--people", true, "stats"},
    {"--add", true, "ignore"},
    {"--remove", true, "ignore"},
    {"--folder", true, "exchange"},
    {"--machine", true, "exchange"},
    {"--conflicts", false, "exchange"},
};

struct CommandRule {
    const char *name;
    int minArguments;
    int maxArguments;   // -1: no limit
    const char *argumentName;
};

const CommandRule kCommands[] = {
    {"import", 1, -1, "FILE"}, {"export", 1, 1, "FILE"},      {"lists", 0, 0, ""},
    {"list", 1, 1, "NAME"},    {"find", 1, 1, "TEXT"},        {"show", 1, 1, "CODE"},
    {"set", 1, 1, "CODE"},     {"field-notes", 1, 1, "FILE"}, {"send-drive", 0, 0, ""},
    {"solve", 1, 1, "CODE"},
    {"stats", 0, 0, ""},
    {"changes", 0, 0, ""},
    {"check", 0, 0, ""},
    {"compose", 2, 2, "FIELDNOTES OUT"},
    {"plan", 0, 0, ""},
    {"backup", 1, 1, "FILE"},
    {"ignore", 0, 0, ""},
    {"lock", 1, -1, "CODE"},
    {"unlock", 1, -1, "CODE"},
    {"exchange", 0, 0, ""},
};

const OptionRule *findOption(const QString &name)
{
    for (const OptionRule &o : kOptions)
        if (name == QLatin1String(o.name))
            return &o;
    return nullptr;
}

const CommandRule *findCommand(const QString &name)
{
    for (const CommandRule &c : kCommands)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// plan's options of the caches, the detour, driving and the minutes at caches.
QString takePlan(Options &o, const QString &name, const QString &value)
{
    if (name == QLatin1String("--codes") || name == QLatin1String("--pin")) {
        QStringList &codes = name == QLatin1String("--codes") ? o.codes : o.pinned;
        for (const QString &code : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!code.trimmed().isEmpty())
                codes << code.trimmed().toUpper();
        return codes.isEmpty() ? name + QStringLiteral(" takes CODE,CODE,..., not \"") + value + QLatin1Char('"')
                               : QString();
    }
    if (name == QLatin1String("--within")) {
        const QStringList parts = value.split(QLatin1Char(','));
        bool ok = parts.size() == 3;
        for (const QString &part : parts) {
            bool number = false;
            part.trimmed().toDouble(&number);
            ok = ok && number;
        }
        if (!ok || parts.value(2).toDouble() <= 0 || std::abs(parts.value(0).toDouble()) > 90
            || std::abs(parts.value(1).toDouble()) > 180)
            return QStringLiteral("--within takes LAT,LON,KM in degrees and kilometres, not \"") + value + QLatin1Char('"');
        o.within = value;
        return QString();
    }
    if (name == QLatin1String("--minutes")) {
        const qsizetype eq = value.indexOf(QLatin1Char('='));
        bool ok = false;
        const double m = value.mid(eq + 1).toDouble(&ok);
        if (eq <= 0 || !ok || m < 0 || m > 24 * 60)
            return QStringLiteral("--minutes takes CODE=MINUTES, not \"") + value + QLatin1Char('"');
        o.minutes << value;
        return QString();
    }
    bool ok = false;
    const double v = value.toDouble(&ok);
    const bool detour = name == QLatin1String("--detour");
    if (!ok || (detour ? v < 1 || v > 5 : v <= 0 || v > 10000))
        return name + (detour ? QStringLiteral(" takes a factor from 1 to 5, not \"") : QStringLiteral(" takes a number above 0, not \""))
               + value + QLatin1Char('"');
    (detour ? o.detour : o.driveSpeed) = v;
    return QString();
}

// Takes the option's value into the options; the reason when the value is refused.
QString take(Options &o, const QString &name, const QString &value)
{
    if (name == QLatin1String("--library"))
        o.library = value;
    else if (name == QLatin1String("--list"))
        o.list = value;
    else if (name == QLatin1String("--template")) {
        o.templateName = value;
        o.templateGiven = true;
        o.templates << value;
    } else if (name == QLatin1String("--story")) {
        o.story = value;
        return QString();   // an empty story is none
    } else if (name == QLatin1String("--var")) {
        const qsizetype eq = value.indexOf(QLatin1Char('='));
        if (eq <= 0 || value.left(eq).trimmed().isEmpty())
            return QStringLiteral("--var takes NAME=VALUE, not \"") + value + QLatin1Char('"');
        o.variables << value;
    }
    else if (name == QLatin1String("--drive"))
        o.drive = value;
    else if (name == QLatin1String("--add") || name == QLatin1String("--remove")) {
        // One code, or several separated by commas or blanks.
        const QStringList codes = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (codes.isEmpty())
            return name + QStringLiteral(" needs a cache's code");
        (name == QLatin1String("--add") ? o.addCodes : o.removeCodes) << codes;
    }
    else if (name == QLatin1String("--from"))
        o.from = value;
    else if (name == QLatin1String("--to"))
        o.to = value;
    else if (name == QLatin1String("--hours") || name == QLatin1String("--speed")) {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok || v <= 0 || v > 10000)
            return name + QStringLiteral(" takes a number above 0, not \"") + value + QLatin1Char('"');
        (name == QLatin1String("--hours") ? o.hours : o.speed) = v;
    }
    else if (name == QLatin1String("--codes") || name == QLatin1String("--within")
             || name == QLatin1String("--detour") || name == QLatin1String("--drive-speed")
             || name == QLatin1String("--minutes") || name == QLatin1String("--pin"))
        return takePlan(o, name, value);
    else if (name == QLatin1String("--html"))
        o.html = value;
    else if (name == QLatin1String("--finds-of"))
        o.findsOf = value.trimmed();
    else if (name == QLatin1String("--people")) {
        for (const QString &person : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!person.trimmed().isEmpty())
                o.people << person.trimmed();
        if (!value.trimmed().isEmpty() && o.people.isEmpty())
            return QStringLiteral("--people takes names separated by commas, not \"") + value + QLatin1Char('"');
    }
    else if (name == QLatin1String("--folder"))
        o.folder = value;
    else if (name == QLatin1String("--machine"))
        o.machine = value;
    else if (name == QLatin1String("--note")) {
        // An empty note clears the cache's note.
        o.hasNote = true;
        o.note = value;
        return QString();
    } else if (name == QLatin1String("--corrected"))
        o.corrected = value;
    else if (name == QLatin1String("--format")) {
        if (value != QLatin1String("gpx") && value != QLatin1String("text") && value != QLatin1String("ggz"))
            return QStringLiteral("unknown format \"") + value + QStringLiteral("\" (gpx, text or ggz)");
        o.format = value;
    } else if (name == QLatin1String("--duplicates")) {
        if (value == QLatin1String("skip"))
            o.duplicates = DuplicateQuestion::SkipDuplicates;
        else if (value == QLatin1String("replace"))
            o.duplicates = DuplicateQuestion::ReplaceExisting;
        else if (value == QLatin1String("copy"))
            o.duplicates = DuplicateQuestion::AddWithNewName;
        else
            return QStringLiteral("unknown answer \"") + value + QStringLiteral("\" for --duplicates (skip, replace or copy)");
    } else if (name == QLatin1String("--limit")) {
        bool ok = false;
        o.limit = value.toInt(&ok);
        if (!ok || o.limit < 0)
            return QStringLiteral("--limit takes a number of caches, not \"") + value + QLatin1Char('"');
    }
    if (value.isEmpty())
        return name + QStringLiteral(" needs a value");
    return QString();
}

void setFlag(Options &o, const QString &name)
{
    if (name == QLatin1String("--help"))
        o.help = true;
    else if (name == QLatin1String("--version"))
        o.version = true;
    else if (name == QLatin1String("--json"))
        o.json = true;
    else if (name == QLatin1String("--strip-gc"))
        o.stripGC = true;
    else if (name == QLatin1String("--long-names"))
        o.longNames = true;
    else if (name == QLatin1String("--found"))
        o.found = true;
    else if (name == QLatin1String("--not-found"))
        o.notFound = true;
    else if (name == QLatin1String("--conflicts"))
        o.conflicts = true;
}

} // namespace

Parsed parse(const QStringList &arguments)
{
    Parsed p;
    Options &o = p.options;
    QStringList given;   // the options given, to check against the command
    bool optionsEnd = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString arg = arguments.at(i);
        if (!optionsEnd && arg == QLatin1String("--")) {
            optionsEnd = true;
            continue;
        }
        if (!optionsEnd && arg.startsWith(QLatin1String("-")) && arg.size() > 1) {
            const qsizetype eq = arg.indexOf(QLatin1Char('='));
            const QString name = arg == QLatin1String("-h") ? QStringLiteral("--help") : eq < 0 ? arg : arg.left(eq);
            const OptionRule *rule = findOption(name);
            if (!rule) {
                p.error = QStringLiteral("unknown option ") + name;
                break;
            }
            given << name;
            if (!rule->takesValue) {
                if (eq >= 0) {
                    p.error = name + QStringLiteral(" takes no value");
                    break;
                }
                setFlag(o, name);
                continue;
            }
            QString value;
            if (eq >= 0) {
                value = arg.mid(eq + 1);
            } else if (i + 1 < arguments.size()) {
                value = arguments.at(++i);
            } else {
                p.error = name + QStringLiteral(" needs a value");
                break;
            }
            const QString refused = take(o, name, value);
            if (!refused.isEmpty()) {
                p.error = refused;
                break;
            }
            continue;
        }
        if (o.command.isEmpty())
            o.command = arg;
        else
            o.arguments << arg;
    }
    if (o.help || o.version)
        return p;
    if (!p.error.isEmpty())
        return p;

    const CommandRule *command = findCommand(o.command);
    if (o.command.isEmpty()) {
        p.error = QStringLiteral("no command given");
        return p;
    }
    if (!command) {
        p.error = QStringLiteral("unknown command \"") + o.command + QLatin1Char('"');
        return p;
    }
    for (const QString &name : given) {
        const QString takers = QLatin1String(findOption(name)->commands);
        if (!takers.isEmpty() && !takers.split(QLatin1Char(' ')).contains(o.command)) {
            p.error = o.command + QStringLiteral(" takes no ") + name;
            return p;
        }
    }
    const int count = int(o.arguments.size());
    if (count < command->minArguments)
        p.error = o.command + QStringLiteral(" needs ") + QLatin1String(command->argumentName);
    else if (command->maxArguments >= 0 && count > command->maxArguments)
        p.error = command->maxArguments == 0
                      ? o.command + QStringLiteral(" takes no argument: ") + o.arguments.first()
                      : command->minArguments == command->maxArguments && command->maxArguments > 1
                      ? o.command + QStringLiteral(" takes ") + QLatin1String(command->argumentName)
                            + QStringLiteral(", not ") + QString::number(count) + QStringLiteral(" arguments")
                      : o.command + QStringLiteral(" takes one ") + QLatin1String(command->argumentName)
                            + QStringLiteral(", not ") + QString::number(count);
    else if (o.command == QLatin1String("export") && o.list.isEmpty())
        p.error = QStringLiteral("export needs --list NAME");
    else if (o.command == QLatin1String("export") && o.format.isEmpty())
        p.error = QStringLiteral("export needs --format gpx, --format text or --format ggz");
    else if (o.command == QLatin1String("plan") && o.list.isEmpty() && o.codes.isEmpty() && o.within.isEmpty())
        p.error = QStringLiteral("plan needs --list NAME, --codes CODE,... or --within LAT,LON,KM");
    else if (o.command == QLatin1String("send-drive") && o.format == QLatin1String("text"))
        p.error = QStringLiteral("send-drive writes --format gpx or --format ggz, not text");
    else if (o.command == QLatin1String("set")) {
        const int changes = int(o.found) + int(o.notFound) + int(o.hasNote) + int(!o.corrected.isEmpty());
        if (changes == 0)
            p.error = QStringLiteral("set needs --found, --not-found, --note TEXT or --corrected COORDS");
        else if (changes > 1)
            p.error = QStringLiteral("set makes one change at a time: --found, --not-found, --note or --corrected");
    }
    return p;
}

QString usageLine()
{
    return QStringLiteral("Usage: trovella-cli [--library PATH] import|export|lists|list|find|show|set|"
                          "field-notes|send-drive|solve|stats|changes|check|compose|plan|backup|ignore|lock|unlock|exchange [OPTION...] [ARGUMENT...]  (trovella-cli --help tells more)");
}

QString versionText()
{
    return QStringLiteral("trovella-cli ") + QLatin1String(BuildInfo::longVersion) + QStringLiteral(" (build ")
           + QString::number(BuildInfo::buildNumber) + QStringLiteral(") - the Trovella cache library on the command line");
}

QString helpText()
{
    return QStringLiteral(
        "NAME\n"
        "    trovella-cli - the Trovella cache library on the command line\n"
        "\n"
        "SYNOPSIS\n"
        "    trovella-cli [--library PATH] import [--duplicates skip|replace|copy] FILE...\n"
        "    trovella-cli [--library PATH] export --list NAME --format gpx|text|ggz [--template NAME]\n"
        "                 [--limit N] [--strip-gc] [--long-names] FILE\n"
        "    trovella-cli [--library PATH] lists [--json]\n"
        "    trovella-cli [--library PATH] list [--json] NAME\n"
        "    trovella-cli [--library PATH] find [--list NAME] [--json] TEXT\n"
        "    trovella-cli [--library PATH] show [--json] CODE\n"
        "    trovella-cli [--library PATH] set CODE --found | --not-found | --note TEXT | --corrected COORDS\n"
        "    trovella-cli [--library PATH] field-notes FILE\n"
        "    trovella-cli [--library PATH] send-drive [--list NAME] [--format gpx|ggz] [--drive PATH]\n"
        "                 [--long-names]\n"
        "    trovella-cli [--library PATH] solve [--var NAME=VALUE|RANGE]... [--template TEXT] [--json] CODE\n"
        "    trovella-cli [--library PATH] stats [--list NAME] [--json | --html FILE]\n"
        "    trovella-cli [--library PATH] changes [--json]\n"
        "    trovella-cli [--library PATH] check [--list NAME] [--json]\n"
        "    trovella-cli [--library PATH] compose [--story TEXT] [--template TYPE=TEXT]... [--json]\n"
        "                 FIELDNOTES OUT\n"
        "    trovella-cli [--library PATH] plan --list NAME [--from POS|CODE] [--to POS|CODE|free]\n"
        "                 [--hours H] [--speed KMH] [--json | --html FILE]\n"
        "                 [--codes CODE,...] [--within LAT,LON,KM] [--detour F]\n"
        "                 [--drive-speed KMH] [--minutes CODE=M]... [--pin CODE,...]\n"
        "    trovella-cli [--library PATH] import --finds-of NAME FILE...\n"
        "    trovella-cli [--library PATH] stats --people NAME,NAME... [--json]\n"
        "    trovella-cli [--library PATH] backup FILE\n"
        "    trovella-cli [--library PATH] ignore [--add CODE[,CODE...]]... [--remove CODE[,CODE...]]...\n"
        "                 [--json]\n"
        "    trovella-cli [--library PATH] lock|unlock CODE...\n"
        "    trovella-cli [--library PATH] exchange [--folder DIR] [--machine NAME] [--conflicts] [--json]\n"
        "    trovella-cli --help | --version\n"
        "\n"
        "DESCRIPTION\n"
        "    Works on a Trovella library without its windows: imports pocket queries,\n"
        "    writes a list as a GPX file, a GGZ file or text files, lists the cache\n"
        "    lists and their caches, finds caches as the search box does, shows a\n"
        "    cache, marks it found or not found, keeps a note or corrected coordinates\n"
        "    for it, applies field notes, sends a list to a Garmin drive and works out\n"
        "    the final of a puzzle from its variables, as Trovella itself does. It is\n"
        "    meant for scripts, timers and servers.\n"
        "    What Trovella would show in a message is written to the standard error; a\n"
        "    question it would ask gets the answer Return would give (the import's\n"
        "    duplicate question the answer of --duplicates). Progress is shown on the\n"
        "    standard error when that is a terminal.\n"
        "    A library that another Trovella has open is only read: lists, list, find,\n"
        "    show, export and send-drive work on it; import, set and field-notes are\n"
        "    refused and change nothing.\n"
        "\n"
        "COMMANDS\n"
        "    import FILE...\n"
        "        Imports GPX and LOC files, zip archives of them and folders, each file\n"
        "        into a list named after it (a pocket query's file into the query's\n"
        "        list, made the first time and refreshed after: its caches that the\n"
        "        query no longer brings stay, marked \"not in the last refresh\"), and\n"
        "        prints what each import did and what its refresh changed, as changes\n"
        "        prints it. When the library file does not exist yet, it is made (and\n"
        "        said so).\n"        "        A GSAK database (its sqlite.db3, under any name, or its folder) is\n"
        "        imported the same way into a list named after it; the file is only\n"
        "        read, and what its version lacks is named.\n"
        "    export --list NAME --format gpx|text|ggz FILE\n"
        "        Writes the caches of the list (All for the whole library): as one GPX\n"
        "        file FILE, as one Garmin GGZ file FILE, or as one text file per cache\n"
        "        (CODE-Name.txt), filled from a Text template, into the folder FILE\n"
        "        (made when missing).\n"
        "    lists\n"
        "        Prints the cache lists, the plain ones first, then the smart ones, one\n"
        "        a line: the name, a tab, and \"plain\" or \"smart\".\n"
        "    list NAME\n"
        "        Prints the caches of the list (All for the whole library; a smart list\n"
        "        gives the caches its rules find), one a line: code, name, latitude and\n"
        "        longitude (decimal degrees), separated by tabs.\n"
        "    find TEXT\n"
        "        Prints the caches of the list (All unless --list) that hold TEXT in any\n"
        "        of the cache list's columns, as the search box finds them, in the form\n"
        "        list prints.\n"
        "    show CODE\n"
        "        Prints the cache: its values, its additional waypoints, attributes and\n"
        "        trackables, the values of the library's user columns (name: value), and\n"
        "        its logs, the newest first.\n"
        "    set CODE --found | --not-found | --note TEXT | --corrected COORDS\n"
        "        Makes one change to the cache, as its editor does: marks it Found (with\n"
        "        the found symbol) or Not Found, keeps TEXT as its personal note (an\n"
        "        empty TEXT clears it), or keeps COORDS as its corrected coordinates\n"
        "        (the posted ones are kept beside them). One change at a time.\n"
        "    field-notes FILE\n"
        "        Applies a field notes file (geocache_visits.txt) as Get Field Notes\n"
        "        does and prints what it did.\n"
        "    send-drive\n"
        "        Writes the list (All unless --list) as a GPX file named after the list\n"
        "        (a list named \"week.gpx\" gives week.gpx) into the GPX folder of a\n"
        "        Garmin that shows as a drive: the first one found among the mounted\n"
        "        volumes, or the one whose root --drive names. With --format ggz it\n"
        "        writes a Garmin GGZ file into Garmin/GGZ instead, and the caches'\n"
        "        additional waypoints as a GPX file of waypoints beside the GPX files,\n"
        "        as the window's send does. The caches sent are stamped as exported,\n"
        "        unless another Trovella has the library open.\n"
        "    solve CODE\n"
        "        Prints the cache's solver sheet worked out: each variable with its\n"
        "        value (or why it has none), the coordinates, and every candidate the\n"
        "        ranges give, one a line: the values of the ranges, latitude and\n"
        "        longitude (decimal degrees) and whether it is plausible, or why not:\n"
        "        a Mystery's or a Multi's final lies within 2 miles of the posted\n"
        "        coordinates, and at least 161 m from every other physical cache and\n"
        "        stage of the library. At most 100,000 candidates. A sheet that cannot\n"
        "        be worked out (a variable without a value, a formula that cannot be\n"
        "        read, no candidate with a position) is printed all the same and the\n"
        "        status is 1, the reasons on the standard error. A bare word in a value\n"
        "        is the name of a variable: a word meant as text goes in quotes.\n"
        "    changes\n"
        "        Prints what the last import that refreshed caches changed, grouped:\n"
        "        new logs (how many, the newest one's type), difficulty, terrain, size,\n"
        "        type, coordinates moved (in metres), additional waypoints moved (in\n"
        "        metres), enabled, disabled or archived,\n"
        "        name, owner, description, attributes added or removed, and the caches\n"
        "        new in a pocket query or gone from it.\n"
        "    check\n"
        "        Checks every challenge cache that has a rule (of the list, with\n"
        "        --list) against the user's finds and keeps each verdict in the\n"
        "        library: prints one line a challenge (code, name, verdict: qualifies,\n"
        "        close or not, what is missing, how many finds count) and a count.\n"
        "        When another Trovella has the library open, the verdicts are printed\n"
        "        but not kept, and the status is 1.\n"
        "    compose FIELDNOTES OUT\n"
        "        Makes a draft of a log for each visit of the field notes file\n"
        "        FIELDNOTES (the library is not changed) from the template of its log\n"
        "        type, and writes the drafts to OUT as a field notes file the site's\n"
        "        draft upload reads (UTF-16 with a byte-order mark, CR LF, times in UTC,\n"
        "        in the order of the visits). The templates are those of the Compose\n"
        "        Logs window. Prints how many drafts it wrote and, a line each, what\n"
        "        is marked: a draft over 5,000 characters, blank lines the upload\n"
        "        would drop, a placeholder that is not known.\n"
        "    plan\n"
        "        Plans a day through the caches of the list: the shortest tour found\n"
        "        from the start (home unless --from) back to it (or to --to), with the\n"
        "        distance and bearing of each leg and the time of arrival at each cache\n"
        "        (walking at --speed, 4 km/h unless given, and 5 minutes per point of\n"
        "        difficulty and terrain at each cache). With --hours, only the caches\n"
        "        that fit in those hours, the most that fit, and those left out with the\n"
        "        time each would need. The tour is exact up to 12 caches. Changes\n"
        "        nothing; the window's Plan Tour keeps the tour as the list's order.\n"
        "        With --drive-speed, a day of driving and walking: driven from the\n"
        "        start to the caches' \"Parking Area\" waypoints (a cache without one\n"
        "        parks at the nearest within a kilometre, else at itself) and walked\n"
        "        round from each; each leg is printed as Drive or Walk.\n"
        "    backup FILE\n"
        "        Writes a copy of the library, as it is at one moment, to FILE (made,\n"
        "        or replaced whole): the window or another program may go on working\n"
        "        on the library meanwhile. Never over the library itself, by any name.\n"
        "        File > Open of the copy opens it as a library of its own.\n"
        "    ignore\n"
        "        Prints the ignore list, one cache a line: code, name and when it was\n"
        "        listed, separated by tabs. No import adds a cache on the list, and a\n"
        "        cache the library holds already is left as it is; each import says\n"
        "        how many it passed by (\"3 ignored\"). An import of a GSAK database\n"
        "        lists the caches its Ignore table lists. With --add or --remove, puts\n"
        "        the caches on the list or takes them off (a cache that is not listed\n"
        "        cannot be taken off: nothing is changed then) and says what it did.\n"
        "    lock CODE..., unlock CODE...\n"
        "        Locks the caches, so that later refreshes leave their data as it is\n"
        "        (each import says how many locked caches it left), or unlocks them.\n"
        "    exchange\n"
        "        Meets the other machines in the exchange folder: merges each other\n"
        "        machine's layer file there (finds, DNFs, corrections, notes, lists,\n"
        "        own waypoints, solver sheets, challenge rules, flags, the ignore list,\n"
        "        the values of the user's own columns) into the library\n"
        "        as one step of Undo, then writes this machine's file,\n"
        "        \"<machine>.trovella-layer.jsonl\", with what changed since each of\n"
        "        them last merged it. Prints what came in and what conflicts wait.\n"
        "        With --conflicts, prints the conflicts and changes nothing.\n"
        "\n"
        "OPTIONS\n"
        "    --library PATH\n"
        "        The library file to work on. Without it, the library Trovella opens:\n"
        "        the current library its preferences name. Only import makes a library\n"
        "        that is not there.\n"
        "    --duplicates skip|replace|copy\n"
        "        What import does with a cache the library holds already: leave it as\n"
        "        it is (skip, the default), refresh it from the file (replace), or add\n"
        "        the file's one as a copy under a new code (copy).\n"
        "    --list NAME\n"
        "        The cache list to export, send or search; All is the whole library.\n"
        "        check: the challenge caches of the list only. plan: the caches to visit.\n"
        "    --format gpx|text|ggz\n"
        "        What export writes; send-drive: gpx (the default) or ggz.\n"
        "    --template NAME\n"
        "        The Text template of a text export (default \"Basic (Default)\").\n"
        "        solve: the final's coordinates in place of the sheet's, in any form\n"
        "        the coordinate fields take, with formulas in brackets and letters\n"
        "        standing for the digits of variables: \"N 47 2A.B(C+1)0 E 008 3D.(E*2)00\".\n"
        "    --var NAME=VALUE|RANGE\n"
        "        solve: the variable NAME takes VALUE (a number, a word in quotes, a\n"
        "        formula) or a RANGE to try (0..9, 2,4,6, 1..20 step 2) in place of the\n"
        "        sheet's; it may be given again for other variables. Neither --var nor\n"
        "        --template is stored.\n"
        "    --template TYPE=TEXT\n"
        "        compose: TEXT is the template of the log type TYPE (Found it, Didn't\n"
        "        find it, Write note, Needs Maintenance, Attended, Webcam Photo Taken,\n"
        "        Owner Maintenance) for this run; it may be given again for other\n"
        "        types. Placeholders: [DATE] [TIME] [DAYOFWEEK] (of the visit, in the\n"
        "        local time zone), [NUMBER] [NAME] [CODE] [OWNER] [TYPE] [DIFFICULTY]\n"
        "        [TERRAIN] [SIZE] [USER] [LOCATION] [NOTE] [STORY] [PERSONALNOTE]\n"
        "        [PROOF].\n"
        "    --story TEXT\n"
        "        compose: the day's text, put where a template says [STORY].\n"
        "    --limit N\n"
        "        A GPX or GGZ export holds at most N caches.\n"
        "    --strip-gc\n"
        "        GPX names lose a leading \"GC\" (a file export only: a drive keeps\n"
        "        the codes as they are, as Garmin field notes name them).\n"
        "    --long-names\n"
        "        GPX names are the caches' names, their codes the descriptions.\n"
        "    --html FILE\n"
        "        stats: the statistics as one page that needs nothing else (no script,\n"
        "        nothing fetched), written to FILE. plan: the day sheet (order, arrival,\n"
        "        leg, bearing, D/T, code, name and the hint in ROT13) written to FILE.\n"
        "    --json\n"
        "        JSON on the standard output. lists: an array of objects (name, smart).\n"
        "        list and find: an array of objects, one a cache, written as the caches\n"
        "        are read: code, name, latitude and longitude (decimal degrees), and\n"
        "        every column of the cache list by its heading, with the text the list\n"
        "        shows (\"GC Code\", \"Type\", \"D\", \"T\", \"Size\", \"Dist.\", \"Bearing\",\n"
        "        \"Placed\", \"Last Found\", ...). show: one object with the cache's values,\n"
        "        \"logs\" (newest first), \"waypoints\", \"attributes\", \"trackables\" and\n"
        "        \"userColumns\" (name, type, value, readOnly, expression).\n"
        "        solve: one object with \"code\", \"variables\" (name, kind, value, error),\n"
        "        \"coordinates\", \"error\" and \"candidates\" (values, text, latitude,\n"
        "        longitude, plausible, reasons).\n"
        "        changes: one object (run, at, source, caches) with \"changes\", one\n"
        "        object a change: code, name, what, before, after, amount and text.\n"
        "        check: an array of objects, one a challenge: code, name, family,\n"
        "        parameters, rule, verdict, have, need, missing, missingText and\n"
        "        evidence (the finds that count: number, code, name, date).\n"
        "        compose: an array of objects, one a draft: code, name, type, time,\n"
        "        number, inLibrary, text and marks.\n"
        "        plan: one object (list, start, end, km, walkMinutes, stayMinutes,\n"
        "        finishMinutes, backKm, backBearing, hours, kmh, exact, pinnedTooLong)\n"
        "        with \"stops\" (number, code, name, latitude, longitude, legKm,\n"
        "        bearing, arrival, minutes, difficulty, terrain) and \"leftOut\" (code,\n"
        "        name, reason, needsMinutes); a day of driving and walking adds\n"
        "        driveKm, driveMinutes, walkKm and \"legs\" (kind, to, km, minutes,\n"
        "        arrival).\n"
        "        ignore: an array of objects, one a cache listed: code, name, added.\n"
        "    --from POS|CODE, --to POS|CODE|free\n"
        "        plan: where the tour starts and ends: a position as the coordinate\n"
        "        fields take it, or a cache's code; --to free ends at the last cache.\n"
        "    --hours H\n"
        "        plan: the hours there are; the caches that do not fit are left out.\n"
        "    --speed KMH\n"
        "        plan: the walking speed in kilometres an hour.\n"
        "    --codes CODE,...\n"
        "        plan: these caches only (of the list; of the library without --list).\n"
        "    --within LAT,LON,KM\n"
        "        plan: the caches within KM kilometres of a position in degrees only.\n"
        "    --detour F\n"
        "        plan: distances are the straight ones times F (1 to 5, 1 unless given).\n"
        "    --drive-speed KMH\n"
        "        plan: drive between parkings at KMH and walk from each.\n"
        "    --minutes CODE=M\n"
        "        plan: M minutes at the cache CODE in place of its kept or D/T minutes;\n"
        "        may be given again for other caches.\n"
        "    --pin CODE,...\n"
        "        plan: these caches are always in, whatever --hours leaves out.\n"
        "    --finds-of NAME\n"
        "        import: the files are the My Finds of the person NAME (GPX files or\n"
        "        zip archives of them): their find logs are kept as that person's\n"
        "        finds, in place of those kept before; the caches of the library and\n"
        "        the user's own finds are not changed. At most six people.\n"
        "    --people NAME,NAME...\n"
        "        stats: the finds of these people side by side, a column each: finds,\n"
        "        caches found, the first and the newest find, the difficulty/terrain\n"
        "        pairs found, and the caches found by type, difficulty and terrain.\n"
        "        With --json: an array of objects, one a person (person, finds,\n"
        "        caches, first, last, dtPairs, byType, byDifficulty, byTerrain).\n"
        "    --add CODE[,CODE...], --remove CODE[,CODE...]\n"
        "        ignore: the caches to put on the ignore list, or to take off it; each\n"
        "        may be given again.\n"
        "    --folder DIR\n"
        "        exchange: the meeting folder in place of the preferences' one.\n"
        "    --machine NAME\n"
        "        exchange: this machine's name in place of the preferences' one (the\n"
        "        host's name unless set): letters, digits, '-', '_' and '.'.\n"
        "    --conflicts\n"
        "        exchange: the corrections two machines set differently within a day.\n"
        "    --found, --not-found\n"
        "        set marks the cache Found or Not Found.\n"
        "    --note TEXT\n"
        "        set keeps TEXT as the cache's personal note.\n"
        "    --corrected COORDS\n"
        "        set keeps COORDS as the cache's corrected coordinates, written as the\n"
        "        program's coordinate fields take them: \"N 47 23.500 E 008 33.900\",\n"
        "        \"47.39166, 8.565\", \"47 23 30 N 8 33 54 E\".\n"
        "    --drive PATH\n"
        "        The root of the Garmin drive to send to.\n"
        "    -h, --help\n"
        "        Prints this help and stops.\n"
        "    --version\n"
        "        Prints the version and stops.\n"
        "    An option's value may also follow an equals sign (--list=Weekend); \"--\"\n"
        "    ends the options.\n"
        "\n"
        "EXIT STATUS\n"
        "    0   done\n"
        "    1   failed: a file or the library could not be read or written, a list\n"
        "        or a cache does not exist, another Trovella has the library open for\n"
        "        a command that writes, or the import reported a problem, a solver's\n"
        "        sheet cannot be worked out, or challenge verdicts were not kept (said\n"
        "        on the standard error)\n"
        "    2   a faulty command line, or coordinates that cannot be read (said on\n"
        "        the standard error)\n"
        "\n"
        "ENVIRONMENT\n"
        "    SOURCE_DATE_EPOCH\n"
        "        A moment in seconds since 1970 (UTC): export --format ggz and\n"
        "        send-drive date what they write (and the caches they stamp) at it in\n"
        "        place of now, so that the same library writes the same bytes again.\n"
        "\n"
        "EXAMPLES\n"
        "    Refresh the library from this week's pocket queries, replacing the caches\n"
        "    it has:\n"
        "        trovella-cli import --duplicates replace ~/Downloads/*.zip\n"
        "    Write the list \"Weekend\" of another library as a GPX file:\n"
        "        trovella-cli --library ~/club.rsd export --list Weekend --format gpx weekend.gpx\n"
        "    The codes of the caches of a list, for a script:\n"
        "        trovella-cli list --json Weekend | jq -r '.[].code'\n"
        "    The caches whose columns mention a bridge, with their distance from home:\n"
        "        trovella-cli find --json bridge | jq -r '.[] | .code + \" \" + .[\"Dist.\"]'\n"
        "    Mark a cache found, and keep the final's coordinates of a puzzle:\n"
        "        trovella-cli set GC1A2B3 --found\n"
        "        trovella-cli set GC4C5D6 --corrected \"N 47 23.512 E 008 33.871\"\n"
        "    The candidates of a puzzle whose last digit is unknown:\n"
        "        trovella-cli solve GC4C5D6 --var A=4 --var B=0..9 --template \"N 47 23.51B E 008 33.8A1\"\n"
        "    Send the whole library to the Garmin mounted at /media/gps:\n"
        "        trovella-cli send-drive --drive /media/gps\n"
        "    Send the list \"Weekend\" as a GGZ file to the first Garmin drive found:\n"
        "        trovella-cli send-drive --list Weekend --format ggz\n"
        "    Drafts of the day's logs, one story for all:\n"
        "        trovella-cli compose --story \"A sunny day at the lake.\" geocache_visits.txt drafts.txt\n");
}

} // namespace CommandLine
