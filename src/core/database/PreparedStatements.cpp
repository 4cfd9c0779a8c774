/*
 * Keeps compiled statements on one connection, keyed by their SQL text. get() compiles a text once
 * and hands back the same statement afterwards, and insertRecord() and updateRecord() build their
 * texts from a record's column names and go through get(). follow() drops every kept statement
 * when the connection's handle changed or the kept ones went invalid. Insert entries hold raw
 * pointers into m_statements, so clear() empties both together.
 */
#include "core/database/PreparedStatements.h"

#include <QHash>
#include <QStringList>
#include <vector>
#include <memory>

#include "core/platform/SqlDatabase.h"

namespace {

// Doubles each double quote inside the name and wraps it in quotes, so a"b becomes "a""b".
QString quotedName(const QString &name) { return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"'); }

} // namespace

void PreparedStatements::clear()
{
    m_inserts.clear();
    m_statements.clear();
    m_handle = nullptr;
}

void PreparedStatements::follow()
{
    // A connection that was closed has ended its statements; a new one may
    // reuse its addresses, so the kept statements are checked themselves.
    if (m_handle != m_db.handle()
        || (!m_statements.isEmpty() && !m_statements.begin().value()->isValid())) {
        clear();
        m_handle = m_db.handle();
    }
}

SqlStatement *PreparedStatements::get(const QString &sql)
{
    if (!m_db.isConnected())
        return nullptr;
    follow();
    auto it = m_statements.find(sql);
    if (it != m_statements.end())
        return it->get();
    std::unique_ptr<SqlStatement> stmt = m_db.prepare(sql);
    if (!stmt || !stmt->isValid())
        return nullptr;
    SqlStatement *p = stmt.get();
    m_statements.insert(sql, std::shared_ptr<SqlStatement>(std::move(stmt)));
    return p;
}

bool PreparedStatements::insertRecord(const QString &table, const DatabaseRecord &rec)
{
    // The statement of a column list is looked up by the list itself, so the
    // text is built only the first time.
    follow();
    SqlStatement *stmt = nullptr;
    for (const Insert &i : m_inserts) {
        // The column list must match name for name and in order, since the values are bound by
        // position.
        if (i.table == table && i.columns == rec.names()) {
            stmt = i.statement;
            break;
        }
    }
    if (!stmt) {
        QString cols, marks;
        for (const QString &n : rec.names()) {
            if (!cols.isEmpty()) {
                cols += QLatin1Char(',');
                marks += QLatin1Char(',');
            }
            cols += QLatin1Char('"') + QString(n).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
            marks += QLatin1Char('?');
        }
        const QString sql = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                .arg(QString(table).replace(QLatin1Char('"'), QLatin1String("\"\"")), cols, marks);
        stmt = get(sql);
        if (!stmt)
            return false;
        m_inserts.push_back({table, rec.names(), stmt});
    }
    const auto &values = rec.values();
    // Parameters are numbered from 1 in the order of rec.names(). A value the record keeps as
    // UTF-8 bytes is bound as those bytes.
    for (int i = 0; i < values.size(); ++i) {
        if (const QByteArray *utf8 = rec.utf8At(i))
            stmt->bindUtf8(i + 1, *utf8);
        else
            stmt->bind(i + 1, values[i]);
    }
    return stmt->exec();
}

bool PreparedStatements::updateRecord(const QString &table, const DatabaseRecord &rec, const QString &key, const QStringList &keep)
{
    QString sets;
    QVariantList values;
    QVariant keyValue;
    for (int i = 0; i < rec.names().size(); ++i) {
        const QString &name = rec.names()[i];
        // The key's value is taken even when `keep` names the key, so the WHERE clause still finds
        // the row.
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            keyValue = rec.values()[i];
        if (keep.contains(name, Qt::CaseInsensitive))
            continue;
        if (!sets.isEmpty())
            sets += QLatin1Char(',');
        sets += quotedName(name) + QLatin1String("=?");
        values << rec.values()[i];
    }
    // With every column kept there is nothing to set: no statement runs and the update counts as
    // done.
    if (sets.isEmpty())
        return true;
    // Each distinct set of columns gives its own text, and get() keeps each, so every set costs
    // one compilation.
    SqlStatement *stmt = get(QStringLiteral("UPDATE %1 SET %2 WHERE %3=?").arg(quotedName(table), sets, quotedName(key)));
    if (!stmt)
        return false;
    for (int i = 0; i < values.size(); ++i)
        stmt->bind(i + 1, values[i]);
    // The key binds after the SET values, as the last parameter: with two columns set, the key is
    // ?3.
    stmt->bind(int(values.size()) + 1, keyValue);
    return stmt->exec();
}

