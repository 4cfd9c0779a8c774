#pragma once

#include <QString>
#include <vector>

#include "core/tools/GeoShapes.h"

// A set of places for the tour solver's tests and benchmark, with the length
// of the shortest round trip known through them (from the first place). The
// file: "best <km>" on its first line, then "<lat> <lon>" a line.
struct TourFixture {
    std::vector<GeoShapes::Point> points;
    double bestKm = 0;

    // Empty when the file cannot be read.
    static TourFixture read(const QString &path);
    bool write(const QString &path) const;
};
