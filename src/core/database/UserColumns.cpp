#include "core/database/UserColumns.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>
#include <array>
#include <memory>

#include "core/database/PreparedStatements.h"
#include "core/database/UserWrites.h"
#include "core/platform/SqlDatabase.h"

namespace UserColumns {

namespace {

const QString kRulePrefix = QStringLiteral("User column: ");

bool failed(SqlDatabase &db, QString *error)
{
    if (error)
        *error = db.errorMessage();
    return false;
}

Column columnOf(const SqlStatement &q)
{
    Column c;
    c.id = q.integer(0);
    c.name = q.text(1);
    c.type = typeOfKey(q.text(2));
    c.position = int(q.integer(3));
    c.expression = q.text(4);
    c.readOnly = q.integer(5) != 0;
    return c;
}

const QString kColumnSelect = QStringLiteral("select columnid,name,type,position,expression,readonly from usercolumns ");

// A number as a number column compares it (a decimal point or comma).
std::optional<double> numberOf(const QString &text)
{
    bool ok = false;
    QString t = text.trimmed();
    double d = t.toDouble(&ok);
    if (!ok) {
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        d = t.toDouble(&ok);
    }
    return ok ? std::optional<double>(d) : std::nullopt;
}

bool isYes(const QString &value)
{
    const QString v = value.trimmed().toLower();
    return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("-1");
}

} // namespace

QString typeKey(Type type)
{
    switch (type) {
    case Type::Number: return QStringLiteral("number");
    case Type::Date: return QStringLiteral("date");
    case Type::YesNo: return QStringLiteral("yesno");
    case Type::Text: break;
    }
    return QStringLiteral("text");
}

Type typeOfKey(const QString &key)
{
    for (Type t : {Type::Number, Type::Date, Type::YesNo})
        if (key.compare(typeKey(t), Qt::CaseInsensitive) == 0)
            return t;
    return Type::Text;
}

QString typeName(Type type)
{
    switch (type) {
    case Type::Number: return QCoreApplication::translate("UserColumns", "Number");
    case Type::Date: return QCoreApplication::translate("UserColumns", "Date");
    case Type::YesNo: return QCoreApplication::translate("UserColumns", "Yes/No");
    case Type::Text: break;
    }
    return QCoreApplication::translate("UserColumns", "Text");
}

QString shown(const Column &column, const QString &value)
{
    if (column.type == Type::YesNo && !value.isEmpty())
        return isYes(value) ? QCoreApplication::translate("UserColumns", "Yes") : QCoreApplication::translate("UserColumns", "No");
    return value;
}

QString refusal(const QString &name)
{
    if (name.trimmed().isEmpty())
        return QCoreApplication::translate("UserColumns", "A column needs a name.");
    if (name.size() > MaxNameLength)
        return QCoreApplication::translate("UserColumns", "The column name is longer than %1 characters.").arg(MaxNameLength);
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return QCoreApplication::translate("UserColumns", "The column name holds a control character.");
    return {};
}

std::optional<std::vector<Column>> columns(SqlDatabase &db, QString *error)
{
    auto q = db.prepare(kColumnSelect + QStringLiteral("order by position,columnid"));
    if (!q || !q->isValid()) {
        failed(db, error);
        return std::nullopt;
    }
    std::vector<Column> out;
    while (q->next())
        out.push_back(columnOf(*q));
    if (db.error()) {
        failed(db, error);
        return std::nullopt;
    }
    return out;
}

std::optional<Column> find(SqlDatabase &db, const QString &name)
{
    auto q = db.prepare(kColumnSelect + QStringLiteral("where name=?1 collate nocase order by columnid limit 1"));
    if (!q || !q->isValid())
        return std::nullopt;
    q->bindText(1, name);
    if (!q->next())
        return std::nullopt;
    return columnOf(*q);
}

qint64 ensure(SqlDatabase &db, const Column &wanted, QString *error)
{
    const QString why = refusal(wanted.name);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return 0;
    }
    if (const std::optional<Column> have = find(db, wanted.name))
        return have->id;
    // The column's one write, as the exchange makes a column another machine has.
    UserWrites::Statements write;
    UserWrites::newColumn(wanted.name, typeKey(wanted.type), wanted.expression,
                          wanted.readOnly || !wanted.expression.trimmed().isEmpty(), write);
    db.begin();
    if (!UserWrites::run(db, write)) {
        failed(db, error);
        return 0;
    }
    const std::optional<Column> made = find(db, wanted.name);
    return made ? made->id : 0;
}

