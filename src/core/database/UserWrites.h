#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <array>
#include <utility>
#include <vector>

#include "core/platform/Writes.h"

class SqlDatabase;

// The one write of each kind of the user's own data (UserData): the
// statements that set it, written here once and run by its edit of the
// history (Edits), by the exchange's merge (which applies its values as
// those edits) and by an import that brings the kind (a GSAK database's
// ignore list, the waypoints a file brings, an import's list). Each statement's text is fixed, so a connection keeps it
// prepared; the values are bound.
namespace UserWrites {

// Statements and their bound values, run in order.
using Statements = std::vector<std::pair<QString, QVariantList>>;

// The symbol of a cache found.
QString foundSymbol();

// Found, with the found symbol. `findDay`, the day of a find known (another
// machine's, a file's), moves the day kept on when it is later: the day is
// that of the user's newest find. A cache without a day takes `dayWhenNone`
// (a command's "found now"); one with a day keeps it. Empty: none given.
void found(const QString &code, const QString &findDay, const QString &dayWhenNone, Statements &out);
// The day of the newest search without a find (empty or null: none).
void dnf(const QString &code, const QString &day, Statements &out);
// Corrected coordinates: the first correction moves the posted ones aside,
// a later one leaves them there.
void correction(const QString &code, double latitude, double longitude, Statements &out);
// The posted coordinates back, the mark cleared (a cache not corrected stays).
void resetCorrection(const QString &code, Statements &out);
// The personal note (empty: none).
void note(const QString &code, const QString &text, Statements &out);
// The user's flag (empty: none).
void flag(const QString &code, const QString &value, Statements &out);
// The lock: "1" locked, "0" not.
void lock(const QString &code, const QString &value, Statements &out);
// The cache listed as ignored with its name, added at `added`; one listed already stays as it was.
void ignore(const QString &code, const QVariant &name, const QString &added, Statements &out);
void unignore(const QString &code, Statements &out);
// A user column of that name, type (its key) and expression (empty: a column the user fills; `readOnly`: one
// computed), placed after the others; made only when no column has exactly that name.
void newColumn(const QString &name, const QString &type, const QString &expression, bool readOnly, Statements &out);
// The value of the user column numbered `column` (empty: none).
void columnValue(const QString &code, qint64 column, const QString &value, Statements &out);
// The minutes a day's plan spends at the cache (empty: those of its D/T again).
void tourMinutes(const QString &code, const QString &minutes, Statements &out);
// The challenge rule: its family and parameters (an empty family: none).
void challengeRule(const QString &code, const QString &family, const QString &params, Statements &out);

// A list: plain, or smart with its rules' `description`; `id` its stable id (null: the library gives it one).
// Made only when no list has that name or that id.
void newList(const QString &name, bool smart, bool liveUpdate, const QString &description, const QVariant &id,
             Statements &out);
// The list numbered `key` (cachekeyid) takes the name.
void renameList(qint64 key, const QString &name, Statements &out);
// The list numbered `key` goes, with its memberships (not its caches).
void deleteList(qint64 key, Statements &out);
// The cache joins the list numbered `key` (the caller knows it is not a member yet: one row of values).
void addToList(const QString &code, qint64 key, Statements &out);
// The cache leaves the list numbered `key`.
void removeFromList(const QString &code, qint64 key, Statements &out);

// An additional waypoint of a cache, as the user made it or a file brought it.
struct Waypoint {
    QString code, name, type, symbol, comment;
    QVariant latitude, longitude;   // a number, or a file's text of one (the column keeps the number)
};
// The waypoint under the cache `parent`: the user's own (`own`), its stable id `id` (null: an own one is given
// one by the library).
void addWaypoint(const QString &parent, const Waypoint &w, bool own, const QVariant &id, Statements &out);
// The waypoint in row `row` of `parent` takes `w`'s values and becomes the user's (an empty code keeps its own).
void editWaypoint(const QString &parent, qint64 row, const Waypoint &w, Statements &out);
// The waypoint in row `row` of `parent` goes.
void deleteWaypoint(const QString &parent, qint64 row, Statements &out);

// The solver's sheet of the cache, its rows (kind, name, value) in their order, in place of the one kept
// (none: the sheet goes).
void solverSheet(const QString &code, const std::vector<std::array<QString, 3>> &rows, Statements &out);

// Runs the statements on `db` (each text prepared once a call), adding the rows
// each changed to `changed`; false with SQLite's reason in `error`.
WRITES_LIBRARY bool run(SqlDatabase &db, const Statements &statements, QString *error = nullptr, int *changed = nullptr);

} // namespace UserWrites
