#pragma once

#include <QString>

// A smart list's rules read as the statement that selects its caches (the
// rest of the smart lists is in smartlists/SmartListManager).
namespace SmartListManager {

// The SELECT statement of a smart list's description. It begins
// "select * from waypoints where ", joins one condition per rule with " and " or
// " or " (no parentheses around the whole) and, when limited, ends with
// " limit " and a whole number. `maxLimit` above 0 caps the number of caches.
// A description that cannot be read is reported in a message box and gives
// "select * from waypoints where waypointid < 0", which selects nothing.
QString CreateSmartSQL(const QString &description, int maxLimit = 0);

} // namespace SmartListManager
