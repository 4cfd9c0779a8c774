#include "core/exchange/LayerFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <optional>

#include "core/database/UserColumns.h"
#include "core/database/UserData.h"
#include "core/database/UserWrites.h"
#include "core/platform/SqlDatabase.h"

namespace LayerFields {

namespace {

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

using Edits::Edit;
using Steps = std::vector<Edit>;

// An edit of the editor's kind for the cache `code`.
Edit edit(Edits::Kind kind, const QString &code, const QString &text = QString())
{
    Edit e;
    e.kind = kind;
    e.codes = QStringList{code};
    e.text = text;
    return e;
}

// A statement of a kind's one write (UserWrites) that no edit of the history makes, joined to the step of
// statements before it.
void statement(Steps &out, const QString &sql, const QVariantList &values)
{
    if (out.empty() || out.back().kind != Edits::Kind::Statements || !out.back().steps.empty()) {
        Edit e;
        e.kind = Edits::Kind::Statements;
        out.push_back(std::move(e));
    }
    out.back().statements.push_back({sql, values});
}

QString json(const QJsonArray &a) { return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact)); }
QJsonArray arrayOf(const QString &value) { return QJsonDocument::fromJson(value.toUtf8()).array(); }
QString number(double v) { return QString::number(v, 'f', 6); }

// A column of the cache's row: present when not empty; written by the editor's edit `edited`.
Kind column(const QString &name, Rule rule, const QString &column, const QString &goneOp, Edits::Kind edited)
{
    Kind k = kind("", rule, "set", "");
    k.name = name;
    k.goneOp = goneOp;
    k.read = [name, column](SqlDatabase &db, const Scope &codes, State &state) {
        return forEachRow(db, QStringLiteral("select gcid,%1 from waypoints where ifnull(%1,'')<>''").arg(column) + "%1",
                    QStringLiteral("gcid"), codes,
                    [&](SqlStatement &q) { state[{q.text(0), name}] = q.text(1); });
    };
    k.write = [edited](const QString &code, const QString &, const QString *value, Steps &out) {
        out.push_back(edit(edited, code, value ? *value : QString()));
    };
    return k;
}

// Found, with the day of the newest find: the editor's Found (a find never goes).
Kind found()
{
    Kind k = column(QStringLiteral("found"), Rule::NewestDate, QString(), QString(), Edits::Kind::Found);
    k.read = [](SqlDatabase &db, const Scope &codes, State &state) {
        return forEachRow(db, QStringLiteral("select gcid,ifnull(lastfound,'') from waypoints where foundstatus='Found'%1"),
                    QStringLiteral("gcid"), codes,
                    [&](SqlStatement &q) { state[{q.text(0), QStringLiteral("found")}] = q.text(1); });
    };
    k.write = [](const QString &code, const QString &, const QString *value, Steps &out) {
        if (!value)
            return;
        Edit e = edit(Edits::Kind::Found, code);
        e.description = *value;   // the day of the find, which moves a day kept on
        out.push_back(std::move(e));
    };
    return k;
}

// The lock: "1" where the cache is locked; none where it is not.
Kind lock()
{
    Kind k = kind("lock", Rule::LastWriter, "set", "delete");
    k.read = [](SqlDatabase &db, const Scope &codes, State &state) {
        return forEachRow(db, QStringLiteral("select gcid from waypoints where trim(locked) in ('1','True','true')%1"),
                          QStringLiteral("gcid"), codes,
                          [&](SqlStatement &q) { state[{q.text(0), QStringLiteral("lock")}] = QStringLiteral("1"); });
    };
    k.write = [](const QString &code, const QString &, const QString *value, Steps &out) {
        out.push_back(edit(Edits::Kind::Lock, code, value ? QStringLiteral("1") : QStringLiteral("0")));
    };
    return k;
}

// The minutes the user gave a cache for a day's plan.
Kind minutes()
{
    Kind k = kind("minutes", Rule::LastWriter, "set", "delete");
    k.read = [](SqlDatabase &db, const Scope &codes, State &state) {
        return forEachRow(db, QStringLiteral("select gcid,minutes from tourminutes where minutes is not null%1"),
                          QStringLiteral("gcid"), codes, [&](SqlStatement &q) {
                              state[{q.text(0), QStringLiteral("minutes")}] = QString::number(q.real(1));
                          });
    };
    k.write = [](const QString &code, const QString &, const QString *value, Steps &out) {
        bool number = false;
        if (value)
            value->toDouble(&number);
        out.push_back(edit(Edits::Kind::TourMinutes, code, number ? *value : QString()));
    };
    return k;
}

