#include "core/tools/GeoShapes.h"

#include <algorithm>
#include <cmath>

namespace GeoShapes {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadians = kPi / 180.0;
// Boxes are widened by this much (about a centimetre), so that rounding in
// their making never leaves out a point on their edge.
constexpr double kBoxSlack = 1e-7;
// Web-Mercator stops at the latitude where the map is as tall as it is wide.
constexpr double kMercatorLimit = 85.0511287798066;

double clampLat(double lat) { return std::clamp(lat, -90.0, 90.0); }

// A longitude in -180..180 (180 stays 180).
double normalLon(double lon)
{
    if (lon >= -180.0 && lon <= 180.0)
        return lon;
    double l = std::fmod(lon + 180.0, 360.0);
    if (l < 0)
        l += 360.0;
    return l - 180.0;
}

// The step from one longitude to the next the short way round (-180..180).
double lonStep(double from, double to)
{
    double d = std::fmod(to - from, 360.0);
    if (d > 180.0)
        d -= 360.0;
    else if (d < -180.0)
        d += 360.0;
    return d;
}

const Box kWholeEarth{-90.0, -180.0, 90.0, 180.0};

// Plain boxes of a latitude range and a range of continuous longitudes (which
// may reach past +-180, or be 360 or more wide).
std::vector<Box> boxesOf(double south, double west, double north, double east)
{
    south = clampLat(south);
    north = clampLat(north);
    if (south > north || west > east)
        return {};
    if (east - west >= 360.0)
        return {{south, -180.0, north, 180.0}};
    return plainBoxes({south, normalLon(west), north, normalLon(east)});
}

struct Vec {
    double x, y, z;
};

Vec unit(Point p)
{
    const double phi = p.lat * kRadians, lambda = p.lon * kRadians;
    return {std::cos(phi) * std::cos(lambda), std::cos(phi) * std::sin(lambda), std::sin(phi)};
}

Point pointOf(const Vec &v)
{
    return {std::atan2(v.z, std::hypot(v.x, v.y)) / kRadians, std::atan2(v.y, v.x) / kRadians};
}

Vec cross(const double a[3], const double b[3])
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const Vec &v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The angle between two unit vectors, well conditioned at every size.
double angle(const double a[3], const double b[3])
{
    return std::atan2(norm(cross(a, b)), dot(a, b));
}

void put(double out[3], const Vec &v)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// Plain boxes holding every point within `radians` of any of the points
// (which lie close together along a route).
std::vector<Box> boxesAroundPoints(const std::vector<Point> &points, double radians)
{
    if (points.empty())
        return {};
    if (radians >= kPi)
        return {kWholeEarth};
    const double r = radians / kRadians + kBoxSlack;
    double south = 90, north = -90, west = 0, east = 0, maxAbsLat = 0;
    double lon = points.front().lon;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point &p = points[i];
        if (i > 0)
            lon += lonStep(points[i - 1].lon, p.lon);
        west = i ? std::min(west, lon) : lon;
        east = i ? std::max(east, lon) : lon;
        south = std::min(south, p.lat);
        north = std::max(north, p.lat);
        maxAbsLat = std::max(maxAbsLat, std::fabs(p.lat));
    }
    // A circle that holds a pole holds every longitude near it.
    if (north + r >= 90.0 || south - r <= -90.0)
        return {{clampLat(south - r), -180.0, clampLat(north + r), 180.0}};
    const double ratio = std::sin(radians) / std::cos(maxAbsLat * kRadians);
    if (ratio >= 1.0)
        return {{south - r, -180.0, north + r, 180.0}};
    const double dLon = std::asin(ratio) / kRadians + kBoxSlack;
    return boxesOf(south - r, west - dLon, north + r, east + dLon);
}

} // namespace

// ---------------------------------------------------------------- boxes and circles

bool Box::contains(Point p) const
{
    if (p.lat < south || p.lat > north)
        return false;
    return crossesAntimeridian() ? (p.lon >= west || p.lon <= east) : (p.lon >= west && p.lon <= east);
}

std::vector<Box> plainBoxes(const Box &box)
{
    const double south = clampLat(box.south), north = clampLat(box.north);
    if (south > north)
        return {};
    if (!box.crossesAntimeridian() && box.east - box.west >= 360.0)
        return {{south, -180.0, north, 180.0}};
    const double west = normalLon(box.west), east = normalLon(box.east);
    if (west <= east)
        return {{south, west, north, east}};
    return {{south, west, north, 180.0}, {south, -180.0, north, east}};
}

