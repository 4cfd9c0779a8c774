#include "core/challenges/ChallengeStore.h"
#include <QCoreApplication>

#include <QSet>


#include "core/Library.h"
#include "core/edits/EditHistory.h"
#include "core/platform/Notice.h"
#include "core/platform/SqlDatabase.h"

namespace ChallengeStore {

namespace {

bool failed(SqlDatabase &db, QString *error)
{
    if (error)
        *error = db.errorMessage();
    return false;
}

bool hasTables(SqlDatabase &db)
{
    auto q = db.prepare(QStringLiteral("select count(*) from sqlite_master where type='table' and name in "
                                       "('challengerules','challengeverdicts')"));
    return q && q->isValid() && q->next() && q->integer(0) == 2;
}

} // namespace

std::optional<std::map<QString, Stored>> load(SqlDatabase &db, QString *error)
{
    std::map<QString, Stored> out;
    if (!hasTables(db))
        return out;
    // The verdict counts only when it was made for the rule the cache has now.
    auto q = db.prepare(QStringLiteral(
        "select r.gcid,r.family,r.params,v.verdict,v.missing,v.evidence,v.checked from challengerules r "
        "left join challengeverdicts v on v.gcid=r.gcid and v.family=r.family and v.params=r.params order by r.rowid"));
    if (!q || !q->isValid()) {
        failed(db, error);
        return std::nullopt;
    }
    while (q->next()) {
        const std::optional<Challenges::Rule> rule = Challenges::readRule(q->text(1), q->text(2));
        if (!rule)
            continue;
        Stored s;
        s.rule = *rule;
        s.verdict = Challenges::verdictOf(q->text(3)).value_or(Challenges::Verdict::Unchecked);
        s.missing = q->text(4);
        s.evidence = int(q->integer(5));
        s.checked = q->text(6);
        out[q->text(0)] = s;
    }
    if (db.error()) {
        failed(db, error);
        return std::nullopt;
    }
    return out;
}

bool setRule(Library &library, const QString &code, const std::optional<Challenges::Rule> &rule)
{
    Edits::Edit e;
    e.kind = Edits::Kind::ChallengeRule;
    e.codes = QStringList{code};
    if (rule) {
        e.text = Challenges::familyKey(rule->family);
        e.description = Challenges::parametersText(*rule);
    }
    const Edits::Result r = EditHistory::of(&library)->apply(e);
    if (!r.ok)
        Notice::tell(QCoreApplication::translate("ChallengeStore", "The challenge rule of the cache %1 could not be saved.").arg(code) + QLatin1Char('\n')
                     + r.sql + QLatin1Char('\n') + r.reason);
    return r.ok;
}

bool saveVerdicts(SqlDatabase &db, const std::vector<Checked> &checked, const QString &when, QString *error)
{
    if (!hasTables(db)) {
        if (error)
            *error = QStringLiteral("The library has no table of challenges.");
        return false;
    }
    if (db.inTransaction() && !db.commit())
        return failed(db, error);
    db.begin();
    auto remove = db.prepare(QStringLiteral("delete from challengeverdicts where gcid=?1"));
    auto insert = db.prepare(QStringLiteral("insert into challengeverdicts (gcid,family,params,verdict,missing,evidence,"
                                            "checked) values (?1,?2,?3,?4,?5,?6,?7)"));
    if (!remove || !remove->isValid() || !insert || !insert->isValid()) {
        failed(db, error);
        db.rollback();
        return false;
    }
    for (const Checked &c : checked) {
        remove->bindText(1, c.code);
        insert->bindText(1, c.code);
        insert->bindText(2, Challenges::familyKey(c.rule.family));
        insert->bindText(3, Challenges::parametersText(c.rule));
        insert->bindText(4, Challenges::verdictKey(c.result.verdict));
        insert->bindText(5, c.result.missingText);
        insert->bindInt(6, int(c.result.evidence.size()));
        insert->bindText(7, when);
        if (!remove->exec() || !insert->exec()) {
            failed(db, error);
            db.rollback();
            return false;
        }
    }
    db.execute(QStringLiteral("delete from challengeverdicts where gcid not in (select gcid from challengerules "
                              "where gcid is not null)"));
    if (db.error()) {
        failed(db, error);
        db.rollback();
        return false;
    }
    return db.commit() || failed(db, error);
}

std::optional<std::vector<Checked>> checkAll(Library &library, const Challenges::Finds &finds,
                                             const QStringList *among, const QString &when)
{
    SqlDatabase &db = library.connection();
    QString error;
    const auto stored = load(db, &error);
    if (!stored) {
        Notice::tell(QCoreApplication::translate("ChallengeStore", "The challenges could not be read.") + QLatin1Char('\n') + error);
        return std::nullopt;
    }
    const QSet<QString> wanted = among ? QSet<QString>(among->begin(), among->end()) : QSet<QString>();
    std::vector<Checked> out;
    auto name = db.prepare(QStringLiteral("select name from waypoints where gcid=?1 limit 1"));
    if (!name || !name->isValid()) {
        Notice::tell(QCoreApplication::translate("ChallengeStore", "The challenges could not be read.") + QLatin1Char('\n') + db.errorMessage());
        return std::nullopt;
    }
    for (const auto &[code, s] : *stored) {
        if (among && !wanted.contains(code))
            continue;
        Checked c;
        c.code = code;
        name->bindText(1, code);
        c.name = name->next() ? name->text(0) : QString();
        name->reset();
        c.rule = s.rule;
        c.result = Challenges::check(s.rule, finds);
        out.push_back(std::move(c));
    }
    if (db.isReadOnly())
        return out;
    if (!saveVerdicts(db, out, when, &error)) {
        Notice::tell(QCoreApplication::translate("ChallengeStore", "The verdicts of the challenges could not be saved.") + QLatin1Char('\n') + error);
        return std::nullopt;
    }
    // The list's mark and the smart lists on verdicts read the judged caches again.
    if (!out.empty()) {
        Library::Written judged;
        for (const Checked &c : out)
            judged.codes << c.code;
        emit library.cachesWritten(judged);
    }
    return out;
}

bool copyInto(SqlDatabase &from, SqlDatabase &to, const QString &code, QString *error)
{
    if (!hasTables(from))
        return true;
    if (!hasTables(to)) {
        if (error)
            *error = QStringLiteral("The library has no table of challenges.");
        return false;
    }
    for (const char *table : {"challengerules", "challengeverdicts"}) {
        const QString name = QLatin1String(table);
        const QString columns = name == QLatin1String("challengerules")
                                    ? QStringLiteral("gcid,family,params")
                                    : QStringLiteral("gcid,family,params,verdict,missing,evidence,checked");
        auto read = from.prepare(QStringLiteral("select ") + columns + QStringLiteral(" from ") + name
                                 + QStringLiteral(" where gcid=?1 order by rowid"));
        if (!read || !read->isValid())
            return failed(from, error);
        read->bindText(1, code);
        std::vector<QVariantList> rows;
        const int n = int(columns.count(QLatin1Char(',')) + 1);
        while (read->next()) {
            QVariantList row;
            for (int i = 0; i < n; ++i)
                row << (read->isNull(i) ? QVariant() : i == 5 ? QVariant(read->integer(i)) : QVariant(read->text(i)));
            rows.push_back(row);
        }
        if (from.error())
            return failed(from, error);
        if (rows.empty())
            continue;
        auto remove = to.prepare(QStringLiteral("delete from ") + name + QStringLiteral(" where gcid=?1"));
        if (!remove || !remove->isValid())
            return failed(to, error);
        remove->bindText(1, code);
        if (!remove->exec())
            return failed(to, error);
        QString marks;
        for (int i = 1; i <= n; ++i)
            marks += (i > 1 ? QStringLiteral(",?") : QStringLiteral("?")) + QString::number(i);
        auto insert = to.prepare(QStringLiteral("insert into ") + name + QStringLiteral(" (") + columns
                                 + QStringLiteral(") values (") + marks + QLatin1Char(')'));
        if (!insert || !insert->isValid())
            return failed(to, error);
        for (const QVariantList &row : rows) {
            for (int i = 0; i < n; ++i)
                insert->bind(i + 1, row[i]);
            if (!insert->exec())
                return failed(to, error);
        }
    }
    return true;
}

} // namespace ChallengeStore
