/*
 * Carries out the library commands shared by the front ends, each returning an Outcome of a done
 * flag, a summary and messages. Most functions make one core call and, when it succeeds, turn its
 * result into a translated sentence; when it fails, a default Outcome is returned, the core having
 * told the user, as the "told" notes mark. Cache edits and list making run inside an EditHistory
 * group, so several changes become one undoable step. Imports, exports, drive sends and list
 * reading drive their jobs to the end in the calling thread, while the *Job functions hand job
 * objects back to the caller.
 */
#include "workspace/Commands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "core/platform/EndingSignals.h"
#include "core/gsak/GsakReader.h"
#include "core/library/GPXhelper.h"
#include "core/stats/OwnFinds.h"
#include "core/Library.h"
#include "core/database/CacheQueries.h"
#include "core/database/Columns.h"
#include "core/database/ListColumns.h"
#include "core/edits/CacheEdits.h"
#include "core/edits/EditHistory.h"
#include "core/edits/UserWaypoints.h"
#include "core/export/ExportQueries.h"
#include "core/export/FieldNotes.h"
#include "core/export/GarminDrive.h"
#include "core/export/GarminDriveSend.h"
#include "core/export/GgzExportJob.h"
#include "core/export/GpxExportJob.h"
#include "core/export/TemplateExport.h"
#include "core/library/LibraryCopy.h"
#include "core/library/DuplicateQuestion.h"
#include "core/library/ImportSummary.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "core/platform/SqlDatabase.h"
#include "core/smartlists/DrawnArea.h"
#include "core/smartlists/SmartListManager.h"
#include "workspace/ImageCommands.h"
#include "workspace/WhatChangedCommands.h"
#include "workspace/CacheListFill.h"
#include "workspace/CacheListModel.h"

#include <limits>

