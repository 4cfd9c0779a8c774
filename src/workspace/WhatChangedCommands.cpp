#include "workspace/WhatChangedCommands.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace WhatChangedCommands {

Changes grouped(const ChangeRecord::Run &run)
{
    Changes out{run.run, run.at, run.source, run.codes(), {}};
    for (int k = 0; k < ChangeRecord::WhatCount; ++k) {
        Group group{ChangeRecord::What(k), ChangeRecord::heading(ChangeRecord::What(k)), {}};
        for (const ChangeRecord::Change &c : run.changes)
            if (c.what == group.what)
                group.changes.push_back(c);
        if (!group.changes.empty())
            out.groups.push_back(std::move(group));
    }
    return out;
}

std::optional<Changes> read(Library &library, qint64 run)
{
    const std::optional<ChangeRecord::Run> stored = ChangeRecord::read(library, run);
    if (!stored)
        return std::nullopt;
    return grouped(*stored);
}

QString text(const Changes &changes)
{
    const int caches = int(changes.codes.size());
    QStringList lines{QStringLiteral("What changed in %1 (%2): %3 %4")
                          .arg(changes.source, changes.at)
                          .arg(caches)
                          .arg(caches == 1 ? QStringLiteral("cache") : QStringLiteral("caches"))};
    for (const Group &g : changes.groups) {
        lines << QStringLiteral("  %1 (%2)").arg(g.heading).arg(g.changes.size());
        for (const ChangeRecord::Change &c : g.changes)
            lines << QStringLiteral("    ") + c.code + QLatin1Char(' ') + c.name + QStringLiteral(": ") + c.text();
    }
    return lines.join(QLatin1Char('\n'));
}

QString json(const Changes &changes)
{
    QJsonArray list;
    for (const Group &g : changes.groups)
        for (const ChangeRecord::Change &c : g.changes)
            list.append(QJsonObject{{QStringLiteral("code"), c.code},
                                    {QStringLiteral("name"), c.name},
                                    {QStringLiteral("what"), ChangeRecord::key(c.what)},
                                    {QStringLiteral("before"), c.before},
                                    {QStringLiteral("after"), c.after},
                                    {QStringLiteral("amount"), c.amount},
                                    {QStringLiteral("text"), c.text()}});
    const QJsonObject o{{QStringLiteral("run"), changes.run},
                        {QStringLiteral("at"), changes.at},
                        {QStringLiteral("source"), changes.source},
                        {QStringLiteral("caches"), int(changes.codes.size())},
                        {QStringLiteral("changes"), list}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)).trimmed();
}

Outcome changes(Library &library, bool asJson)
{
    const std::optional<Changes> last = read(library);
    if (!last)
        return Outcome::doneWith(asJson ? QStringLiteral("{}")
                                        : QCoreApplication::translate("WhatChangedCommands",
                                                                      "No refresh has changed a cache yet."));
    return Outcome::doneWith(asJson ? json(*last) : text(*last));
}

} // namespace WhatChangedCommands
