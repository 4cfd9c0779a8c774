#include "core/exchange/LayerFields.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/database/UserColumns.h"
#include "core/platform/SqlDatabase.h"

namespace LayerFields {

namespace {

const QString kFoundSymbol = QStringLiteral("Geocache Found");
// The longest key of a field: a user column's name (at most 200 characters) in hexadecimal UTF-8.
constexpr int kLongestKey = 2048;
// A plain list of the user's: not smart, not a pocket query's, not "All".
const QString kPlainList = QStringLiteral("ifnull(k.smart,0) in (0,'0','False','false') and k.pocketquery is null "
                                          "and k.layerid is not null and lower(k.cachelistname)<>'all'");

// A kind's rule and what its records say.
Kind kind(const char *name, Rule rule, const char *setOp, const char *goneOp, bool keyed = false)
{
    Kind k;
    k.name = QLatin1String(name);
    k.rule = rule;
    k.setOp = QLatin1String(setOp);
    k.goneOp = QLatin1String(goneOp);
    k.keyed = keyed;
    return k;
}

QString json(const QJsonArray &a) { return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact)); }
QJsonArray arrayOf(const QString &value) { return QJsonDocument::fromJson(value.toUtf8()).array(); }
QString number(double v) { return QString::number(v, 'f', 6); }

// A column of the cache's row: present when not empty.
Kind column(const QString &name, Rule rule, const QString &column, const QString &goneOp)
{
    Kind k = kind("", rule, "set", "");
    k.name = name;
    k.goneOp = goneOp;
    k.read = [name, column](SqlDatabase &db, const QStringList *codes, State &state) {
        return forEachRow(db, QStringLiteral("select gcid,%1 from waypoints where ifnull(%1,'')<>''").arg(column) + "%1",
                    QStringLiteral("gcid"), codes,
                    [&](SqlStatement &q) { state[{q.text(0), name}] = q.text(1); });
    };
    k.write = [column](const QString &code, const QString &, const QString *value, Statements &out) {
        out.push_back({QStringLiteral("update waypoints set %1=?2 where gcid=?1").arg(column),
                       {code, value ? QVariant(*value) : QVariant()}});
    };
    return k;
}

Kind found()
{
    Kind k = column(QStringLiteral("found"), Rule::NewestDate, QString(), QString());
    k.read = [](SqlDatabase &db, const QStringList *codes, State &state) {
        return forEachRow(db, QStringLiteral("select gcid,ifnull(lastfound,'') from waypoints where foundstatus='Found'%1"),
                    QStringLiteral("gcid"), codes,
                    [&](SqlStatement &q) { state[{q.text(0), QStringLiteral("found")}] = q.text(1); });
    };
    k.write = [](const QString &code, const QString &, const QString *value, Statements &out) {
        if (value)   // a find never goes
            out.push_back({QStringLiteral("update waypoints set foundstatus='Found',symbol=?3,"
                                          "lastfound=nullif(?2,'') where gcid=?1 and foundstatus is not 'Owner'"),
                           {code, *value, kFoundSymbol}});
    };
    return k;
}

Kind correction()
{
    Kind k = kind("correction", Rule::LastWriterInConflict, "set", "delete");
    k.read = [](SqlDatabase &db, const QStringList *codes, State &state) {
        return forEachRow(db, QStringLiteral("select gcid,latitude,longitude from waypoints where corrected=1%1"),
                    QStringLiteral("gcid"), codes, [&](SqlStatement &q) {
                        state[{q.text(0), QStringLiteral("correction")}] =
                            number(q.real(1)) + QLatin1Char(',') + number(q.real(2));
                    });
    };
    k.write = [](const QString &code, const QString &, const QString *value, Statements &out) {
        const QStringList at = value ? value->split(QLatin1Char(',')) : QStringList();
        if (at.size() == 2)
            out.push_back({QStringLiteral("update waypoints set "
                                          "oldlatitude = case when corrected=1 then oldlatitude else latitude end, "
                                          "oldlongitude = case when corrected=1 then oldlongitude else longitude end, "
                                          "corrected=1, latitude=?2, longitude=?3 where gcid=?1"),
                           {code, at[0].toDouble(), at[1].toDouble()}});
        else if (!value)
            out.push_back({QStringLiteral("update waypoints set latitude=oldlatitude, longitude=oldlongitude, "
                                          "corrected=0, oldlatitude=NULL, oldlongitude=NULL where gcid=?1 and "
                                          "corrected=1"),
                           {code}});
    };
    return k;
}

