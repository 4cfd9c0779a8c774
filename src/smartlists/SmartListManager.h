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

} // namespace SmartListManager
