#include "core/exchange/Exchange.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <mutex>
#include <sqlite3.h>

#include <sys/stat.h>

#include "core/database/LayerSchema.h"
#include "core/edits/CacheEdits.h"
#include "core/edits/EditHistory.h"
#include "core/exchange/LayerFile.h"
#include "core/exchange/LayerMerge.h"
#include "core/exchange/LayerRecord.h"
#include "core/exchange/LayerStore.h"
#include "core/Library.h"
#include "core/platform/SqlDatabase.h"

namespace Exchange {

namespace {

using LayerFile::Versions;

// A machine whose file has not been written for this long no longer holds back what the others leave out.
constexpr qint64 kForgottenAfterDays = 60;
// The ids of the files this library wrote last, so that a file of its id written by another is known.
constexpr int kNoncesKept = 20;

// A file of the folder that names a machine.
struct Found {
    QString path, name;
    LayerFile::Name is;
};

std::vector<Found> folderFiles(const QString &folder)
{
    std::vector<Found> out;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                             QDir::Name)) {
        const LayerFile::Name is = LayerFile::nameOf(name);
        if (is.kind != LayerFile::Name::None)
            out.push_back({dir.filePath(name), name, is});
    }
    return out;
}

Versions versionsOf(const QString &json)
{
    Versions out;
    const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
    for (auto it = o.begin(); it != o.end(); ++it)
        out[it.key()] = qint64(it.value().toDouble());
    return out;
}