Point normalized(Point p) { return {clampLat(p.lat), normalLon(p.lon)}; }

double distanceKm(Point a, Point b)
{
    const double p1 = a.lat * kRadians, p2 = b.lat * kRadians;
    const double dLat = std::sin((p2 - p1) / 2), dLon = std::sin((b.lon - a.lon) * kRadians / 2);
    const double h = dLat * dLat + std::cos(p1) * std::cos(p2) * dLon * dLon;
    return 2.0 * kEarthRadiusKm * std::asin(std::min(1.0, std::sqrt(h)));
}

std::vector<Box> boxesAround(Point centre, double km)
{
    if (!(km >= 0))
        return {};
    return boxesAroundPoints({{clampLat(centre.lat), normalLon(centre.lon)}}, km / kEarthRadiusKm);
}

// ---------------------------------------------------------------- polygons

Polygon::Polygon(const std::vector<std::vector<Point>> &rings)
{
    for (const std::vector<Point> &given : rings) {
        std::vector<Point> in = given;
        if (in.size() > 1 && in.front().lat == in.back().lat && normalLon(in.front().lon) == normalLon(in.back().lon))
            in.pop_back();
        if (in.size() < 3)
            continue;
        Ring ring;
        ring.v.reserve(in.size() + 4);
        ring.v.push_back({clampLat(in[0].lat), normalLon(in[0].lon)});
        double latSum = ring.v[0].lat;
        for (std::size_t i = 1; i < in.size(); ++i) {
            ring.v.push_back({clampLat(in[i].lat), ring.v.back().lon + lonStep(in[i - 1].lon, in[i].lon)});
            latSum += ring.v.back().lat;
        }
        // Back to the first vertex: the same place, or the same place once round the earth.
        const Point first = ring.v.front();
        const double endLon = ring.v.back().lon + lonStep(in.back().lon, in.front().lon);
        if (std::fabs(endLon - first.lon) > 180.0) {
            // The ring goes round a pole: closed along a line past it, so that
            // the pole itself lies inside.
            const double pole = latSum >= 0 ? 91.0 : -91.0;
            ring.v.push_back({first.lat, endLon});
            ring.v.push_back({pole, endLon});
            ring.v.push_back({pole, first.lon});
        }
        ring.v.push_back(first);

        ring.west = ring.east = first.lon;
        ring.south = ring.north = first.lat;
        for (const Point &p : ring.v) {
            ring.west = std::min(ring.west, p.lon);
            ring.east = std::max(ring.east, p.lon);
            ring.south = std::min(ring.south, p.lat);
            ring.north = std::max(ring.north, p.lat);
        }
        ring.makeBands();
        m_rings.push_back(std::move(ring));
    }
}

void Polygon::Ring::makeBands()
{
    const std::size_t edges = v.size() - 1;
    const double height = north - south;
    // An edge is kept in every band it meets: a ring of long edges gets
    // fewer bands, so that the bands hold about 8 entries an edge at most.
    double spans = 0;   // the edges' heights, in the ring's heights
    for (std::size_t e = 0; height > 0 && e < edges; ++e)
        spans += std::fabs(v[e + 1].lat - v[e].lat) / height;
    std::size_t count = std::clamp<std::size_t>(edges / 8, 1, 512);
    if (spans * double(count) > 8.0 * double(edges))
        count = std::max<std::size_t>(1, std::size_t(8.0 * double(edges) / spans));
    bandHeight = height > 0 ? height / double(count) : 1.0;
    bands.assign(count, Band());
    const auto bandOf = [&](double lat) {
        const double b = std::floor((lat - south) / bandHeight);
        return std::size_t(std::clamp(b, 0.0, double(count - 1)));
    };
    // Across a band means beyond both its edges, by a margin over rounding.
    const double margin = bandHeight * 1e-9;
    for (std::size_t e = 0; e < edges; ++e) {
        const double lo = std::min(v[e].lat, v[e + 1].lat), hi = std::max(v[e].lat, v[e + 1].lat);
        for (std::size_t b = bandOf(lo), last = bandOf(hi); b <= last; ++b) {
            const double bandSouth = south + double(b) * bandHeight;
            const bool across = lo < bandSouth - margin && hi > bandSouth + bandHeight + margin;
            (across ? bands[b].across : bands[b].others).push_back(e);
        }
    }
    for (std::size_t b = 0; b < count; ++b)
        orderAcross(bands[b], south + double(b) * bandHeight);
}

