#include "workspace/Commands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include "core/Library.h"
#include "core/challenges/ChallengeStore.h"
#include "core/database/CacheQueries.h"
#include "core/database/Columns.h"
#include "core/database/ListColumns.h"
#include "core/edits/CacheEdits.h"
#include "core/edits/EditHistory.h"
#include "core/export/FieldNotes.h"
#include "core/export/GarminDrive.h"
#include "core/export/GgzExportJob.h"
#include "core/export/GpxExportJob.h"
#include "core/export/TemplateExport.h"
#include "core/library/LibraryCopy.h"
#include "core/library/ChangeRecord.h"
#include "core/library/DuplicateQuestion.h"
#include "core/library/ImportSummary.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "core/platform/SqlDatabase.h"
#include "core/solver/CandidateJudge.h"
#include "core/solver/SolverStore.h"

namespace Commands {

namespace {

// "1 cache", "2 caches": `one` and `many` hold %1 for the number.
QString counted(int n, const char *one, const char *many)
{
    return QCoreApplication::translate("Commands", n == 1 ? one : many).arg(n);
}

QString cachesCounted(int n)
{
    return counted(n, QT_TRANSLATE_NOOP("Commands", "%1 cache"), QT_TRANSLATE_NOOP("Commands", "%1 caches"));
}

// The cache's row, or why there is none (told by the core, or no such cache).
std::optional<Cache> storedCache(Library &library, const QString &code, Outcome &refused)
{
    const auto rows = CacheQueries::cacheRows(library, code);
    if (!rows)
        return std::nullopt;   // told
    if (rows->empty()) {
        refused = Outcome::failure(noCache(code));
        return std::nullopt;
    }
    return rows->front();
}

} // namespace

Outcome exported(const char *what, const GpxExportJob::Result &r)
{
    if (!r.ok)
        return Outcome::failure(QCoreApplication::translate("Commands", "Error creating %1 file.").arg(QLatin1String(what))
                                + QLatin1Char('\n') + r.file + QLatin1Char('\n') + r.reason);
    return Outcome::doneWith(QCoreApplication::translate("Commands", "%1 written to %2").arg(cachesCounted(r.caches), r.file));
}

bool holdsList(Library &library, const QString &listName)
{
    return LibraryManager::isAll(listName) || LibraryManager::listExists(library, listName);
}

QString noList(const QString &listName)
{
    return QCoreApplication::translate("Commands", "There is no list named \"%1\" in the library (trovella-cli lists shows them).")
        .arg(listName);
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
    const bool done = s.ending == ImportSummary::Ending::Finished && s.failed == 0;
    return {done, s.text(), {}};
}

Outcome import(Library &library, const QStringList &items,
               const std::function<void(const QString &document, int percent)> &progress)
{
    ThreadParseGPX *job = ThreadParseGPX::of(library);
    job->duplicateAnswer = DuplicateQuestion::NotAsked;
    Outcome out;
    out.done = true;
    QStringList lines;
    QList<QMetaObject::Connection> heard;
    heard << QObject::connect(job, &ThreadParseGPX::runSummarized, job, [&library, &out, &lines](const ImportSummary &s) {
        const Outcome run = imported(s);
        lines << run.summary;
        // What the run's refresh changed, as `changes` says it.
        if (s.ending == ImportSummary::Ending::Finished && s.changeRun > 0)
            if (const std::optional<ChangeRecord::Run> changed = ChangeRecord::read(library, s.changeRun))
                lines << changed->text().trimmed();
        out.done = out.done && run.done;
    });
    if (progress)
        heard << QObject::connect(job, &ThreadParseGPX::progress, job,
                                  [job, &progress](int percent) { progress(QFileInfo(job->doc).fileName(), percent); });
    for (const QString &item : items) {
        queueImport(library, item);
        job->runQueueToEnd();
    }
    for (const QMetaObject::Connection &c : heard)
        QObject::disconnect(c);
    out.summary = lines.join(QLatin1Char('\n'));
    return out;
}

Outcome changes(Library &library, bool json)
{
    const std::optional<ChangeRecord::Run> run = ChangeRecord::read(library);
    if (!run)
        return Outcome::doneWith(json ? QStringLiteral("{}") : QCoreApplication::translate("Commands", "No refresh has changed a cache yet."));
    return Outcome::doneWith(json ? QString::fromUtf8(run->json()).trimmed() : run->text().trimmed());
}

Outcome exportGpx(Library &library, const GpxWriter::Options &options, const QString &file)
{
    return exported("GPX", GpxExportJob::writeNow(library, options, file));
}

Outcome exportGgz(Library &library, const GpxWriter::Options &options, const QString &file, const QDateTime &now)
{
    return exported("GGZ", GgzExportJob::writeNow(library, options, file, now));
}

Outcome exportText(Library &library, const QString &listName, const QString &templateName, const QString &folder,
                   int coordFormat, const QString &extension)
{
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
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return Outcome::failure(QCoreApplication::translate("Commands", "The folder %1 could not be made.").arg(folder));
    QString sql, reason;
    auto rows = CacheQueries::exportRows(library, listName, sql, reason);
    if (!rows)
        return Outcome::failure(QCoreApplication::translate("Commands", "Unable to complete text file export\n") + sql + QLatin1Char('\n') + reason);
    int count = 0;
    for (; !rows->atEnd(); rows->next()) {
        QString failed;
        if (!TemplateExport::writeTextFile(library, rows->current(), folder, templateText, coordFormat, &failed,
                                           extension))
            return Outcome::failure(QCoreApplication::translate("Commands", "error creating text file") + QLatin1Char('\n')
                                    + failed + QCoreApplication::translate("Commands", "\nThe export was stopped."));
        ++count;
    }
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
    if (r.cancelled)
        return {};
    const QString where = QCoreApplication::translate("Commands", "the %1 (%2)").arg(device.name, device.root);
    if (!r.ok)
        return Outcome::failure(QCoreApplication::translate("Commands", "The caches could not be written to %1:").arg(where)
                                + QLatin1Char('\n') + r.file + QLatin1Char('\n') + r.reason);
    QString what = cachesCounted(r.caches);
    if (r.companions > 0)
        what = QCoreApplication::translate("Commands", "%1 and %2")
                   .arg(what, counted(r.companions, QT_TRANSLATE_NOOP("Commands", "%1 waypoint"),
                                      QT_TRANSLATE_NOOP("Commands", "%1 waypoints")));
    // A GGZ send writes the waypoints of its caches as a GPX file beside it.
    QString files = r.file;
    if (!r.waypointsFile.isEmpty() && r.waypointsReason.isEmpty())
        files += QLatin1Char('\n') + r.waypointsFile;
    QString summary = QCoreApplication::translate("Commands", "%1 written to %2:").arg(what, where) + QLatin1Char('\n') + files;
    if (!r.waypointsReason.isEmpty())
        summary += QLatin1Char('\n')
                   + (r.waypointsFile.isEmpty()
                          ? QCoreApplication::translate("Commands", "The waypoints could not be written:")
                          : QCoreApplication::translate("Commands", "The waypoints could not be written to %1:")
                                .arg(r.waypointsFile))
                   + QLatin1Char('\n') + r.waypointsReason;
    return Outcome::doneWith(summary);
}

Outcome sendDrive(Library &library, const GpxWriter::Options &options, const QString &drive, const QDateTime &now)
{
    std::optional<GarminDrive::Device> device;
    if (!drive.isEmpty()) {
        device = GarminDrive::read(QFileInfo(drive).absoluteFilePath());
        if (!device)
            return Outcome::failure(
                QCoreApplication::translate("Commands", "%1 holds no Garmin drive (Garmin/GarminDevice.xml).").arg(drive)
                + QLatin1Char('\n') + QCoreApplication::translate("Commands", "Nothing was sent."));
    } else {
        const QList<GarminDrive::Device> found = GarminDrive::find();
        if (found.isEmpty())
            return Outcome::failure(noDrive());
        device = found.first();
    }
    return sentToDrive(*device, GarminDrive::send(library, *device, options, options.listName, now));
}

Outcome fieldNotes(Library &library, const QString &file, const QDateTime &now, const GarminDrive::Device *device)
{
    QString error;
    const std::optional<FieldNotes::Summary> s = device
                                                     ? GarminDrive::readFieldNotes(library, *device, file, now, &error)
                                                     : FieldNotes::readFile(library, file, now, &error);
    if (!s)
        return Outcome::failure(QCoreApplication::translate("Commands", "The field notes could not be read:") + QLatin1Char('\n') + file
                                + QLatin1Char('\n') + error);
    return Outcome::doneWith(FieldNotes::summaryText(*s));
}

Outcome markFound(Library &library, const QString &code)
{
    Outcome refused;
    if (!storedCache(library, code, refused))
        return refused;
    if (!CacheEdits::markFound(library, {code}))
        return {};
    return Outcome::doneWith(QCoreApplication::translate("Commands", "%1 is marked Found.").arg(code));
}

Outcome markNotFound(Library &library, const QString &code)
{
    Outcome refused;
    const std::optional<Cache> stored = storedCache(library, code, refused);
    if (!stored)
        return refused;
    std::vector<std::pair<QString, QVariant>> fields = {{Columns::sql(Columns::Id::Status), QStringLiteral("Not Found")}};
    if (stored->symbol == QLatin1String("Geocache Found"))
        fields.push_back({Columns::sql(Columns::Id::Symbol), QStringLiteral("Geocache")});
    EditHistory::Group edit(*EditHistory::of(&library), QCoreApplication::translate("Edits", "Edit Cache"));
    if (!CacheEdits::saveCache(library, *stored, fields))
        return {};
    return Outcome::doneWith(QCoreApplication::translate("Commands", "%1 is marked Not Found.").arg(code));
}

Outcome setNote(Library &library, const QString &code, const QString &note)
{
    Outcome refused;
    if (!storedCache(library, code, refused))
        return refused;
    if (!CacheEdits::setUserNote(library, code, note))
        return {};
    return Outcome::doneWith((note.isEmpty() ? QCoreApplication::translate("Commands", "The note of %1 is cleared.")
                                             : QCoreApplication::translate("Commands", "The note of %1 is saved."))
                                 .arg(code));
}

Outcome setCorrected(Library &library, const QString &code, double latitude, double longitude)
{
    Outcome refused;
    if (!storedCache(library, code, refused))
        return refused;
    if (!CacheEdits::setCorrectedCoordinates(library, code, latitude, longitude))
        return {};
    return Outcome::doneWith(QCoreApplication::translate("Commands", "%1 is corrected to %2.")
                                 .arg(code, ListColumns::coordinatesText(latitude, longitude)));
}

Outcome deleteCaches(Library &library, const QStringList &codes, const QString &listName)
{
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
    return copiedToLibrary(target.settings().name, LibraryCopy::copyCaches(source, target, codes));
}

Outcome copiedToLibrary(const QString &name, const LibraryCopy::Result &r)
{
    if (!r.ok)
        return Outcome::failure(QCoreApplication::translate("Commands", "The caches were not copied to %1.").arg(name)
                                + QLatin1Char('\n') + r.message);
    return Outcome::doneWith(QCoreApplication::translate("Commands", "%1 copied to %2: %3 new, %4 refreshed.")
                                 .arg(cachesCounted(r.added + r.refreshed), name, QString::number(r.added),
                                      QString::number(r.refreshed)));
}

Outcome undo(Library &library)
{
    EditHistory *history = EditHistory::of(&library);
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

Outcome checkChallenges(Library &library, const QString &listName, bool json, const QDateTime &now)
{
    std::optional<QStringList> among;
    if (!listName.isEmpty() && listName.compare(QLatin1String("All"), Qt::CaseInsensitive) != 0) {
        if (!holdsList(library, listName))
            return Outcome::failure(noList(listName));
        const QString statement = CacheQueries::listStatement(library, listName, QString());
        std::unique_ptr<SqlStatement> q =
            statement.isEmpty() ? nullptr : library.connection().prepare(QStringLiteral("select gcid from (") + statement + QLatin1Char(')'));
        if (!q || !q->isValid())
            return Outcome::failure(QCoreApplication::translate("Commands", "The list %1 could not be read.").arg(listName));
        among.emplace();
        while (q->next())
            *among << q->text(0);
    }
    const std::optional<Challenges::Finds> finds = Challenges::readFinds(library, now.date());
    if (!finds)
        return Outcome::failure(QCoreApplication::translate("Commands", "The finds could not be read."));
    const auto checked = ChallengeStore::checkAll(library, *finds, among ? &*among : nullptr,
                                                  now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (!checked)
        return Outcome::failure(QCoreApplication::translate("Commands", "The challenges could not be checked."));
    int counts[4] = {0, 0, 0, 0};
    for (const ChallengeStore::Checked &c : *checked)
        ++counts[int(c.result.verdict)];
    if (json) {
        QJsonArray list;
        for (const ChallengeStore::Checked &c : *checked) {
            QJsonArray evidence;
            for (const FindStats::Find &f : c.result.evidence)
                evidence.append(QJsonObject{{QStringLiteral("number"), f.number},
                                            {QStringLiteral("code"), f.code},
                                            {QStringLiteral("name"), f.name},
                                            {QStringLiteral("date"), f.date.toString(Qt::ISODate)}});
            list.append(QJsonObject{
                {QStringLiteral("code"), c.code},
                {QStringLiteral("name"), c.name},
                {QStringLiteral("family"), Challenges::familyKey(c.rule.family)},
                {QStringLiteral("parameters"),
                 QJsonDocument::fromJson(Challenges::parametersText(c.rule).toUtf8()).object()},
                {QStringLiteral("rule"), Challenges::describe(c.rule)},
                {QStringLiteral("verdict"), Challenges::verdictKey(c.result.verdict)},
                {QStringLiteral("have"), c.result.have},
                {QStringLiteral("need"), c.result.need},
                {QStringLiteral("missing"), QJsonArray::fromStringList(c.result.missing)},
                {QStringLiteral("missingText"), c.result.missingText},
                {QStringLiteral("evidence"), evidence}});
        }
        return Outcome::doneWith(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Indented)).trimmed());
    }
    QStringList lines;
    for (const ChallengeStore::Checked &c : *checked)
        lines << QStringList{c.code, c.name, Challenges::verdictKey(c.result.verdict),
                             c.result.missingText.isEmpty() ? QStringLiteral("-") : c.result.missingText,
                             QString::number(c.result.evidence.size())}
                     .join(QLatin1Char('\t'));
    lines << QStringLiteral("%1 challenges checked: %2 qualify, %3 close, %4 not")
                 .arg(checked->size())
                 .arg(counts[int(Challenges::Verdict::Qualifies)])
                 .arg(counts[int(Challenges::Verdict::Close)])
                 .arg(counts[int(Challenges::Verdict::Not)]);
    return Outcome::doneWith(lines.join(QLatin1Char('\n')));
}

Outcome solve(Library &library, const QString &code, const QStringList &variables,
              const std::optional<QString> &coordinates, bool json)
{
    SqlDatabase &db = library.connection();
    QString error;
    auto rules = CandidateJudge::rulesFor(db, code, &error);
    if (!rules)
        return Outcome::failure(db.error() ? error : noCache(code));
    auto sheet = SolverStore::load(db, code, &error);
    if (!sheet)
        return Outcome::failure(error);
    // The area kept with the sheet judges as it does in the window (a circle that cannot be read is left out there too).
    CandidateJudge::useArea(*rules, sheet->area, library.settings().coordFormat);
    for (const QString &v : variables) {
        const qsizetype eq = v.indexOf(QLatin1Char('='));
        sheet->set(v.left(eq).trimmed(), v.mid(eq + 1));
    }
    if (coordinates)
        sheet->coordinates = *coordinates;
    const Solver solver(*sheet);
    SolverError problem;
    const std::vector<Solver::Result> candidates = solver.candidates(&problem);
    std::vector<GeoShapes::Point> places;
    for (const Solver::Result &c : candidates)
        if (c.ok)
            places.push_back({c.latitude, c.longitude});
    const std::vector<CandidateJudge::Verdict> verdicts = CandidateJudge::judge(db, *rules, places, &error);
    if (verdicts.size() != places.size())
        return Outcome::failure(error);

    static const char *const kinds[] = {"number", "word", "formula", "range"};
    const QList<Solver::Variable> sheetVariables = solver.variables();
    const QStringList ranges = solver.rangeNames();
    const auto reasonsOf = [](const Solver::Result &c, const CandidateJudge::Verdict *v) {
        QStringList reasons;
        if (!c.ok)
            reasons << c.error.message;
        if (v)
            reasons << v->reasons;
        for (const QString &f : c.failed)
            reasons << QStringLiteral("the condition %1 is not met").arg(f);
        return reasons;
    };
    const auto number = [](double v) { return QString::number(v, 'f', 6); };
    QStringList lines;
    if (json) {
        QJsonObject top;
        top.insert(QStringLiteral("code"), code);
        QJsonArray vars;
        for (const Solver::Variable &v : sheetVariables)
            vars.append(QJsonObject{{QStringLiteral("name"), v.name},
                                    {QStringLiteral("kind"), QLatin1String(kinds[int(v.kind)])},
                                    {QStringLiteral("value"), v.value},
                                    {QStringLiteral("error"), v.error.message}});
        top.insert(QStringLiteral("variables"), vars);
        top.insert(QStringLiteral("coordinates"), sheet->coordinates);
        top.insert(QStringLiteral("error"), problem.message);
        QJsonArray list;
        std::size_t at = 0;
        for (const Solver::Result &c : candidates) {
            const CandidateJudge::Verdict *v = c.ok ? &verdicts[at++] : nullptr;
            const QStringList reasons = reasonsOf(c, v);
            QJsonObject values;
            for (int k = 0; k < ranges.size(); ++k)
                values.insert(ranges[k], c.values[std::size_t(k)]);
            QJsonObject item{{QStringLiteral("values"), values}, {QStringLiteral("text"), c.text},
                             {QStringLiteral("plausible"), reasons.isEmpty()},
                             {QStringLiteral("reasons"), QJsonArray::fromStringList(reasons)}};
            item.insert(QStringLiteral("latitude"), c.ok ? QJsonValue(c.latitude) : QJsonValue());
            item.insert(QStringLiteral("longitude"), c.ok ? QJsonValue(c.longitude) : QJsonValue());
            list.append(item);
        }
        top.insert(QStringLiteral("candidates"), list);
        lines << QString::fromUtf8(QJsonDocument(top).toJson(QJsonDocument::Indented)).trimmed();
    } else {
        lines << code;
        for (const Solver::Variable &v : sheetVariables) {
            QString line = QStringLiteral("  %1 = %2").arg(
                v.name, v.error.message.isEmpty() ? v.value : QStringLiteral("(%1)").arg(v.error.message));
            if (v.kind == Solver::Kind::Range)
                line += QStringLiteral("  (a range of %1 values)").arg(v.rangeSize);
            lines << line;
        }
        lines << QStringLiteral("Coordinates: ") + sheet->coordinates;
        int plausible = 0;
        std::size_t at = 0;
        for (const Solver::Result &c : candidates) {
            const CandidateJudge::Verdict *v = c.ok ? &verdicts[at++] : nullptr;
            const QStringList reasons = reasonsOf(c, v);
            plausible += reasons.isEmpty();
            QStringList fields;
            for (int k = 0; k < ranges.size(); ++k)
                fields << ranges[k] + QLatin1Char('=') + c.values[std::size_t(k)];
            fields << (c.ok ? number(c.latitude) : QStringLiteral("-")) << (c.ok ? number(c.longitude) : QStringLiteral("-"))
                   << (reasons.isEmpty() ? QStringLiteral("plausible")
                                         : QStringLiteral("not plausible: ") + reasons.join(QStringLiteral("; ")));
            lines << fields.join(QLatin1Char('\t'));
        }
        if (!candidates.empty())
            lines << (candidates.size() == 1 ? QStringLiteral("1 candidate")
                                             : QStringLiteral("%1 candidates").arg(candidates.size()))
                         + QStringLiteral(", %1 plausible").arg(plausible);
    }
    Outcome out;
    out.done = problem.message.isEmpty();
    out.summary = lines.join(QLatin1Char('\n'));
    if (!out.done)
        out.messages << problem.message;
    return out;
}

Outcome resetOwnerStatus(Library &library, const QString &owner)
{
    if (!CacheEdits::resetOwnerStatus(library, owner))
        return {};
    return Outcome::doneWith(QCoreApplication::translate("Commands", "The caches of %1 are marked as the owner's.").arg(owner));
}

Outcome resetFoundSymbols(Library &library)
{
    CacheEdits::resetFoundSymbols(library);
    return Outcome::doneWith(QCoreApplication::translate("Commands", "The found caches have the found symbol."));
}

} // namespace Commands
