#include "core/tools/Projection.h"

#include <algorithm>
#include <cmath>

namespace Projection {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kRadians = kPi / 180.0;
} // namespace

QStringList unitNames() { return {QStringLiteral("m"), QStringLiteral("km"), QStringLiteral("mi"), QStringLiteral("ft")}; }

bool unitOf(const QString &name, Unit &unit)
{
    const int i = int(unitNames().indexOf(name.trimmed().toLower()));
    if (i < 0)
        return false;
    unit = Unit(i);
    return true;
}

double kilometres(double distance, Unit unit)
{
    switch (unit) {
    case Unit::Metres: return distance / 1000.0;
    case Unit::Kilometres: return distance;
    case Unit::Miles: return distance * 1.609344;
    case Unit::Feet: return distance * 0.0003048;
    }
    return distance;
}

GeoShapes::Point project(GeoShapes::Point from, double bearing, double distance, Unit unit)
{
    const double arc = kilometres(distance, unit) / GeoShapes::kEarthRadiusKm;
    const double phi = from.lat * kRadians, lambda = from.lon * kRadians, theta = bearing * kRadians;
    const double sinPhi = std::sin(phi) * std::cos(arc) + std::cos(phi) * std::sin(arc) * std::cos(theta);
    const double phi2 = std::asin(std::clamp(sinPhi, -1.0, 1.0));
    const double lambda2 = lambda + std::atan2(std::sin(theta) * std::sin(arc) * std::cos(phi),
                                               std::cos(arc) - std::sin(phi) * sinPhi);
    return GeoShapes::normalized({phi2 / kRadians, lambda2 / kRadians});
}

} // namespace Projection
