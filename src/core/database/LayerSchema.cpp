#include "core/database/LayerSchema.h"

#include <QStringList>

#include "core/platform/SqlDatabase.h"

namespace LayerSchema {

namespace {

// A waypoint's id: made from its cache's code and its own code when it was
// made, so that it is the same on every machine, whichever makes it first.
// `row` names the row ("new.") in a trigger.
QString waypointId(const QString &row = QString())
{
    return QStringLiteral("lower(hex(%1parent||'/'||%1code))").arg(row);
}

bool hasColumn(SqlDatabase &db, const QString &table, const QString &column)
{
    auto q = db.prepare(QStringLiteral("select 1 from pragma_table_info(?1) where lower(name)=?2"));
    if (!q || !q->isValid())
        return false;
    q->bindText(1, table);
    q->bindText(2, column);
    return q->next();
}

bool exists(SqlDatabase &db, const QString &sql)
{
    auto q = db.prepare(sql + QStringLiteral(" limit 1"));
    return q && q->isValid() && q->next();
}

} // namespace

bool ensure(SqlDatabase &db, QString *problem)
{
    // Only what is missing is made: a library that has it all is not written
    // (another program reading it would hold the save back).
    const auto missing = [&](const char *type, const char *name) {
        return !exists(db, QStringLiteral("select 1 from sqlite_master where type='%1' and name='%2'")
                               .arg(QLatin1String(type), QLatin1String(name)));
    };
    QStringList steps;
    if (missing("table", "layerstate"))
        steps << QStringLiteral("create table if not exists layerstate (code text not null, field text not null, "
                                "value text, changed_at text not null, machine text not null, op text not null, "
                                "base text, primary key (code, field))");
    if (missing("table", "layerpeers"))
        steps << QStringLiteral("create table if not exists layerpeers (machine text primary key, merged text, "
                                "given text)");
    if (missing("table", "layerconflicts"))
        steps << QStringLiteral("create table if not exists layerconflicts (code text not null, field text not null, "
                                "mine text, theirs text, mine_at text, theirs_at text, machine text, "
                                "primary key (code, field, theirs_at, machine))");
    bool columns = false;   // a layerid column is added: every row is given its id
    for (const char *table : {"childwaypoints", "cacheListKeys"})
        if (!hasColumn(db, QLatin1String(table), QStringLiteral("layerid"))) {
            steps << QStringLiteral("alter table %1 add column layerid text").arg(QLatin1String(table));
            columns = true;
        }
    if (columns || exists(db, QStringLiteral("select 1 from childwaypoints where usermade<>0 and layerid is null")))
        steps << QStringLiteral("update childwaypoints set layerid=%1 where usermade<>0 and layerid is null")
                     .arg(waypointId());
    if (columns || exists(db, QStringLiteral("select 1 from cacheListKeys where layerid is null")))
        steps << QStringLiteral("update cacheListKeys set layerid=lower(hex(cachelistname)) where layerid is null");
    if (missing("trigger", "layerid_waypoint_made"))
        steps << QStringLiteral("create trigger if not exists layerid_waypoint_made after insert on childwaypoints "
                                "when new.usermade<>0 and new.layerid is null begin update childwaypoints set "
                                "layerid=%1 where rowid=new.rowid; end")
                     .arg(waypointId(QStringLiteral("new.")));
    if (missing("trigger", "layerid_waypoint_taken"))
        steps << QStringLiteral("create trigger if not exists layerid_waypoint_taken after update of usermade on "
                                "childwaypoints when new.usermade<>0 and new.layerid is null begin update "
                                "childwaypoints set layerid=%1 where rowid=new.rowid; end")
                     .arg(waypointId(QStringLiteral("new.")));
    if (missing("trigger", "layerid_list_made"))
        steps << QStringLiteral("create trigger if not exists layerid_list_made after insert on cacheListKeys "
                                "when new.layerid is null begin update cacheListKeys set "
                                "layerid=lower(hex(new.cachelistname)) where rowid=new.rowid; end");
    if (steps.isEmpty())
        return true;
    QString error;
    if (!db.executeEach(steps, &error)) {
        if (problem)
            *problem = error;
        return false;
    }
    // A lock held elsewhere leaves them pending; the next save stores them.
    db.tryCommit();
    return true;
}

} // namespace LayerSchema