std::optional<std::vector<Entry>> valuesOf(SqlDatabase &db, const QString &code, QString *error,
                                           PreparedStatements *kept)
{
    const QString sql = QStringLiteral("select c.columnid,c.name,c.type,c.position,c.expression,c.readonly,v.value "
                                       "from usercolumnvalues v join usercolumns c on c.columnid=v.columnid "
                                       "where v.gcid=?1 order by c.position,c.columnid");
    std::unique_ptr<SqlStatement> own;
    SqlStatement *q = kept ? kept->get(sql) : (own = db.prepare(sql)).get();
    if (!q || !q->isValid()) {
        failed(db, error);
        return std::nullopt;
    }
    q->bindText(1, code);
    std::vector<Entry> out;
    while (q->next())
        out.push_back({columnOf(*q), q->text(6)});
    const bool bad = db.error();
    if (kept)
        q->reset();
    if (bad) {
        failed(db, error);
        return std::nullopt;
    }
    return out;
}

bool putValue(SqlDatabase &db, qint64 columnId, const QString &code, const QString &value, QString *error,
              PreparedStatements *kept)
{
    return putValues(db, code, {{columnId, value}}, error, kept);
}

bool putValues(SqlDatabase &db, const QString &code, const std::vector<std::pair<qint64, QString>> &values,
               QString *error, PreparedStatements *kept)
{
    db.begin();
    // A column named twice takes its last value.
    std::vector<std::pair<qint64, QString>> last;
    last.reserve(values.size());
    for (auto it = values.rbegin(); it != values.rend(); ++it)
        if (std::none_of(last.begin(), last.end(), [&](const auto &v) { return v.first == it->first; }))
            last.push_back(*it);
    std::reverse(last.begin(), last.end());
    std::vector<std::unique_ptr<SqlStatement>> own;
    const auto statement = [&](const QString &sql) -> SqlStatement * {
        if (kept)
            return kept->get(sql);
        own.push_back(db.prepare(sql));
        return own.back() && own.back()->isValid() ? own.back().get() : nullptr;
    };
    // Several rows a statement: an import gives a cache tens of values.
    constexpr std::size_t kRows = 16;
    static const std::array<QString, kRows + 1> removes = [] {
        std::array<QString, kRows + 1> sql;
        for (std::size_t rows = 1; rows <= kRows; ++rows) {
            sql[rows] = QStringLiteral("delete from usercolumnvalues where gcid=?1 and columnid in (");
            for (std::size_t r = 0; r < rows; ++r)
                sql[rows] += (r ? QStringLiteral(",?") : QStringLiteral("?")) + QString::number(r + 2);
            sql[rows] += QLatin1Char(')');
        }
        return sql;
    }();
    static const std::array<QString, kRows + 1> inserts = [] {
        std::array<QString, kRows + 1> sql;
        for (std::size_t rows = 1; rows <= kRows; ++rows) {
            sql[rows] = QStringLiteral("insert into usercolumnvalues (gcid,columnid,value) values ");
            for (std::size_t r = 0; r < rows; ++r)
                sql[rows] += QStringLiteral("%1(?1,?%2,?%3)").arg(r ? QStringLiteral(",") : QString()).arg(2 + 2 * r).arg(3 + 2 * r);
        }
        return sql;
    }();
    // A cache without values (any new one) has nothing to remove: one look, not one a column.
    SqlStatement *any = statement(QStringLiteral("select 1 from usercolumnvalues where gcid=?1 limit 1"));
    if (!any)
        return failed(db, error);
    any->bindText(1, code);
    const bool held = any->next();
    any->reset();
    if (db.error())
        return failed(db, error);
    for (std::size_t at = 0; held && at < last.size(); at += kRows) {
        const std::size_t rows = std::min(kRows, last.size() - at);
        SqlStatement *remove = statement(removes[rows]);
        if (!remove)
            return failed(db, error);
        remove->bindText(1, code);
        for (std::size_t r = 0; r < rows; ++r)
            remove->bindInt(int(r + 2), last[at + r].first);
        if (!remove->exec())
            return failed(db, error);
    }
    std::vector<const std::pair<qint64, QString> *> put;
    for (const auto &v : last)
        if (!v.second.isEmpty())
            put.push_back(&v);
    for (std::size_t at = 0; at < put.size(); at += kRows) {
        const std::size_t rows = std::min(kRows, put.size() - at);
        SqlStatement *insert = statement(inserts[rows]);
        if (!insert)
            return failed(db, error);
        insert->bindText(1, code);
        for (std::size_t r = 0; r < rows; ++r) {
            insert->bindInt(int(2 + 2 * r), put[at + r]->first);
            insert->bindText(int(3 + 2 * r), put[at + r]->second);
        }
        if (!insert->exec())
            return failed(db, error);
    }
    return true;
}

