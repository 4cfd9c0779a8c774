#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/export/GarminDrive.h"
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
// The caches the options choose as a GPX file on the Garmin drive whose root
// is `drive`, else on the first one mounted.
Outcome sendDrive(Library &library, const GpxWriter::Options &options, const QString &drive, const QDateTime &now);
// The field notes in `file` read into the library; a file on a Garmin drive is
// read within the drive (`device`).
Outcome fieldNotes(Library &library, const QString &file, const QDateTime &now,
                   const GarminDrive::Device *device = nullptr);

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

// ---- the Tools resets
Outcome resetOwnerStatus(Library &library, const QString &owner);
Outcome resetFoundSymbols(Library &library);

} // namespace Commands