void Polygon::Ring::orderAcross(Band &band, double bandSouth) const
{
    // West to east at the band's middle; an edge out of that order at its
    // south or north edge crosses one before it and is counted one by one.
    const double middle = bandSouth + bandHeight / 2, bandNorth = bandSouth + bandHeight;
    std::vector<std::pair<double, std::size_t>> byMiddle;
    byMiddle.reserve(band.across.size());
    for (const std::size_t e : band.across)
        byMiddle.push_back({lonAt(e, middle), e});
    std::sort(byMiddle.begin(), byMiddle.end());
    band.across.clear();
    double lastSouth = -HUGE_VAL, lastNorth = -HUGE_VAL;
    for (const auto &[lon, e] : byMiddle) {
        const double atSouth = lonAt(e, bandSouth), atNorth = lonAt(e, bandNorth);
        if (atSouth >= lastSouth && atNorth >= lastNorth) {
            band.across.push_back(e);
            lastSouth = atSouth;
            lastNorth = atNorth;
        } else {
            band.others.push_back(e);
        }
    }
}

double Polygon::Ring::lonAt(std::size_t e, double lat) const
{
    const Point &p = v[e], &q = v[e + 1];
    return p.lon + (lat - p.lat) * (q.lon - p.lon) / (q.lat - p.lat);
}

bool Polygon::Ring::containsPlanar(double lat, double lon) const
{
    if (lat < south || lat > north || lon < west || lon > east)
        return false;
    const double b = std::floor((lat - south) / bandHeight);
    const Band &band = bands[std::size_t(std::clamp(b, 0.0, double(bands.size() - 1)))];
    // A ray from the point to the east: inside when it crosses an odd number of edges.
    bool inside = false;
    for (const std::size_t e : band.others) {
        const Point &p = v[e], &q = v[e + 1];
        if ((p.lat > lat) != (q.lat > lat) && lon < lonAt(e, lat))
            inside = !inside;
    }
    const auto east = std::partition_point(band.across.begin(), band.across.end(),
                                           [&](std::size_t e) { return lonAt(e, lat) <= lon; });
    if ((band.across.end() - east) % 2 != 0)
        inside = !inside;
    return inside;
}

bool Polygon::contains(Point p) const
{
    const double lat = clampLat(p.lat), lon = normalLon(p.lon);
    bool inside = false;
    for (const Ring &ring : m_rings) {
        // Each copy of the point a whole turn away that lies in the ring's span counts.
        const double first = std::ceil((ring.west - lon) / 360.0), last = std::floor((ring.east - lon) / 360.0);
        for (double turn = first; turn <= last; ++turn)
            if (ring.containsPlanar(lat, lon + 360.0 * turn))
                inside = !inside;
    }
    return inside;
}

std::vector<Box> Polygon::bounds() const
{
    std::vector<Box> out;
    for (const Ring &ring : m_rings)
        for (const Box &b : boxesOf(ring.south - kBoxSlack, ring.west - kBoxSlack, ring.north + kBoxSlack,
                                    ring.east + kBoxSlack))
            out.push_back(b);
    return out;
}

// ---------------------------------------------------------------- routes

