#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/database/UserColumns.h"
#include "core/database/Cache.h"
#include "core/edits/Edit.h"
#include "core/database/CacheQueries.h"
#include "core/export/GarminDrive.h"
#include "core/export/GarminDriveSend.h"
#include "core/export/GpxExportJob.h"
#include "core/export/GpxWriter.h"
#include "core/library/LibraryCopy.h"
#include "core/library/LibraryManager.h"
#include "core/solver/Solver.h"
#include "workspace/DrivePhotoCommands.h"

class GarminDriveSend;
class HistoryStepJob;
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
// The rows of the list `listName` in the list's order; null, the reason in
// `problem`, when the library lacks the list or it cannot be read.
std::unique_ptr<CacheQueries::CacheRows> listRows(Library &library, const QString &listName, QString *problem);
// "1 cache", "2 caches".
QString cachesCounted(int n);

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
// Whether the import reads the item as a GSAK database (its sqlite.db3, under
// any name, or the folder that holds it; a damaged *.db3 too, to say so).
bool isGsakDatabase(const QString &item);
// Whether a document handed to the program (given at its start, or by a later
// start to the one running) goes to queueImport: a GPX or LOC document, a zip
// archive, a folder, a GSAK database. A library file does not: libraries come
// in through File > Open and drops only.
bool takesHandedDocument(const QString &item);

// ---- exports
// What an export's job did, as an outcome ("GPX", "GGZ"): the windows run the
// job under their progress sheet and show this when it ends.
Outcome exported(const char *format, const GpxExportJob::Result &result);
// The caches the options choose, as a GPX file or a GGZ file (dated `now`) at `file`;
// a GGZ file has their companion and own waypoints beside it, as "<name> waypoints.gpx".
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
// The same for a send that has ended, its photos' line after it when it carried
// photos (DrivePhotoCommands::summary); a send whose photos failed is not done.
Outcome sentToDrive(const GarminDriveSend &send, const DrivePhotoCommands::Ask &photos);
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
// With `photos` asked, the caches' kept photos follow within their budget
// (DrivePhotoCommands::photosOf).
std::unique_ptr<GarminDriveSend> driveSend(Library &library, const GarminDrive::Device &device,
                                           const GpxWriter::Options &options, const QString &name, DriveFormat format,
                                           const QDateTime &now, const DrivePhotoCommands::Ask &photos = {});
// The whole send at once, of the options' list, to the drive driveFor(drive) finds.
Outcome sendDrive(Library &library, const GpxWriter::Options &options, const QString &drive, DriveFormat format,
                  const QDateTime &now, const DrivePhotoCommands::Ask &photos = {});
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
    QStringList userColumns;   // with the cells: the names of those past the catalogue's (Columns::AllListCount)
};
// The caches of the list (All for the whole library) that the search text
// finds, as the window's list with that text in its search box shows them,
// handed to `each` in the list's order. The rows are filled into a list
// model (CacheListModel) by the window's fill (CacheListFill) a slice at a
// time, so a large list is never held whole. `cells`: each cache's cells are
// read from the model as well.
Outcome listCaches(Library &library, const QString &listName, const QString &search, bool cells,
                   const std::function<void(const ListedCache &)> &each);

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
Outcome copiedToLibrary(const QString &name, const LibraryCopy::Result &result, const QString &imagesNote = QString());
Outcome undo(Library &library);
Outcome redo(Library &library);

// ---- the Tools resets
Outcome resetOwnerStatus(Library &library, const QString &owner);
Outcome resetFoundSymbols(Library &library);

// ---- the user named anew (a Finder Id given): the finds and searches of the
// user's logs marked on their caches ("Found by me"), one step of Undo
Outcome markOwnFinds(Library &library);

// ---- the cache edit (the cache editor's save and `trovella-cli set`)

