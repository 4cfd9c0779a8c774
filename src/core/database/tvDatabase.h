#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QString>
#include <QTime>
#include <memory>
#include <optional>

#include "core/database/LibraryHandle.h"
#include "core/platform/Notice.h"
#include "core/platform/SqlDatabase.h"

// The cache database: the one open connection, its files in Dovrik/Trovella,
// the tables, the SQL text helpers and the display
// text of coordinates.
namespace tvDatabase {

// ---- the connection and its files

// The file of the database `name` ("<name>.rsd") in the database folder, whose
// folder levels are made when missing. An existing file is found ignoring case.
// Empty when the name would lead out of the folder (a path separator, "..",
// NUL or another control character).
QString findDbFile(const QString &name);
// Saves what is pending and closes the library, at the program's end. While
// another program holds the file the user may try again; giving up ("Quit
// Without Saving") loses the changes and is said. The library's connection
// is closed and the library stays.
void closeDB(LibraryHandle &library);
// The SQLite result code says that the file is damaged or is not a library.
bool isDamage(int sqliteCode);
// Runs one statement that returns no rows on the library's connection; false
// (after a message) on error.
// Commits nothing.
bool sqlQuery(LibraryHandle &library, const QString &sql);

// ---- what opening a library finds and says (Library::open and its questions)

// What the library lacks of the tables and columns the program reads and
// writes, beyond what opening it adds when it can be written (`canAdd`): "the
// columns difficulty, terrain of the table waypoints", "the table logs".
// Nothing when the schema cannot be read (`conn` keeps the error).
std::optional<QStringList> lackingParts(SqlDatabase &conn, bool canAdd);
// What keeps the connection's file from being written, found without waiting
// for another program's lock (a try again must not freeze the window).
QString writeProblemNow(SqlDatabase &conn);
// "The library "name" cannot be opened: reason", and what is said after it.
QString cannotBeOpened(const QString &name, const QString &reason);
extern const QString kDamagedExplanation;
// "The library "name" (still) cannot be written: reason", and what is said after it.
QString cannotBeWritten(const QString &name, const QString &reason, bool again);
extern const QString kUnwritableExplanation;
// The question of a library found damaged or no library: the user chooses
// another library (Action) or `stay` (Cancel).
Notice::Message damagedLibrary(const QString &name, const QString &reason, const QString &stay);
// The question after a problem of opening: the user chooses another library
// (Action) or `stay` (Cancel).
Notice::Message chooseAnotherOr(const QString &text, const QString &explanation, const QString &stay);
// The question of a file that cannot be written (said again after a Try Again
// that did not help): Action tries again, Alternate chooses another database,
// Cancel reads it only (the default).
Notice::Answer askAboutUnwritable(const QString &name, const QString &reason, bool again);

// ---- saving

// Commits the changes pending on `db`. While another program holds the file
// the user is told so, with SQLite's reason, and may try again (without
// waiting; a try that fails again says so); `giveUp` names the other choice,
// the default (the changes then stay pending in the connection). Any
// other failure is shown once with SQLite's reason and what the library still
// holds. `giveUpLoses`: the other choice throws the changes away (a quit), and
// the user is told so. True when nothing is pending afterwards.
bool saveChanges(LibraryHandle &library, const QString &context = QString(),
                 const QString &giveUp = QCoreApplication::translate("tvDatabase", "Not Now"), bool giveUpLoses = false);
// The same without waiting and without asking: a lock leaves the changes
// pending (false, nothing shown), any other failure is shown.
bool saveChangesQuietly(LibraryHandle &library);
// Before the user's quit: saves what is pending. While another program holds
// the file the user may try again (without waiting), quit without saving
// (the changes are undone at once) or stay (the default, so Return loses
// nothing: the changes stay pending).
enum class QuitSave { Saved, QuitWithoutSaving, StayOpen };
QuitSave saveForQuit(LibraryHandle &library);
// ---- schema

// Creates the four tables where missing, then commits. False (after a message)
// at the first table that cannot be made.
bool createDBtables(SqlDatabase &conn);
// The start-up upgrade of an older library: the owner columns and the map
// pictures' table, where missing (an error other than "duplicate" is told).
void UpdateDatabase(LibraryHandle &library);
// The lookup indexes every open adds after the tables (on waypoints, logs and
// cacheInLists), and the index of positions (SpatialIndex) where the library
// lacks it. Failures are ignored: the indexes only make lookups fast.
void createIndexes(SqlDatabase &conn);

// ---- SQL text and record filling

// `s` with every single quote doubled, for use between single quotes.
QString escapeSQL(const QString &s);
// `s` escaped for a LIKE pattern closed by ESCAPE '/', its single quotes doubled.
QString sqlQuote(const QString &s);
// The number for the next waypoints row (largest + 1, 1 for an empty table);
// nothing (after the database's message) when the lookup fails.
[[nodiscard]] std::optional<int> getNewWaypointID(LibraryHandle &library);
// Sets the waypoints column that the GPX element `name` fills (Columns::gpxColumn) to `value`.
// An element without a column leaves the record unchanged.
void descWaypoint(const QString &name, const QString &value, DatabaseRecord &rec);
// Sets the logs column that the log element `name` ("prefix:local") fills (Columns::gpxLogColumn).
// A "date" value (YYYY-MM-DD[Thh:mm:ss...]) is stored as the date at midnight.
void descLog(const QString &name, const QString &value, DatabaseRecord &rec);

// The one text form of the dates the program stores: "YYYY-MM-DD HH:MM:SS".
QString dateTimeText(const QDate &date, const QTime &time = QTime(0, 0));
// The present moment in that form (local time).
QString nowText();

// ---- clean-up

// Empty ratings to 0.0, fresh statistics, commit, compaction. Pending changes
// are saved first and a list still filling is finished, so no statement is in
// progress. The compaction runs only when the file holds free pages worth
// giving back (always when `userAsked`). A statement failure is shown and
// skipped; a clean-up the user did not ask for gives up silently while another
// program holds the file (its own changes are undone). True when every step
// succeeded. A library open for reading only is left alone (false).
// `emptyRatings` false leaves out the ratings' two passes over the whole
// library: the import stores its empty ratings as 0.0 itself.
bool DatabaseCleanup(LibraryHandle &library, bool userAsked = false, bool emptyRatings = true);
// The clean-up of the program's start, before its window shows: as above
// without the ratings (RatingsLook::mendLater looks at them behind the
// window) and with the statistics made from a sample of each index, so its
// time does not grow with the library (the compaction still runs when worth it).
bool StartupCleanup(LibraryHandle &library);
// Whether the compaction is worth its time: free pages of the file, of its pages in all.
bool compactionWorthwhile(qint64 freePages, qint64 pageCount);

// ---- list queries

// The SELECT statement of a list: "All" (any case) for the whole library, else
// the name of a stored cache list or smart list, narrowed by the search text
// (as typed; empty for no search). When a list lookup fails it tells
// "Error: ...", asks the application to quit and returns the empty text (a
// damaged library is said once instead: libraryDamaged).
// `extraColumns` (", a, b") are selected after the list's own columns; a smart
// list selects every column already. With `among`, a smart list's place rules
// judge the caches of those codes alone (SmartListManager::CreateSmartSQLAmong):
// the statement is right for those caches only.
QString buildQuery(LibraryHandle &library, const QString &listName, const QString &searchText,
                   const QString &extraColumns = QString(), const QStringList *among = nullptr);
// The condition that a cache holds the LIKE-quoted search text in any list column.
QString searchCondition(const QString &quotedSearch);

// ---- cache lookups and web pages

// The value of `column` (a fixed column name) in the waypoints row of the cache
// `code`, as text; empty when there is no such row or after a reported error.
QString getField(LibraryHandle &library, const QString &code, const QString &column);
// The address of the cache's listing page (column URL) when it is a web
// address (http or https); empty otherwise, or after a failed lookup (told).
QString listingUrl(LibraryHandle &library, const QString &code);

// ---- coordinate display text and list numbers

// A number as the patterns "#.0", "#.000" and "#.###" write it (no digit before
// the point when the whole part is 0, between minDecimals and maxDecimals
// decimals, "." as the point); the same text as NumberText::format, made
// without a detour through printf for the cache list's many cells.
QString formatFixed(double value, int minDecimals, int maxDecimals);

// A stored decimal-degree coordinate as the user sees it in the format of
// the library (its settings' coordFormat). `kind` is
// "latitude" or "longitude".
QString convertStrFormat(const LibraryHandle &library, const QString &value, const QString &kind);
// The same in the display format `format` (a value of prefCoordFormat).
QString convertStrFormat(const QString &value, const QString &kind, int format);

} // namespace tvDatabase