Kind membership()
{
    Kind k = kind("list", Rule::LastWriter, "add", "remove", true);
    k.read = [](SqlDatabase &db, const QStringList *codes, State &state) {
        return forEachRow(db,
                    QStringLiteral("select i.gcid,k.layerid from cacheinlists i join cachelistkeys k on "
                                   "k.cachekeyid=i.cachekeyid where ")
                        + kPlainList + QStringLiteral("%1"),
                    QStringLiteral("i.gcid"), codes,
                    [&](SqlStatement &q) { state[{q.text(0), QStringLiteral("list:") + q.text(1)}] = QString(); });
    };
    k.holders = [](SqlDatabase &db, QStringList &ids) {
        return forEachRow(db, QStringLiteral("select k.layerid from cachelistkeys k where ") + kPlainList + QStringLiteral("%1"),
                    QString(), nullptr, [&](SqlStatement &q) { ids << q.text(0); });
    };
    k.write = [](const QString &code, const QString &key, const QString *value, Statements &out) {
        if (value)
            out.push_back({QStringLiteral("insert into cacheinlists (gcid,cachekeyid) select ?1,k.cachekeyid from "
                                          "cachelistkeys k where k.layerid=?2 and not exists (select 1 from "
                                          "cacheinlists i where i.gcid=?1 and i.cachekeyid=k.cachekeyid)"),
                           {code, key}});
        else
            out.push_back({QStringLiteral("delete from cacheinlists where gcid=?1 and cachekeyid in (select "
                                          "cachekeyid from cachelistkeys where layerid=?2)"),
                           {code, key}});
    };
    return k;
}

Kind listName()
{
    Kind k = kind("listname", Rule::LastWriter, "set", "delete", true);
    k.ofCache = false;
    k.read = [](SqlDatabase &db, const QStringList *, State &state) {
        return forEachRow(db, QStringLiteral("select k.layerid,k.cachelistname from cachelistkeys k where ") + kPlainList
                            + QStringLiteral("%1"),
                    QString(), nullptr, [&](SqlStatement &q) {
                        state[{QString(), QStringLiteral("listname:") + q.text(0)}] = q.text(1);
                    });
    };
    k.write = [](const QString &, const QString &key, const QString *value, Statements &out) {
        if (!value) {
            out.push_back({QStringLiteral("delete from cacheinlists where cachekeyid in (select cachekeyid from "
                                          "cachelistkeys where layerid=?1)"),
                           {key}});
            out.push_back({QStringLiteral("delete from cachelistkeys where layerid=?1"), {key}});
            return;
        }
        // A name another list has already gets the list's id after it, so that every list keeps its own name.
        const QString name = QStringLiteral("(case when exists (select 1 from cachelistkeys where cachelistname=?2 "
                                            "and layerid is not ?1) then ?2||' ('||substr(?1,1,4)||')' else ?2 end)");
        out.push_back({QStringLiteral("update cachelistkeys set cachelistname=") + name
                           + QStringLiteral(" where layerid=?1 and cachelistname is not ?2"),
                       {key, *value}});
        out.push_back({QStringLiteral("insert into cachelistkeys (cachelistname,smart,liveupdate,xmldescription,"
                                      "layerid) select ")
                           + name + QStringLiteral(",0,0,'',?1 where not exists (select 1 from cachelistkeys where "
                                                   "layerid=?1)"),
                       {key, *value}});
    };
    return k;
}

