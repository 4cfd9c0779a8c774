// The edits of caches the windows ask for (declared with the queries in
// database/CacheQueries.h): each one an edit of the library's history, so
// that it can be undone.
#include "core/database/CacheQueries.h"

#include <functional>

#include "core/database/tvDatabase.h"
#include "core/edits/EditHistory.h"
#include "core/platform/Notice.h"

namespace CacheQueries {

namespace {
const QString kLineEnd = QStringLiteral("\n");
SqlDatabase *conn() { return tvDatabase::db.get(); }
} // namespace

// ---------------------------------------------------------------- edits

namespace {

// Applies a user's edit of caches through the library's history; a failure is told by `tell`.
Edits::Result applyEdit(const Edits::Edit &edit, const std::function<void(const QString &sql, const QString &reason)> &tell)
{
    Edits::Result r = EditHistory::instance()->apply(edit);
    if (!r.ok)
        tell(r.sql, r.reason);
    return r;
}

// An edit of one cache; a failure is said naming `what` was not saved.
Edits::Result editCache(const Edits::Edit &edit, const QString &what)
{
    const QString code = edit.codes.value(0);
    return applyEdit(edit, [&](const QString &sql, const QString &reason) {
        Notice::tell(what + QStringLiteral(" of the cache ") + code + QStringLiteral(" could not be saved.") + kLineEnd
                     + sql + kLineEnd + reason);
    });
}

Edits::Edit cacheEdit(Edits::Kind kind, const QString &code)
{
    Edits::Edit e;
    e.kind = kind;
    e.codes = QStringList{code};
    return e;
}

} // namespace

bool saveCache(const DatabaseRecord &stored, const std::vector<std::pair<QString, QVariant>> &changes)
{
    if (!conn())
        return false;
    const QString code = stored.column(QStringLiteral("gcid")).toString();
    Edits::Edit e = cacheEdit(Edits::Kind::EditCache, code);
    e.waypointid = stored.column(QStringLiteral("waypointid")).toLongLong();
    e.fields = changes;
    return applyEdit(e, [&](const QString &sql, const QString &reason) {
               Notice::tell(QStringLiteral("Failed to save the cache ") + code + QStringLiteral(".") + kLineEnd + sql
                            + kLineEnd + reason);
           })
        .ok;
}

bool saveCache(const Cache &stored, const std::vector<std::pair<QString, QVariant>> &changes)
{
    DatabaseRecord row;
    for (const Columns::Id id : {Columns::Id::WaypointId, Columns::Id::Code})
        row.setColumn(Columns::sql(id), stored.stored[std::size_t(id)]);
    return saveCache(row, changes);
}

bool setCorrectedCoordinates(const QString &code, double latitude, double longitude)
{
    if (!conn())
        return false;
    Edits::Edit e = cacheEdit(Edits::Kind::Correction, code);
    e.latitude = latitude;
    e.longitude = longitude;
    return editCache(e, QStringLiteral("The corrected coordinates")).ok;
}

bool resetToPosted(const QString &code)
{
    if (!conn())
        return false;
    const Edits::Result r = editCache(cacheEdit(Edits::Kind::ResetCorrection, code), QStringLiteral("The posted coordinates"));
    return r.ok && r.cacheRows > 0;
}

bool setUserNote(const QString &code, const QString &note)
{
    if (!conn())
        return false;
    Edits::Edit e = cacheEdit(Edits::Kind::Note, code);
    e.text = note;
    return editCache(e, QStringLiteral("The note")).ok;
}

bool markFound(const QStringList &codes)
{
    if (!conn() || codes.isEmpty())
        return false;
    Edits::Edit e;
    e.kind = Edits::Kind::Found;
    e.codes = codes;
    return editCache(e, QStringLiteral("The found status")).ok;
}

bool addUserWaypoint(const QString &parent, const Edits::Waypoint &waypoint)
{
    if (!conn())
        return false;
    Edits::Edit e = cacheEdit(Edits::Kind::AddWaypoint, parent);
    e.waypoint = waypoint;
    return editCache(e, QStringLiteral("The additional waypoint")).ok;
}

bool resetOwnerStatus(const QString &owner)
{
    if (!conn())
        return false;
    Edits::Edit e;
    e.kind = Edits::Kind::OwnerStatus;
    e.text = owner;
    return applyEdit(e, [](const QString &sql, const QString &reason) {
               Notice::tell(QStringLiteral("Query failed\n") + reason + kLineEnd + sql);
           })
        .ok;
}

void resetFoundSymbols()
{
    if (!conn())
        return;
    Edits::Edit e;
    e.kind = Edits::Kind::FoundSymbols;
    applyEdit(e, [](const QString &sql, const QString &reason) {
        const bool status = sql.contains(QLatin1String("set foundstatus"));
        Notice::tell((status ? QStringLiteral("Failed to update status.\n") : QStringLiteral("Failed to update symbol.\n"))
                     + reason + kLineEnd + sql);
    });
}

} // namespace CacheQueries