QString jsonOf(const Versions &v)
{
    QJsonObject o;
    for (const auto &[machine, seq] : v)
        o.insert(machine, double(seq));
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Another machine as this library last heard of it.
struct Machine {
    QString label, seenAt, file;
    Versions holds;
    bool versioned = false;   // its file said what it holds
};

std::map<QString, Machine> machines(SqlDatabase &db)
{
    std::map<QString, Machine> out;
    auto q = db.prepare(QStringLiteral("select id,ifnull(label,''),holds,ifnull(seen_at,''),ifnull(file,'') from "
                                       "layermachines where ifnull(retired,0)=0"));
    while (q && q->isValid() && q->next()) {
        Machine m;
        m.label = q->text(1);
        m.versioned = !q->isNull(2);
        m.holds = versionsOf(q->text(2));
        m.seenAt = q->text(3);
        m.file = q->text(4);
        out[q->text(0)] = m;
    }
    return out;
}

int count(SqlDatabase &db, const QString &sql)
{
    auto q = db.prepare(sql);
    return q && q->isValid() && q->next() ? int(q->integer(0)) : 0;
}

bool commitAll(SqlDatabase &db, const LayerFields::Statements &statements, QString *error)
{
    for (const auto &[sql, values] : statements) {
        auto q = db.prepare(sql);
        for (int i = 0; q && q->isValid() && i < values.size(); ++i)
            q->bind(i + 1, values[i]);
        if (!q || !q->isValid() || !q->exec()) {
            if (error)
                *error = db.errorMessage();
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

bool begin(Library &library, const Options &o, Result &r)
{
    QString why = refusal(o);
    if (why.isEmpty())
        why = refusal(library, o);
    if (!why.isEmpty()) {
        r.problems << why;
        return false;
    }
    if (library.isReadOnly()) {
        r.problems << QCoreApplication::translate("Exchange", "The library is open for reading only: nothing is exchanged.");
        return false;
    }
    QString error;
    if (!LayerRecord::of(library)->catchUp(&error)) {
        r.problems << QCoreApplication::translate("Exchange", "The library's changes could not be recorded: %1").arg(error);
        return false;
    }
    return true;
}

// Whether a file of this machine's id in the folder was written by another
// library (this one restored from a backup, or a copy of it elsewhere): then
// this library takes an id of its own, and holds of the old id what it made.
void checkIdentity(Library &library, const std::vector<Found> &files, const Options &o, Result &r)
{
    SqlDatabase &db = library.connection();
    const QString id = LayerStore::machineId(db);
    const QStringList nonces = LayerStore::meta(db, QStringLiteral("nonces")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const qint64 made = LayerStore::meta(db, QStringLiteral("seq")).toLongLong();
    bool copy = false;
    for (const Found &f : files) {
        if (f.is.kind == LayerFile::Name::Temporary)
            continue;
        const LayerFile::Trailer t = LayerFile::trailerOf(f.path);
        if (!t.present)
            continue;
        // A file of this id this library did not write, or a machine that
        // holds more of this id's changes than this library made.
        const auto held = t.holds.find(id);
        if ((f.is.machine == id && !nonces.contains(t.nonce)) || (held != t.holds.end() && held->second > made))
            copy = true;
    }
    if (!copy)
        return;
    // Of the old id it holds nothing for sure: what it made since the copy
    // was taken may bear the places the other library gave other changes.
    // The others send what they hold of it; what this library holds goes
    // out again under its new id.
    const QString fresh = LayerSchema::randomId();
    QString error;
    if (!commitAll(db, {LayerStore::setMeta(QStringLiteral("id"), fresh), LayerStore::setMeta(QStringLiteral("nonces"), QString())},
                   &error)) {
        r.problems << QCoreApplication::translate("Exchange", "The library's changes could not be recorded: %1").arg(error);
        return;
    }
    r.becameCopy = true;
    r.problems << QCoreApplication::translate("Exchange", "This library is a copy of another (put back from a backup, or copied from another machine): "
                     "its machine's file was written by another library. From now on it is a machine of its own "
                     "(%1), and it asks the others for what it lacks.")
                      .arg(o.machine + QLatin1Char('.') + fresh);
}

// A machine as the user is told of it: its name, and the start of its id
// when another machine of the folder has that name too (in any case).
QString shownName(const std::vector<Found> &files, const LayerFile::Name &is, const QString &own)
{
    if (is.label.compare(own, Qt::CaseInsensitive) == 0)
        return QStringLiteral("%1 (%2)").arg(is.label, is.machine.left(6));
    for (const Found &f : files)
        if (f.is.machine != is.machine && f.is.label.compare(is.label, Qt::CaseInsensitive) == 0)
            return QStringLiteral("%1 (%2)").arg(is.label, is.machine.left(6));
    return is.label;
}

// What this library holds of each other machine: every record up to the seq.
Versions holdsOf(SqlDatabase &db) { return versionsOf(LayerStore::meta(db, QStringLiteral("holds"))); }

} // namespace

QString refusal(const Options &o)
{
    if (o.folder.isEmpty())
        return QCoreApplication::translate("Exchange", "No exchange folder is set.");
    if (!QFileInfo(o.folder).isDir())
        return QCoreApplication::translate("Exchange", "The exchange folder %1 is not there.").arg(o.folder);
    if (!LayerFile::isMachineName(o.machine))
        return LayerFile::machineNameRefused(o.machine);
    return QString();
}

QString refusal(const Library &library, const Options &o)
{
    const QString folder = QFileInfo(o.folder).canonicalFilePath();
    const QString file = QFileInfo(QFileInfo(library.path()).absolutePath()).canonicalFilePath();
    if (!folder.isEmpty() && !file.isEmpty() && (file == folder || file.startsWith(folder + QLatin1Char('/'))))
        return QCoreApplication::translate("Exchange", "The library %1 is inside the exchange folder %2: a sync tool would carry it half-written and its "
                  "log apart. Nothing is exchanged; keep the library outside the folder.")
            .arg(library.path(), o.folder);
    return QString();
}

QString machineId(Library &library) { return LayerStore::machineId(library.connection()); }

struct Merge::Work {
    Library *library = nullptr;
    Options o;
    Result r;
    bool begun = false, carried = false, stopped = false;
    std::vector<Found> files;
    QString id;
    Versions before;
    std::map<QString, Machine> known;
    QDateTime now;
    Edits::Edit edit;        // the step of Undo carried out (its name and kind)
    Edits::Result applied;   // and what it did
    QString file;            // the library's file
    std::mutex mutex;
    sqlite3 *alone = nullptr;   // the connection of its own, while it is open

    // Says how far it is; false once it is to stop.
    int said = 0;
    bool goOn(const Progress &progress, int percent)
    {
        said = std::max(said, std::clamp(percent, 0, 100));
        if (!stopped && progress && !progress(said))
            stopped = true;
        return !stopped;
    }
    void carryOut(SqlDatabase &db, const Progress &progress);
};

Merge::Merge(Library &library, const Options &o) : m(std::make_unique<Work>())
{
    m->library = &library;
    m->o = o;
    if (!begin(library, o, m->r))
        return;
    SqlDatabase &db = library.connection();
    m->files = folderFiles(o.folder);
    checkIdentity(library, m->files, o, m->r);
    m->id = LayerStore::machineId(db);
    m->before = holdsOf(db);
    m->known = machines(db);
    m->now = library.now();
    m->file = db.databaseFile();
    // What is pending on the library's connection is saved: the merge may write on another one.
    if (db.inTransaction() && !db.commit()) {
        m->r.problems << QCoreApplication::translate("Exchange", "The library's changes could not be recorded: %1").arg(db.errorMessage());
        return;
    }
    m->begun = true;
}

Merge::~Merge() = default;

bool Merge::begun() const { return m->begun; }
bool Merge::stopped() const { return m->stopped; }

void Merge::carryOut(SqlDatabase &db, const Progress &progress)
{
    if (!m->begun || m->carried)
        return;
    m->carried = true;
    m->carryOut(db, progress);
}

void Merge::carryOutAlone(const Progress &progress)
{
    if (!m->begun || m->carried)
        return;
    SqlDatabase db;
    db.setDatabaseFile(m->file);
    if (!db.connect()) {
        m->carried = true;
        m->r.problems << QCoreApplication::translate("Exchange", "Nothing was merged: %1").arg(db.errorMessage());
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m->mutex);
        m->alone = db.handle();
    }
    carryOut(db, progress);
    {
        std::lock_guard<std::mutex> lock(m->mutex);
        m->alone = nullptr;
    }
    db.close();
}

void Merge::interrupt()
{
    std::lock_guard<std::mutex> lock(m->mutex);
    if (m->alone)
        sqlite3_interrupt(m->alone);
}

void Merge::Work::carryOut(SqlDatabase &db, const Progress &progress)
{
    // Of a hundred: the files read, the plan made, the stamps kept, the values written.
    constexpr int kRead = 30, kPlanned = 40, kStamped = 55;
    std::vector<LayerFile::Record> all;
    std::vector<LayerFile::Trailer> whole;   // the files whose last line says what they hold
    LayerFields::Statements marks;
    QSet<QString> read;
    std::size_t index = 0;
    for (const Found &f : files) {
        const int reading = int(kRead * index++ / std::max<std::size_t>(1, files.size()));
        if (!goOn(progress, reading))
            return;
        if (f.is.machine == id)
            continue;
        if (f.is.kind == LayerFile::Name::Temporary) {
            r.unfinished << f.name;
            r.problems << QCoreApplication::translate("Exchange", "%1 is skipped: a sync tool or a writer has not finished it.").arg(f.name);
            continue;
        }
        // The records come a piece of the file at a time; those this library holds already are left at once.
        qint64 seen = 0;
        LayerFile::Read file = LayerFile::read(f.path, o.maxFileBytes, [&](LayerFile::Record &&rec) {
            if (++seen % 8192 == 0 && !goOn(progress, reading))
                return false;
            auto held = before.find(rec.machine);
            if (rec.seq > 0 && held != before.end() && rec.seq <= held->second)
                return true;
            all.push_back(std::move(rec));
            return true;
        });
        if (stopped)
            return;
        r.problems << file.problems;
        if (file.refused)
            continue;
        if (f.is.kind == LayerFile::Name::ConflictCopy)
            r.conflictCopies << f.name;
        if (!read.contains(f.is.machine))
            r.machines << shownName(files, f.is, o.machine);
        read.insert(f.is.machine);
        const auto knownAs = known.find(f.is.machine);
        const bool same = knownAs != known.end() && knownAs->second.label == f.is.label && knownAs->second.file == f.name
                          && (file.whole ? knownAs->second.versioned && knownAs->second.holds == file.trailer.holds
                                               && knownAs->second.seenAt == file.trailer.writtenAt
                                         : !knownAs->second.versioned
                                               && knownAs->second.seenAt == LayerStore::timeText(QFileInfo(f.path).lastModified()));
        if (file.whole) {
            whole.push_back(file.trailer);
            if (f.is.kind == LayerFile::Name::Layer && !same)
                marks.push_back({QStringLiteral("insert or replace into layermachines (id,label,holds,seen_at,file,"
                                                "retired) values (?1,?2,?3,?4,?5,0)"),
                                 {f.is.machine, f.is.label, jsonOf(file.trailer.holds), file.trailer.writtenAt, f.name}});
        } else if (f.is.kind == LayerFile::Name::Layer && !file.trailer.present && !same) {
            // An earlier version's file: it says nothing of what its machine holds.
            marks.push_back({QStringLiteral("insert or replace into layermachines (id,label,holds,seen_at,file,"
                                            "retired) values (?1,?2,null,?3,?4,0)"),
                             {f.is.machine, f.is.label, LayerStore::timeText(QFileInfo(f.path).lastModified()), f.name}});
        }
    }
    r.machines.removeDuplicates();
    if (!goOn(progress, kRead))
        return;
    LayerMerge::Plan plan;
    QString error;
    if (!LayerMerge::plan(db, std::move(all), id, now, plan, &error)) {
        r.problems << QCoreApplication::translate("Exchange", "The library could not be read: %1").arg(error);
        return;
    }
    if (!goOn(progress, kPlanned))
        return;
    // What this library holds now: of each machine, what a whole file
    // carried from no later than what this library held already.
    Versions holds = before;
    for (bool more = true; more;) {
        more = false;
        for (const LayerFile::Trailer &t : whole)
            for (const auto &[machine, seq] : t.holds) {
                auto since = t.since.find(machine);
                qint64 &mine = holds[machine];
                if (machine != id && seq > mine && mine >= (since == t.since.end() ? 0 : since->second)) {
                    mine = seq;
                    more = true;
                }
            }
    }
    for (auto it = holds.begin(); it != holds.end();)
        it = it->second <= 0 ? holds.erase(it) : std::next(it);
    r.cameIn = plan.cameIn;
    r.conflicts = plan.conflicts;
    for (const auto &[machine, n] : plan.ahead) {
        const auto m = std::find_if(files.begin(), files.end(), [&](const Found &f) { return f.is.machine == machine; });
        r.ahead[m != files.end() ? shownName(files, m->is, o.machine) : machine] += n;
    }
    for (const auto &[machine, n] : r.ahead)
        r.problems << QCoreApplication::translate("Exchange", "%1 changes of %2 are dated more than a day ahead of this machine's clock: one of the clocks "
                         "is wrong. They do not win by that date: a change made after them wins, and a correction "
                         "waits among the conflicts.")
                          .arg(n)
                          .arg(machine);
    // The records that change no value of the library are kept first, outside
    // the step of Undo: they are the same whether the merge is undone or not.
    if (!plan.stampsOnly.empty()) {
        const std::size_t total = plan.stampsOnly.size();
        std::size_t done = 0;
        for (const auto &[sql, values] : plan.stampsOnly) {
            if (!goOn(progress, kPlanned + int(qint64(kStamped - kPlanned) * qint64(done++) / qint64(total)))) {
                db.rollback();
                return;
            }
            auto q = db.prepare(sql);
            for (int i = 0; q && q->isValid() && i < values.size(); ++i)
                q->bind(i + 1, values[i]);
            if (!q || !q->isValid() || !q->exec()) {
                r.problems << QCoreApplication::translate("Exchange", "Nothing was merged: %1").arg(db.errorMessage());
                db.rollback();
                return;
            }
        }
        if (!db.commit()) {
            r.problems << QCoreApplication::translate("Exchange", "Nothing was merged: %1").arg(db.errorMessage());
            db.rollback();
            return;
        }
    }
    plan.stampsOnly.clear();
    plan.stampsOnly.shrink_to_fit();
    plan.statements.insert(plan.statements.end(), marks.begin(), marks.end());
    if (holds != before)
        plan.statements.push_back(LayerStore::setMeta(QStringLiteral("holds"), jsonOf(holds)));
    if (!plan.statements.empty() || !plan.writes.empty()) {
        edit.kind = Edits::Kind::Statements;
        edit.name = QCoreApplication::translate("Exchange", "Exchange");
        // Carried out a step at a time, so that it says how far it is and a
        // stop between two steps rolls back what it wrote; each write goes
        // once written, so the plan is not held beside the rows its undo notes.
        Edits::Edit writes = edit;
        // The plan's writes become edits one at a time, as they are carried out; each goes once made.
        auto planned = std::make_shared<std::vector<LayerMerge::Write>>(std::move(plan.writes));
        writes.moreSteps = planned->size();
        writes.makeSteps = [planned](std::size_t unit, std::vector<Edits::Edit> &steps) {
            LayerMerge::steps((*planned)[unit], steps);
            (*planned)[unit] = LayerMerge::Write();
        };
        writes.statements = std::move(plan.statements);
        Edits::Application run(db, std::move(writes));
        while (run.step())
            if (!goOn(progress, kStamped + (100 - kStamped) * run.percent() / 100))
                run.cancel();
        applied = run.takeResult();
        if (applied.cancelled) {
            stopped = true;
            return;
        }
        if (!applied.ok) {
            r.problems << QCoreApplication::translate("Exchange", "Nothing was merged: %1").arg(applied.reason);
            return;
        }
    }
    r.waiting = count(db, QStringLiteral("select count(*) from layerconflicts"));
    r.waitingForCaches = count(db, QStringLiteral("select count(*) from layerstate where pending=1"));
    r.unsentSince = LayerStore::meta(db, QStringLiteral("unsent"));
    if (!r.unsentSince.isEmpty())
        r.problems.prepend(QCoreApplication::translate("Exchange", "This machine's file could not be written at %1: the other machines miss its edits since "
                         "then, until it is written.")
                          .arg(r.unsentSince));
    r.done = true;
}

Result Merge::end()
{
    Work &w = *m;
    if (w.applied.ok) {
        const bool lists = w.applied.listsChanged;
        EditHistory::of(w.library)->carriedOut(w.edit, std::move(w.applied));
        if (lists)
            emit w.library->listsChanged();
    }
    w.applied = Edits::Result();
    w.edit = Edits::Edit();
    Result out = std::move(w.r);
    w.r = Result();
    return out;
}

Result merge(Library &library, const Options &o)
{
    Merge m(library, o);
    if (m.begun())
        m.carryOut(library.connection());
    return m.end();
}

Result write(Library &library, const Options &o)
{
    Result r;
    if (!begin(library, o, r))
        return r;
    SqlDatabase &db = library.connection();
    const std::vector<Found> files = folderFiles(o.folder);
    checkIdentity(library, files, o, r);
    const QString id = LayerStore::machineId(db);
    const QDateTime now = library.now();
    const QString nowText = LayerStore::timeText(now);
    // The machines that may still lack something: those whose file is in the
    // folder, and those heard of lately.
    QSet<QString> present;
    for (const Found &f : files)
        if (f.is.kind == LayerFile::Name::Layer)
            present.insert(f.is.machine);
    bool needsAll = false;   // a machine said nothing of what it holds: every record goes
    std::vector<Versions> needs;
    for (const auto &[machine, m] : machines(db)) {
        if (machine == id)
            continue;
        // One whose last file is older than that has gone (a library put back
        // from a backup left its old id's file behind): when it comes back,
        // its new file says what it lacks, and that goes then.
        const qint64 written = LayerStore::millisOf(m.seenAt);
        if (written < now.addDays(-kForgottenAfterDays).toMSecsSinceEpoch())
            continue;
        if (!m.versioned)
            needsAll = true;
        needs.push_back(m.holds);
    }
    for (const QString &machine : present)
        if (!machines(db).count(machine) && machine != id)
            needsAll = true;   // a file not merged yet
    const qint64 seq = LayerStore::meta(db, QStringLiteral("seq")).toLongLong();
    Versions holds = holdsOf(db);
    holds[id] = seq;
    // From where on each machine's records go: after what every machine that may lack them holds.
    const auto cutOf = [&](const QString &machine) -> qint64 {
        if (needs.empty())
            return 0;
        qint64 cut = std::numeric_limits<qint64>::max();
        for (const Versions &v : needs) {
            auto it = v.find(machine);
            cut = std::min(cut, it == v.end() ? 0 : it->second);
        }
        return cut;
    };
    LayerFile::Trailer trailer;
    trailer.present = true;
    trailer.machine = id;
    trailer.label = o.machine;
    trailer.nonce = LayerSchema::randomId();
    trailer.writtenAt = nowText;
    trailer.holds = holds;
    // The file's id is kept before it is written: a file of this id that this
    // library did not write is then always another's.
    QStringList nonces = LayerStore::meta(db, QStringLiteral("nonces")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    nonces.prepend(trailer.nonce);
    QString error;
    if (!commitAll(db, {LayerStore::setMeta(QStringLiteral("nonces"), nonces.mid(0, kNoncesKept).join(QLatin1Char(' ')))},
                   &error)) {
        r.problems << QCoreApplication::translate("Exchange", "The library's changes could not be recorded: %1").arg(error);
        return r;
    }
    // The records are read as they are written, so that none is held.
    Versions since;
    qint64 records = 0;
    bool unread = false;
    auto q = db.prepare(QStringLiteral("select code,field,value,changed_at,machine,op,ifnull(seq,0),ifnull(clock,0),"
                                       "ifnull(over,'') from layerstate order by machine,seq,code,field"));
    const auto next = [&](LayerFile::Record &rec) {
        while (q && q->isValid() && q->next()) {
            const QString machine = q->text(4).isEmpty() ? id : q->text(4);
            const qint64 recSeq = q->integer(6);
            if (!since.count(machine))
                since[machine] = cutOf(machine);
            if (recSeq > 0 ? recSeq <= since[machine] : !needsAll)
                continue;
            rec = LayerFile::Record{q->text(0), q->text(1), q->text(2), !q->isNull(2), q->text(3), machine, q->text(5),
                                    recSeq, q->integer(7), QString()};
            if (rec.clock <= 0)
                rec.clock = LayerStore::millisOf(rec.changedAt);
            QStringList over = q->text(8).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (QString &one : over)
                if (one.startsWith(QLatin1Char(':')))
                    one.prepend(id);
            rec.over = over.join(QLatin1Char(' '));
            ++records;
            return true;
        }
        return false;
    };
    const auto last = [&](LayerFile::Trailer &t) {
        for (auto it = since.begin(); it != since.end();)
            it = it->second <= 0 ? since.erase(it) : std::next(it);
        trailer.since = since;
        trailer.records = t.records;
        t = trailer;
    };
    const auto failed = [&] {
        unread = !q || !q->isValid() || db.error();
        return unread;
    };
    const QString path = LayerFile::fileOf(o.folder, o.machine, id);
    QString reason;
    if (!LayerFile::write(path, next, last, failed, &reason)) {
        if (unread) {
            r.problems << QCoreApplication::translate("Exchange", "The library could not be read: %1").arg(db.errorMessage());
            return r;
        }
        r.writeFailed = true;
        r.problems << QCoreApplication::translate("Exchange", "%1 could not be written: %2. The other machines miss this machine's edits until it is.")
                          .arg(path, reason);
        r.unsentSince = LayerStore::meta(db, QStringLiteral("unsent"));
        if (r.unsentSince.isEmpty()) {
            r.unsentSince = nowText;
            commitAll(db, {LayerStore::setMeta(QStringLiteral("unsent"), nowText)}, nullptr);
        }
        return r;
    }
    q.reset();
    r.written = path;
    // This machine's earlier files under another name go.
    for (const Found &f : files) {
        struct stat st;
        if (f.is.machine == id && f.is.kind == LayerFile::Name::Layer && f.path != path
            && ::lstat(QFile::encodeName(f.path).constData(), &st) == 0 && S_ISREG(st.st_mode))
            QFile::remove(f.path);
    }
    // The texts written are the texts last exchanged.
    LayerFields::Statements after{{QStringLiteral("update layerstate set base=value where machine='' and seq>?1 and "
                                                  "field='note' and base is not value"),
                                   {since.count(id) ? since[id] : 0}},
                                  {QStringLiteral("delete from layermeta where key='unsent'"), {}}};
    commitAll(db, after, nullptr);
    r.recordsWritten = int(records);
    r.waiting = count(db, QStringLiteral("select count(*) from layerconflicts"));
    r.waitingForCaches = count(db, QStringLiteral("select count(*) from layerstate where pending=1"));
    r.done = true;
    return r;
}

Result exchange(Library &library, const Options &o) { return writeAfter(library, o, merge(library, o)); }

Result writeAfter(Library &library, const Options &o, Result merged)
{
    if (!merged.done)
        return merged;
    Result written = write(library, o);
    merged.done = written.done;
    merged.written = written.written;
    merged.recordsWritten = written.recordsWritten;
    merged.writeFailed = written.writeFailed;
    merged.becameCopy = merged.becameCopy || written.becameCopy;
    if (written.writeFailed)
        merged.unsentSince = written.unsentSince;
    else if (written.done)
        merged.unsentSince.clear();
    for (const QString &p : written.problems)
        if (!merged.problems.contains(p))
            merged.problems << p;
    if (written.done)
        merged.problems.removeIf([](const QString &p) { return p.contains(QLatin1String("could not be written at")); });
    return merged;
}

std::vector<Conflict> conflicts(Library &library)
{
    std::vector<Conflict> out;
    auto q = library.connection().prepare(QStringLiteral(
        "select c.code,c.field,c.mine,c.theirs,c.mine_at,c.theirs_at,ifnull(m.label,c.machine),ifnull(c.mine_id,''),"
        "ifnull(c.theirs_id,''),ifnull(w.name,'') from layerconflicts c left join layermachines m on m.id=c.machine "
        "left join waypoints w on w.gcid=c.code order by c.code,c.theirs_at"));
    while (q && q->isValid() && q->next()) {
        Conflict c{q->text(0), q->text(1), q->text(2), q->text(3), q->text(4), q->text(5), q->text(6), q->text(7), q->text(8),
                   q->text(9)};
        if (q->isNull(2))
            c.mine = QString();
        if (q->isNull(3))
            c.theirs = QString();
        out.push_back(c);
    }
    return out;
}

bool settle(Library &library, const Conflict &c, bool keepMine, QString *error)
{
    const QString value = keepMine ? c.mine : c.theirs;
    const QStringList at = value.split(QLatin1Char(','));
    EditHistory::Group step(*EditHistory::of(&library), QCoreApplication::translate("Exchange", "Settle Conflict"));
    if (at.size() == 2)
        CacheEdits::setCorrectedCoordinates(library, c.code, at[0].toDouble(), at[1].toDouble());
    else
        CacheEdits::resetToPosted(library, c.code);
    // The settlement is a record of its own, made over both: no machine raises the conflict again.
    SqlDatabase &db = library.connection();
    const QString over = (c.mineId + QLatin1Char(' ') + c.theirsId).trimmed();
    LayerFields::Statements stamp;
    if (!LayerStore::stampField(db, c.code, c.field, value.isNull() ? nullptr : &value, over, library.now(), stamp,
                                error))
        return false;
    Edits::Edit e;
    e.kind = Edits::Kind::Statements;
    e.statements = std::move(stamp);
    e.statements.push_back({QStringLiteral("delete from layerconflicts where code=?1 and field=?2"), {c.code, c.field}});
    const Edits::Result r = EditHistory::of(&library)->apply(e);
    if (!r.ok && error)
        *error = r.reason;
    return r.ok;
}

} // namespace Exchange