Kind ownWaypoint()
{
    Kind k = kind("waypoint", Rule::LastWriter, "set", "delete", true);
    k.read = [](SqlDatabase &db, const QStringList *codes, State &state) {
        return forEachRow(db,
                    QStringLiteral("select parent,layerid,code,name,type,symbol,latitude,longitude,comment from "
                                   "childwaypoints where usermade<>0 and layerid is not null%1"),
                    QStringLiteral("parent"), codes, [&](SqlStatement &q) {
                        state[{q.text(0), QStringLiteral("waypoint:") + q.text(1)}] =
                            json({q.text(2), q.text(3), q.text(4), q.text(5), number(q.real(6)), number(q.real(7)),
                                  q.text(8)});
                    });
    };
    k.write = [](const QString &code, const QString &key, const QString *value, Statements &out) {
        if (!value) {
            out.push_back({QStringLiteral("delete from childwaypoints where layerid=?1 and parent=?2"), {key, code}});
            return;
        }
        const QJsonArray a = arrayOf(*value);
        QVariantList v{key, code};
        for (int i = 0; i < 7; ++i)
            v << (i == 4 || i == 5 ? QVariant(a.at(i).toString().toDouble()) : QVariant(a.at(i).toString()));
        out.push_back({QStringLiteral("update childwaypoints set code=?3,name=?4,type=?5,symbol=?6,latitude=?7,"
                                      "longitude=?8,comment=?9 where layerid=?1 and parent=?2"),
                       v});
        out.push_back({QStringLiteral("insert into childwaypoints (layerid,parent,code,name,type,symbol,latitude,"
                                      "longitude,comment,usermade) select ?1,?2,?3,?4,?5,?6,?7,?8,?9,1 where not "
                                      "exists (select 1 from childwaypoints where layerid=?1)"),
                       v});
    };
    return k;
}

Kind solverSheet()
{
    Kind k = kind("solver", Rule::LastWriter, "set", "delete");
    k.read = [](SqlDatabase &db, const QStringList *codes, State &state) {
        std::map<QString, QJsonArray> sheets;
        if (!forEachRow(db, QStringLiteral("select gcid,kind,name,value from solver where 1%1 order by gcid,position,rowid"),
                  QStringLiteral("gcid"), codes, [&](SqlStatement &q) {
                      sheets[q.text(0)].append(QJsonArray{q.text(1), q.text(2), q.text(3)});
                  }))
            return false;
        for (const auto &[code, sheet] : sheets)
            state[{code, QStringLiteral("solver")}] = json(sheet);
        return true;
    };
    k.write = [](const QString &code, const QString &, const QString *value, Statements &out) {
        out.push_back({QStringLiteral("delete from solver where gcid=?1"), {code}});
        const QJsonArray rows = value ? arrayOf(*value) : QJsonArray();
        for (int i = 0; i < rows.size(); ++i) {
            const QJsonArray r = rows.at(i).toArray();
            out.push_back({QStringLiteral("insert into solver (gcid,kind,position,name,value) values (?1,?2,?3,?4,?5)"),
                           {code, r.at(0).toString(), i, r.at(1).toString(), r.at(2).toString()}});
        }
    };
    return k;
}

Kind challengeRule()
{
    Kind k = kind("challenge", Rule::LastWriter, "set", "delete");
    k.read = [](SqlDatabase &db, const QStringList *codes, State &state) {
        return forEachRow(db, QStringLiteral("select gcid,family,params from challengerules where 1%1"),
                    QStringLiteral("gcid"), codes, [&](SqlStatement &q) {
                        state[{q.text(0), QStringLiteral("challenge")}] = json({q.text(1), q.text(2)});
                    });
    };
    k.write = [](const QString &code, const QString &, const QString *value, Statements &out) {
        out.push_back({QStringLiteral("delete from challengerules where gcid=?1"), {code}});
        const QJsonArray a = value ? arrayOf(*value) : QJsonArray();
        if (value)
            out.push_back({QStringLiteral("insert into challengerules (gcid,family,params) values (?1,?2,?3)"),
                           {code, a.at(0).toString(), a.at(1).toString()}});
    };
    return k;
}

// The ignore list: a cache listed, with its name and when it was listed; the
// caches it names are mostly those the library does not hold.
Kind ignored()
{
    Kind k = kind("ignore", Rule::LastWriter, "add", "remove");
    k.anyCache = true;
    k.read = [](SqlDatabase &db, const QStringList *codes, State &state) {
        return forEachRow(db, QStringLiteral("select code,name,added from ignorelist where 1%1"), QStringLiteral("code"),
                          codes, [&](SqlStatement &q) {
                              state[{q.text(0), QStringLiteral("ignore")}] = json({q.text(1), q.text(2)});
                          });
    };
    k.write = [](const QString &code, const QString &, const QString *value, Statements &out) {
        if (!value) {
            out.push_back({QStringLiteral("delete from ignorelist where code=?1"), {code}});
            return;
        }
        const QJsonArray a = arrayOf(*value);
        out.push_back({QStringLiteral("insert into ignorelist (code,name,added) values (?1,?2,?3) on conflict(code) "
                                      "do update set name=excluded.name, added=excluded.added"),
                       {code, a.at(0).toString(), a.at(1).toString()}});
    };
    return k;
}

