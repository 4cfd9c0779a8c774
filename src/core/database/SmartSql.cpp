#include "core/database/SmartSql.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNode>
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/database/tvDatabase.h"
#include "core/platform/Notice.h"
#include "core/platform/NumberText.h"

namespace SmartListManager {

namespace {

const QString kNothing = QStringLiteral("select * from waypoints where waypointid < 0");

struct Rule {
    QString noun, operation, adj, limit;
    bool hasNoun = false, hasOperation = false, hasAdj = false, hasLimit = false;
    QString connective;   // " and " / " or " when the rule names one
};

// The text of an element: the value of its first child node, empty when it has none.
QString elementText(const QDomElement &e)
{
    const QDomNode first = e.firstChild();
    return first.isNull() ? QString() : first.nodeValue();
}

Rule readRule(const QDomElement &branch)
{
    Rule r;
    for (QDomElement e = branch.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString name = e.tagName();
        const QString value = elementText(e);
        const auto is = [&name](const char *n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
        if (is("noun")) {
            r.noun = value;
            r.hasNoun = true;
        } else if (is("operation")) {
            r.operation = value;
            r.hasOperation = true;
        } else if (is("adj")) {
            r.adj = value;
            r.hasAdj = true;
        } else if (is("Limit")) {
            r.limit = value;
            r.hasLimit = true;
        } else if (is("booleanOperation")) {
            r.connective = QLatin1Char(' ') + value + QLatin1Char(' ');
        }
    }
    return r;
}

// One rule as SQL: column, operator, the quoted value and what follows it.
std::optional<QString> condition(const Rule &r)
{
    const int col = tvDatabase::dictSmartMap.indexOf(r.noun);
    if (col < 0)
        return std::nullopt;
    const QString column = tvDatabase::dictSmartMap.valueAt(col);
    const QString op = r.operation.toLower();
    QString sqlOp, quoted, after;
    if (op == QLatin1String("is")) {
        sqlOp = QStringLiteral(" = ");
    } else if (op == QLatin1String("is not")) {
        sqlOp = QStringLiteral(" <> ");
    } else if (op == QLatin1String("contains")) {
        sqlOp = QStringLiteral(" LIKE ");
    } else if (op == QLatin1String("does not contain")) {
        sqlOp = QStringLiteral(" NOT LIKE ");
    } else if (op == QLatin1String("is greater than")) {
        sqlOp = QStringLiteral(" > ");
    } else if (op == QLatin1String("is less than")) {
        sqlOp = QStringLiteral(" < ");
    } else {
        return std::nullopt;
    }
    if (sqlOp.contains(QLatin1String("LIKE"))) {
        quoted = QLatin1Char('%') + tvDatabase::sqlQuote(r.adj) + QLatin1Char('%');
        after = QStringLiteral(" escape '/' ");
    } else {
        quoted = tvDatabase::escapeSQL(r.adj);
    }
    return column + sqlOp + QLatin1Char('\'') + quoted + QLatin1Char('\'') + after;
}

QString unreadable()
{
    Notice::tell(QStringLiteral("Failed to load smart playlist xml description."));
    return kNothing;
}

} // namespace

QString CreateSmartSQL(const QString &description, int maxLimit)
{
    QDomDocument doc;
    if (description.trimmed().isEmpty() || !doc.setContent(description))
        return unreadable();
    const QDomElement root = doc.documentElement();

    QString conditions;
    QString connective = QStringLiteral(" and ");
    QString limitText;
    int rules = 0;
    for (QDomElement branch = root.firstChildElement(); !branch.isNull(); branch = branch.nextSiblingElement()) {
        const Rule r = readRule(branch);
        if (!r.hasNoun || !r.hasOperation || !r.hasAdj)
            return unreadable();
        if (!r.connective.isEmpty()) {
            // Only the two connectives ever reach the statement.
            const QString c = r.connective.toLower();
            if (c != QLatin1String(" and ") && c != QLatin1String(" or "))
                return unreadable();
            connective = c;
        }
        const std::optional<QString> cond = condition(r);
        if (!cond)
            return unreadable();
        conditions += *cond + connective;
        if (r.hasLimit)
            limitText = r.limit;
        ++rules;
    }
    if (rules == 0)
        return unreadable();
    conditions.chop(connective.size());

    // The limit goes into the statement as a whole number only.
    double v = std::trunc(NumberText::val(limitText));
    if (v > 10000)
        v = 1000;
    if (maxLimit > 0 && (v > maxLimit || v <= 0))
        v = maxLimit;
    QString limitClause;
    if (v > 0)
        limitClause = QStringLiteral(" limit ") + QString::number(qint64(v));

    return QStringLiteral("select * from waypoints where ") + conditions + limitClause;
}

} // namespace SmartListManager
