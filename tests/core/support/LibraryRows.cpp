#include "LibraryRows.h"

#include <gtest/gtest.h>

#include "TestLibrary.h"
#include "core/database/tvDatabase.h"

namespace LibraryRows {

QString value(const QString &sql)
{
    auto rs = lib().connection().select(sql);
    EXPECT_FALSE(lib().connection().error()) << sql.toStdString() << ": " << lib().connection().errorMessage().toStdString();
    return rs->idxField(1);
}

int count(const QString &sql) { return value(sql).toInt(); }

QStringList column(const QString &sql)
{
    QStringList out;
    auto rs = lib().connection().select(sql);
    EXPECT_FALSE(lib().connection().error()) << sql.toStdString();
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
    // Every row and column of the tables an import writes, nulls told apart from empty texts.
    QStringList parts;
    for (const char *table : {"waypoints", "logs", "cachelistkeys", "cacheinlists", "childwaypoints", "cacheattributes",
                              "travelbugs"}) {
        auto rs = lib().connection().select(QStringLiteral("select * from %1 order by rowid").arg(QLatin1String(table)));
        EXPECT_FALSE(lib().connection().error()) << table << ": " << lib().connection().errorMessage().toStdString();
        parts << QStringLiteral("== ") + QLatin1String(table);
        for (; !rs->eof(); rs->moveNext()) {
            QStringList row;
            for (int i = 1; i <= rs->fieldCount(); ++i)
                row << (rs->isNull(rs->columnName(i)) ? QStringLiteral("(null)") : rs->idxField(i));
            parts << row.join(QLatin1Char('|'));
        }
    }
    return parts.join(QLatin1Char('\n'));
}

} // namespace LibraryRows