Kind correction()
{
    Kind k = kind("correction", Rule::LastWriterInConflict, "set", "delete");
    k.read = [](SqlDatabase &db, const Scope &codes, State &state) {
        return forEachRow(db, QStringLiteral("select gcid,latitude,longitude from waypoints where corrected=1%1"),
                    QStringLiteral("gcid"), codes, [&](SqlStatement &q) {
                        state[{q.text(0), QStringLiteral("correction")}] =
                            number(q.real(1)) + QLatin1Char(',') + number(q.real(2));
                    });
    };
    k.write = [](const QString &code, const QString &, const QString *value, Steps &out) {
        const QStringList at = value ? value->split(QLatin1Char(',')) : QStringList();
        if (at.size() == 2) {
            Edit e = edit(Edits::Kind::Correction, code);
            e.latitude = at[0].toDouble();
            e.longitude = at[1].toDouble();
            out.push_back(std::move(e));
        } else if (!value) {
            out.push_back(edit(Edits::Kind::ResetCorrection, code));
        }
    };
    return k;
}

Kind membership()
{
    Kind k = kind("list", Rule::LastWriter, "add", "remove", true);
    k.read = [](SqlDatabase &db, const Scope &codes, State &state) {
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
    // The editor's AddToList or RemoveFromList, of the list by its stable id.
    k.write = [](const QString &code, const QString &key, const QString *value, Steps &out) {
        Edit e = edit(value ? Edits::Kind::AddToList : Edits::Kind::RemoveFromList, code);
        e.stableId = key;
        out.push_back(std::move(e));
    };
    return k;
}

Kind listName()
{
    Kind k = kind("listname", Rule::LastWriter, "set", "delete", true);
    k.ofCache = false;
    k.read = [](SqlDatabase &db, const Scope &, State &state) {
        return forEachRow(db, QStringLiteral("select k.layerid,k.cachelistname from cachelistkeys k where ") + kPlainList
                            + QStringLiteral("%1"),
                    QString(), nullptr, [&](SqlStatement &q) {
                        state[{QString(), QStringLiteral("listname:") + q.text(0)}] = q.text(1);
                    });
    };
    // The editor's DeleteList, or its RenameList after a NewList that makes the list where the library lacks
    // it, of the list by its stable id (a name another list has already gets the id after it).
    k.write = [](const QString &, const QString &key, const QString *value, Steps &out) {
        Edit e;
        e.stableId = key;
        if (!value) {
            e.kind = Edits::Kind::DeleteList;
            out.push_back(std::move(e));
            return;
        }
        e.kind = Edits::Kind::NewList;
        e.text = *value;
        out.push_back(e);
        e.kind = Edits::Kind::RenameList;
        out.push_back(std::move(e));
    };
    return k;
}

Kind ownWaypoint()
{
    Kind k = kind("waypoint", Rule::LastWriter, "set", "delete", true);
    k.read = [](SqlDatabase &db, const Scope &codes, State &state) {
        return forEachRow(db,
                    QStringLiteral("select parent,layerid,code,name,type,symbol,latitude,longitude,comment from "
                                   "childwaypoints where usermade<>0 and layerid is not null%1"),
                    QStringLiteral("parent"), codes, [&](SqlStatement &q) {
                        state[{q.text(0), QStringLiteral("waypoint:") + q.text(1)}] =
                            json({q.text(2), q.text(3), q.text(4), q.text(5), number(q.real(6)), number(q.real(7)),
                                  q.text(8)});
                    });
    };
    // The editor's DeleteWaypoint, or its EditWaypoint after an AddWaypoint that makes the waypoint where the
    // library lacks it, of the waypoint by its stable id.
    k.write = [](const QString &code, const QString &key, const QString *value, Steps &out) {
        Edit e = edit(Edits::Kind::DeleteWaypoint, code);
        e.stableId = key;
        if (!value) {
            out.push_back(std::move(e));
            return;
        }
        const QJsonArray a = arrayOf(*value);
        e.waypoint.code = a.at(0).toString();
        e.waypoint.name = a.at(1).toString();
        e.waypoint.type = a.at(2).toString();
        e.waypoint.symbol = a.at(3).toString();
        e.waypoint.latitude = a.at(4).toString().toDouble();
        e.waypoint.longitude = a.at(5).toString().toDouble();
        e.waypoint.comment = a.at(6).toString();
        e.kind = Edits::Kind::AddWaypoint;
        out.push_back(e);
        e.kind = Edits::Kind::EditWaypoint;
        out.push_back(std::move(e));
    };
    return k;
}

Kind solverSheet()
{
    Kind k = kind("solver", Rule::LastWriter, "set", "delete");
    k.read = [](SqlDatabase &db, const Scope &codes, State &state) {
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
    k.write = [](const QString &code, const QString &, const QString *value, Steps &out) {
        std::vector<std::array<QString, 3>> rows;
        for (const QJsonValue &row : value ? arrayOf(*value) : QJsonArray()) {
            const QJsonArray r = row.toArray();
            rows.push_back({r.at(0).toString(), r.at(1).toString(), r.at(2).toString()});
        }
        UserWrites::Statements sheet;
        UserWrites::solverSheet(code, rows, sheet);
        for (const auto &[sql, values] : sheet)
            statement(out, sql, values);
    };
    return k;
}

Kind challengeRule()
{
    Kind k = kind("challenge", Rule::LastWriter, "set", "delete");
    k.read = [](SqlDatabase &db, const Scope &codes, State &state) {
        return forEachRow(db, QStringLiteral("select gcid,family,params from challengerules where 1%1"),
                    QStringLiteral("gcid"), codes, [&](SqlStatement &q) {
                        state[{q.text(0), QStringLiteral("challenge")}] = json({q.text(1), q.text(2)});
                    });
    };
    k.write = [](const QString &code, const QString &, const QString *value, Steps &out) {
        const QJsonArray a = value ? arrayOf(*value) : QJsonArray();
        Edit e = edit(Edits::Kind::ChallengeRule, code, value ? a.at(0).toString() : QString());
        e.description = a.at(1).toString();
        out.push_back(std::move(e));
    };
    return k;
}

// The ignore list: a cache listed, with its name and when it was listed; the
// caches it names are mostly those the library does not hold.
Kind ignored()
{
    Kind k = kind("ignore", Rule::LastWriter, "add", "remove");
    k.anyCache = true;
    k.read = [](SqlDatabase &db, const Scope &codes, State &state) {
        return forEachRow(db, QStringLiteral("select code,name,added from ignorelist where 1%1"), QStringLiteral("code"),
                          codes, [&](SqlStatement &q) {
                              state[{q.text(0), QStringLiteral("ignore")}] = json({q.text(1), q.text(2)});
                          });
    };
    k.write = [](const QString &code, const QString &, const QString *value, Steps &out) {
        if (!value) {
            out.push_back(edit(Edits::Kind::Unignore, code));
            return;
        }
        // The record's name and day take the place of those listed (the editor's Ignore keeps a listing as it
        // was): else the library would keep a value its layer says is gone, and stamp it again at its next edit.
        out.push_back(edit(Edits::Kind::Unignore, code));
        const QJsonArray a = arrayOf(*value);
        Edit e = edit(Edits::Kind::Ignore, code, a.at(1).toString());
        e.fields.emplace_back(code, a.at(0).toString());
        out.push_back(std::move(e));
    };
    return k;
}

// A value of one of the user's own columns (not a computed one), keyed by
// the column's name (its UTF-8 in hexadecimal): a column the library lacks is
// made, of the type the record gives; a name no column can have is left.
Kind userColumn()
{
    Kind k = kind("column", Rule::LastWriter, "set", "delete", true);
    k.read = [](SqlDatabase &db, const Scope &codes, State &state) {
        return forEachRow(db,
                          QStringLiteral("select v.gcid,lower(hex(c.name)),c.type,v.value from usercolumnvalues v join "
                                         "usercolumns c on c.columnid=v.columnid where ifnull(c.readonly,0)=0%1"),
                          QStringLiteral("v.gcid"), codes, [&](SqlStatement &q) {
                              state[{q.text(0), QStringLiteral("column:") + q.text(1)}] = json({q.text(2), q.text(3)});
                          });
    };
    k.write = [](const QString &code, const QString &key, const QString *value, Steps &out) {
        const QString name = QString::fromUtf8(QByteArray::fromHex(key.toLatin1()));
        if (QString::fromLatin1(name.toUtf8().toHex()) != key.toLower() || !UserColumns::refusal(name).isEmpty())
            return;
        const QJsonArray a = value ? arrayOf(*value) : QJsonArray();
        if (value) {
            // The column's one write (editor and import make theirs by it), as a step of statements: making a
            // column is no edit of the history.
            UserWrites::Statements column;
            UserWrites::newColumn(name, UserColumns::typeKey(UserColumns::typeOfKey(a.at(0).toString())), QString(),
                                  false, column);
            for (const auto &[sql, values] : column)
                statement(out, sql, values);
        }
        // The column's value by its name: one the user may edit, else none is written.
        Edit e = edit(Edits::Kind::UserColumnValue, code, value ? a.at(1).toString() : QString());
        e.waypointid = 0;
        e.description = name;
        out.push_back(std::move(e));
    };
    return k;
}

} // namespace

bool forEachRow(SqlDatabase &db, const QString &sql, const QString &codeColumn, const Scope &codes,
                const std::function<void(SqlStatement &)> &each)
{
    QString where;
    if (codes.codes) {
        where = QStringLiteral(" and %1=?1").arg(codeColumn);
    } else if (codes.ranged) {
        if (!codes.from.isNull())
            where += QStringLiteral(" and %1>=?1").arg(codeColumn);
        if (!codes.to.isNull())
            where += codes.from.isNull() ? QStringLiteral(" and (%1<?2 or %1 is null)").arg(codeColumn)
                                         : QStringLiteral(" and %1<?2").arg(codeColumn);
    }
    auto q = db.prepare(sql.arg(where));
    if (!q || !q->isValid())
        return false;
    if (codes.ranged) {
        if (!codes.from.isNull())
            q->bindText(1, codes.from);
        if (!codes.to.isNull())
            q->bindText(2, codes.to);
    }
    const QStringList once{QString()};
    for (const QString &code : codes.codes ? *codes.codes : once) {
        if (codes.codes)
            q->bindText(1, code);
        while (q->next())
            each(*q);
        if (db.error())
            return false;
        q->reset();
    }
    return true;
}

namespace {

// The kind of that name, made by its reading and writing; none when this program has no such kind.
std::optional<Kind> made(const QString &name)
{
    if (name == QLatin1String("found"))
        return found();
    if (name == QLatin1String("dnf"))
        return column(name, Rule::NewestDate, QStringLiteral("lastdnf"), QString(), Edits::Kind::Dnf);
    if (name == QLatin1String("correction"))
        return correction();
    if (name == QLatin1String("note"))
        return column(name, Rule::ThreeWayText, QStringLiteral("usernote"), QStringLiteral("delete"), Edits::Kind::Note);
    if (name == QLatin1String("flag"))
        return column(name, Rule::LastWriter, QStringLiteral("userflag"), QStringLiteral("delete"), Edits::Kind::Flag);
    if (name == QLatin1String("lock"))
        return lock();
    if (name == QLatin1String("listname"))
        return listName();
    if (name == QLatin1String("list"))
        return membership();
    if (name == QLatin1String("waypoint"))
        return ownWaypoint();
    if (name == QLatin1String("solver"))
        return solverSheet();
    if (name == QLatin1String("challenge"))
        return challengeRule();
    if (name == QLatin1String("ignore"))
        return ignored();
    if (name == QLatin1String("column"))
        return userColumn();
    if (name == QLatin1String("minutes"))
        return minutes();
    return std::nullopt;
}

} // namespace

const std::vector<Kind> &kinds()
{
    // The registry's kinds that travel, in its order (a list is there before its members come).
    static const std::vector<Kind> all = [] {
        std::vector<Kind> out;
        for (const UserData::Entry &e : UserData::entries())
            if (e.exchange == UserData::Exchange::Carried)
                for (const char *name : e.exchangeKinds)
                    if (std::optional<Kind> k = made(QLatin1String(name)))
                        out.push_back(std::move(*k));
        return out;
    }();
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

bool readAll(SqlDatabase &db, const Scope &codes, bool lists, State &state)
{
    for (const Kind &k : kinds())
        if ((k.ofCache || lists) && !k.read(db, codes, state))
            return false;
    return true;
}

} // namespace LayerFields
