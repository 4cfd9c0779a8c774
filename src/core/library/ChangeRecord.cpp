#include "core/library/ChangeRecord.h"

#include <functional>

#include <QCoreApplication>
#include <QSet>
#include <cmath>

#include "core/Library.h"
#include "core/database/PreparedStatements.h"
#include "core/edits/ImportError.h"
#include "core/platform/SqlDatabase.h"
#include "core/tools/GeoShapes.h"

namespace ChangeRecord {

namespace {

struct Kind {
    What what;
    const char *key;
    const char *heading;
};
const Kind kKinds[] = {
    {What::Logs, "logs", QT_TRANSLATE_NOOP("ChangeRecord", "New logs")},
    {What::Difficulty, "difficulty", QT_TRANSLATE_NOOP("ChangeRecord", "Difficulty")},
    {What::Terrain, "terrain", QT_TRANSLATE_NOOP("ChangeRecord", "Terrain")},
    {What::Size, "size", QT_TRANSLATE_NOOP("ChangeRecord", "Size")},
    {What::Type, "type", QT_TRANSLATE_NOOP("ChangeRecord", "Type")},
    {What::Moved, "moved", QT_TRANSLATE_NOOP("ChangeRecord", "Moved")},
    {What::WaypointMoved, "waypoint", QT_TRANSLATE_NOOP("ChangeRecord", "Waypoint moved")},
    {What::Status, "status", QT_TRANSLATE_NOOP("ChangeRecord", "Enabled, disabled or archived")},
    {What::Name, "name", QT_TRANSLATE_NOOP("ChangeRecord", "Name")},
    {What::Owner, "owner", QT_TRANSLATE_NOOP("ChangeRecord", "Owner")},
    {What::Description, "description", QT_TRANSLATE_NOOP("ChangeRecord", "Description")},
    {What::Attributes, "attributes", QT_TRANSLATE_NOOP("ChangeRecord", "Attributes")},
    {What::NewInQuery, "new", QT_TRANSLATE_NOOP("ChangeRecord", "New in the query")},
    {What::GoneFromQuery, "gone", QT_TRANSLATE_NOOP("ChangeRecord", "Gone from the query")},
};
static_assert(std::size(kKinds) == std::size_t(WhatCount), "one entry per kind");

const QString kArrow = QStringLiteral(" \u2192 ");

// A cache's state as stored ("Enabled", "Disabled", "Archived") in the program's language.
[[maybe_unused]] const char *const kStates[] = {QT_TRANSLATE_NOOP("ChangeRecord", "Enabled"),
                                                QT_TRANSLATE_NOOP("ChangeRecord", "Disabled"),
                                                QT_TRANSLATE_NOOP("ChangeRecord", "Archived")};
QString state(const QString &stored) { return QCoreApplication::translate("ChangeRecord", stored.toUtf8().constData()); }

QString said(const char *text) { return QCoreApplication::translate("ChangeRecord", text); }

} // namespace

QString key(What what) { return QLatin1String(kKinds[int(what)].key); }

std::optional<What> fromKey(const QString &k)
{
    for (const Kind &kind : kKinds)
        if (k == QLatin1String(kind.key))
            return kind.what;
    return std::nullopt;
}

QString heading(What what) { return QCoreApplication::translate("ChangeRecord", kKinds[int(what)].heading); }

QString Change::text() const
{
    switch (what) {
    case What::Logs: {
        const int n = int(amount);
        QString t = said(QT_TRANSLATE_NOOP("ChangeRecord", "%1 new")).arg(n);
        if (!after.isEmpty())
            t += said(QT_TRANSLATE_NOOP("ChangeRecord", ", newest %1")).arg(after);
        return t;
    }
    case What::Moved:
        return said(QT_TRANSLATE_NOOP("ChangeRecord", "moved %1 m")).arg(qRound64(amount));
    case What::WaypointMoved:
        return said(QT_TRANSLATE_NOOP("ChangeRecord", "%1 moved %2 m"))
            .arg(before.section(QLatin1Char(' '), 0, 0))
            .arg(qRound64(amount));
    case What::Description:
        return said(QT_TRANSLATE_NOOP("ChangeRecord", "changed"));
    case What::Attributes: {
        QStringList parts;
        if (!after.isEmpty())
            parts << said(QT_TRANSLATE_NOOP("ChangeRecord", "added %1")).arg(after);
        if (!before.isEmpty())
            parts << said(QT_TRANSLATE_NOOP("ChangeRecord", "removed %1")).arg(before);
        return parts.join(QStringLiteral("; "));
    }
    case What::NewInQuery:
        return said(QT_TRANSLATE_NOOP("ChangeRecord", "new in the query"));
    case What::GoneFromQuery:
        return said(QT_TRANSLATE_NOOP("ChangeRecord", "not in the last refresh"));
    case What::Status:
        return state(before) + kArrow + state(after);
    default:
        return before + kArrow + after;
    }
}

QStringList Run::codes(What what) const
{
    QStringList out;
    QSet<QString> seen;
    for (const Change &c : changes)
        if (c.what == what && !seen.contains(c.code)) {
            seen.insert(c.code);
            out << c.code;
        }
    return out;
}

QStringList Run::codes() const
{
    QStringList out;
    QSet<QString> seen;
    for (const Change &c : changes)
        if (!seen.contains(c.code)) {
            seen.insert(c.code);
            out << c.code;
        }
    return out;
}

namespace {

qint64 maxPlusOne(Library &library, const QString &sql)
{
    SqlStatement *stmt = library.statements().get(sql);
    if (!stmt)
        throw ImportError(QStringLiteral("Error: ") + sql + QLatin1Char('\n') + library.connection().errorMessage());
    qint64 n = 1;
    if (stmt->next())
        n = stmt->integer(0) + 1;
    stmt->reset();
    return n;
}

} // namespace

qint64 nextRun(Library &library)
{
    return maxPlusOne(library, QStringLiteral("select ifnull(max(run),0) from cachechanges"));
}

qint64 nextRowId(Library &library)
{
    return maxPlusOne(library, QStringLiteral("select ifnull(max(changeid),0) from cachechanges"));
}

void add(Library &library, qint64 run, const QString &source, const Change &change)
{
    const QString sql = QStringLiteral("insert into cachechanges (run,at,source,gcid,name,what,before,after,amount) "
                                       "values (?1,datetime('now','localtime'),?2,?3,?4,?5,?6,?7,?8)");
    SqlStatement *insert = library.statements().get(sql);
    if (insert) {
        insert->bindInt(1, run);
        insert->bindText(2, source);
        insert->bindText(3, change.code);
        insert->bindText(4, change.name);
        insert->bindText(5, key(change.what));
        insert->bindText(6, change.before);
        insert->bindText(7, change.after);
        insert->bind(8, change.amount);
    }
    if (!insert || !insert->exec())
        throw ImportError(QStringLiteral("Error: ") + sql + QLatin1Char('\n') + library.connection().errorMessage());
}

namespace {

// The changes a statement of (run, at, source, gcid, name, what, before, after,
// amount) gives, bound by `bind`; nothing when it gives none or cannot be made
// (a library without the record, opened for reading only).
std::optional<Run> runOf(Library &library, const QString &sql, const std::function<void(SqlStatement &)> &bind)
{
    SqlStatement *stmt = library.statements().get(sql);
    if (!stmt)
        return std::nullopt;
    bind(*stmt);
    Run r;
    while (stmt->next()) {
        const std::optional<What> what = fromKey(stmt->text(5));
        if (!what)
            continue;
        r.run = stmt->integer(0);
        r.at = stmt->text(1);
        r.source = stmt->text(2);
        Change c;
        c.code = stmt->text(3);
        c.name = stmt->text(4);
        c.what = *what;
        c.before = stmt->text(6);
        c.after = stmt->text(7);
        c.amount = stmt->text(8).toDouble();
        r.changes.push_back(c);
    }
    stmt->reset();
    if (r.changes.empty())
        return std::nullopt;
    return r;
}

const char kRunColumns[] = "select run,at,source,gcid,name,what,before,after,amount from cachechanges where ";

} // namespace

std::optional<Run> read(Library &library, qint64 number)
{
    if (number > 0)
        return runOf(library, QLatin1String(kRunColumns) + QStringLiteral("run=?1 order by changeid"),
                     [number](SqlStatement &s) { s.bindInt(1, number); });
    return runOf(library,
                 QLatin1String(kRunColumns) + QStringLiteral("run=(select max(run) from cachechanges) order by changeid"),
                 [](SqlStatement &) {});
}

std::optional<Run> ofCache(Library &library, const QString &code)
{
    return runOf(library,
                 QLatin1String(kRunColumns)
                     + QStringLiteral("gcid=?1 and run=(select max(run) from cachechanges where gcid=?1) order by changeid"),
                 [&code](SqlStatement &s) { s.bindText(1, code); });
}

double metresBetween(double lat1, double lon1, double lat2, double lon2)
{
    return GeoShapes::distanceKm({lat1, lon1}, {lat2, lon2}) * 1000.0;
}

} // namespace ChangeRecord
