#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "core/edits/Edit.h"

class SqlDatabase;
class SqlStatement;

// The fields of the user's own layer that travel between machines, each a
// kind of this small table: how its current values are read from the
// library, how a value (or its absence) is written back, and which rule
// merges two machines' values. A field is named by its kind ("note"), or by
// its kind and a stable id ("list:<id>", "waypoint:<id>") where a cache (or
// the library) has several of one kind. Which kinds travel, and in which
// order, is the registry's (UserData: an entry's exchangeKinds); a new kind
// is its name there and its reading and writing in made() here.
namespace LayerFields {

enum class Rule {
    NewestDate,          // a date that only moves on: the newer wins, it never goes (a find, a DNF)
    LastWriter,          // the newest change wins (a value, or its removal)
    LastWriterInConflict,   // the same, and two values set within a day are kept for the user to settle
    ThreeWayText,        // merged against the text last exchanged; both kept when both changed
};

// The values a library holds now: (code, field) -> value; a list's name has an empty code.
using State = std::map<std::pair<QString, QString>, QString>;
// Statements and their bound values, run in order.
using Statements = std::vector<std::pair<QString, QVariantList>>;

// The caches a reading is of: those of a list of codes, those whose codes
// sort (as the library sorts texts) from `from` up to before `to`, or all.
// A null bound is open; an open lower bound takes a cache with no code too.
struct Scope {
    Scope(const QStringList *codes = nullptr) : codes(codes) {}
    static Scope range(const QString &from, const QString &to)
    {
        Scope s;
        s.ranged = true;
        s.from = from;
        s.to = to;
        return s;
    }
    bool all() const { return !codes && !ranged; }

    const QStringList *codes = nullptr;
    bool ranged = false;
    QString from, to;
};

struct Kind {
    QString name;
    bool keyed = false;    // its field is "<name>:<id>"
    bool ofCache = true;   // its records name a cache; false: the code is empty
    bool anyCache = false; // its records name a cache the library need not hold (an ignored one)
    Rule rule = Rule::LastWriter;
    QString setOp;         // what a record of a value says: "set", or "add" for a membership
    QString goneOp;        // what a record of its absence says: "delete", "remove"; empty when it never goes
    // Adds the values of the caches `codes` to `state`. False on a failure of the library.
    std::function<bool(SqlDatabase &, const Scope &codes, State &)> read;
    // The ids of what holds a keyed field (the lists a membership is of): a
    // field of an id the library does not hold is not there because its holder
    // is not, and gets no tombstone. Empty: every absent field is gone.
    std::function<bool(SqlDatabase &, QStringList &)> holders;
    // The edits that make the field of `code` hold `value`, or not be there
    // (null): the kind's own edits of the history (a Note, a Found, an
    // AddToList of the list by its stable id ...); what the editor keeps
    // outside Undo (a solver's sheet, a column made) its one write's
    // statements (UserWrites) as a step of kind Statements.
    std::function<void(const QString &code, const QString &key, const QString *value, std::vector<Edits::Edit> &)> write;
};

const std::vector<Kind> &kinds();
// The kind of a field ("list:3fa0..." is "list" with the key "3fa0..."); null when it is none.
const Kind *kindOf(const QString &field, QString *key = nullptr);
// Runs `sql`, whose "%1" becomes " and <codeColumn>=?1" once for each of
// `codes`, the bounds of a range of codes once, or nothing once for all
// caches, and hands each row to `each`.
bool forEachRow(SqlDatabase &db, const QString &sql, const QString &codeColumn, const Scope &codes,
                const std::function<void(SqlStatement &)> &each);
// The values of every kind for the caches `codes` and, when `lists`, the lists' names.
bool readAll(SqlDatabase &db, const Scope &codes, bool lists, State &state);

} // namespace LayerFields
