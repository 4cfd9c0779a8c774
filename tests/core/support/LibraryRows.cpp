#include "LibraryRows.h"

#include <gtest/gtest.h>

#include "core/database/tvDatabase.h"

namespace LibraryRows {

QString value(const QString &sql)
{
    auto rs = tvDatabase::db->select(sql);
    EXPECT_FALSE(tvDatabase::db->error()) << sql.toStdString() << ": " << tvDatabase::db->errorMessage().toStdString();
    return rs->idxField(1);
}

int count(const QString &sql) { return value(sql).toInt(); }

QStringList column(const QString &sql)
{
    QStringList out;
    auto rs = tvDatabase::db->select(sql);
    EXPECT_FALSE(tvDatabase::db->error()) << sql.toStdString();
    for (; !rs->eof(); rs->moveNext())
        out << rs->idxField(1);
    return out;
}

QStringList lists() { return column(QStringLiteral("select cachelistname from cachelistkeys order by cachekeyid")); }

QStringList members(const QString &list)
{
    return column(QStringLiteral("select gcid from cacheinlists where cachekeyid=(select cachekeyid from "
                                 "cachelistkeys where cachelistname='")
                  + tvDatabase::escapeSQL(list) + QStringLiteral("') order by gcid"));
}

QStringList codes() { return column(QStringLiteral("select gcid from waypoints order by gcid")); }

QString snapshot()
{
    QStringList parts;
    for (const char *sql : {"select group_concat(waypointid||'|'||gcid, ',') from waypoints",
                            "select group_concat(logid||'|'||gcid, ',') from logs",
                            "select group_concat(cachekeyid||'|'||cachelistname, ',') from cachelistkeys",
                            "select group_concat(cachekeyid||'|'||gcid, ',') from cacheinlists"})
        parts << value(QString::fromLatin1(sql));
    return parts.join(QLatin1Char('\n'));
}

} // namespace LibraryRows
