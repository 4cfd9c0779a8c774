/*
 * Reads the test's library through lib().connection() for checks. A failed statement is reported
 * as a non-fatal test failure, and the function still returns what the result set gives.
 * snapshotOf() writes whole tables as one text, so two states can be compared as strings.
 */
#include "LibraryRows.h"

#include <gtest/gtest.h>

#include "TestLibrary.h"
#include "core/database/tvDatabase.h"
#include "core/platform/SqlDatabase.h"

namespace LibraryRows {

QString value(const QString &sql)
{
    auto rs = lib().connection().select(sql);
    EXPECT_FALSE(lib().connection().error()) << sql.toStdString() << ": " << lib().connection().errorMessage().toStdString();
    // Field indexes start at 1, so this reads the first column of the row the result set is on
    // after the select.
    return rs->idxField(1);
}

// A text that is not a number becomes 0 through QString::toInt.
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
    // The list name goes through escapeSQL because it is placed inside a quoted SQL literal.
    return column(QStringLiteral("select gcid from cacheinlists where cachekeyid=(select cachekeyid from "
                                 "cachelistkeys where cachelistname='")
                  + tvDatabase::escapeSQL(list) + QStringLiteral("') order by gcid"));
}

QStringList codes() { return column(QStringLiteral("select gcid from waypoints order by gcid")); }

QStringList importTables()
{
    return {QStringLiteral("waypoints"),      QStringLiteral("logs"),            QStringLiteral("cachelistkeys"),
            QStringLiteral("cacheinlists"),   QStringLiteral("childwaypoints"), QStringLiteral("cacheattributes"),
            QStringLiteral("travelbugs")};
}

QString snapshot() { return snapshotOf(lib().connection(), importTables()); }

QString snapshotOf(SqlDatabase &conn, const QStringList &tables, const QStringList &leftOut)
{
    // Every row and column, nulls told apart from empty texts.
    QStringList parts;
    for (const QString &table : tables) {
        // Ordering by rowid gives the order the rows are stored in, so equal tables give equal
        // text.
        auto rs = conn.select(QStringLiteral("select * from %1 order by rowid").arg(table));
        EXPECT_FALSE(conn.error()) << table.toStdString() << ": " << conn.errorMessage().toStdString();
        // Each table's rows follow a "== table" header, so an empty table still shows up in the
        // text.
        parts << QStringLiteral("== ") + table;
        for (; !rs->eof(); rs->moveNext()) {
            QStringList row;
            for (int i = 1; i <= rs->fieldCount(); ++i)
                if (!leftOut.contains(rs->columnName(i), Qt::CaseInsensitive))
                    row << (rs->isNull(rs->columnName(i)) ? QStringLiteral("(null)") : rs->idxField(i));
            parts << row.join(QLatin1Char('|'));
        }
    }
    return parts.join(QLatin1Char('\n'));
}

} // namespace LibraryRows