namespace Commands {

namespace {

// "1 cache", "2 caches": `one` and `many` hold %1 for the number.
QString counted(int n, const char *one, const char *many)
{
    // Only n == 1 picks the singular, so 0 takes the plural: "0 caches". QT_TRANSLATE_NOOP at the
    // call sites marks both forms for translation, and translate looks the chosen one up here.
    return QCoreApplication::translate("Commands", n == 1 ? one : many).arg(n);
}

} // namespace

QString cachesCounted(int n)
{
    return counted(n, QT_TRANSLATE_NOOP("Commands", "%1 cache"), QT_TRANSLATE_NOOP("Commands", "%1 caches"));
}

namespace {

// The cache's row, or why there is none (told by the core, or no such cache).
std::optional<Cache> storedCache(Library &library, const QString &code, Outcome &refused)
{
    // A null result means the query failed and the core told it. An empty result means the code is
    // not in the library, which becomes a refusal naming the code.
    const auto rows = CacheQueries::cacheRows(library, code);
    if (!rows)
        return std::nullopt;   // told
    if (rows->empty()) {
        refused = Outcome::failure(noCache(code));
        return std::nullopt;
    }
    // When several rows come back, the first is used.
    return rows->front();
}

// The outcome saying `summary` when it was done.
Outcome said(Outcome outcome, const QString &summary)
{
    // A failed outcome keeps its own text; only a done one gets the new summary.
    if (outcome.done)
        outcome.summary = summary;
    return outcome;
}

// "N caches", and "and M waypoints" when there are.
QString cachesAndWaypoints(int caches, int waypoints)
{
    QString what = cachesCounted(caches);
    // Three caches and one waypoint give "3 caches and 1 waypoint"; zero waypoints leave "3
    // caches".
    if (waypoints > 0)
        what = QCoreApplication::translate("Commands", "%1 and %2")
                   .arg(what, counted(waypoints, QT_TRANSLATE_NOOP("Commands", "%1 waypoint"),
                                      QT_TRANSLATE_NOOP("Commands", "%1 waypoints")));
    return what;
}

// Why the file of waypoints beside a GGZ file was not written.
QString waypointsNotWritten(const QString &file, const QString &reason)
{
    // An empty file name gives the message without a path; the reason always follows on its own
    // line.
    return (file.isEmpty() ? QCoreApplication::translate("Commands", "The waypoints could not be written:")
                           : QCoreApplication::translate("Commands", "The waypoints could not be written to %1:").arg(file))
           + QLatin1Char('\n') + reason;
}

} // namespace

Outcome exported(const char *what, const GpxExportJob::Result &r)
{
    // Three cases are told apart. A failure names the format, the file and the reason. No
    // waypoints file means a plain result counting caches. Otherwise the companion waypoints are
    // counted too.
    if (!r.ok)
        return Outcome::failure(QCoreApplication::translate("Commands", "Error creating %1 file.").arg(QLatin1String(what))
                                + QLatin1Char('\n') + r.file + QLatin1Char('\n') + r.reason);
    if (r.waypointsFile.isEmpty())
        return Outcome::doneWith(QCoreApplication::translate("Commands", "%1 written to %2").arg(cachesCounted(r.caches), r.file));
    // A GGZ file's waypoints went beside it, as a GPX file of waypoints.
    const QString written = QCoreApplication::translate("Commands", "%1 written to %2")
                                .arg(cachesAndWaypoints(r.caches, r.companions), r.file);
    // A waypoints file that failed makes the whole outcome fail, though the caches were written;
    // the written line leads the failure text.
    if (!r.waypointsReason.isEmpty())
        return Outcome::failure(written + QLatin1Char('\n') + waypointsNotWritten(r.waypointsFile, r.waypointsReason));
    return Outcome::doneWith(written + QLatin1Char('\n') + r.waypointsFile);
}

bool holdsList(Library &library, const QString &listName)
{
    // The All list counts as held without a lookup.
    return LibraryManager::isAll(listName) || LibraryManager::listExists(library, listName);
}

QString noList(const QString &listName)
{
    return QCoreApplication::translate("Commands", "There is no list named \"%1\" in the library (trovella-cli lists shows them).")
        .arg(listName);
}

std::unique_ptr<CacheQueries::CacheRows> listRows(Library &library, const QString &listName, QString *problem)
{
    if (!holdsList(library, listName)) {
        *problem = noList(listName);
        return nullptr;
    }
    bool built = false;
    // An empty QString is passed as the search text, where listCaches passes its own.
    std::unique_ptr<CacheQueries::CacheRows> rows = CacheQueries::listRows(library, listName, QString(), built);
    // problem is set only when the list exists but its rows cannot be read; the null is returned
    // either way.
    if (!rows)
        *problem = QCoreApplication::translate("Commands", "The list %1 could not be read.").arg(listName);
    return rows;
}

QString noCache(const QString &code)
{
    return QCoreApplication::translate("Commands", "There is no cache %1 in the library.").arg(code);
}

void queueImport(Library &library, const QString &item)
{
    LibraryManager::importFile(library, item);
}

Outcome imported(const ImportSummary &s)
{
    // A run is done only when it finished and no item failed; a cancelled run or a single failure
    // makes it not done, though its text is still given.
    const bool done = s.ending == ImportSummary::Ending::Finished && s.failed == 0;
    return {done, s.text(), {}};
}

Outcome import(Library &library, const QStringList &items,
               const std::function<void(const QString &document, int percent)> &progress)
{
    // The job belongs to the library and is reused across calls; its duplicate answer is set back
    // to NotAsked at the start of every import.
    ThreadParseGPX *job = ThreadParseGPX::of(library);
    job->duplicateAnswer = DuplicateQuestion::NotAsked;
    Outcome out;
    out.done = true;
    QStringList lines;
    QList<QMetaObject::Connection> heard;
    // Each summarized run appends its text, and after a finished run with a change run, what
    // changed, to lines. Once one run is not done, out.done stays false. The lambda holds locals
    // by reference, which is why every connection is removed before returning.
    heard << QObject::connect(job, &ThreadParseGPX::runSummarized, job, [&library, &out, &lines](const ImportSummary &s) {
        const Outcome run = imported(s);
        lines << run.summary;
        // What the run's refresh changed, as `changes` says it.
        if (s.ending == ImportSummary::Ending::Finished && s.changeRun > 0)
            if (const std::optional<WhatChangedCommands::Changes> changed = WhatChangedCommands::read(library, s.changeRun))
                lines << WhatChangedCommands::text(*changed);
        out.done = out.done && run.done;
    });
    if (progress)
        heard << QObject::connect(job, &ThreadParseGPX::progress, job,
                                  [job, &progress](int percent) { progress(QFileInfo(job->doc).fileName(), percent); });
    for (const QString &item : items) {
        // Each item is queued and run to its end before the next, so summaries come in the order
        // of the items.
        queueImport(library, item);
        job->runQueueToEnd();
        // The program is asked to end (SIGTERM, SIGHUP): the run stopped as its Cancel stops it.
        if (EndingSignals::arrived()) {
            out.done = false;
            break;
        }
    }
    // The job outlives this call, so its signals must not reach lambdas whose captured locals are
    // about to go.
    for (const QMetaObject::Connection &c : heard)
        QObject::disconnect(c);
    out.summary = lines.join(QLatin1Char('\n'));
    return out;
}

bool isGsakDatabase(const QString &item) { return GsakReader::takenAsGsak(item); }

bool takesHandedDocument(const QString &item)
{
    const QFileInfo fi(item);
    // A folder is accepted without looking inside it; a file must be a GPX, a ZIP or a GSAK
    // database.
    if (fi.isDir())
        return true;
    return fi.isFile() && (GPXhelper::isGPXFile(item) || GPXhelper::isZIPfile(item) || isGsakDatabase(item));
}

Outcome exportGpx(Library &library, const GpxWriter::Options &options, const QString &file)
{
    return exported("GPX", GpxExportJob::writeNow(library, options, file));
}

Outcome exportGgz(Library &library, const GpxWriter::Options &options, const QString &file, const QDateTime &now)
{
    return exported("GGZ", GgzExportJob::writeNow(library, options, file, now, true, true));
}

Outcome exportText(Library &library, const QString &listName, const QString &templateName, const QString &folder,
                   int coordFormat, const QString &extension)
{
    // The template is looked up by name among the Text templates; a missing one stops before any
    // folder is made.
    const std::optional<QString> templateText = TemplateExport::findTemplate(templateName, QStringLiteral("Text"));
    if (!templateText)
        return Outcome::failure(
            QCoreApplication::translate("Commands", "The Text template \"%1\" was not found.\nNothing was exported.")
                .arg(templateName));
    return exportTextFiles(library, listName, *templateText, folder, coordFormat, extension);
}

Outcome exportTextFiles(Library &library, const QString &listName, const QString &templateText, const QString &folder,
                        int coordFormat, const QString &extension)
{
    // A missing folder is made with its parents (mkpath); only failing to make it stops the
    // export.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return Outcome::failure(QCoreApplication::translate("Commands", "The folder %1 could not be made.").arg(folder));
    QString sql, reason;
    // On failure sql and reason are filled, and both go into the message.
    auto rows = CacheQueries::exportRows(library, listName, sql, reason);
    if (!rows)
        return Outcome::failure(QCoreApplication::translate("Commands", "Unable to complete text file export\n") + sql + QLatin1Char('\n') + reason);
    int count = 0;
    for (; !rows->atEnd(); rows->next()) {
        QString failed;
        // The first file that cannot be written stops the export with its reason; files written
        // before it stay, and their count is not given.
        if (!TemplateExport::writeTextFile(library, rows->current(), folder, templateText, coordFormat, &failed,
                                           extension))
            return Outcome::failure(QCoreApplication::translate("Commands", "error creating text file") + QLatin1Char('\n')
                                    + failed + QCoreApplication::translate("Commands", "\nThe export was stopped."));
        ++count;
    }
    // One file gives "1 text file written to out", two "2 text files written to out".
    return Outcome::doneWith(QCoreApplication::translate("Commands", "%1 written to %2")
                                 .arg(counted(count, QT_TRANSLATE_NOOP("Commands", "%1 text file"),
                                              QT_TRANSLATE_NOOP("Commands", "%1 text files")),
                                      folder));
}

QString noDrive()
{
    return QCoreApplication::translate("Commands", "No Garmin drive was found.") + QLatin1Char('\n')
           + QCoreApplication::translate("Commands", "Connect the Garmin with its USB cable so that it shows as a drive (or "
                            "through the desktop's MTP mount) and try again. Nothing was sent.");
}

Outcome sentToDrive(const GarminDrive::Device &device, const GarminDrive::SendResult &r)
{
    // A cancelled send gives a default Outcome, with no text.
    if (r.cancelled)
        return {};
    const QString where = QCoreApplication::translate("Commands", "the %1 (%2)").arg(device.name, device.root);
    if (!r.ok)
        return Outcome::failure(QCoreApplication::translate("Commands", "The caches could not be written to %1:").arg(where)
                                + QLatin1Char('\n') + r.file + QLatin1Char('\n') + r.reason);
    const QString what = cachesAndWaypoints(r.caches, r.companions);
    // A GGZ send writes the waypoints of its caches as a GPX file beside it.
    QString files = r.file;
    // The waypoints file is listed only when it was written. When it failed, its reason goes
    // below, and the send still counts as done, unlike in exported.
    if (!r.waypointsFile.isEmpty() && r.waypointsReason.isEmpty())
        files += QLatin1Char('\n') + r.waypointsFile;
    QString summary = QCoreApplication::translate("Commands", "%1 written to %2:").arg(what, where) + QLatin1Char('\n') + files;
    if (!r.waypointsReason.isEmpty())
        summary += QLatin1Char('\n') + waypointsNotWritten(r.waypointsFile, r.waypointsReason);
    return Outcome::doneWith(summary);
}

Outcome sentToDrive(const GarminDriveSend &send, const DrivePhotoCommands::Ask &photos)
{
    Outcome out = sentToDrive(send.device(), send.result());
    // Without photos, the drive result alone is the outcome.
    if (!send.photos())
        return out;
    const QString line = DrivePhotoCommands::summary(*send.photos(), photos);
    // A failed photo send makes the outcome not done: the summary and the photo line move into
    // messages, and the summary is left empty.
    if (!send.photos()->ok) {
        out.done = false;
        out.messages << out.summary + QLatin1Char('\n') + line;
        out.summary.clear();
        return out;
    }
    out.summary += QLatin1Char('\n') + line;
    return out;
}

std::optional<GarminDrive::Device> driveFor(const QString &drive, const QString &preferredRoot, Outcome &refused)
{
    // A given drive path is made absolute and read as it is, refusing when it holds no Garmin
    // drive. With none given, the drives found are searched for preferredRoot, and the first one
    // found is used when it is not among them.
    if (!drive.isEmpty()) {
        std::optional<GarminDrive::Device> device = GarminDrive::read(QFileInfo(drive).absoluteFilePath());
        if (!device)
            refused = Outcome::failure(
                QCoreApplication::translate("Commands", "%1 holds no Garmin drive (Garmin/GarminDevice.xml).").arg(drive)
                + QLatin1Char('\n') + QCoreApplication::translate("Commands", "Nothing was sent."));
        return device;
    }
    const QList<GarminDrive::Device> found = GarminDrive::find();
    if (found.isEmpty()) {
        refused = Outcome::failure(noDrive());
        return std::nullopt;
    }
    for (const GarminDrive::Device &d : found)
        if (d.root == preferredRoot)
            return d;
    return found.first();
}

std::unique_ptr<GarminDriveSend> driveSend(Library &library, const GarminDrive::Device &device,
                                           const GpxWriter::Options &options, const QString &name, DriveFormat format,
                                           const QDateTime &now, const DrivePhotoCommands::Ask &photos)
{
    // The format picks the send's kind. Photos are attached only when asked, through a lambda that
    // holds the library by reference, so the send must not outlive the library.
    auto send = std::make_unique<GarminDriveSend>(
        library, device, options, name,
        format == DriveFormat::Ggz ? GarminDriveSend::Kind::Ggz : GarminDriveSend::Kind::Gpx, now);
    if (photos.send)
        send->setPhotos([&library](const QStringList &codes) { return DrivePhotoCommands::photosOf(library, codes); },
                        photos.budgetBytes());
    return send;
}

Outcome sendDrive(Library &library, const GpxWriter::Options &options, const QString &drive, DriveFormat format,
                  const QDateTime &now, const DrivePhotoCommands::Ask &photos)
{
    Outcome refused;
    const std::optional<GarminDrive::Device> device = driveFor(drive, QString(), refused);
    if (!device)
        return refused;
    // The list name in options also names the send.
    const std::unique_ptr<GarminDriveSend> send = driveSend(library, *device, options, options.listName, format, now, photos);
    // runToEnd runs the whole send before the result is read.
    send->runToEnd();
    return sentToDrive(*send, photos);
}

Outcome fieldNotes(Library &library, const QString &file, const QDateTime &now, const GarminDrive::Device *device)
{
    QString error;
    // With a device, the notes are read from the drive; without one, from the file on disk.
    const std::optional<FieldNotes::Summary> s = device
                                                     ? GarminDrive::readFieldNotes(library, *device, file, now, &error)
                                                     : FieldNotes::readFile(library, file, now, &error);
    if (!s)
        return Outcome::failure(QCoreApplication::translate("Commands", "The field notes could not be read:") + QLatin1Char('\n') + file
                                + QLatin1Char('\n') + error);
    return Outcome::doneWith(FieldNotes::summaryText(*s));
}

namespace {

// The rows a slice of a list's fill holds: a few of the store's blocks of
// long texts, kept as they are given (each slice is read once).
constexpr int kSliceRows = 512;

// Hands each row of the model to `each`.
void handRows(const CacheListModel &model, bool cells, const std::function<void(const ListedCache &)> &each)
{
    // The coordinate column names are made once, as Latin-1 bytes for storeValue's lookup by SQL
    // name.
    static const QByteArray latitude = Columns::sql(Columns::Id::Latitude).toLatin1();
    static const QByteArray longitude = Columns::sql(Columns::Id::Longitude).toLatin1();
    const int nameColumn = int(Columns::Id::Name);
    for (int r = 0; r < model.rows(); ++r) {
        // Code, name and raw coordinates are read for every row; cells, and the headings of user
        // columns, only when asked.
        ListedCache c{QString::fromUtf8(model.codeAt(r)), model.cell(r, nameColumn),
                      QString::fromUtf8(model.storeValue(r, QLatin1String(latitude))),
                      QString::fromUtf8(model.storeValue(r, QLatin1String(longitude))),
                      {}, {}};
        if (cells)
            for (int column = 0; column < model.columns(); ++column) {
                c.cells << model.cell(r, column);
                // Columns from AllListCount on are user columns; their headings are gathered for
                // each row, so every ListedCache carries them with its cells.
                if (column >= Columns::AllListCount)
                    c.userColumns << model.heading(column);
            }
        each(c);
    }
}

} // namespace

Outcome listCaches(Library &library, const QString &listName, const QString &search, bool cells,
                   const std::function<void(const ListedCache &)> &each)
{
    if (!holdsList(library, listName))
        return Outcome::failure(noList(listName));
    bool built = false;
    const std::unique_ptr<CacheQueries::CacheRows> rows = CacheQueries::listRows(library, listName, search, built);
    if (!rows)
        return {};   // told
    CacheListModel model;
    // Every column is shown so the model holds all cells a row can hand.
    model.showEveryColumn();
    CacheListFill fill(library, &model);
    fill.setPacking(CacheListStore::Packing::AsGiven);
    // Without the cells, only what each cache is handed with is read; with
    // them, the "Tour" column numbers the list's tour.
    if (cells)
        fill.setList(listName);
    else
        fill.readOnly({Columns::sql(Columns::Id::Name), Columns::sql(Columns::Id::Latitude),
                       Columns::sql(Columns::Id::Longitude)});
    // Each pass starts the fill on the same rows cursor, fills at most kSliceRows rows, finishes,
    // and hands the model's rows to each; the loop ends when fillRows reports no more rows.
    for (bool more = true; more;) {
        fill.start(rows.get());
        more = fill.fillRows(kSliceRows);
        // A damaged page met on the way was told (the rows before it are given).
        const bool damaged = !more && CacheQueries::tellDamage(library);
        fill.finish();
        handRows(model, cells, each);
        if (damaged)
            return {};
    }
    // Done with an empty summary: the rows went out through each.
    return Outcome::doneWith(QString());
}

Outcome markFound(Library &library, const QString &code)
{
    CacheChange change;
    change.found = true;
    return said(editCache(library, code, change), QCoreApplication::translate("Commands", "%1 is marked Found.").arg(code));
}

Outcome markNotFound(Library &library, const QString &code)
{
    Outcome refused;
    const std::optional<Cache> stored = storedCache(library, code, refused);
    if (!stored)
        return refused;
    CacheChange change;
    // The status becomes "Not Found", and only a found symbol is set back to the plain one; any
    // other symbol stays.
    change.fields = {{Columns::sql(Columns::Id::Status), QStringLiteral("Not Found")}};
    if (stored->symbol == QLatin1String("Geocache Found"))
        change.fields.push_back({Columns::sql(Columns::Id::Symbol), QStringLiteral("Geocache")});
    // The row already read is passed on, so the cache is not read a second time.
    return said(editCache(library, *stored, change),
                QCoreApplication::translate("Commands", "%1 is marked Not Found.").arg(code));
}

Outcome setNote(Library &library, const QString &code, const QString &note)
{
    CacheChange change;
    change.note = note;
    // An empty note clears the saved one, and the message says which of the two happened.
    return said(editCache(library, code, change),
                (note.isEmpty() ? QCoreApplication::translate("Commands", "The note of %1 is cleared.")
                                             : QCoreApplication::translate("Commands", "The note of %1 is saved."))
                                 .arg(code));
}

Outcome setCorrected(Library &library, const QString &code, double latitude, double longitude)
{
    CacheChange change;
    change.corrected = std::make_pair(latitude, longitude);
    return said(editCache(library, code, change),
                QCoreApplication::translate("Commands", "%1 is corrected to %2.")
                                 .arg(code, ListColumns::coordinatesText(latitude, longitude)));
}

Outcome deleteCaches(Library &library, const QStringList &codes, const QString &listName)
{
    // From the All list the caches leave the library; from any other list they only leave that
    // list.
    if (!LibraryManager::removeCaches(library, codes, listName))
        return {};
    const QString caches = cachesCounted(int(codes.size()));
    return Outcome::doneWith(LibraryManager::isAll(listName)
                                 ? QCoreApplication::translate("Commands", "%1 deleted from the library.").arg(caches)
                                 : QCoreApplication::translate("Commands", "%1 taken out of %2.").arg(caches, listName));
}

Outcome addToList(Library &library, const QStringList &codes, const QString &listName)
{
    if (!LibraryManager::addToList(library, codes, listName))
        return {};
    return Outcome::doneWith(
        QCoreApplication::translate("Commands", "%1 added to %2.").arg(cachesCounted(int(codes.size())), listName));
}

Outcome copyToLibrary(Library &source, Library &target, const QStringList &codes)
{
    // The copy runs at once; the image note from the source library is added to the message.
    return copiedToLibrary(target.settings().name, LibraryCopy::copyCaches(source, target, codes),
                           ImageCommands::notCopied(source));
}

Outcome copiedToLibrary(const QString &name, const LibraryCopy::Result &r, const QString &imagesNote)
{
    if (!r.ok)
        return Outcome::failure(QCoreApplication::translate("Commands", "The caches were not copied to %1.").arg(name)
                                + QLatin1Char('\n') + r.message);
    // Two added and three refreshed give "5 caches copied to X: 2 new, 3 refreshed.", followed by
    // the image note when there is one.
    return Outcome::doneWith(QCoreApplication::translate("Commands", "%1 copied to %2: %3 new, %4 refreshed.")
                                 .arg(cachesCounted(r.added + r.refreshed), name, QString::number(r.added),
                                      QString::number(r.refreshed))
                             + (imagesNote.isEmpty() ? QString() : QLatin1Char(' ') + imagesNote));
}

Outcome undo(Library &library)
{
    EditHistory *history = EditHistory::of(&library);
    // The name is taken before undo runs, so the message names the step undone; an empty name
    // means there is nothing to undo, and undo is not called.
    const QString name = history->undoName();
    if (name.isEmpty() || !history->undo())
        return {};
    return Outcome::doneWith(QCoreApplication::translate("Commands", "\"%1\" undone.").arg(name));
}

Outcome redo(Library &library)
{
    EditHistory *history = EditHistory::of(&library);
    const QString name = history->redoName();
    if (name.isEmpty() || !history->redo())
        return {};
    return Outcome::doneWith(QCoreApplication::translate("Commands", "\"%1\" done again.").arg(name));
}

Outcome resetOwnerStatus(Library &library, const QString &owner)
{
    if (!CacheEdits::resetOwnerStatus(library, owner))
        return {};
    return Outcome::doneWith(QCoreApplication::translate("Commands", "The caches of %1 are marked as the owner's.").arg(owner));
}

Outcome markOwnFinds(Library &library)
{
    // Nothing means the marking failed; zero caches marked is still done.
    const std::optional<int> marked = OwnFinds::markFromLogs(library);
    if (!marked)
        return {};
    return Outcome::doneWith(QCoreApplication::translate("Commands", "%1 marked from your logs.").arg(cachesCounted(*marked)));
}

Outcome resetFoundSymbols(Library &library)
{
    CacheEdits::resetFoundSymbols(library);
    return Outcome::doneWith(QCoreApplication::translate("Commands", "The found caches have the found symbol."));
}

// ---- the cache edit

namespace {

QString stepName(const CacheChange &c)
{
    if (!c.name.isEmpty())
        return c.name;
    // Counts the kinds of change in one edit: fields, found, note and correction. A single kind
    // names the step after it; a note alone gives "Note". Fields alone, or two or more kinds, give
    // "Edit Cache". A given name always wins.
    const int parts = int(!c.fields.empty()) + int(c.found) + int(c.note.has_value()) + int(c.corrected.has_value());
    if (parts == 1 && c.found)
        return QCoreApplication::translate("Edits", "Found");
    if (parts == 1 && c.note)
        return QCoreApplication::translate("Edits", "Note");
    if (parts == 1 && c.corrected)
        return QCoreApplication::translate("Edits", "Correction");
    return QCoreApplication::translate("Edits", "Edit Cache");
}

} // namespace

Outcome editCache(Library &library, const Cache &stored, const CacheChange &change)
{
    const QString code = stored.code;
    // While step lives, the changes below form one history step under stepName's name. They run in
    // the order fields, found, note, correction, and the first failure returns at once, leaving
    // the changes already made inside that step.
    EditHistory::Group step(*EditHistory::of(&library), stepName(change));
    if (!change.fields.empty() && !CacheEdits::saveCache(library, stored, change.fields))
        return {};
    if (change.found && !CacheEdits::markFound(library, {code}))
        return {};
    if (change.note && !CacheEdits::setUserNote(library, code, *change.note))
        return {};
    if (change.corrected && !CacheEdits::setCorrectedCoordinates(library, code, change.corrected->first, change.corrected->second))
        return {};
    return Outcome::doneWith(QCoreApplication::translate("Commands", "%1 is saved.").arg(code));
}

Outcome editCache(Library &library, const QString &code, const CacheChange &change)
{
    Outcome refused;
    const std::optional<Cache> stored = storedCache(library, code, refused);
    if (!stored)
        return refused;
    return editCache(library, *stored, change);
}

Outcome resetToPosted(Library &library, const QString &code)
{
    if (!CacheEdits::resetToPosted(library, code))
        return {};
    return Outcome::doneWith(QCoreApplication::translate("Commands", "%1 has its posted coordinates again.").arg(code));
}

// ---- the lists

namespace {

Outcome listMade(const QString &name, QString *made)
{
    // made gets the name even when it is empty, so the caller sees the failure too.
    if (made)
        *made = name;
    if (name.isEmpty())
        return {};
    return Outcome::doneWith(QCoreApplication::translate("Commands", "The list %1 is made.").arg(name));
}

} // namespace

Outcome newList(Library &library, QString *named)
{
    return listMade(LibraryManager::AddNewPlaylist(library), named);
}

Outcome renameList(Library &library, const QString &oldName, const QString &newName, QString *named)
{
    // name is handed by reference and read back, and success is judged by whether a list with the
    // resulting name exists.
    QString name = newName;
    LibraryManager::EditPlayName(library, oldName, name);
    if (named)
        *named = name;
    if (!LibraryManager::listExists(library, name))
        return {};
    return Outcome::doneWith(QCoreApplication::translate("Commands", "The list %1 is named %2.").arg(oldName, name));
}

Outcome removeList(Library &library, const QString &listName)
{
    if (!LibraryManager::RemovePlaylist(library, listName))
        return {};
    return Outcome::doneWith(QCoreApplication::translate("Commands", "The list %1 is deleted.").arg(listName));
}

Outcome makeList(Library &library, const QString &listName, const QStringList &codes)
{
    {
        // The inner braces end the history group before listsChanged is emitted, so listeners
        // react to a finished step.
        EditHistory::Group step(*EditHistory::of(&library), QCoreApplication::translate("Edits", "New List"));
        // An existing list of that name is replaced: removed, then made again empty, inside the
        // same step.
        if (LibraryManager::listExists(library, listName) && !LibraryManager::RemovePlaylist(library, listName))
            return {};
        if (!LibraryManager::createPlaylist(library, listName))
            return {};
        // With no codes the list is made empty, and the message says "0 caches".
        if (!codes.isEmpty() && !LibraryManager::addToList(library, codes, listName))
            return {};
    }
    emit library.listsChanged();
    return Outcome::doneWith(QCoreApplication::translate("Commands", "The list \"%1\" holds %2.")
                                 .arg(listName, cachesCounted(int(codes.size()))));
}

Outcome makeSmartList(Library &library, const QString &name, const QString &description, bool liveUpdate, QString *made)
{
    return listMade(SmartListManager::createNamedSmartList(library, name, description, liveUpdate), made);
}

Outcome changeSmartList(Library &library, const QString &name, const QString &description, const QString &newName,
                        QString *named)
{
    // The description is saved first; a changed name then goes through renameList, whose outcome
    // is returned in place of the saved message.
    SmartListManager::UpdateSmartCachelist(library.connection(), name, description);
    if (newName != name)
        return renameList(library, name, newName, named);
    if (named)
        *named = name;
    return Outcome::doneWith(QCoreApplication::translate("Commands", "The list %1 is saved.").arg(name));
}

Outcome makeAreaList(Library &library, const QString &areaText, const QString &name, QString *made)
{
    return listMade(DrawnArea::createList(library, areaText, name), made);
}

std::optional<std::vector<LibraryManager::ListName>> listNames(Library &library)
{
    auto names = LibraryManager::listNames(library);
    // stable_partition puts plain lists before smart ones, keeping the order of each group.
    if (names)
        std::stable_partition(names->begin(), names->end(), [](const LibraryManager::ListName &l) { return !l.smart; });
    return names;
}

Outcome lists(Library &library, bool json)
{
    const auto names = listNames(library);
    if (!names)
        return {};   // told
    if (!json) {
        QStringList lines;
        for (const LibraryManager::ListName &l : *names)
            lines << l.name + QLatin1Char('\t') + (l.smart ? QStringLiteral("smart") : QStringLiteral("plain"));
        return Outcome::doneWith(lines.join(QLatin1Char('\n')));
    }
    QJsonArray array;
    for (const LibraryManager::ListName &l : *names)
        array.append(QJsonObject{{QStringLiteral("name"), l.name}, {QStringLiteral("smart"), l.smart}});
    // chopped(1) drops the newline that indented JSON ends with.
    return Outcome::doneWith(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)).chopped(1));
}

