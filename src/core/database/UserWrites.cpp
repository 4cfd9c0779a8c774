#include "core/database/UserWrites.h"

#include <map>
#include <memory>

#include "core/platform/SqlDatabase.h"

namespace UserWrites {

namespace {

QVariant textOrNull(const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); }
// A text, an empty one too (never null): a value read back as text is the same whichever road wrote it.
QVariant text(const QString &s) { return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s); }

} // namespace

QString foundSymbol() { return QStringLiteral("Geocache Found"); }

void found(const QString &code, const QString &findDay, const QString &dayWhenNone, Statements &out)
{
    // A null day is never later: the day kept stays.
    out.push_back({QStringLiteral("update waypoints set foundstatus='Found', symbol=?1, lastfound=case when ?3 > "
                                  "ifnull(lastfound,'') then ?3 else ifnull(lastfound,?4) end where gcid=?2"),
                   {foundSymbol(), code, textOrNull(findDay), textOrNull(dayWhenNone)}});
}

void dnf(const QString &code, const QString &day, Statements &out)
{
    out.push_back({QStringLiteral("update waypoints set lastdnf=?2 where gcid=?1"), {code, textOrNull(day)}});
}

void correction(const QString &code, double latitude, double longitude, Statements &out)
{
    // The expressions read the row as it was.
    out.push_back({QStringLiteral("update waypoints set "
                                  "oldlatitude = case when corrected=1 then oldlatitude else latitude end, "
                                  "oldlongitude = case when corrected=1 then oldlongitude else longitude end, "
                                  "corrected=1, latitude=?1, longitude=?2 where gcid=?3"),
                   {latitude, longitude, code}});
}

void resetCorrection(const QString &code, Statements &out)
{
    out.push_back({QStringLiteral("update waypoints set latitude=oldlatitude, longitude=oldlongitude, corrected=0, "
                                  "oldlatitude=NULL, oldlongitude=NULL where gcid=?1 and corrected=1"),
                   {code}});
}

void note(const QString &code, const QString &text, Statements &out)
{
    out.push_back({QStringLiteral("update waypoints set usernote=?1 where gcid=?2"), {textOrNull(text), code}});
}

void flag(const QString &code, const QString &value, Statements &out)
{
    out.push_back({QStringLiteral("update waypoints set userflag=?2 where gcid=?1"), {code, textOrNull(value)}});
}

void lock(const QString &code, const QString &value, Statements &out)
{
    out.push_back({QStringLiteral("update waypoints set locked=?1 where gcid=?2"), {value, code}});
}

void ignore(const QString &code, const QVariant &name, const QString &added, Statements &out)
{
    out.push_back({QStringLiteral("insert or ignore into ignorelist (code,name,added) values (?1,?2,?3)"),
                   {code, name, added}});
}

void unignore(const QString &code, Statements &out)
{
    out.push_back({QStringLiteral("delete from ignorelist where code=?1"), {code}});
}

void newColumn(const QString &name, const QString &type, const QString &expression, bool readOnly, Statements &out)
{
    out.push_back({QStringLiteral("insert into usercolumns (name,type,position,expression,readonly) select ?1,?2,"
                                  "(select ifnull(max(position),0)+1 from usercolumns),?3,?4 where not exists "
                                  "(select 1 from usercolumns where name=?1)"),
                   {name, type, text(expression), int(readOnly)}});
}

void columnValue(const QString &code, qint64 column, const QString &value, Statements &out)
{
    out.push_back({QStringLiteral("delete from usercolumnvalues where gcid=?1 and columnid=?2"), {code, column}});
    if (!value.isEmpty())
        out.push_back({QStringLiteral("insert into usercolumnvalues (gcid,columnid,value) values (?1,?2,?3)"),
                       {code, column, value}});
}

void tourMinutes(const QString &code, const QString &minutes, Statements &out)
{
    out.push_back({QStringLiteral("delete from tourminutes where gcid=?1"), {code}});
    if (!minutes.isEmpty())
        out.push_back({QStringLiteral("insert into tourminutes (gcid,minutes) values (?1,?2)"), {code, minutes.toDouble()}});
}

