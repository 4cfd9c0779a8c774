#pragma once

#include <QString>
#include <QStringList>

#include "core/tools/GeoShapes.h"

// A waypoint projected as geocachers do: from a point, a bearing (degrees
// clockwise from true north) and a distance. The earth is the sphere of
// GeoShapes (its mean radius), so a point projected by a distance is that
// distance away by GeoShapes::distanceKm. Keeps no state.
namespace Projection {

enum class Unit { Metres, Kilometres, Miles, Feet };

// The units as a form offers them, in the order of Unit: "m", "km", "mi", "ft".
QStringList unitNames();
// The unit of such a name (case ignored); false when it is none.
bool unitOf(const QString &name, Unit &unit);
// The distance in kilometres (a mile 1609.344 m, a foot 0.3048 m).
double kilometres(double distance, Unit unit);

// The point `distance` away from `from` along the great circle that leaves it
// at `bearing`; its latitude within -90..90, its longitude within -180..180.
// A bearing beyond 0..360 is taken modulo a full turn; a negative distance goes the other way.
GeoShapes::Point project(GeoShapes::Point from, double bearing, double distance, Unit unit);

} // namespace Projection