QString freeListName(Library &library, const QString &base)
{
    QString name = base;
    // The base is tried first, then "Tour (2)", "Tour (3)" and so on for a base of "Tour", until
    // no list has the name.
    for (int n = 2; LibraryManager::listExists(library, name); ++n)
        name = base + QStringLiteral(" (%1)").arg(n);
    return name;
}

// ---- the long edits as jobs

HistoryStepJob *undoJob(Library &library, bool undo, QObject *parent)
{
    // The library's history makes the job; undo picks the direction.
    return EditHistory::of(&library)->stepJob(undo, parent);
}

LibraryCopy::CopyJob *copyJob(Library &source, Library &target, const QStringList &codes, QObject *parent)
{
    // The job is made with parent as its QObject parent and copies nothing until it runs.
    return new LibraryCopy::CopyJob(source, target, codes, parent);
}

// ---- the sends to a receiver

Outcome sendToDrive(Library &library, const GarminDrive::Device &device, const GpxWriter::Options &options,
                    const QString &name, const QDateTime &now)
{
    // No photos are passed here, and the drive result alone becomes the Outcome.
    const std::unique_ptr<GarminDriveSend> send = driveSend(library, device, options, name, DriveFormat::Gpx, now);
    send->runToEnd();
    return sentToDrive(device, send->result());
}

