#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <utility>

class SqlDatabase;

// The record of the user's own layer (table layerstate): for each field of
// a cache (or a list's name), its value as last stamped, when and on which
// machine it changed ('' for this one) and what happened (set, add, remove,
// delete). The edit path stamps what an edit changed; stamp() with no codes
// catches what changed by other roads.
namespace LayerStore {

struct Stamp {
    QString value;
    bool present = false;   // a value (set, add); false: a tombstone (delete, remove)
    QString at, machine, op;
    QString base;           // a text field: the text last exchanged
};
using Stamps = std::map<std::pair<QString, QString>, Stamp>;

// A moment as the layer writes it: UTC to the millisecond ("2026-03-01T10:00:00.000Z"), so texts sort as times.
QString timeText(const QDateTime &moment);

// The records of the caches `codes` (null: all) and, when `lists`, of the lists' names.
bool read(SqlDatabase &db, const QStringList *codes, bool lists, Stamps &out);
// The caches of `codes` (null: all) the library holds.
bool held(SqlDatabase &db, const QStringList *codes, QSet<QString> &out);
// Records, as changed at `now` on this machine, every field of the caches
// `codes` (null: all, lists too) whose value differs from its record; a
// field gone gets a tombstone. Caches the library does not hold are left as
// they are. Committed; false with `error`.
bool stamp(SqlDatabase &db, const QStringList *codes, bool lists, const QString &now, QString *error = nullptr);

// The statement that writes a record and its bound values.
std::pair<QString, QVariantList> upsert(const QString &code, const QString &field, const Stamp &s);

} // namespace LayerStore