// A value of one of the user's own columns (not a computed one), keyed by
// the column's name (its UTF-8 in hexadecimal): a column the library lacks is
// made, of the type the record gives; a name no column can have is left.
Kind userColumn()
{
    Kind k = kind("column", Rule::LastWriter, "set", "delete", true);
    k.read = [](SqlDatabase &db, const QStringList *codes, State &state) {
        return forEachRow(db,
                          QStringLiteral("select v.gcid,lower(hex(c.name)),c.type,v.value from usercolumnvalues v join "
                                         "usercolumns c on c.columnid=v.columnid where ifnull(c.readonly,0)=0%1"),
                          QStringLiteral("v.gcid"), codes, [&](SqlStatement &q) {
                              state[{q.text(0), QStringLiteral("column:") + q.text(1)}] = json({q.text(2), q.text(3)});
                          });
    };
    k.write = [](const QString &code, const QString &key, const QString *value, Statements &out) {
        const QString name = QString::fromUtf8(QByteArray::fromHex(key.toLatin1()));
        if (QString::fromLatin1(name.toUtf8().toHex()) != key.toLower() || !UserColumns::refusal(name).isEmpty())
            return;
        const QString editable = QStringLiteral("select columnid from usercolumns where name=?2 and ifnull(readonly,0)=0");
        out.push_back({QStringLiteral("delete from usercolumnvalues where gcid=?1 and columnid in (") + editable
                           + QLatin1Char(')'),
                       {code, name}});
        if (!value)
            return;
        const QJsonArray a = arrayOf(*value);
        out.push_back({QStringLiteral("insert into usercolumns (name,type,position,expression,readonly) select ?1,?2,"
                                      "(select ifnull(max(position),0)+1 from usercolumns),'',0 where not exists "
                                      "(select 1 from usercolumns where name=?1)"),
                       {name, UserColumns::typeKey(UserColumns::typeOfKey(a.at(0).toString()))}});
        out.push_back({QStringLiteral("insert into usercolumnvalues (gcid,columnid,value) select ?1,columnid,?3 from "
                                      "usercolumns where name=?2 and ifnull(readonly,0)=0 limit 1"),
                       {code, name, a.at(1).toString()}});
    };
    return k;
}

} // namespace

bool forEachRow(SqlDatabase &db, const QString &sql, const QString &codeColumn, const QStringList *codes,
                const std::function<void(SqlStatement &)> &each)
{
    auto q = db.prepare(sql.arg(codes ? QStringLiteral(" and %1=?1").arg(codeColumn) : QString()));
    if (!q || !q->isValid())
        return false;
    const QStringList all{QString()};
    for (const QString &code : codes ? *codes : all) {
        if (codes)
            q->bindText(1, code);
        while (q->next())
            each(*q);
        if (db.error())
            return false;
        q->reset();
    }
    return true;
}

const std::vector<Kind> &kinds()
{
    static const std::vector<Kind> all{
        found(),
        column(QStringLiteral("dnf"), Rule::NewestDate, QStringLiteral("lastdnf"), QString()),
        correction(),
        column(QStringLiteral("note"), Rule::ThreeWayText, QStringLiteral("usernote"), QStringLiteral("delete")),
        column(QStringLiteral("flag"), Rule::LastWriter, QStringLiteral("userflag"), QStringLiteral("delete")),
        listName(),
        membership(),
        ownWaypoint(),
        solverSheet(),
        challengeRule(),
        ignored(),
        userColumn(),
    };
    return all;
}

const Kind *kindOf(const QString &field, QString *key)
{
    const int colon = field.indexOf(QLatin1Char(':'));
    const QString name = colon < 0 ? field : field.left(colon);
    for (const Kind &k : kinds()) {
        if (k.name != name || k.keyed != (colon >= 0))
            continue;
        if (k.keyed && (colon + 1 >= field.size() || field.size() - colon - 1 > kLongestKey))
            return nullptr;
        if (key)
            *key = k.keyed ? field.mid(colon + 1) : QString();
        return &k;
    }
    return nullptr;
}

bool readAll(SqlDatabase &db, const QStringList *codes, bool lists, State &state)
{
    for (const Kind &k : kinds())
        if ((k.ofCache || lists) && !k.read(db, codes, state))
            return false;
    return true;
}

} // namespace LayerFields