// What one save changes in one cache, each part when given: the columns and
// their values (bound as given), the Found mark (status, found symbol and the
// find's date), the personal note, the corrected coordinates (decimal degrees).
struct CacheChange {
    std::vector<std::pair<QString, QVariant>> fields;
    bool found = false;
    std::optional<QString> note;
    std::optional<std::pair<double, double>> corrected;
    // What Edit > Undo calls the save; empty: named after what it changes
    // ("Found", "Note", "Correction", else "Edit Cache").
    QString name;
};
// The change saved into the cache as it was read (`stored`), as one step of
// the library's history: one Undo takes every part back. Not done after a
// told failure (the parts saved before it stay in that one step).
Outcome editCache(Library &library, const Cache &stored, const CacheChange &change);
// The same for the cache of that code, read first ("There is no cache ...").
Outcome editCache(Library &library, const QString &code, const CacheChange &change);
// The posted coordinates back in place of the corrected ones.
Outcome resetToPosted(Library &library, const QString &code);

// ---- the lists
// "New Cachelist" (numbered when taken), a plain list; `named` says its name.
Outcome newList(Library &library, QString *named = nullptr);
// The list `oldName` named `newName`; single quotes are left out of it, and
// `named` says the name it got.
Outcome renameList(Library &library, const QString &oldName, const QString &newName, QString *named = nullptr);
// The list and its memberships (not its caches).
Outcome removeList(Library &library, const QString &listName);
// A plain list named `listName` of the caches `codes`, made anew when it
// exists, as one step of the history (one Undo takes it away, and puts back
// the list it replaced): the lists of the statistics' gaps, of a challenge's
// missing caches, of What Changed.
Outcome makeList(Library &library, const QString &listName, const QStringList &codes);
// A smart list named `name` of the rules `description`; `made` says the name
// it got (empty when none was made, told).
Outcome makeSmartList(Library &library, const QString &name, const QString &description, bool liveUpdate,
                      QString *made = nullptr);
// The smart list `name` takes the rules `description` and the name `newName`;
// `named` says the name it has then.
Outcome changeSmartList(Library &library, const QString &name, const QString &description, const QString &newName,
                        QString *named = nullptr);
// A smart list named `name` of the caches in the area the text draws (a box
// or a polygon the map gives); `made` as makeSmartList says.
Outcome makeAreaList(Library &library, const QString &areaText, const QString &name, QString *made = nullptr);
// The cache lists, the plain ones first, then the smart ones, each in the
// library's order; nothing after a told failure.
std::optional<std::vector<LibraryManager::ListName>> listNames(Library &library);
// The same as `trovella-cli lists` prints them: a line each (name, a tab,
// "plain" or "smart"), or a JSON array of objects (name, smart).
Outcome lists(Library &library, bool json);
// The first free name of "base", "base (2)", "base (3)", ...
QString freeListName(Library &library, const QString &base);

// ---- the long edits as jobs (the windows run a large one under their progress
// sheet, whose Cancel leaves the library as it was)
// The next undo (or redo) of the library's history; null when there is none
// or one runs already.
HistoryStepJob *undoJob(Library &library, bool undo, QObject *parent = nullptr);
// The caches `codes` of `source` copied into `target`; `copiedToLibrary` says what it did.
LibraryCopy::CopyJob *copyJob(Library &source, Library &target, const QStringList &codes, QObject *parent = nullptr);

// ---- the sends to a receiver
// The caches the options choose as a GPX file named `name` on the Garmin drive `device`.
Outcome sendToDrive(Library &library, const GarminDrive::Device &device, const GpxWriter::Options &options,
                    const QString &name, const QDateTime &now);
// The caches of the rows `ids` stamped as exported at `now` (a receiver took them).
Outcome markExported(Library &library, const QList<qint64> &ids, const QDateTime &now);

// ---- an export as a job (the windows run it under their progress sheet and
// show `exported` when it ends)
enum class FileFormat { Gpx, Ggz };
// The job writing the caches the options choose as a GPX file, or a GGZ file
// dated `now` with their waypoints beside it (as exportGgz), at `file`; not started.
GpxExportJob *exportJob(Library &library, FileFormat format, const GpxWriter::Options &options, const QString &file,
                        const QDateTime &now, QObject *parent = nullptr);

// ---- the additional waypoints the user makes for a cache
// Added to the cache `parent`; an empty code gets a new one, said in `code`.
Outcome addWaypoint(Library &library, const QString &parent, const Edits::Waypoint &waypoint, QString *code = nullptr);
Outcome editWaypoint(Library &library, const QString &parent, qint64 row, const Edits::Waypoint &waypoint);
Outcome removeWaypoint(Library &library, const QString &parent, qint64 row);

} // namespace Commands
