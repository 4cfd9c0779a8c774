#include "core/exchange/LayerStore.h"

#include <QSet>

#include "core/edits/Edits.h"
#include "core/exchange/LayerFields.h"
#include "core/platform/SqlDatabase.h"

namespace LayerStore {

namespace {

// How many stamps a stamp names as those it was made over.
constexpr int kAncestors = 8;

const QString kColumns = QStringLiteral("code,field,value,changed_at,machine,op,base,seq,clock,over,pending");

// The id of a stamp that a later one names as the one it replaced.
QString idOf(const Stamp &s)
{
    return s.seq > 0 ? s.machine + QLatin1Char(':') + QString::number(s.seq) : QString();
}

bool failed(SqlDatabase &db, QString *error)
{
    if (error)
        *error = db.errorMessage();
    db.rollback();
    return false;
}

bool run(SqlDatabase &db, const LayerFields::Statements &writes, QString *error)
{
    for (const auto &[sql, values] : writes) {
        auto q = db.prepare(sql);
        for (int i = 0; q && q->isValid() && i < values.size(); ++i)
            q->bind(i + 1, values[i]);
        if (!q || !q->isValid() || !q->exec())
            return failed(db, error);
    }
    return true;
}

// This machine's sequence and logical clock as kept.
struct Counters {
    qint64 seq = 0, clock = 0;
    Counters(SqlDatabase &db)
        : seq(meta(db, QStringLiteral("seq")).toLongLong()), clock(meta(db, QStringLiteral("clock")).toLongLong())
    {
    }
    // The next stamp of this machine at `now`.
    void next(Stamp &s, const QDateTime &now)
    {
        // The stamp it replaces and those that one replaced: a machine that
        // holds any of them knows this one was made after it.
        QStringList over = s.seq > 0 ? QStringList{idOf(s)} : QStringList();
        for (const QString &earlier : s.over.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (over.size() < kAncestors && !over.contains(earlier))
                over << earlier;
        s.over = over.join(QLatin1Char(' '));
        s.seq = ++seq;
        clock = std::max(clock + 1, now.toMSecsSinceEpoch());
        s.clock = clock;
        s.at = timeText(now);
        s.machine = QString(QLatin1String(""));
        s.pending = false;
    }
    void keep(LayerFields::Statements &out) const
    {
        out.push_back(setMeta(QStringLiteral("seq"), QString::number(seq)));
        out.push_back(setMeta(QStringLiteral("clock"), QString::number(clock)));
    }
};

// The waiting records of caches the library now holds, applied: the
// library's value becomes the record's (a find only when it is newer).
void applyWaiting(const QSet<QString> &caches, Stamps &stamps, LayerFields::State &current,
                  std::vector<Edits::Edit> &arrived, LayerFields::Statements &writes)
{
    for (auto &[key, s] : stamps) {
        if (!s.pending || !caches.contains(key.first))
            continue;
        QString id;
        const LayerFields::Kind *k = LayerFields::kindOf(key.second, &id);
        s.pending = false;
        if (k) {
            auto now = current.find(key);
            const bool newer = k->rule != LayerFields::Rule::NewestDate || now == current.end()
                               || (s.present && s.value > now->second);
            if (newer) {
                const bool empty = k->rule == LayerFields::Rule::ThreeWayText && s.value.isEmpty();
                k->write(key.first, id, s.present && !empty ? &s.value : nullptr, arrived);
                if (s.present && !empty)
                    current[key] = s.value;
                else
                    current.erase(key);
            }
            if (k->rule == LayerFields::Rule::ThreeWayText)
                s.base = s.present ? s.value : QString();
        }
        writes.push_back(upsert(key.first, key.second, s));
    }
}

} // namespace

qint64 Stamp::order() const { return clock > 0 ? clock : millisOf(at); }

QString timeText(const QDateTime &moment)
{
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

qint64 millisOf(const QString &time)
{
    const QDateTime t = QDateTime::fromString(time, Qt::ISODateWithMs);
    return t.isValid() ? t.toMSecsSinceEpoch() : 0;
}

QString meta(SqlDatabase &db, const QString &key)
{
    auto q = db.prepare(QStringLiteral("select value from layermeta where key=?1"));
    if (!q || !q->isValid())
        return QString();
    q->bindText(1, key);
    return q->next() ? q->text(0) : QString();
}

std::pair<QString, QVariantList> setMeta(const QString &key, const QString &value)
{
    return {QStringLiteral("insert or replace into layermeta (key,value) values (?1,?2)"), {key, value}};
}

QString machineId(SqlDatabase &db) { return meta(db, QStringLiteral("id")); }

bool read(SqlDatabase &db, const LayerFields::Scope &codes, bool lists, Stamps &out)
{
    QStringList wanted = codes.codes ? *codes.codes : QStringList();
    if (codes.codes && lists)
        wanted << QString();   // the lists' names are kept under no code
    // The texts that rows in a row share (a cache's code, the moment of one
    // stamping, a machine, what was done) and the names of the fields are
    // held once: a merge reads hundreds of thousands of these records.
    QString code, at, machine, op;
    QSet<QString> fields;
    const auto same = [](QString &last, QString &&text) -> const QString & {
        if (text != last || text.isNull() != last.isNull())
            last = std::move(text);
        return last;
    };
    return LayerFields::forEachRow(
        db, QStringLiteral("select %1 from layerstate where 1").arg(kColumns) + QStringLiteral("%1"),
        QStringLiteral("code"), codes.codes ? LayerFields::Scope(&wanted) : codes, [&](SqlStatement &q) {
            Stamp s;
            s.value = q.text(2);
            s.at = same(at, q.text(3));
            s.machine = same(machine, q.text(4));
            s.op = same(op, q.text(5));
            s.base = q.text(6);
            if (!s.base.isNull() && !s.value.isNull() && s.base == s.value)
                s.base = s.value;
            s.seq = q.integer(7);
            s.clock = q.integer(8);
            s.over = q.text(9);
            s.pending = q.integer(10) != 0;
            QString field = q.text(1);
            if (fields.size() < 4096) {
                const auto known = fields.constFind(field);
                if (known != fields.cend())
                    field = *known;
                else
                    fields.insert(field);
            }
            const LayerFields::Kind *k = LayerFields::kindOf(field);
            s.present = k && s.op == k->setOp;
            out[{same(code, q.text(0)), field}] = std::move(s);
        });
}

std::pair<QString, QVariantList> upsert(const QString &code, const QString &field, const Stamp &s)
{
    // One text for every record: a merge holds hundreds of thousands of these statements.
    static const QString sql =
        QStringLiteral("insert or replace into layerstate (%1) values (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11)").arg(kColumns);
    return {sql,
            {code, field, s.present ? QVariant(s.value) : QVariant(), s.at, s.machine, s.op,
             s.base.isNull() ? QVariant() : QVariant(s.base), s.seq > 0 ? QVariant(s.seq) : QVariant(),
             s.clock > 0 ? QVariant(s.clock) : QVariant(), s.over.isEmpty() ? QVariant() : QVariant(s.over),
             s.pending ? QVariant(1) : QVariant()}};
}

bool held(SqlDatabase &db, const LayerFields::Scope &codes, QSet<QString> &out)
{
    return LayerFields::forEachRow(db, QStringLiteral("select gcid from waypoints where 1%1"), QStringLiteral("gcid"),
                                   codes, [&](SqlStatement &q) { out.insert(q.text(0)); });
}

namespace {

// A stamping under way: this machine's counters and the stamps not written
// yet, written a batch at a time in one transaction (the first stamping of
// a large library makes hundreds of thousands).
struct Stamping {
    SqlDatabase &db;
    const QDateTime &now;
    QString *error;
    Counters counters;
    const qint64 before;
    LayerFields::Statements writes;
    bool wrote = false;

    Stamping(SqlDatabase &db, const QDateTime &now, QString *error)
        : db(db), now(now), error(error), counters(db), before(counters.seq)
    {
    }
    bool flush()
    {
        // The counters go with every batch: a later slice's waiting record,
        // applied as an edit, commits what was written before it.
        if (counters.seq != before)
            counters.keep(writes);
        wrote = wrote || !writes.empty();
        const bool ok = run(db, writes, error);
        writes.clear();
        return ok;
    }
    bool add(std::pair<QString, QVariantList> &&write)
    {
        writes.push_back(std::move(write));
        return writes.size() < 4096 || flush();
    }
    // A reading failed: what earlier slices wrote is taken back with it.
    bool readFailed()
    {
        if (wrote)
            return failed(db, error);
        if (error)
            *error = db.errorMessage();
        return false;
    }

    // Applies the waiting records of the caches of `scope` the library holds
    // now, then stamps each field of those caches (and, when `lists`, each
    // list's name) whose value differs from its record, in the order of the
    // fields: a stamping done a slice at a time numbers its stamps as one
    // done whole.
    bool slice(const LayerFields::Scope &scope, bool lists)
    {
        LayerFields::State current;
        Stamps stamps;
        QSet<QString> caches;
        if (!LayerFields::readAll(db, scope, lists, current) || !read(db, scope, lists, stamps)
            || !held(db, scope, caches))
            return readFailed();
        // A waiting record's value goes in through the edit of its kind, as a merge's does.
        std::vector<Edits::Edit> arrived;
        applyWaiting(caches, stamps, current, arrived, writes);
        for (const Edits::Edit &e : arrived)
            if (!Edits::apply(db, e).ok)
                return failed(db, error);
        std::map<const LayerFields::Kind *, QSet<QString>> holders;
        for (const LayerFields::Kind &k : LayerFields::kinds()) {
            QStringList ids;
            if (k.holders && !k.holders(db, ids))
                return readFailed();
            holders[&k] = QSet<QString>(ids.begin(), ids.end());
        }
        // The values and the records, walked side by side in the order of their fields.
        auto value = current.cbegin();
        auto record = stamps.begin();
        while (value != current.cend() || record != stamps.end()) {
            if (value != current.cend() && (record == stamps.end() || !(record->first < value->first))) {
                // A value: stamped where its record holds another, or none.
                const auto &[key, text] = *value;
                const bool recorded = record != stamps.end() && record->first == key;
                const LayerFields::Kind *k = LayerFields::kindOf(key.second);
                if (k && !(recorded && record->second.present && record->second.value == text)) {
                    Stamp s = recorded ? record->second : Stamp();
                    counters.next(s, now);
                    s.value = text;
                    s.present = true;
                    s.op = k->setOp;
                    if (!add(upsert(key.first, key.second, s)))
                        return false;
                }
                ++value;
                if (recorded)
                    ++record;
                continue;
            }
            // A record whose field the library does not hold: a value gone gets its tombstone.
            const auto &[key, was] = *record;
            QString id;
            const LayerFields::Kind *k = LayerFields::kindOf(key.second, &id);
            if (k && was.present && !was.pending && !k->goneOp.isEmpty()
                && (k->ofCache ? caches.contains(key.first) || k->anyCache : lists)
                && (!k->holders || holders[k].contains(id))) {
                Stamp s = was;
                counters.next(s, now);
                s.present = false;
                s.op = k->goneOp;
                if (!add(upsert(key.first, key.second, s)))
                    return false;
            }
            ++record;
        }
        return true;
    }
    bool finish()
    {
        if (writes.empty() && !wrote && counters.seq == before)
            return true;
        return flush() && db.commit();
    }
};

// The first code of each slice of `size` caches after the first, in the
// order the library sorts texts: the codes of the caches held and of those
// the layer records.
bool slicesOf(SqlDatabase &db, int size, QStringList &starts)
{
    auto q = db.prepare(QStringLiteral("select code from layerstate union select gcid from waypoints "
                                       "where gcid is not null order by 1"));
    if (!q || !q->isValid())
        return false;
    for (qint64 n = 0; q->next(); ++n)
        if (n > 0 && n % size == 0)
            starts << q->text(0);
    return !db.error();
}

} // namespace

bool stamp(SqlDatabase &db, const QStringList *codes, bool lists, const QDateTime &now, QString *error,
           int cachesASlice)
{
    Stamping stamping(db, now, error);
    if (codes)
        return stamping.slice(LayerFields::Scope(codes), lists) && stamping.finish();
    // Every cache: a slice at a time, so that no more than a slice's values
    // and records are held at once. The lists' names go with the first.
    QStringList starts;
    if (!slicesOf(db, std::max(1, cachesASlice), starts))
        return stamping.readFailed();
    for (int i = 0; i <= starts.size(); ++i) {
        const QString from = i > 0 ? starts[i - 1] : QString();
        const QString to = i < starts.size() ? starts[i] : QString();
        if (!stamping.slice(LayerFields::Scope::range(from, to), i == 0))
            return false;
    }
    return stamping.finish();
}

bool stampField(SqlDatabase &db, const QString &code, const QString &field, const QString *value,
                const QString &over, const QDateTime &now, LayerFields::Statements &out, QString *error)
{
    const LayerFields::Kind *k = LayerFields::kindOf(field);
    if (!k)
        return false;
    Stamps stamps;
    const QStringList codes{code};
    if (!read(db, &codes, code.isEmpty(), stamps)) {
        if (error)
            *error = db.errorMessage();
        return false;
    }
    Stamp s = stamps.count({code, field}) ? stamps[{code, field}] : Stamp();
    Counters counters(db);
    counters.next(s, now);
    s.over = over;
    s.present = value != nullptr;
    s.value = value ? *value : QString();
    s.op = value ? k->setOp : k->goneOp;
    out.push_back(upsert(code, field, s));
    counters.keep(out);
    return true;
}

} // namespace LayerStore
