#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/database/Cache.h"
#include "core/database/CacheQueries.h"
#include "core/export/GarminDrive.h"
#include "core/export/GarminDriveSend.h"
#include "core/export/GpxExportJob.h"
#include "core/export/GpxWriter.h"
#include "core/library/LibraryCopy.h"

class Library;
struct ImportSummary;

// What a command did: whether it was done, what it says it did (summary), and
// what it says went wrong (messages). The core tells its own failures through
// its notices as they happen; a front end shows or prints the outcome.
struct Outcome {
    bool done = false;
    QString summary;
    QStringList messages;

    static Outcome doneWith(const QString &summary) { return {true, summary, {}}; }
    static Outcome failure(const QString &message) { return {false, QString(), {message}}; }
};

// The commands both front ends give the user, each on the library it is
// handed: what the windows' menus and the command line do, written once.
namespace Commands {

// "There is no list named ..." when the library lacks the list (All it always has).
bool holdsList(Library &library, const QString &listName);
QString noList(const QString &listName);
QString noCache(const QString &code);

// ---- import
// The item (a folder, a GPX or LOC document, a zip archive, a database file)
// queued on the library's import job, which runs it on its own: the windows
// show its progress and, when a run ends, what `imported` says of it.
void queueImport(Library &library, const QString &item);
// What one run of the import did, as an outcome: not done when it did not
// finish or a document failed.
Outcome imported(const ImportSummary &summary);
// Imports each item (a folder, a GPX or LOC document, a zip archive, a
// database file) into the library, one after the other, each to its end;
// the duplicate question is asked as the core asks it (DuplicateQuestion).
// The summary holds each run's line; not done when a run did not finish or
// failed. `progress` hears the document being read and its share done.
Outcome import(Library &library, const QStringList &items,
               const std::function<void(const QString &document, int percent)> &progress = {});
// What the last refresh changed (ChangeRecord), grouped, as text or as JSON;
// "No refresh has changed a cache yet." when there is none.
Outcome changes(Library &library, bool json = false);

// ---- exports
// What an export's job did, as an outcome ("GPX", "GGZ"): the windows run the
// job under their progress sheet and show this when it ends.
Outcome exported(const char *format, const GpxExportJob::Result &result);
// The caches the options choose, as a GPX file or a GGZ file (dated `now`) at `file`.
Outcome exportGpx(Library &library, const GpxWriter::Options &options, const QString &file);
Outcome exportGgz(Library &library, const GpxWriter::Options &options, const QString &file, const QDateTime &now);
// One text file per cache of `listName` in `folder` (made when missing), filled
// from the Text template `templateName`, each named after its code and name
// with `extension`; coordinates in `coordFormat`.
Outcome exportText(Library &library, const QString &listName, const QString &templateName, const QString &folder,
                   int coordFormat, const QString &extension);
// The same with the template's text already read (the windows read the one the
// preferences name); stops at the first file that cannot be written.
Outcome exportTextFiles(Library &library, const QString &listName, const QString &templateText, const QString &folder,
                        int coordFormat, const QString &extension);

// ---- the GPS
// "No Garmin drive was found." with what to do about it.
QString noDrive();
// What a send to `device` did, as an outcome (a cancelled send is not done and says nothing).
Outcome sentToDrive(const GarminDrive::Device &device, const GarminDrive::SendResult &result);
// What a send to a Garmin drive writes: the program's GPX file into its GPX
// folder, or a Garmin GGZ file into Garmin/GGZ.
enum class DriveFormat { Gpx, Ggz };
// The Garmin drive a send goes to: the one whose root is `drive` when that is
// given, else the mounted one whose root is `preferredRoot`, else the first
// one mounted; nothing, with why in `refused`, when there is none.
std::optional<GarminDrive::Device> driveFor(const QString &drive, const QString &preferredRoot, Outcome &refused);
// The send of the caches the options choose to `device` as a file of
// `format` named after `name`, dated and stamped `now`: a job not yet
// started, which run() sends while the event loop turns (the window, under
// its progress sheet) and runToEnd() at once. sentToDrive says its result.
std::unique_ptr<GarminDriveSend> driveSend(Library &library, const GarminDrive::Device &device,
                                           const GpxWriter::Options &options, const QString &name, DriveFormat format,
                                           const QDateTime &now);
// The whole send at once, of the options' list, to the drive driveFor(drive) finds.
Outcome sendDrive(Library &library, const GpxWriter::Options &options, const QString &drive, DriveFormat format,
                  const QDateTime &now);
// The field notes in `file` read into the library; a file on a Garmin drive is
// read within the drive (`device`).
Outcome fieldNotes(Library &library, const QString &file, const QDateTime &now,
                   const GarminDrive::Device *device = nullptr);

// ---- a list's caches and one cache, as the window shows them
// One cache of a list: its code, name and stored coordinates, and (when
// asked for) the text of each of the cache list's columns, by catalogue
// position (Columns::idAt), as the window's list shows it.
struct ListedCache {
    QString code, name, latitude, longitude;
    QStringList cells;
};
// The caches of the list (All for the whole library) that the search text
// finds, as the window's list with that text in its search box shows them,
// handed to `each` in the list's order. The rows are filled into a list
// model (CacheListModel) by the window's fill (CacheListFill) a slice at a
// time, so a large list is never held whole. `cells`: each cache's cells are
// read from the model as well.
Outcome listCaches(Library &library, const QString &listName, const QString &search, bool cells,
                   const std::function<void(const ListedCache &)> &each);
// A cache as the details pane reads it (its values, its logs newest first,
// its additional waypoints, attributes and trackables).
struct ShownCache {
    Cache cache;
    std::vector<CacheQueries::Log> logs;
    std::vector<CacheQueries::ChildWaypoint> waypoints;
    std::vector<CacheQueries::CacheAttribute> attributes;
    std::vector<CacheQueries::TravelBug> trackables;
};
// Reads the cache `code` into `shown`; not done when there is no such cache
// (said) or after a failure the core told.
Outcome showCache(Library &library, const QString &code, ShownCache &shown);

// ---- edits (each one step of the library's history)
Outcome markFound(Library &library, const QString &code);
// As the cache editor saves the status: the found symbol goes with the Found.
Outcome markNotFound(Library &library, const QString &code);
Outcome setNote(Library &library, const QString &code, const QString &note);
Outcome setCorrected(Library &library, const QString &code, double latitude, double longitude);
// The caches out of `listName` (out of the library for All).
Outcome deleteCaches(Library &library, const QStringList &codes, const QString &listName);
Outcome addToList(Library &library, const QStringList &codes, const QString &listName);
// The caches of `source` into `target` (LibraryCopy), said by the name `target` was opened with.
Outcome copyToLibrary(Library &source, Library &target, const QStringList &codes);
// What a copy into the library named `name` did, as an outcome (the windows
// run a large copy as a job and show this when it ends).
Outcome copiedToLibrary(const QString &name, const LibraryCopy::Result &result);
Outcome undo(Library &library);
Outcome redo(Library &library);

// ---- the solver
// The cache's solver sheet worked out, with `variables` ("NAME=VALUE", a
// value or a range) and `coordinates` set in place of the stored ones (they
// are not stored): the variables, the coordinates and every candidate judged,
// a line each (values, latitude, longitude in decimal degrees, plausible or
// why not) and a count, or one JSON object. Not done, the summary still
// written, when the sheet has an error.
Outcome solve(Library &library, const QString &code, const QStringList &variables,
              const std::optional<QString> &coordinates, bool json);

// ---- challenges
// Every challenge cache with a rule (of the list `listName`, when one is
// named) checked over the user's finds and its verdict stored, dated `now`:
// a line each (code, name, verdict, what is missing, the finds that count)
// and a count, or one JSON array with everything of each check.
Outcome checkChallenges(Library &library, const QString &listName, bool json, const QDateTime &now);

// ---- the Tools resets
Outcome resetOwnerStatus(Library &library, const QString &owner);
Outcome resetFoundSymbols(Library &library);

} // namespace Commands
