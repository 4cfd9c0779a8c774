#include "core/exchange/LayerStore.h"

#include <QSet>

#include "core/exchange/LayerFields.h"
#include "core/platform/SqlDatabase.h"

namespace LayerStore {

QString timeText(const QDateTime &moment)
{
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

bool read(SqlDatabase &db, const QStringList *codes, bool lists, Stamps &out)
{
    QStringList wanted = codes ? *codes : QStringList();
    if (codes && lists)
        wanted << QString();   // the lists' names are kept under no code
    return LayerFields::forEachRow(
        db, QStringLiteral("select code,field,value,changed_at,machine,op,base from layerstate where 1%1"),
        QStringLiteral("code"), codes ? &wanted : nullptr, [&](SqlStatement &q) {
            Stamp s;
            s.value = q.text(2);
            s.at = q.text(3);
            s.machine = q.text(4);
            s.op = q.text(5);
            s.base = q.text(6);
            const LayerFields::Kind *k = LayerFields::kindOf(q.text(1));
            s.present = k && s.op == k->setOp;
            out[{q.text(0), q.text(1)}] = s;
        });
}

std::pair<QString, QVariantList> upsert(const QString &code, const QString &field, const Stamp &s)
{
    return {QStringLiteral("insert or replace into layerstate (code,field,value,changed_at,machine,op,base) "
                           "values (?1,?2,?3,?4,?5,?6,?7)"),
            {code, field, s.present ? QVariant(s.value) : QVariant(), s.at, s.machine, s.op,
             s.base.isNull() ? QVariant() : QVariant(s.base)}};
}

bool held(SqlDatabase &db, const QStringList *codes, QSet<QString> &out)
{
    return LayerFields::forEachRow(db, QStringLiteral("select gcid from waypoints where 1%1"), QStringLiteral("gcid"),
                                   codes, [&](SqlStatement &q) { out.insert(q.text(0)); });
}

bool stamp(SqlDatabase &db, const QStringList *codes, bool lists, const QString &now, QString *error)
{
    LayerFields::State current;
    Stamps stamps;
    QSet<QString> caches;
    lists = lists || !codes;
    if (!LayerFields::readAll(db, codes, lists, current) || !read(db, codes, lists, stamps)
        || !held(db, codes, caches)) {
        if (error)
            *error = db.errorMessage();
        return false;
    }
    LayerFields::Statements writes;
    for (const auto &[key, value] : current) {
        const LayerFields::Kind *k = LayerFields::kindOf(key.second);
        auto it = stamps.find(key);
        if (!k || (it != stamps.end() && it->second.present && it->second.value == value))
            continue;
        Stamp s = it != stamps.end() ? it->second : Stamp();
        s.value = value;
        s.present = true;
        s.at = now;
        s.machine = QString(QLatin1String(""));
        s.op = k->setOp;
        writes.push_back(upsert(key.first, key.second, s));
    }
    std::map<const LayerFields::Kind *, QSet<QString>> held;
    for (const LayerFields::Kind &k : LayerFields::kinds()) {
        QStringList ids;
        if (k.holders && !k.holders(db, ids)) {
            if (error)
                *error = db.errorMessage();
            return false;
        }
        held[&k] = QSet<QString>(ids.begin(), ids.end());
    }
    for (auto [key, s] : stamps) {
        QString id;
        const LayerFields::Kind *k = LayerFields::kindOf(key.second, &id);
        if (!k || !s.present || current.count(key) || k->goneOp.isEmpty()
            || (k->ofCache ? !caches.contains(key.first) && !k->anyCache : !lists) || (k->holders && !held[k].contains(id)))
            continue;
        s.present = false;
        s.at = now;
        s.machine = QString(QLatin1String(""));
        s.op = k->goneOp;
        writes.push_back(upsert(key.first, key.second, s));
    }
    std::unique_ptr<SqlStatement> q;
    for (const auto &[sql, values] : writes) {
        if (!q)
            q = db.prepare(sql);
        for (int i = 0; q && q->isValid() && i < values.size(); ++i)
            q->bind(i + 1, values[i]);
        if (!q || !q->isValid() || !q->exec()) {
            if (error)
                *error = db.errorMessage();
            db.rollback();
            return false;
        }
    }
    return writes.empty() || db.commit();
}

} // namespace LayerStore
