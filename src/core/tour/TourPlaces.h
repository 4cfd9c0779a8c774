#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/tools/GeoShapes.h"

class Library;

// The places of a day besides the caches: their parking waypoints.
namespace TourPlaces {

struct Parking {
    QString code, parent, name;
    GeoShapes::Point point;
};

// The "Parking Area" waypoints of the caches `parents`, by their caches' order.
std::vector<Parking> parkings(Library &library, const QStringList &parents);
// The waypoint `code` when it is a parking of a cache.
std::optional<Parking> parking(Library &library, const QString &code);

} // namespace TourPlaces
