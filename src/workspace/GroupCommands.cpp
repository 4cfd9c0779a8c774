#include "GroupCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <functional>
#include <iterator>

#include "core/Library.h"
#include "core/library/MyFindsFile.h"

namespace GroupCommands {

namespace {

// The keys any of the maps holds, in order.
QStringList keysOf(const std::vector<GroupFinds::Figures> &figures, QMap<QString, int> GroupFinds::Figures::*map)
{
    QMap<QString, int> all;
    for (const GroupFinds::Figures &f : figures)
        for (auto it = (f.*map).cbegin(); it != (f.*map).cend(); ++it)
            all.insert(it.key(), 0);
    return all.keys();
}

void addRows(Comparison &c)
{
    using F = GroupFinds::Figures;
    const auto row = [&c](const QString &label, const std::function<QString(const F &)> &value) {
        Comparison::Row r{label, {}};
        for (const F &f : c.figures)
            r.values << value(f);
        c.rows.push_back(r);
    };
    row(QCoreApplication::translate("GroupCommands", "Finds"), [](const F &f) { return QString::number(f.finds); });
    row(QCoreApplication::translate("GroupCommands", "Caches found"), [](const F &f) { return QString::number(f.caches); });
    row(QCoreApplication::translate("GroupCommands", "First find"), [](const F &f) { return f.first; });
    row(QCoreApplication::translate("GroupCommands", "Newest find"), [](const F &f) { return f.last; });
    row(QCoreApplication::translate("GroupCommands", "D/T pairs found (of 81)"), [](const F &f) { return QString::number(f.gridFilled); });
    for (const QString &type : keysOf(c.figures, &F::byType))
        row(type, [type](const F &f) { return QString::number(f.byType.value(type)); });
    for (const QString &d : keysOf(c.figures, &F::byDifficulty))
        row(QCoreApplication::translate("GroupCommands", "Difficulty %1").arg(d), [d](const F &f) { return QString::number(f.byDifficulty.value(d)); });
    for (const QString &t : keysOf(c.figures, &F::byTerrain))
        row(QCoreApplication::translate("GroupCommands", "Terrain %1").arg(t), [t](const F &f) { return QString::number(f.byTerrain.value(t)); });
}

QJsonObject counts(const QMap<QString, int> &map)
{
    QJsonObject o;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

QByteArray json(const Comparison &c)
{
    QJsonArray people;
    for (const GroupFinds::Figures &f : c.figures)
        people.append(QJsonObject{{"person", f.person},
                                  {"finds", f.finds},
                                  {"caches", f.caches},
                                  {"first", f.first},
                                  {"last", f.last},
                                  {"dtPairs", f.gridFilled},
                                  {"byType", counts(f.byType)},
                                  {"byDifficulty", counts(f.byDifficulty)},
                                  {"byTerrain", counts(f.byTerrain)}});
    return QJsonDocument(people).toJson(QJsonDocument::Indented);
}

} // namespace

QStringList people(Library &library) { return GroupFinds::people(library.connection()); }

Outcome importFindsOf(Library &library, const QString &name, const QStringList &files)
{
    QString problem;
    const QString person = GroupFinds::personName(name, &problem);
    if (person.isEmpty())
        return Outcome::failure(problem);
    if (library.isReadOnly())
        return Outcome::failure(QCoreApplication::translate("GroupCommands", "The library is only read: the finds of %1 were not kept.").arg(person));
    const QStringList kept = people(library);
    if (!kept.contains(person) && kept.size() >= GroupFinds::kMostPeople)
        return Outcome::failure(QCoreApplication::translate("GroupCommands", "The library keeps the finds of at most %1 people.").arg(GroupFinds::kMostPeople));
    std::vector<GroupFinds::Find> finds;
    QStringList finders, names;
    for (const QString &file : files) {
        MyFindsFile::Read read = MyFindsFile::read(file, person);
        if (read.finds.empty())
            return Outcome::failure(read.problem);
        std::move(read.finds.begin(), read.finds.end(), std::back_inserter(finds));
        if (!finders.contains(read.finder))
            finders << read.finder;
        names << QFileInfo(file).fileName();
    }
    if (finds.empty())
        return Outcome::failure(QCoreApplication::translate("GroupCommands", "No file was named."));
    if (!GroupFinds::replace(library.connection(), person, finds, &problem))
        return Outcome::failure(problem);
    emit library.cachesWritten(Library::Written{{}, true, {}});
    return Outcome::doneWith(QCoreApplication::translate("GroupCommands", "%1 finds of %2 (logged as \"%3\") from %4")
                                 .arg(finds.size())
                                 .arg(person, finders.join(QStringLiteral("\", \"")), names.join(QStringLiteral(", "))));
}

Comparison compare(Library &library, const QStringList &named, QString *problem)
{
    Comparison c;
    const QStringList kept = people(library);
    c.people = named.isEmpty() ? kept : named;
    for (const QString &p : c.people)
        if (!kept.contains(p)) {
            if (problem)
                *problem = QCoreApplication::translate("GroupCommands", "The library keeps no finds of %1 (it keeps those of: %2).")
                               .arg(p, kept.isEmpty() ? QCoreApplication::translate("GroupCommands", "nobody") : kept.join(QStringLiteral(", ")));
            return Comparison();
        }
    if (c.people.size() > GroupFinds::kMostPeople) {
        if (problem)
            *problem = QCoreApplication::translate("GroupCommands", "At most %1 people are compared at once.").arg(GroupFinds::kMostPeople);
        return Comparison();
    }
    c.figures = GroupFinds::compare(library.connection(), c.people);
    addRows(c);
    return c;
}

Outcome stats(Library &library, const QStringList &named, bool asJson)
{
    QString problem;
    const Comparison c = compare(library, named, &problem);
    if (!problem.isEmpty())
        return Outcome::failure(problem);
    if (c.people.isEmpty())
        return Outcome::failure(QCoreApplication::translate("GroupCommands", "The library keeps nobody's finds: import a My Finds file as the finds of a person first."));
    if (asJson)
        return Outcome::doneWith(QString::fromUtf8(json(c)).trimmed());
    QStringList lines{QLatin1Char('\t') + c.people.join(QLatin1Char('\t'))};
    for (const Comparison::Row &r : c.rows)
        lines << r.label + QLatin1Char('\t') + r.values.join(QLatin1Char('\t'));
    return Outcome::doneWith(lines.join(QLatin1Char('\n')));
}

} // namespace GroupCommands
