#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/tools/GeoShapes.h"

// The tests' own reckoning on the sphere, written without the program's
// code, for comparing what the index and the smart lists find with a scan.
namespace ScanGeometry {

using GeoShapes::Point;
constexpr double kPi = 3.14159265358979323846;
constexpr double kR = GeoShapes::kEarthRadiusKm;

// The distance as the angle between the two points' vectors.
inline double vectorKm(Point a, Point b)
{
    const auto v = [](Point p) {
        const double f = p.lat * kPi / 180, l = p.lon * kPi / 180;
        return std::array<double, 3>{std::cos(f) * std::cos(l), std::cos(f) * std::sin(l), std::sin(f)};
    };
    const auto x = v(a), y = v(b);
    const double c[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
    return kR * std::atan2(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]), x[0] * y[0] + x[1] * y[1] + x[2] * y[2]);
}

// The distance from a great-circle leg by the navigators' cross-track and along-track formulas.
inline double legKm(Point p, Point a, Point b)
{
    const double ends = std::min(vectorKm(p, a), vectorKm(p, b));
    const double d12 = vectorKm(a, b) / kR, d13 = vectorKm(a, p) / kR;
    if (d12 < 1e-12 || d13 < 1e-12)
        return ends;
    const auto bearing = [](Point from, Point to) {
        const double f1 = from.lat * kPi / 180, f2 = to.lat * kPi / 180, dl = (to.lon - from.lon) * kPi / 180;
        return std::atan2(std::sin(dl) * std::cos(f2), std::cos(f1) * std::sin(f2) - std::sin(f1) * std::cos(f2) * std::cos(dl));
    };
    const double dTheta = bearing(a, p) - bearing(a, b);
    if (std::cos(dTheta) < 0)
        return ends;   // behind the start
    const double xt = std::asin(std::sin(d13) * std::sin(dTheta));
    const double at = std::acos(std::clamp(std::cos(d13) / std::cos(xt), -1.0, 1.0));
    return at > d12 ? ends : std::min(ends, std::fabs(xt) * kR);
}

inline double routeKm(Point p, const std::vector<Point> &route)
{
    if (route.size() == 1)
        return vectorKm(p, route[0]);
    double best = 1e9;
    for (std::size_t i = 0; i + 1 < route.size(); ++i)
        best = std::min(best, legKm(p, route[i], route[i + 1]));
    return best;
}

// Inside by the even-odd rule, every ring's edges straight in latitude and longitude.
inline bool evenOdd(Point p, const std::vector<std::vector<Point>> &rings)
{
    bool inside = false;
    for (const auto &ring : rings)
        for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            const Point &a = ring[i], &b = ring[j];
            if ((a.lat > p.lat) != (b.lat > p.lat) && p.lon < a.lon + (p.lat - a.lat) * (b.lon - a.lon) / (b.lat - a.lat))
                inside = !inside;
        }
    return inside;
}

} // namespace ScanGeometry
