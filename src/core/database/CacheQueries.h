#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/database/Cache.h"
#include "core/platform/SqlDatabase.h"

class LibraryHandle;
class PreparedStatements;

namespace Edits {
struct Waypoint;
}

// The queries and edits of caches that the windows ask for: the rows of a
// list, one cache's row, descriptions and logs for the details area, places
// for the map and the distance tool, the values a field takes, the editor's
// save and the status resets of the Tools menu. Each failure is told (through
// Notice) with the statement and SQLite's reason, as the windows showed it.
// Each one works on the library it is handed.
namespace CacheQueries {

class CacheRows;

// ---- the cache list

// The statement of the cache list for a list and a search text: the list's
// statement (tvDatabase::buildQuery) with the column `corrected` as well,
// which the list marks, the state flags and the columns the list's columns of
// today show (ListColumns::statementExtras).
QString listStatement(LibraryHandle &library, const QString &listName, const QString &searchText);
// The same, right for the caches of `codes` alone: a smart list's place rules
// judge those caches only (tvDatabase::buildQuery). What the rows of a few
// written caches are read anew with (rowsAmong).
QString listStatementAmong(LibraryHandle &library, const QString &listName, const QString &searchText,
                           const QStringList &codes);
// The rows of a list (listStatement, narrowed by the search text).
// Pending changes are saved first, without waiting. `built` is false when no
// statement could be made (no library, a failed list lookup; told); a
// statement that fails is told ("Error with query: ") and gives no rows.
std::unique_ptr<CacheRows> listRows(LibraryHandle &library, const QString &listName, const QString &searchText,
                                     bool &built);
// The rows of a list's statement (as tvDatabase::buildQuery made it) whose
// codes are among `codes`, in the order of `codes`; null when it failed.
std::unique_ptr<CacheRows> rowsAmong(LibraryHandle &library, const QString &statement, const QStringList &codes);
// The open library met a damaged page while reading (told once, as
// tvDatabase::libraryDamaged does); false when it did not.
bool tellDamage(LibraryHandle &library);
// The stored texts of the named waypoints columns (plain column names) of
// the cache in the library's row `rowid`, as the list statement gives them;
// empty when there is no such row or the lookup fails (not told: the list
// shows the cell empty).
std::vector<QByteArray> rowTexts(LibraryHandle &library, qint64 rowid, const QStringList &columns);
// Changes whenever the library may read differently: the file, this
// connection and its changes, and the commits of any other connection.
QByteArray libraryStamp(LibraryHandle &library);
// The rows of a list's statement, read in order one at a time (a large list
// is never held whole), their columns addressed by the catalogue's ids.
class CacheRows {
public:
    explicit CacheRows(std::unique_ptr<RecordSet> rows);
    ~CacheRows();
    bool atEnd() const;
    // The cache at the cursor (an empty one at the end).
    Cache current() const;
    void next();
    // Where the statement has the column (from 1); 0 when it lacks it.
    int field(Columns::Id id) const;
    // The same for a column by its name (any case).
    int fieldNamed(const QString &name) const;
    // The stored text at that place as UTF-8, without a copy; valid until next().
    QByteArrayView utf8(int field) const;
    // The stored text of the column in the current row (empty when the statement lacks it).
    QString text(Columns::Id id) const;
    // How many caches the list gives in all.
    int count();
    // The list's statement selects that column (a stored list selects the
    // list's columns, a smart list every column).
    bool has(Columns::Id id) const;

private:
    std::unique_ptr<RecordSet> m_rows;
};
// The caches of a list's unfiltered statement, for an export. Null when it
// failed: `statement` and `reason` then say what and why (the caller tells).
std::unique_ptr<CacheRows> exportRows(LibraryHandle &library, const QString &listName, QString &statement,
                                       QString &reason);

// How many caches the list holds (a smart list: how many its rule finds);
// nothing when the list cannot be read (not told).
std::optional<qint64> listSize(LibraryHandle &library, const QString &listName);

// The codes of the caches the list holds (a smart list: its rule finds), in
// the list statement's order; nothing when the list cannot be read (not told).
std::optional<QStringList> listCodes(LibraryHandle &library, const QString &listName);

// ---- one cache

// Every waypoints row of the code (one, unless the library holds twins), as
// caches; nothing after a told failure ("Failed to find: ").
std::optional<std::vector<Cache>> cacheRows(LibraryHandle &library, const QString &code);

struct Descriptions {
    QString name, shortdesc, longdesc;
};
// The name and descriptions the details area shows; nothing when there is no
// such cache or after a told failure ("error getting description details").
std::optional<Descriptions> descriptions(LibraryHandle &library, const QString &code);

// What the details pane shows of a cache: its name, the descriptions (the
// stripped texts, the forms the file wrote and its html flags), the user's
// note, the coordinates in use, whether they are corrected and the posted
// ones; the cache's other fields stay empty. Nothing when there is no such
// cache or after a told failure ("error getting description details").
std::optional<Cache> details(LibraryHandle &library, const QString &code);

using Log = ::Log;
// The logs the details area shows, as stored; nothing after a told failure.
std::optional<std::vector<Log>> detailLogs(LibraryHandle &library, const QString &code);

// Which logs the log viewer shows.
enum class LogFilter { All, Found, NotFound, Other };
// The statement of the log viewer: the logs of the cache (a copy CODE-1 its
// own), of the kind chosen.
QString logQuery(const QString &code, LogFilter filter);
// Runs logQuery: the logs in its order; nothing after a told failure ("db Error: ").
std::optional<std::vector<Log>> viewerLogs(LibraryHandle &library, const QString &code, LogFilter filter);
// The logs a template export writes; nothing when the lookup failed (not told:
// the export says it).
std::optional<std::vector<Log>> exportLogs(LibraryHandle &library, const QString &code);

// An additional waypoint of a cache (parking, a stage, a final, a reference
// point): imported from a pocket query's companion file (usermade false) or
// made by the user. Coordinates as stored.
struct ChildWaypoint {
    QString code, parent, name, type, symbol, latitude, longitude, comment;
    bool usermade = false;
    qint64 rowid = 0;   // its row, which the edits of a waypoint name
};
// The additional waypoints of the cache `code`, in a stable order: the
// imported ones in the order their file gave them, then the user's own in the
// order they were made. Nothing after a told failure ("Error: ").
std::optional<std::vector<ChildWaypoint>> childWaypoints(LibraryHandle &library, const QString &code);

struct Position {
    QString latitude, longitude;   // as stored
};
// The stored coordinates of each code, in order (nothing for a code not in
// the library). False when a lookup failed (nothing told; the caller says).
bool positions(LibraryHandle &library, const QStringList &codes, std::vector<std::optional<Position>> &out);
// The coordinates of one cache; nothing when there is none, or after a told
// failure ("Look up failed; ").
std::optional<Position> lookupPosition(LibraryHandle &library, const QString &code);
struct PlacedCache {
    QString code, latitude, longitude;
};
// Every cache's code and coordinates; nothing after a told failure.
std::optional<std::vector<PlacedCache>> allPositions(LibraryHandle &library);
// The name of the cache; empty when there is none or the lookup failed (not told).
QString nameOf(LibraryHandle &library, const QString &code);

// An attribute of a cache by the site's number (Attributes names it): one the
// cache has, or explicitly has not.
struct CacheAttribute {
    int id = 0;
    bool has = true;
};
// The attributes of the cache `code` in the order its file gave them; none
// for a cache without. Nothing after a told failure ("Error: ").
std::optional<std::vector<CacheAttribute>> attributes(LibraryHandle &library, const QString &code);
// A trackable in a cache, as its file listed it: the site's id, its
// reference code ("TB1A2B3") and its name.
struct TravelBug {
    QString tbid, ref, name;
};
// The trackables of the cache `code` in the order its file gave them.
// Nothing after a told failure ("Error: ").
std::optional<std::vector<TravelBug>> travelBugs(LibraryHandle &library, const QString &code);
// The same two read through `db` and statements kept on it (by one thread at
// a time): a failure is not told but kept in `failure` (the first one).
std::optional<std::vector<CacheAttribute>> attributes(SqlDatabase &db, PreparedStatements &statements,
                                                      const QString &code, QString &failure);
std::optional<std::vector<TravelBug>> travelBugs(SqlDatabase &db, PreparedStatements &statements, const QString &code,
                                                 QString &failure);

// ---- values of a column

// The distinct values the cache editor offers for "type" or "size" (sizes
// without the empty one); nothing after a told failure ("Query failed.").
std::optional<QStringList> editorChoices(LibraryHandle &library, const QString &column);
// The distinct values of a column for a smart-list rule; nothing after a told
// failure ("Query Failed").
std::optional<QStringList> ruleValues(LibraryHandle &library, const QString &column);

} // namespace CacheQueries
