#pragma once

#include <cstddef>
#include <vector>

// Positions on the earth, taken as a sphere, and the shapes a position is
// tested against: a box of latitudes and longitudes, a circle (the points
// within a distance of a centre), a polygon and a route. Latitudes and
// longitudes are decimal degrees, distances kilometres along great circles.
// The antimeridian and the poles are places like any other: a box may cross
// +-180, a circle or a route may reach over a pole. Keeps no state.
namespace GeoShapes {

// The mean radius of the earth.
inline constexpr double kEarthRadiusKm = 6371.0088;

struct Point {
    double lat = 0;
    double lon = 0;
};

// A box of latitudes and longitudes; a west edge east of the east edge makes
// a box that crosses the antimeridian (west 170, east -170: 20 degrees wide).
struct Box {
    double south = 0, west = 0, north = 0, east = 0;

    bool crossesAntimeridian() const { return west > east; }
    bool contains(Point p) const;
};

// The box as boxes that do not cross the antimeridian (one or two), each
// within -90..90 and -180..180.
std::vector<Box> plainBoxes(const Box &box);

// The same place with its latitude within -90..90 and its longitude within -180..180.
Point normalized(Point p);

// The great-circle distance.
double distanceKm(Point a, Point b);

// Plain boxes that together hold every point within `km` of `centre` (one,
// two where the circle crosses the antimeridian, every longitude where it
// holds a pole). Empty for a negative distance.
std::vector<Box> boxesAround(Point centre, double km);

// A polygon of one or more rings (a list of vertices each; the first need not
// be repeated at the end). A point is inside when a ray from it crosses the
// rings an odd number of times, so a ring inside another is a hole and a ring
// that crosses itself alternates inside and outside. Edges are straight lines
// of latitude and longitude, as a map draws them; an edge takes the short way
// round, so a ring may cross the antimeridian. A ring that goes once round the
// earth encloses the pole on the side of its mean latitude.
class Polygon {
public:
    explicit Polygon(const std::vector<std::vector<Point>> &rings);

    bool isEmpty() const { return m_rings.empty(); }
    bool contains(Point p) const;
    // Plain boxes that hold every point inside.
    std::vector<Box> bounds() const;

private:
    // The edges that meet a band of latitudes. Edges across it from its
    // south to its north that do not cross each other within it lie in one
    // order from west to east at every latitude of the band: those are
    // `across`, in that order, and counted by a search; the others one by one.
    struct Band {
        std::vector<std::size_t> across, others;
    };
    struct Ring {
        std::vector<Point> v;          // vertices with longitudes made continuous, closed (last == first)
        double west = 0, east = 0;     // the extent of those longitudes
        double south = 0, north = 0;
        double bandHeight = 1;         // the edges by bands of latitude
        std::vector<Band> bands;
        void makeBands();
        void orderAcross(Band &band, double bandSouth) const;
        // The longitude of edge e at a latitude it spans.
        double lonAt(std::size_t e, double lat) const;
        bool containsPlanar(double lat, double lon) const;
    };
    std::vector<Ring> m_rings;
};

// A route: a line through points, each leg the great circle between two of
// them, and a distance from it. A route of one point is that point; an empty
// route is near nothing.
class Route {
public:
    Route(const std::vector<Point> &points, double km);

    bool isEmpty() const { return m_legs.empty() || m_km < 0; }
    double km() const { return m_km; }

    // The route in stretches of a few kilometres; each has plain boxes that
    // hold every point within the distance of its legs.
    struct Stretch {
        std::vector<Box> boxes;
        std::size_t firstLeg = 0, lastLeg = 0;
    };
    const std::vector<Stretch> &stretches() const { return m_stretches; }

    // The distance of a point from the legs of a stretch, and from the whole route.
    double distanceKm(Point p, const Stretch &s) const;
    double distanceKm(Point p) const;

private:
    struct Leg {
        double a[3], b[3];   // the ends as unit vectors
        double n[3];         // the unit normal of their great circle; zero for a leg of one point
        double length = 0;   // in radians
    };
    double legDistance(const double p[3], const Leg &leg) const;

    std::vector<Leg> m_legs;
    std::vector<Stretch> m_stretches;
    double m_km = 0;
};

// Web-Mercator pixels (the tiles of web maps: 256 pixels for the whole earth at
// zoom 0, twice as many at each zoom) of a longitude and a latitude; latitudes
// beyond the projection's limit (about 85.05 degrees) go to its edge.
double mercatorX(double lon, int zoom);
double mercatorY(double lat, int zoom);
// The latitude of a pixel row.
double mercatorLat(double y, int zoom);

} // namespace GeoShapes
