#include "core/tour/TourPlaces.h"

#include <cmath>

#include "core/Library.h"
#include "core/platform/SqlDatabase.h"

namespace TourPlaces {

namespace {

const QString kParkingSql = QStringLiteral(
    "select code,parent,name,latitude,longitude from childwaypoints where %1 and (type like '%Parking Area' "
    "or symbol='Parking Area') order by rowid");

std::optional<Parking> read(SqlStatement &q)
{
    bool okLat = false, okLon = false;
    Parking p{q.text(0), q.text(1), q.text(2), {q.text(3).toDouble(&okLat), q.text(4).toDouble(&okLon)}};
    if (!okLat || !okLon || std::abs(p.point.lat) > 90 || std::abs(p.point.lon) > 180
        || (p.point.lat == 0 && p.point.lon == 0))
        return std::nullopt;
    return p;
}

} // namespace

std::vector<Parking> parkings(Library &library, const QStringList &parents)
{
    std::vector<Parking> out;
    auto q = library.connection().prepare(kParkingSql.arg(QStringLiteral("parent=?1")));
    if (!q || !q->isValid())
        return out;
    for (const QString &parent : parents) {
        q->bindText(1, parent);
        while (q->next())
            if (auto p = read(*q))
                out.push_back(*p);
        q->reset();
    }
    return out;
}

std::optional<Parking> parking(Library &library, const QString &code)
{
    auto q = library.connection().prepare(kParkingSql.arg(QStringLiteral("code=?1 collate nocase")));
    if (!q || !q->isValid())
        return std::nullopt;
    q->bindText(1, code);
    return q->next() ? read(*q) : std::nullopt;
}

} // namespace TourPlaces