Outcome markExported(Library &library, const QList<qint64> &ids, const QDateTime &now)
{
    // The count in the message is the number of ids handed in.
    if (!ExportQueries::markExported(library.connection(), ids, now))
        return {};
    return Outcome::doneWith(QCoreApplication::translate("Commands", "%1 marked as exported.").arg(cachesCounted(int(ids.size()))));
}

// ---- an export as a job

GpxExportJob *exportJob(Library &library, FileFormat format, const GpxWriter::Options &options, const QString &file,
                        const QDateTime &now, QObject *parent)
{
    // Only GGZ gets its waypoints written beside it; every other format becomes a GPX job.
    if (format == FileFormat::Ggz) {
        auto *job = new GgzExportJob(library, options, file, now, parent);
        job->setWaypointsBeside(true);
        return job;
    }
    return new GpxExportJob(library, options, file, parent);
}

// ---- the additional waypoints

Outcome addWaypoint(Library &library, const QString &parent, const Edits::Waypoint &waypoint, QString *code)
{
    QString made;
    // made receives the new waypoint's code; code is set only when the waypoint was saved.
    if (!UserWaypoints::add(library, parent, waypoint, &made))
        return {};
    if (code)
        *code = made;
    return Outcome::doneWith(QCoreApplication::translate("Commands", "The waypoint %1 of %2 is saved.").arg(made, parent));
}

Outcome editWaypoint(Library &library, const QString &parent, qint64 row, const Edits::Waypoint &waypoint)
{
    if (!UserWaypoints::edit(library, parent, row, waypoint))
        return {};
    return Outcome::doneWith(QCoreApplication::translate("Commands", "The waypoint of %1 is saved.").arg(parent));
}

Outcome removeWaypoint(Library &library, const QString &parent, qint64 row)
{
    if (!UserWaypoints::remove(library, parent, row))
        return {};
    return Outcome::doneWith(QCoreApplication::translate("Commands", "The waypoint of %1 is deleted.").arg(parent));
}

} // namespace Commands
