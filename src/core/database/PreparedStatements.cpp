#include "core/database/PreparedStatements.h"

#include <QHash>
#include <QStringList>
#include <vector>
#include <memory>

#include "core/database/tvDatabase.h"

namespace PreparedStatements {

namespace {

struct Insert {
    QString table;
    QStringList columns;
    SqlStatement *statement;   // owned by Cache::statements
};

QString quotedName(const QString &name) { return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"'); }

struct Cache {
    const SqlDatabase *connection = nullptr;
    const void *handle = nullptr;
    QHash<QString, std::shared_ptr<SqlStatement>> statements;
    std::vector<Insert> inserts;
};

Cache &cache()
{
    static Cache c;
    // A connection that was closed has ended its statements; a new one may
    // reuse its addresses, so the kept statements are checked themselves.
    if (!c.statements.isEmpty() && !c.statements.begin().value()->isValid()) {
        c.inserts.clear();
        c.statements.clear();
        c.connection = nullptr;
        c.handle = nullptr;
    }
    return c;
}

} // namespace

void clear()
{
    Cache &c = cache();
    c.inserts.clear();
    c.statements.clear();
    c.connection = nullptr;
    c.handle = nullptr;
}

SqlStatement *get(const QString &sql)
{
    SqlDatabase *db = tvDatabase::db.get();
    if (!db || !db->isConnected())
        return nullptr;
    Cache &c = cache();
    if (c.connection != db || c.handle != db->handle()) {
        clear();
        c.connection = db;
        c.handle = db->handle();
    }
    auto it = c.statements.find(sql);
    if (it != c.statements.end())
        return it->get();
    std::unique_ptr<SqlStatement> stmt = db->prepare(sql);
    if (!stmt || !stmt->isValid())
        return nullptr;
    SqlStatement *p = stmt.get();
    c.statements.insert(sql, std::shared_ptr<SqlStatement>(std::move(stmt)));
    return p;
}

bool insertRecord(const QString &table, const DatabaseRecord &rec)
{
    // The statement of a column list is looked up by the list itself, so the
    // text is built only the first time.
    Cache &c = cache();
    SqlStatement *stmt = nullptr;
    if (c.connection == tvDatabase::db.get() && tvDatabase::db && c.handle == tvDatabase::db->handle()) {
        for (const Insert &i : c.inserts) {
            if (i.table == table && i.columns == rec.names()) {
                stmt = i.statement;
                break;
            }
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
        c.inserts.push_back({table, rec.names(), stmt});
    }
    const auto &values = rec.values();
    for (int i = 0; i < values.size(); ++i) {
        if (const QByteArray *utf8 = rec.utf8At(i))
            stmt->bindUtf8(i + 1, *utf8);
        else
            stmt->bind(i + 1, values[i]);
    }
    return stmt->exec();
}

bool updateRecord(const QString &table, const DatabaseRecord &rec, const QString &key, const QStringList &keep)
{
    QString sets;
    QVariantList values;
    QVariant keyValue;
    for (int i = 0; i < rec.names().size(); ++i) {
        const QString &name = rec.names()[i];
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            keyValue = rec.values()[i];
        if (keep.contains(name, Qt::CaseInsensitive))
            continue;
        if (!sets.isEmpty())
            sets += QLatin1Char(',');
        sets += quotedName(name) + QLatin1String("=?");
        values << rec.values()[i];
    }
    if (sets.isEmpty())
        return true;
    SqlStatement *stmt = get(QStringLiteral("UPDATE %1 SET %2 WHERE %3=?").arg(quotedName(table), sets, quotedName(key)));
    if (!stmt)
        return false;
    for (int i = 0; i < values.size(); ++i)
        stmt->bind(i + 1, values[i]);
    stmt->bind(int(values.size()) + 1, keyValue);
    return stmt->exec();
}

} // namespace PreparedStatements
