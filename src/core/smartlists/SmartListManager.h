#pragma once

#include <QString>

// Smart cache lists: lists defined by rules instead of by membership. A list's
// rules are kept as an XML description (root SmartList, one Branch per rule with
// noun, operation, adj, Limit, LiveUpdate and booleanOperation) in the
// XMLdescription column of cacheListKeys.
namespace SmartListManager {

// The SELECT statement of a smart list's description. It begins
// "select * from waypoints where ", joins one condition per rule with " and " or
// " or " (no parentheses around the whole) and, when limited, ends with
// " limit " and a whole number. `maxLimit` above 0 caps the number of caches.
// A description that cannot be read is reported in a message box and gives
// "select * from waypoints where waypointid < 0", which selects nothing.
QString CreateSmartSQL(const QString &description, int maxLimit = 0);

// ---- the rule editor's result

// The description of the editor's rows after OK; empty when the last run of
// the editor ended any other way (Cancel, close box, Escape).
extern QString XMLdescription;
// The editor's live-update box at OK; stored with a new list.
extern bool LiveUpdate;

// The description of the rows the editor window (SmartCacheListWindow) shows
// now, read through its accessor. Called while the editor is alive (shown, or
// hidden after OK). When no editor exists but an OK left its description in
// XMLdescription, that description is returned, so a caller that lost the
// window never writes a default rule over a list.
QString CreateSmartXML();

// ---- creating and editing smart lists

// Runs the editor for a new smart list; on OK creates the list "New Smart
// Cachelist" (or the first free "New Smart Cachelist-<n>") and refreshes the
// main window's library pane.
void AddSmartPlaylist();
// The stored description of the cache list of that name (matched exactly), or
// empty text (after a message when the database fails).
QString GetXMLDesc(const QString &name);
// Replaces the stored description of the smart list of that name, keeping its
// key, name and flags. When the replacement fails, the stored row stays as it
// was. Commits nothing: the refresh of the cache list that follows commits.
void UpdateSmartCachelist(const QString &name, const QString &description);
// The edit flow of the library pane's "Edit Smart Cachelist": a new editor
// filled from the list's description, run modally; on OK the description is
// replaced and the main window's cache list refreshed; the editor is closed.
void EditSmartCachelist(const QString &name);

// Shows the editor modally (over the main window) and returns when it has been
// dismissed. XMLdescription is emptied first, so only an OK fills it. The
// editor stays alive after the run (hidden after OK) until closeEditor().
void runEditor();
// Closes and destroys the editor window when one exists.
void closeEditor();

} // namespace SmartListManager