bool copyInto(SqlDatabase &from, SqlDatabase &to, const QString &code, QString *error)
{
    auto has = from.prepare(QStringLiteral("select 1 from sqlite_master where type='table' and name='usercolumnvalues'"));
    if (!has || !has->isValid() || !has->next())
        return true;   // a library from before the user columns, opened read-only, has none
    const auto entries = valuesOf(from, code, error);
    if (!entries)
        return false;
    for (const Entry &e : *entries) {
        const qint64 id = ensure(to, e.column, error);
        if (!id || !putValue(to, id, code, e.value, error))
            return false;
    }
    return true;
}

QString editRefusal(SqlDatabase &db, const QString &columnName, const QString &value)
{
    const std::optional<Column> column = find(db, columnName);
    if (!column)
        return QCoreApplication::translate("UserColumns", "The library has no column named %1.").arg(columnName);
    if (column->readOnly)
        return QCoreApplication::translate("UserColumns", "The column %1 is computed and cannot be edited.").arg(column->name);
    if (column->type == Type::Number && !value.trimmed().isEmpty() && !numberOf(value))
        return QCoreApplication::translate("UserColumns", "The column %1 takes a number.").arg(column->name);
    return {};
}

QString ruleNoun(const QString &name) { return kRulePrefix + name; }

std::optional<QString> columnOfNoun(const QString &noun)
{
    if (!noun.startsWith(kRulePrefix, Qt::CaseInsensitive))
        return std::nullopt;
    return noun.mid(kRulePrefix.size());
}

QStringList ruleOperations()
{
    return {QStringLiteral("is"), QStringLiteral("contains"), QStringLiteral("is greater than"),
            QStringLiteral("is less than"), QStringLiteral("is empty")};
}

std::optional<bool> holds(const Column &column, const QString &operation, const QString &adj, const QString &value)
{
    const QString op = operation.toLower();
    if (op == QLatin1String("is empty"))
        return value.isEmpty();
    if (op == QLatin1String("contains"))
        return !value.isEmpty() && value.contains(adj, Qt::CaseInsensitive);
    const bool greater = op == QLatin1String("is greater than");
    if (op != QLatin1String("is") && !greater && op != QLatin1String("is less than"))
        return std::nullopt;
    if (column.type == Type::YesNo && op == QLatin1String("is"))
        return !value.isEmpty() && isYes(value) == isYes(adj);
    if (column.type == Type::Number) {
        const std::optional<double> wanted = numberOf(adj);
        if (!wanted)
            return std::nullopt;
        const std::optional<double> have = numberOf(value);
        if (!have)
            return false;
        return op == QLatin1String("is") ? *have == *wanted : greater ? *have > *wanted : *have < *wanted;
    }
    if (value.isEmpty())
        return false;
    const int order = value.trimmed().compare(adj.trimmed(), Qt::CaseInsensitive);
    return op == QLatin1String("is") ? order == 0 : greater ? order > 0 : order < 0;
}

std::optional<QString> ruleCondition(SqlDatabase &db, const QString &noun, const QString &operation, const QString &adj)
{
    const std::optional<QString> name = columnOfNoun(noun);
    if (!name || !ruleOperations().contains(operation, Qt::CaseInsensitive))
        return std::nullopt;
    const std::optional<Column> column = find(db, *name);
    if (!column)
        return QStringLiteral("waypointid in ()");
    if (!holds(*column, operation, adj, QStringLiteral("0")))
        return std::nullopt;   // an adj the column cannot compare
    // Every cache is judged: one without a value is judged as the empty text.
    auto q = db.prepare(QStringLiteral("select w.waypointid,v.value from waypoints w left join usercolumnvalues v "
                                       "on v.gcid=w.gcid and v.columnid=?1"));
    if (!q || !q->isValid())
        return std::nullopt;
    q->bindInt(1, column->id);
    QStringList ids;
    while (q->next())
        if (holds(*column, operation, adj, q->text(1)).value_or(false))
            ids << QString::number(q->integer(0));
    return QStringLiteral("waypointid in (") + ids.join(QLatin1Char(',')) + QLatin1Char(')');
}

} // namespace UserColumns
