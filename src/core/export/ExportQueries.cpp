#include "core/export/ExportQueries.h"

#include <QCoreApplication>

#include "core/Library.h"
#include "core/database/PreparedStatements.h"
#include "core/database/tvDatabase.h"
#include "core/platform/Notice.h"
#include "core/platform/SqlDatabase.h"

namespace ExportQueries {

QStringList codesOf(SqlDatabase &connection, const QList<qint64> &ids)
{
    QStringList codes;
    std::unique_ptr<SqlStatement> select = connection.prepare(QStringLiteral("select gcid from waypoints where waypointid=?1"));
    if (!select || !select->isValid())
        return codes;
    for (const qint64 id : ids) {
        select->bindInt(1, id);
        if (select->next())
            codes << select->text(0);
        select->reset();
    }
    return codes;
}

bool markExported(SqlDatabase &connection, const QList<qint64> &ids, const QDateTime &when)
{
    SqlDatabase *db = &connection;
    if (ids.isEmpty())
        return true;
    // A library opened for reading only keeps no stamps; nothing to say about that.
    if (db->isReadOnly())
        return true;
    const QString sql = QStringLiteral("update waypoints set exported=?1 where waypointid=?2");
    // Work of others on the shared connection is committed first, so that
    // undoing a failed stamp undoes only the stamp.
    if (db->inTransaction() && !db->commit()) {
        Notice::tell(QCoreApplication::translate("ExportQueries", "The caches written to the GPS receiver could not be marked as exported.\n")
                     + db->errorMessage());
        return false;
    }
    const QString moment = tvDatabase::dateTimeText(when.date(), when.time());
    std::unique_ptr<SqlStatement> update = db->prepare(sql);
    bool ok = update && update->isValid();
    for (int i = 0; ok && i < ids.size(); ++i) {
        update->bindText(1, moment);
        update->bindInt(2, ids.at(i));
        ok = update->exec();
        update->reset();
    }
    update.reset();
    if (ok)
        ok = db->commit();
    if (!ok) {
        const QString reason = db->errorMessage();
        db->rollback();
        Notice::tell(QCoreApplication::translate("ExportQueries", "The caches written to the GPS receiver could not be marked as exported.\n") + sql
                     + QLatin1Char('\n') + reason);
    }
    return ok;
}

std::unique_ptr<RecordSet> companionWaypoints(SqlDatabase &connection, const QString &cacheSelection)
{
    SqlDatabase *db = &connection;
    const QString sql = QStringLiteral("select code,parent,name,type,symbol,latitude,longitude,comment,usermade "
                                       "from childwaypoints where parent in (select gcid from (")
                        + cacheSelection + QStringLiteral(")) order by parent, rowid");
    auto rows = db->select(sql);
    if (db->error()) {
        Notice::tell(QCoreApplication::translate("ExportQueries", "db Error (waypoints)") + QLatin1Char('\n') + sql + QLatin1Char('\n') + db->errorMessage());
        return nullptr;
    }
    return rows;
}
} // namespace ExportQueries
