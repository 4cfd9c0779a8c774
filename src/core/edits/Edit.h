#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class ImportUndo;

// One change the user makes to the library, as a value: what kind it is, the
// caches or lists it touches and its new values. Edits::apply carries it out
// and gives back the edit that takes it back (a Restore).
namespace Edits {

class StoredRows;

enum class Kind {
    EditCache,        // the cache editor's values: `fields` into the row of `codes[0]` (`waypointid`)
    Correction,       // corrected coordinates `latitude`, `longitude` for `codes[0]`
    ResetCorrection,  // the posted coordinates back for `codes[0]`
    Note,             // the personal note `text` of `codes[0]` (empty clears it)
    // `codes` marked Found, with the found symbol; found at `text` when not found on a day before; a find's day
    // `description` (another machine's) moves the day on when it is later
    Found,
    DeleteCaches,     // `codes` out of the library (`list` empty or "All": with everything of theirs)
    // (The list and waypoint kinds name a list or a waypoint by `stableId` instead, when they give one.)
    RemoveFromList,   // `codes` out of the plain list `list`
    AddToList,        // `codes` into the plain list `list` (those there already stay once)
    NewList,          // a list named `text` (smart, liveUpdate, description: a smart list's)
    RenameList,       // the list `list` takes the name `text`
    DeleteList,       // the list `list` and its memberships (not its caches)
    AddWaypoint,      // the user's own additional waypoint `waypoint` of the cache `codes[0]`
    EditWaypoint,     // the additional waypoint in row `waypointid` of `codes[0]` takes `waypoint`'s values, as the user's
    DeleteWaypoint,   // the additional waypoint in row `waypointid` of `codes[0]` goes
    FieldNotes,       // the field notes' changes `noteChanges`, their caches into the list `list`
    OwnerStatus,      // "Owner" becomes "Not Found", then the caches of `text` (none when empty) become "Owner"
    FoundSymbols,     // the found symbol marks a cache Found, a Found cache gets the found symbol
    ChallengeRule,    // the challenge rule of `codes[0]`: family `text`, parameters `description` (`text` empty: none)
    OwnLog,           // a log of the user's own for `codes[0]`: `fields` are its columns of `logs` (an id below all others)
    TourOrder,        // the plain list `list` numbered in the order of `codes` (1, 2, ...); its other members unnumbered
    // the value `text` of the user column numbered `waypointid` for `codes[0]` (empty removes it); numbered 0:
    // of the column named `description`, where one the user may edit has that name (else nothing is written)
    UserColumnValue,
    TourMinutes,      // the minutes `text` a day's plan spends at `codes[0]` (empty: those of its D/T again)
    Ignore,           // `codes` onto the ignore list, each with its name in `fields` (code, name), added at `text`
    Unignore,         // `codes` off the ignore list
    PeopleFinds,      // the finds of the person `text` become `rows` (each: person, gcid, date, logtype, cachetype, difficulty, terrain, name)
    Lock,             // `codes` locked (`text` "1") or unlocked (`text` "0"): a locked cache keeps its data over a refresh
    Dnf,              // the day `text` of the newest search without a find for `codes` (empty: none)
    Flag,             // the user's flag `text` for `codes` (empty: none; "1" flagged and "0" cleared by a click in its cell)
    // The edits `steps` carried out in their order, then `statements` run in
    // theirs, as one step (a merge of another machine's layer)
    Statements,
    Restore,          // rows put back as they were (`put`), when the library still holds `expect`
    Import,           // the library as it was before an import (`import` holds what the run recorded)
};

// A value as SQLite stores it: its storage class and its content.
struct Value {
    int type = 5;   // SQLITE_INTEGER 1, SQLITE_FLOAT 2, SQLITE_TEXT 3, SQLITE_BLOB 4, SQLITE_NULL 5
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;   // text (UTF-8) or blob
    bool operator==(const Value &o) const
    {
        return type == o.type && integer == o.integer && (real == o.real || (real != real && o.real != o.real))
               && bytes == o.bytes;
    }
    bool operator!=(const Value &o) const { return !(*this == o); }
};

// One row of a table by its rowid: its values in the table's column order, or
// none (the row is not there).
struct RowState {
    QString table;   // as the library names it, lower case
    qint64 rowid = 0;
    bool present = false;
    std::vector<Value> values;
    bool operator==(const RowState &o) const
    {
        return table == o.table && rowid == o.rowid && present == o.present && values == o.values;
    }
};
using Rows = std::vector<RowState>;

// What a field-notes run sets in one cache (an empty value: left as it is).
struct NoteChange {
    qint64 waypointid = 0;
    QString code;
    QVariant foundstatus, symbol, lastfound, lastdnf;
    QString usernote;
};

// An additional waypoint the user made.
struct Waypoint {
    QString code, name, type, symbol, comment;
    double latitude = 0, longitude = 0;
};

struct Edit {
    Kind kind = Kind::Restore;
    QString name;           // what the Edit menu calls it ("Delete 3 Caches"); made from the kind when empty
    QStringList codes;      // the caches it touches
    QString list;           // the list it touches
    // The stable id of the list or of the user's waypoint it touches, as the
    // exchange names them (layerid): the list is then that of the id, not
    // `list`; the waypoint that of the id under `codes[0]`, not row `waypointid`.
    // NewList and AddWaypoint make it only where the library lacks one of that
    // id, a list with a name another list has already gets the id after it;
    // EditWaypoint and DeleteWaypoint of an id the library lacks do nothing.
    QString stableId;
    QString text;           // a new name, a note, an owner
    qint64 waypointid = 0;  // EditCache: the row's waypointid; EditWaypoint, DeleteWaypoint: the row of childwaypoints
    std::vector<std::pair<QString, QVariant>> fields;   // EditCache: schema column and value
    double latitude = 0, longitude = 0;
    bool smart = false, liveUpdate = false;
    QString description;    // NewList: a smart list's description
    Waypoint waypoint;
    std::vector<NoteChange> noteChanges;
    std::vector<std::pair<QString, QVariantList>> statements;   // Statements: each statement and its bound values
    std::vector<Edit> steps;   // Statements: the edits carried out first
    // Statements: after `steps`, `moreSteps` units more, each made into its
    // edits by `makeSteps` only as it is carried out (once), so that a long
    // merge holds its writes in a small form, not as edits
    std::size_t moreSteps = 0;
    std::function<void(std::size_t unit, std::vector<Edit> &steps)> makeSteps;
    std::vector<QStringList> rows;   // PeopleFinds: the person's finds
    Rows put, expect;       // Restore
    // Restore: its rows `put` and `expect` kept on disk instead (a large
    // edit's undo), when given; the two lists are then empty.
    std::shared_ptr<StoredRows> stored;
    // Restore: the rows other than its own that held a key of a row it puts
    // back (a cache's code or number, a log of a cache, a companion's code
    // under its cache, a list's name, a membership, an attribute or trackable
    // of a cache), by key, as the edit left the library. A key that rows came
    // to hold since (a cache another program added again) refuses the Restore.
    std::map<QByteArray, std::vector<qint64>> others;
    std::shared_ptr<ImportUndo> import;   // Import
};

// What the Edit menu says for an edit of this kind touching `count` caches.
QString nameOf(const Edit &edit);
// The kind's name as the code writes it ("Found"), for the registry of the user's data (UserData).
const char *kindName(Kind kind);

} // namespace Edits
