#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <utility>
#include <vector>
#include <QVariantList>
#include "core/exchange/LayerFields.h"
#include "core/platform/Writes.h"

class SqlDatabase;

// The record of the user's own layer (table layerstate): for each field of
// a cache (or a list's name), its value as last stamped, when and on which
// machine it changed ('' for this one), what happened (set, add, remove,
// delete), its place in the sequence of the machine that made it (seq), its
// logical clock and the stamp it replaced. A record of a cache the library
// does not hold waits (pending) and is applied when the cache arrives. The
// edit path stamps what an edit changed; stamp() with no codes catches what
// changed by other roads.
//
// The logical clock is a hybrid of the wall clock and a count: a stamp's
// clock is the milliseconds of its moment, or one more than the largest
// clock this library has made or merged when that is larger, so a change
// made after another was seen orders after it whatever the wall clocks say.
namespace LayerStore {

struct Stamp {
    QString value;
    bool present = false;   // a value (set, add); false: a tombstone (delete, remove)
    QString at, machine, op;
    QString base;           // a text field: the text last exchanged
    qint64 seq = 0;         // its place in its machine's sequence; 0: a stamp of an earlier version
    qint64 clock = 0;       // its logical clock; 0: an earlier version's (its moment counts)
    QString over;           // the stamp it replaced, "<machine>:<seq>" (":<seq>" for this machine's)
    bool pending = false;   // its cache is not in the library yet
    // The clock it is ordered by.
    qint64 order() const;
};
using Stamps = std::map<std::pair<QString, QString>, Stamp>;

// A moment as the layer writes it: UTC to the millisecond ("2026-03-01T10:00:00.000Z"), so texts sort as times.
QString timeText(const QDateTime &moment);
// The milliseconds since 1970 of a moment written so; 0 when it is none.
qint64 millisOf(const QString &time);

// The records of the caches `codes` and, when `lists`, of the lists' names.
bool read(SqlDatabase &db, const LayerFields::Scope &codes, bool lists, Stamps &out);
// The caches of `codes` the library holds.
bool held(SqlDatabase &db, const LayerFields::Scope &codes, QSet<QString> &out);
// Applies the waiting records of the caches `codes` (null: all) that the
// library holds now, then records, as changed at `now` on this machine,
// every field of those caches (null: all, lists too) whose value differs
// from its record; a field gone gets a tombstone. Caches the library does
// not hold are left as they are. Committed; false with `error`. All caches
// are stamped `cachesASlice` at a time (their values and records read,
// compared and written, then let go), in the order of their codes.
constexpr int kCachesASlice = 1000;
WRITES_LIBRARY bool stamp(SqlDatabase &db, const QStringList *codes, bool lists, const QDateTime &now,
                          QString *error = nullptr, int cachesASlice = kCachesASlice);
// The statements that stamp one field as set by the user on this machine
// now, made over the stamps `over` ("<machine>:<seq> ..."), whether or not
// its value changed (a settled conflict is a record of its own).
bool stampField(SqlDatabase &db, const QString &code, const QString &field, const QString *value,
                const QString &over, const QDateTime &now, std::vector<std::pair<QString, QVariantList>> &out,
                QString *error = nullptr);

// The statement that writes a record and its bound values.
std::pair<QString, QVariantList> upsert(const QString &code, const QString &field, const Stamp &s);

// The library's own facts of the exchange (table layermeta).
QString meta(SqlDatabase &db, const QString &key);
std::pair<QString, QVariantList> setMeta(const QString &key, const QString &value);
// This library's machine id.
QString machineId(SqlDatabase &db);

} // namespace LayerStore