Route::Route(const std::vector<Point> &points, double km) : m_km(km)
{
    if (points.empty() || !(km >= 0))
        return;
    std::vector<Point> ends;
    for (const Point &p : points)
        ends.push_back({clampLat(p.lat), normalLon(p.lon)});
    if (ends.size() == 1)
        ends.push_back(ends.front());
    for (std::size_t i = 0; i + 1 < ends.size(); ++i) {
        Leg leg;
        put(leg.a, unit(ends[i]));
        put(leg.b, unit(ends[i + 1]));
        const Vec n = cross(leg.a, leg.b);
        const double sine = norm(n);
        leg.length = std::atan2(sine, dot(leg.a, leg.b));
        if (sine > 1e-12)
            put(leg.n, {n.x / sine, n.y / sine, n.z / sine});
        else
            put(leg.n, {0, 0, 0});
        m_legs.push_back(leg);
    }

    // Points along the route no further apart than `spacing`: every point of
    // the route lies within half of it of one, so a box round them, wider by
    // that half, holds every point near the route.
    const double spacing = std::clamp(2.0 * km, 0.05, 5.0);
    const double stretchKm = std::max(10.0, 4.0 * km);
    const double reach = (km + spacing / 2) / kEarthRadiusKm;
    std::vector<Point> samples;
    double covered = 0;
    std::size_t firstLeg = 0;
    const auto close = [&](std::size_t lastLeg) {
        m_stretches.push_back({boxesAroundPoints(samples, reach), firstLeg, lastLeg});
        const Point last = samples.back();
        samples.assign(1, last);
        covered = 0;
        firstLeg = lastLeg;
    };
    samples.push_back(ends.front());
    for (std::size_t i = 0; i < m_legs.size(); ++i) {
        const Leg &leg = m_legs[i];
        const double lengthKm = leg.length * kEarthRadiusKm;
        const int steps = std::max(1, int(std::ceil(lengthKm / spacing)));
        for (int s = 1; s <= steps; ++s) {
            const double t = double(s) / steps;
            if (leg.length > 1e-12 && std::sin(leg.length) > 1e-12) {
                const double wa = std::sin((1 - t) * leg.length) / std::sin(leg.length);
                const double wb = std::sin(t * leg.length) / std::sin(leg.length);
                samples.push_back(pointOf({wa * leg.a[0] + wb * leg.b[0], wa * leg.a[1] + wb * leg.b[1],
                                           wa * leg.a[2] + wb * leg.b[2]}));
            } else {
                samples.push_back(ends[i + 1]);
            }
            covered += lengthKm / steps;
            if (covered >= stretchKm)
                close(i);
        }
        if (i + 1 < m_legs.size() && samples.size() == 1)
            firstLeg = i + 1;   // the last stretch ended with this leg
    }
    if (samples.size() > 1 || m_stretches.empty())
        close(m_legs.size() - 1);
}

double Route::legDistance(const double p[3], const Leg &leg) const
{
    const double ends = std::min(angle(p, leg.a), angle(p, leg.b));
    if (leg.n[0] == 0 && leg.n[1] == 0 && leg.n[2] == 0)
        return ends;
    // The foot of the point on the leg's great circle, when it lies between the ends.
    const double s = dot(p, leg.n);
    const double q[3] = {p[0] - s * leg.n[0], p[1] - s * leg.n[1], p[2] - s * leg.n[2]};
    const Vec aq = cross(leg.a, q), qb = cross(q, leg.b);
    if (aq.x * leg.n[0] + aq.y * leg.n[1] + aq.z * leg.n[2] >= 0 && qb.x * leg.n[0] + qb.y * leg.n[1] + qb.z * leg.n[2] >= 0
        && (q[0] != 0 || q[1] != 0 || q[2] != 0))
        return std::min(ends, std::asin(std::min(1.0, std::fabs(s))));
    return ends;
}

double Route::distanceKm(Point p, const Stretch &s) const
{
    double v[3];
    put(v, unit(p));
    double best = kPi;
    for (std::size_t i = s.firstLeg; i <= s.lastLeg && i < m_legs.size(); ++i)
        best = std::min(best, legDistance(v, m_legs[i]));
    return best * kEarthRadiusKm;
}

double Route::distanceKm(Point p) const
{
    if (m_legs.empty())
        return -1;
    return distanceKm(p, Stretch{{}, 0, m_legs.size() - 1});
}

// ---------------------------------------------------------------- Web-Mercator

double mercatorX(double lon, int zoom) { return (lon + 180.0) / 360.0 * std::ldexp(256.0, zoom); }

double mercatorY(double lat, int zoom)
{
    const double phi = std::clamp(lat, -kMercatorLimit, kMercatorLimit) * kRadians;
    return (1.0 - std::asinh(std::tan(phi)) / kPi) / 2.0 * std::ldexp(256.0, zoom);
}

double mercatorLat(double y, int zoom)
{
    const double n = kPi * (1.0 - 2.0 * y / std::ldexp(256.0, zoom));
    return std::atan(std::sinh(n)) / kRadians;
}

} // namespace GeoShapes
