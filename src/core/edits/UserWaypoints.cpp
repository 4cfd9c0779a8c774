#include "core/edits/UserWaypoints.h"

#include <QCoreApplication>
#include <cmath>

#include "core/Library.h"
#include "core/edits/EditHistory.h"
#include "core/platform/Notice.h"
#include "core/platform/SqlDatabase.h"

namespace UserWaypoints {

namespace {

const QString kWaypointType = QStringLiteral("Waypoint|");

// The names older files gave two of the kinds.
const struct {
    const char *name;
    int kind;
} kOlderNames[] = {{"Stages of a Multicache", 1}, {"Question to Answer", 5}};

double sixDecimals(double v) { return std::round(v * 1e6) / 1e6; }

bool onTheGlobe(const Edits::Waypoint &w)
{
    return std::isfinite(w.latitude) && std::isfinite(w.longitude) && std::fabs(w.latitude) <= 90
           && std::fabs(w.longitude) <= 180;
}

// The code is held by a companion of any cache, or is a cache's.
bool taken(SqlDatabase &db, SqlStatement &q, const QString &code, bool &ok)
{
    q.bindText(1, code);
    const bool there = q.next() && q.integer(0) != 0;
    ok = !db.error();
    q.reset();
    return there;
}

// Applies the edit through the history; a failure is told naming the cache.
Edits::Result applied(Library &library, const Edits::Edit &e)
{
    const Edits::Result r = EditHistory::of(&library)->apply(e);
    if (!r.ok)
        Notice::tell(QCoreApplication::translate("UserWaypoints", "The waypoint of the cache %1 could not be saved.")
                         .arg(e.codes.value(0))
                     + QLatin1Char('\n')
                     + (r.sql.isEmpty() ? QString() : r.sql + QLatin1Char('\n')) + r.reason);
    return r;
}

bool checked(Edits::Waypoint &w)
{
    if (!onTheGlobe(w)) {
        Notice::tell(QCoreApplication::translate("UserWaypoints", "The waypoint's coordinates are not on the globe: a latitude is at most 90 degrees "
                                    "north or south, a longitude at most 180 degrees east or west."));
        return false;
    }
    w.latitude = sixDecimals(w.latitude);
    w.longitude = sixDecimals(w.longitude);
    return true;
}

} // namespace

const std::vector<Kind> &kinds()
{
    static const std::vector<Kind> all = {
        {QStringLiteral("Parking Area"), QStringLiteral("Parking Area"), QLatin1Char('P')},
        {QStringLiteral("Stage"), QStringLiteral("Physical Stage"), QLatin1Char('S')},
        {QStringLiteral("Final Location"), QStringLiteral("Final Location"), QLatin1Char('F')},
        {QStringLiteral("Reference Point"), QStringLiteral("Reference Point"), QLatin1Char('R')},
        {QStringLiteral("Trailhead"), QStringLiteral("Trailhead"), QLatin1Char('T')},
        {QStringLiteral("Virtual Stage"), QStringLiteral("Virtual Stage"), QLatin1Char('V')},
    };
    return all;
}

int kindOf(const QString &typeOrSymbol)
{
    QString t = typeOrSymbol.trimmed();
    if (t.startsWith(kWaypointType, Qt::CaseInsensitive))
        t = t.mid(kWaypointType.size()).trimmed();
    for (std::size_t i = 0; i < kinds().size(); ++i)
        if (t.compare(kinds()[i].name, Qt::CaseInsensitive) == 0 || t.compare(kinds()[i].caption, Qt::CaseInsensitive) == 0)
            return int(i);
    for (const auto &older : kOlderNames)
        if (t.compare(QLatin1String(older.name), Qt::CaseInsensitive) == 0)
            return older.kind;
    return -1;
}

Edits::Waypoint waypoint(int kind, const QString &name, double latitude, double longitude, const QString &comment)
{
    Edits::Waypoint w;
    if (kind >= 0 && kind < int(kinds().size())) {
        w.type = kWaypointType + kinds()[std::size_t(kind)].name;
        w.symbol = kinds()[std::size_t(kind)].name;
    }
    w.name = name.trimmed().isEmpty() && kind >= 0 && kind < int(kinds().size()) ? kinds()[std::size_t(kind)].caption
                                                                                 : name;
    w.latitude = latitude;
    w.longitude = longitude;
    w.comment = comment;
    return w;
}

QString newCode(SqlDatabase &db, const QString &parent, int kind)
{
    const QString tail = parent.size() > 2 ? parent.mid(2) : parent;
    static const QString digitsFirst = QStringLiteral("123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    static const QString all = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QStringList prefixes;
    const QChar letter = kind >= 0 && kind < int(kinds().size()) ? kinds()[std::size_t(kind)].letter : QLatin1Char('W');
    for (const QChar second : digitsFirst)
        prefixes << QString(letter) + second;
    for (const QChar first : all)
        for (const QChar second : all)
            prefixes << QString(first) + second;
    std::unique_ptr<SqlStatement> q = db.prepare(
        QStringLiteral("select exists(select 1 from childwaypoints where code=?1 collate nocase) "
                       "or exists(select 1 from waypoints where gcid=?1 collate nocase)"));
    if (!q || !q->isValid())
        return QString();
    for (const QString &prefix : prefixes) {
        bool ok = true;
        const QString code = prefix + tail;
        if (!taken(db, *q, code, ok))
            return ok ? code : QString();
    }
    return QString();
}

bool add(Library &library, const QString &parent, Edits::Waypoint waypoint, QString *code)
{
    if (!checked(waypoint))
        return false;
    if (waypoint.code.isEmpty())
        waypoint.code = newCode(library.connection(), parent, kindOf(waypoint.type));
    if (waypoint.code.isEmpty()) {
        Notice::tell(QCoreApplication::translate("UserWaypoints", "The waypoint of the cache %1 could not be saved.").arg(parent)
                     + QLatin1Char('\n')
                     + library.connection().errorMessage());
        return false;
    }
    Edits::Edit e;
    e.kind = Edits::Kind::AddWaypoint;
    e.codes = QStringList{parent};
    e.waypoint = waypoint;
    if (code)
        *code = waypoint.code;
    return applied(library, e).ok;
}

bool edit(Library &library, const QString &parent, qint64 row, Edits::Waypoint waypoint)
{
    if (!checked(waypoint))
        return false;
    Edits::Edit e;
    e.kind = Edits::Kind::EditWaypoint;
    e.codes = QStringList{parent};
    e.waypointid = row;
    e.waypoint = waypoint;
    return applied(library, e).ok;
}

bool remove(Library &library, const QString &parent, qint64 row)
{
    Edits::Edit e;
    e.kind = Edits::Kind::DeleteWaypoint;
    e.codes = QStringList{parent};
    e.waypointid = row;
    const Edits::Result r = applied(library, e);
    return r.ok && r.rows > 0;
}
} // namespace UserWaypoints
