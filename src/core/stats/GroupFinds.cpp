#include "core/stats/GroupFinds.h"

#include <QCoreApplication>
#include <QSet>
#include <algorithm>

#include "core/Library.h"
#include "core/edits/EditHistory.h"
#include "core/platform/SqlDatabase.h"

namespace GroupFinds {

namespace {

bool failed(SqlDatabase &db, QString *error)
{
    if (error)
        *error = db.errorMessage();
    return false;
}

// A rating as the grid counts it: "1", "1.5" ... "5"; empty when it is none of them.
QString rating(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || v < 1 || v > 5 || v * 2 != int(v * 2))
        return QString();
    return QString::number(v);
}

// A find the other library already keeps is left as it is there.
bool insertAll(SqlDatabase &db, const std::vector<Find> &finds)
{
    auto insert = db.prepare(QStringLiteral("insert or ignore into peoplefinds (person, gcid, date, logtype, cachetype, "
                                            "difficulty, terrain, name) values (?1,?2,?3,?4,?5,?6,?7,?8)"));
    if (!insert || !insert->isValid())
        return false;
    for (const Find &f : finds) {
        const QString values[] = {f.person, f.code, f.date, f.logType, f.cacheType, f.difficulty, f.terrain, f.name};
        for (int i = 0; i < 8; ++i)
            insert->bindText(i + 1, values[i]);
        if (!insert->exec())
            return false;
    }
    return true;
}

} // namespace

QString personName(const QString &typed, QString *problem)
{
    const QString name = typed.trimmed();
    QString why;
    if (name.isEmpty())
        why = QCoreApplication::translate("GroupFinds", "A person needs a name.");
    else if (name.contains(QLatin1Char(',')))
        why = QCoreApplication::translate("GroupFinds", "A person's name has no comma.");
    else if (name.size() > 60)
        why = QCoreApplication::translate("GroupFinds", "A person's name has at most 60 characters.");
    else if (std::any_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        why = QCoreApplication::translate("GroupFinds", "A person's name has no control characters.");
    if (problem)
        *problem = why;
    return why.isEmpty() ? name : QString();
}

QStringList people(SqlDatabase &db)
{
    QStringList out;
    auto q = db.prepare(QStringLiteral("select distinct person from peoplefinds order by person collate nocase"));
    while (q && q->isValid() && q->next())
        out << q->text(0);
    return out;
}

bool replace(Library &library, const QString &person, const std::vector<Find> &finds, QString *error)
{
    Edits::Edit e;
    e.kind = Edits::Kind::PeopleFinds;
    e.text = person;
    e.rows.reserve(finds.size());
    for (const Find &f : finds)
        e.rows.push_back({f.person, f.code, f.date, f.logType, f.cacheType, f.difficulty, f.terrain, f.name});
    const Edits::Result r = EditHistory::of(&library)->apply(e);
    if (!r.ok && error)
        *error = r.reason.isEmpty() ? r.sql : r.sql + QLatin1Char('\n') + r.reason;
    return r.ok;
}

bool copyInto(SqlDatabase &from, SqlDatabase &to, const QString &code, QString *error)
{
    auto read = from.prepare(QStringLiteral("select person, gcid, date, logtype, cachetype, difficulty, terrain, name "
                                            "from peoplefinds where gcid = ?1"));
    if (!read || !read->isValid())
        return failed(from, error);
    read->bindText(1, code);
    std::vector<Find> finds;
    while (read->next())
        finds.push_back({read->text(0), read->text(1), read->text(2), read->text(3), read->text(4), read->text(5),
                         read->text(6), read->text(7)});
    return finds.empty() || insertAll(to, finds) || failed(to, error);
}

std::vector<Figures> compare(SqlDatabase &db, const QStringList &people)
{
    std::vector<Figures> out;
    auto read = db.prepare(QStringLiteral("select gcid, date, cachetype, difficulty, terrain from peoplefinds "
                                          "where person = ?1 order by date"));
    for (const QString &person : people) {
        Figures f;
        f.person = person;
        QSet<QString> caches, cells;
        if (!read || !read->isValid()) {
            out.push_back(f);
            continue;
        }
        read->reset();
        read->bindText(1, person);
        while (read->next()) {
            ++f.finds;
            const QString day = read->text(1).left(10);
            if (!day.isEmpty()) {
                if (f.first.isEmpty() || day < f.first)
                    f.first = day;
                if (day > f.last)
                    f.last = day;
            }
            if (caches.contains(read->text(0)))
                continue;
            caches.insert(read->text(0));
            ++f.byType[read->text(2).trimmed().isEmpty() ? QStringLiteral("?") : read->text(2).trimmed()];
            const QString d = rating(read->text(3)), t = rating(read->text(4));
            if (!d.isEmpty())
                ++f.byDifficulty[d];
            if (!t.isEmpty())
                ++f.byTerrain[t];
            if (!d.isEmpty() && !t.isEmpty())
                cells.insert(d + QLatin1Char('/') + t);
        }
        f.caches = int(caches.size());
        f.gridFilled = int(cells.size());
        out.push_back(f);
    }
    return out;
}

} // namespace GroupFinds