void challengeRule(const QString &code, const QString &family, const QString &params, Statements &out)
{
    out.push_back({QStringLiteral("delete from challengerules where gcid=?1"), {code}});
    if (!family.isEmpty())
        out.push_back({QStringLiteral("insert into challengerules (gcid,family,params) values (?1,?2,?3)"),
                       {code, family, params}});
}

void newList(const QString &name, bool smart, bool liveUpdate, const QString &description, const QVariant &id,
             Statements &out)
{
    // A null id matches no list: then the name alone decides.
    out.push_back({QStringLiteral("insert into cacheListKeys (cachelistname,smart,liveupdate,xmldescription,layerid) "
                                  "select ?1,?2,?3,?4,?5 where not exists (select 1 from cachelistkeys where "
                                  "cachelistname=?1 or layerid=?5)"),
                   {name, smart, liveUpdate, description, id}});
}

void renameList(qint64 key, const QString &name, Statements &out)
{
    out.push_back({QStringLiteral("update cacheListKeys set cachelistname=?2 where cachekeyid=?1 and cachelistname is "
                                  "not ?2"),
                   {key, name}});
}

void deleteList(qint64 key, Statements &out)
{
    out.push_back({QStringLiteral("delete from cacheInLists where cachekeyid=?1"), {key}});
    out.push_back({QStringLiteral("delete from cacheListKeys where cachekeyid=?1"), {key}});
}

void addToList(const QString &code, qint64 key, Statements &out)
{
    out.push_back({QStringLiteral("insert into cacheInLists (cachelistid,cachekeyid,gcid) values (null,?1,?2)"),
                   {key, code}});
}

void removeFromList(const QString &code, qint64 key, Statements &out)
{
    out.push_back({QStringLiteral("delete from cacheinlists where gcid=?1 and cachekeyid=?2"), {code, key}});
}

void addWaypoint(const QString &parent, const Waypoint &w, bool own, const QVariant &id, Statements &out)
{
    out.push_back({QStringLiteral("insert into childwaypoints (code,parent,name,type,symbol,latitude,longitude,comment,"
                                  "usermade,layerid) values (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10)"),
                   {text(w.code), parent, text(w.name), text(w.type), text(w.symbol), w.latitude, w.longitude,
                    text(w.comment), int(own), id}});
}

void editWaypoint(const QString &parent, qint64 row, const Waypoint &w, Statements &out)
{
    out.push_back({QStringLiteral("update childwaypoints set code=ifnull(?1,code),name=?2,type=?3,symbol=?4,"
                                  "latitude=?5,longitude=?6,comment=?7,usermade=1 where rowid=?8 and parent=?9"),
                   {textOrNull(w.code), text(w.name), text(w.type), text(w.symbol), w.latitude, w.longitude,
                    text(w.comment), row, parent}});
}

void deleteWaypoint(const QString &parent, qint64 row, Statements &out)
{
    out.push_back({QStringLiteral("delete from childwaypoints where rowid=?1 and parent=?2"), {row, parent}});
}

void solverSheet(const QString &code, const std::vector<std::array<QString, 3>> &rows, Statements &out)
{
    out.push_back({QStringLiteral("delete from solver where gcid=?1"), {code}});
    for (std::size_t i = 0; i < rows.size(); ++i)
        out.push_back({QStringLiteral("insert into solver (gcid,kind,position,name,value) values (?1,?2,?3,?4,?5)"),
                       {code, rows[i][0], int(i), rows[i][1], rows[i][2]}});
}

bool run(SqlDatabase &db, const Statements &statements, QString *error, int *changed)
{
    std::map<QString, std::unique_ptr<SqlStatement>> made;
    for (const auto &[sql, values] : statements) {
        std::unique_ptr<SqlStatement> &q = made[sql];
        if (!q)
            q = db.prepare(sql);
        if (!q || !q->isValid()) {
            if (error)
                *error = db.errorMessage();
            return false;
        }
        for (int i = 0; i < values.size(); ++i)
            q->bind(i + 1, values[i]);
        if (!q->exec()) {
            if (error)
                *error = db.errorMessage();
            return false;
        }
        if (changed)
            *changed += db.changes();
        q->reset();
    }
    return true;
}

} // namespace UserWrites
