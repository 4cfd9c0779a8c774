#include "core/exchange/LayerMerge.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>
#include <optional>
#include <tuple>

#include "core/exchange/LayerStore.h"
#include "core/platform/SqlDatabase.h"

namespace LayerMerge {

namespace {

using LayerFields::Rule;
using LayerStore::Stamp;
using Record = LayerFile::Record;

constexpr qint64 kConflictWindowSecs = 24 * 60 * 60;

// What merging one record decided for its field.
struct Decision {
    bool take = false;        // the record's stamp becomes the field's
    bool write = false;       // the library's value changes
    bool conflict = false;    // a correction set differently within a day
    std::optional<Stamp> own; // a stamp of this machine's instead (a merged text)
};

Stamp stampOf(const Record &r, const LayerFields::Kind &k)
{
    Stamp s;
    s.present = r.op == k.setOp;
    s.value = s.present ? r.value : QString();
    s.at = r.changedAt;
    s.machine = r.machine;
    s.op = r.op;
    s.seq = r.seq;
    s.clock = r.clock;
    s.over = r.over;
    return s;
}

// Whether stamp `a` (of machine `am`) is later than stamp `b` (of `bm`): by
// their logical clocks, then their moments (as instants), then the machines.
bool later(const Stamp &a, const QString &am, const Stamp &b, const QString &bm)
{
    return std::make_tuple(a.order(), a.at, am, a.seq) > std::make_tuple(b.order(), b.at, bm, b.seq);
}

// Whether `a` (of machine `am`) was made over `b` (of `bm`): it names it as the stamp it replaced.
bool replaced(const Stamp &a, const Stamp &b, const QString &bm, const QString &local)
{
    if (b.seq <= 0 || a.over.isEmpty())
        return false;
    const QString id = bm + QLatin1Char(':') + QString::number(b.seq);
    for (const QString &over : a.over.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if ((over.startsWith(QLatin1Char(':')) ? local + over : over) == id)
            return true;
    return false;
}

QString text(const Stamp &s) { return s.present ? s.value : QString(); }


qint64 secondsApart(const QString &a, const QString &b)
{
    return std::abs(QDateTime::fromString(a, Qt::ISODateWithMs).secsTo(QDateTime::fromString(b, Qt::ISODateWithMs)));
}

QStringList partsOf(const QString &text)
{
    return text.isEmpty() ? QStringList() : text.split(textSeparator());
}

bool holdsAll(const QStringList &whole, const QStringList &parts)
{
    for (const QString &p : parts)
        if (!whole.contains(p))
            return false;
    return true;
}

// A text: one made over the other wins; two written apart are joined, each
// part once, the older's first; of two that hold the same parts the later
// stays. An earlier version's record (no place in its machine's sequence) is
// merged against the text last exchanged.
Decision threeWay(const Stamp *s, const QString &sm, const Stamp &r, const QString &now, const QString &local)
{
    Decision d;
    if (!s) {
        d.take = d.write = true;
        return d;
    }
    const QString mine = text(*s), theirs = text(r), base = s->base;
    const bool theirsLater = later(r, r.machine, *s, sm);
    const QStringList mineParts = partsOf(mine), theirParts = partsOf(theirs);
    if (theirs == mine) {
        d.take = theirsLater;
        return d;
    }
    if (replaced(r, *s, sm, local)) {
        d.take = d.write = true;
        return d;
    }
    if (replaced(*s, r, r.machine, local))
        return d;
    if (r.seq == 0 && mine == base) {
        d.take = d.write = true;
        return d;
    }
    if (r.seq == 0 && theirs == base)
        return d;
    const bool holdsTheirs = holdsAll(mineParts, theirParts), holdsMine = holdsAll(theirParts, mineParts);
    if (holdsTheirs && holdsMine) {
        d.take = d.write = theirsLater;
        return d;
    }
    if (holdsTheirs)
        return d;   // this text holds theirs already
    if (holdsMine) {
        d.take = d.write = true;
        return d;
    }
    // Both written apart: both texts are kept, the older first.
    QStringList joined = theirsLater ? mineParts : theirParts;
    for (const QString &p : theirsLater ? theirParts : mineParts)
        if (!joined.contains(p))
            joined << p;
    Stamp merged;
    merged.value = joined.join(textSeparator());
    merged.present = true;
    merged.at = now;
    merged.machine = QString(QLatin1String(""));
    merged.op = QStringLiteral("set");
    d.own = merged;
    d.write = true;
    return d;
}

Decision decide(const LayerFields::Kind &k, const Stamp *s, const QString &sm, const Stamp &r, const QString &local,
                qint64 nowMs)
{
    Decision d;
    const bool rLater = !s || later(r, r.machine, *s, sm);
    const bool differs = !s || s->present != r.present || s->value != r.value;
    switch (k.rule) {
    case Rule::NewestDate:
        // A find (a DNF) never goes; the newer date wins.
        if (!s || !s->present || r.value > s->value)
            d.take = d.write = true;
        else if (r.value == s->value)
            d.take = rLater;
        break;
    case Rule::LastWriterInConflict:
        // Two values set apart (neither made over the other) within a day, or
        // one dated more than a day ahead of this machine's clock, wait for the user.
        d.conflict = s && differs && sm != r.machine && !replaced(r, *s, sm, local) && !replaced(*s, r, r.machine, local)
                     && (secondsApart(s->at, r.at) < kConflictWindowSecs
                         || std::max(LayerStore::millisOf(s->at), LayerStore::millisOf(r.at)) > nowMs + kConflictWindowSecs * 1000);
        [[fallthrough]];
    case Rule::LastWriter:
        d.take = rLater;
        d.write = rLater && differs;
        break;
    case Rule::ThreeWayText:
        break;
    }
    return d;
}

// The records of other machines, sorted so that their order in the files
// does not matter; `waiting`: the caches the library does not hold.
bool usable(SqlDatabase &db, std::vector<Record> &records, const QString &local, QSet<QString> &waiting)
{
    QSet<QString> codes, known;
    for (const Record &r : records)
        if (!r.code.isEmpty())
            codes.insert(r.code);
    const QStringList list(codes.cbegin(), codes.cend());
    if (!LayerStore::held(db, &list, known))
        return false;
    // Those kept are moved to the front, in their place: no second list of them is made.
    std::size_t kept = 0;
    for (Record &r : records) {
        if (r.op == QLatin1String("seen") || r.machine == local)
            continue;
        const LayerFields::Kind *k = LayerFields::kindOf(r.field);
        if (!r.code.isEmpty() && !known.contains(r.code) && !(k && k->anyCache))
            waiting.insert(r.code);
        if (&records[kept] != &r)
            records[kept] = std::move(r);
        ++kept;
    }
    records.erase(records.begin() + std::ptrdiff_t(kept), records.end());
    std::sort(records.begin(), records.end(), [](const Record &a, const Record &b) {
        return std::tie(a.clock, a.changedAt, a.machine, a.seq, a.code, a.field, a.op, a.hasValue, a.value)
               < std::tie(b.clock, b.changedAt, b.machine, b.seq, b.code, b.field, b.op, b.hasValue, b.value);
    });
    return true;
}

int kindIndex(const LayerFields::Kind *k) { return int(k - LayerFields::kinds().data()); }

} // namespace

void steps(const Write &w, std::vector<Edits::Edit> &out)
{
    LayerFields::kinds()[size_t(w.kind)].write(w.code, w.key, w.present ? &w.value : nullptr, out);
}

QString textSeparator() { return QStringLiteral("\n--\n"); }

bool plan(SqlDatabase &db, std::vector<Record> records, const QString &local, const QDateTime &now, Plan &out,
          QString *error)
{
    LayerStore::Stamps stamps;
    QStringList codes;
    QSet<QString> waiting;
    if (usable(db, records, local, waiting)) {
        QSet<QString> seen;
        for (const Record &r : records)
            if (!r.code.isEmpty() && !seen.contains(r.code)) {
                seen.insert(r.code);
                codes << r.code;
            }
    }
    if (db.error() || !LayerStore::read(db, &codes, true, stamps)) {
        if (error)
            *error = db.errorMessage();
        return false;
    }
    const QString nowText = LayerStore::timeText(now);
    const qint64 nowMs = now.toMSecsSinceEpoch();
    // This machine's sequence and clock, for the texts merged here.
    const qint64 firstSeq = LayerStore::meta(db, QStringLiteral("seq")).toLongLong();
    qint64 seq = firstSeq, ownClock = 0;
    for (const Record &rec : records)
        ownClock = std::max(ownClock, stampOf(rec, *LayerFields::kindOf(rec.field)).order());
    const qint64 keptClock = LayerStore::meta(db, QStringLiteral("clock")).toLongLong();
    ownClock = std::max(ownClock, keptClock);
    // The fields whose library value changes and those whose stamp alone does, each once.
    std::map<std::tuple<int, QString, QString>, bool> touched;
    for (const Record &rec : records) {
        QString key;
        const LayerFields::Kind *k = LayerFields::kindOf(rec.field, &key);
        const Stamp r = stampOf(rec, *k);
        out.clock = std::max(out.clock, r.order());
        if (LayerStore::millisOf(r.at) > nowMs + kConflictWindowSecs * 1000)
            ++out.ahead[rec.machine];
        auto it = stamps.find({rec.code, rec.field});
        const Stamp *s = it == stamps.end() ? nullptr : &it->second;
        const QString sm = s && s->machine.isEmpty() ? local : (s ? s->machine : QString());
        if (s && s->at == r.at && sm == r.machine && s->op == r.op && s->value == r.value && s->seq == r.seq)
            continue;   // merged before
        const bool waits = waiting.contains(rec.code);
        Decision d = k->rule == Rule::ThreeWayText && !waits ? threeWay(s, sm, r, nowText, local)
                                                             : decide(*k, s, sm, r, local, nowMs);
        if (waits) {
            // Its cache is not here: the record waits, in the place of the one it follows.
            d.write = d.conflict = false;
            d.own.reset();
            if (k->rule == Rule::ThreeWayText)
                d.take = !s || later(r, r.machine, *s, sm);
        }
        if (d.conflict) {
            out.statements.push_back({QStringLiteral("insert or ignore into layerconflicts (code,field,mine,theirs,"
                                                     "mine_at,theirs_at,machine) values (?1,?2,?3,?4,?5,?6,?7)"),
                                      {rec.code, rec.field, s->present ? QVariant(s->value) : QVariant(),
                                       r.present ? QVariant(r.value) : QVariant(), s->at, r.at, r.machine}});
            out.statements.push_back({QStringLiteral("update layerconflicts set mine_id=?3,theirs_id=?4 where "
                                                     "code=?1 and field=?2 and theirs_at=?5 and machine=?6"),
                                      {rec.code, rec.field,
                                       s->seq > 0 ? QVariant(sm + QLatin1Char(':') + QString::number(s->seq)) : QVariant(),
                                       r.seq > 0 ? QVariant(r.machine + QLatin1Char(':') + QString::number(r.seq)) : QVariant(),
                                       r.at, r.machine}});
            ++out.conflicts;
        } else if (s && k->rule == Rule::LastWriterInConflict && replaced(r, *s, sm, local)) {
            // A record made over this one settles what waited between them.
            out.statements.push_back({QStringLiteral("delete from layerconflicts where code=?1 and field=?2"),
                                      {rec.code, rec.field}});
        }
        if (!d.take && !d.own && !waits && k->rule == Rule::ThreeWayText && s && s->base != text(*s)
            && text(r) == text(*s)) {
            // Both hold the same text now: it is the text last exchanged.
            Stamp same = *s;
            same.base = text(*s);
            stamps[{rec.code, rec.field}] = same;
            touched.emplace(std::make_tuple(kindIndex(k), rec.code, rec.field), false);
            continue;
        }
        if (!d.take && !d.own)
            continue;
        Stamp next = d.own ? *d.own : r;
        if (d.own) {
            next.over = (s && s->seq > 0 ? sm + QLatin1Char(':') + QString::number(s->seq) : QString())
                        + (r.seq > 0 ? QLatin1Char(' ') + r.machine + QLatin1Char(':') + QString::number(r.seq) : QString());
            next.over = next.over.trimmed();
            next.seq = ++seq;
            ownClock = std::max(ownClock + 1, nowMs);
            next.clock = ownClock;
        }
        if (k->rule == Rule::ThreeWayText && !d.own)
            next.base = d.write ? text(r) : (s ? text(*s) : QString());
        else if (k->rule == Rule::ThreeWayText)
            next.base = next.value;
        next.pending = waits;
        stamps[{rec.code, rec.field}] = next;
        bool &writes = touched[std::make_tuple(kindIndex(k), rec.code, rec.field)];
        writes = writes || d.write;
    }
    // The records are of no use any more, nor the stamps of fields no record touched: they go before the
    // writes are made (a first merge after a large import reads hundreds of thousands).
    records = std::vector<Record>();
    LayerStore::Stamps used;
    for (const auto &[where, writes] : touched) {
        auto node = stamps.extract({std::get<1>(where), std::get<2>(where)});
        if (!node.empty())
            used.insert(std::move(node));
    }
    stamps = LayerStore::Stamps();
    // The writes in the order of the kinds: a list is there before its members come.
    for (const auto &[where, writes] : touched) {
        const auto &[index, code, field] = where;
        const LayerFields::Kind &k = LayerFields::kinds()[size_t(index)];
        auto at = used.find({code, field});
        if (at == used.end())
            continue;   // (every field touched has its stamp)
        const Stamp &s = at->second;
        QString key;
        LayerFields::kindOf(field, &key);
        if (writes) {
            out.writes.push_back({index, code, key, s.value, s.present && !(k.rule == Rule::ThreeWayText && s.value.isEmpty())});
            ++out.cameIn[k.name];
        }
        (writes ? out.statements : out.stampsOnly).push_back(LayerStore::upsert(code, field, s));
        used.erase(at);
    }
    // This machine's sequence and clock only move on, outside the step of Undo: an Undo of the merge does not
    // give a number sent already to another record, and an edit stamped after the merge does not keep the
    // merge from being undone.
    if (seq != firstSeq)
        out.stampsOnly.push_back(LayerStore::setMeta(QStringLiteral("seq"), QString::number(seq)));
    if (ownClock != keptClock)
        out.stampsOnly.push_back(LayerStore::setMeta(QStringLiteral("clock"), QString::number(ownClock)));
    return true;
}

} // namespace LayerMerge
