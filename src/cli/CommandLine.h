#pragma once

#include <QString>
#include <QStringList>

#include "core/library/DuplicateQuestion.h"

// The command line of trovella-cli: a command, its arguments and options,
// and the options every command takes.
namespace CommandLine {

struct Options {
    QString command;            // import, export, lists, list, find, show, set, field-notes, send-drive, solve
    QStringList arguments;      // the files, the list name, the search text or the code the command works on
    QString library;            // --library: a library file; empty for the user's current library
    QString list;               // --list
    QString format;             // --format: gpx, text or ggz (send-drive: gpx or ggz)
    QString templateName = QStringLiteral("Basic (Default)");   // --template
    bool templateGiven = false;  // --template given (solve: the coordinates)
    QStringList variables;      // --var NAME=VALUE, each as given
    QString drive;              // --drive: a Garmin drive's root
    bool photos = false;        // --photos: send-drive writes the caches' kept photos too
    int photoBudget = 100;      // --photo-budget: the most it writes of them, in MB (DrivePhotoCommands::DefaultBudget)
    bool photoBudgetGiven = false;
    QString html;               // --html: where stats writes its page
    QString folder, machine;    // --folder, --machine: exchange's meeting folder and this machine's name
    bool conflicts = false;     // --conflicts
    QString from, to;           // --from, --to: plan's start and end
    double hours = 0;           // --hours: plan's time (0: no limit)
    double speed = 4;           // --speed: plan's walking speed, km/h
    // plan: the caches, the detour, driving and the minutes at caches
    QStringList codes;          // --codes CODE,...
    QString within;             // --within LAT,LON,KM as given
    double detour = 1.0;        // --detour
    double driveSpeed = 0;      // --drive-speed: driven between parkings (0: walked all the way)
    QStringList minutes;        // --minutes CODE=M, each as given
    QStringList pinned;         // --pin CODE,...: always in
    double seconds = 1;         // --seconds: how long plan improves the tour
    QString startTime;          // --start-time HH:MM: when the day sets off, as given (empty: none)
    DuplicateQuestion::Answer duplicates = DuplicateQuestion::SkipDuplicates;   // --duplicates
    bool json = false;          // --json
    // set: the one change of the cache
    bool found = false;         // --found
    bool notFound = false;      // --not-found
    bool hasNote = false;       // --note given (an empty note clears it)
    QString note;               // --note
    QString corrected;          // --corrected: the coordinates as typed
    int limit = 0;              // --limit: at most this many caches (0 for all)
    bool stripGC = false;       // --strip-gc
    bool longNames = false;     // --long-names
    bool help = false;
    bool version = false;
    // compose
    QString story;              // --story: the day's text
    QStringList templates;      // --template, each as given (compose: TYPE=TEXT)
    // the finds of the people the user caches with
    QString findsOf;            // --finds-of: import's files are this person's My Finds
    QStringList people;         // --people: stats compares these people's finds
    // ignore
    QStringList addCodes;       // --add, the codes of each
    QStringList removeCodes;    // --remove, the codes of each
};

struct Parsed {
    Options options;
    QString error;   // what is wrong with the command line; empty when nothing is
};

// Reads the arguments (without the program's name).
Parsed parse(const QStringList &arguments);

// The one-line synopsis shown after a faulty command line.
QString usageLine();
// The whole help text, laid out as a manual page; with a command's name, the
// command's part of it.
QString helpText(const QString &command = QString());
QString versionText();

} // namespace CommandLine
