#include "core/database/DeferredIndexes.h"

#include "core/platform/SqlDatabase.h"

namespace {

// The indexes an import into a library without caches never reads: a new
// cache's logs, attributes, trackables and user column values by column are
// only written, and the caches' facts for the statistics (the caches are found
// by the index of codes, the values by the index of their cache).
const char *const kDeferred[] = {"logs_gcid_date",         "logs_finderid",   "logs_finder",
                                 "cacheattributes_gcid",   "cacheattributes_attrid",
                                 "travelbugs_gcid",        "waypoints_facts", "usercolumnvalues_columnid"};

} // namespace

bool DeferredIndexes::setAside(SqlDatabase &conn)
{
    if (aside())
        return true;
    // Read to its end, so that no statement is under way when the indexes are dropped.
    const QString holds = conn.select(QStringLiteral("select exists (select 1 from waypoints)"))->idxField(1);
    if (conn.error())
        return false;
    if (holds != QLatin1String("0"))
        return true;
    QStringList names;
    for (const char *name : kDeferred)
        names << QLatin1String(name);
    QStringList made, drops;
    for (auto rs = conn.select(QStringLiteral("select name, sql from sqlite_master where type='index' and sql is not null"));
         !rs->eof(); rs->moveNext()) {
        const QString name = rs->idxField(1);
        if (!names.contains(name, Qt::CaseInsensitive))
            continue;
        made << rs->idxField(2);
        drops << QStringLiteral("drop index main.\"%1\"").arg(QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")));
    }
    if (conn.error())
        return false;
    for (qsizetype i = 0; i < drops.size(); ++i) {
        conn.execute(drops[i]);
        if (conn.error())
            return false;
        m_made << made[i];
    }
    return true;
}

bool DeferredIndexes::makeAgain(SqlDatabase &conn)
{
    while (!m_made.isEmpty()) {
        conn.execute(m_made.first());
        if (conn.error())
            return false;
        m_made.removeFirst();
    }
    return true;
}
