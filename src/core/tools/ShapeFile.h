#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "core/tools/GeoShapes.h"

// Polygons and routes read from files, for the place rules of smart lists.
//
// A polygon comes from a GPX file (each track segment a ring, else each
// route a ring, else the file's waypoints in their order as one ring) or a
// KML file (every Polygon's outerBoundaryIs and innerBoundaryIs rings, an
// inner ring being a hole; without a Polygon, each LineString a ring). A
// route comes from a GPX file (its first track, its segments joined; else its
// first route) or a KML file (its first LineString).
//
// The reading is bounded: a file larger than kMaxFileBytes, with more than
// kMaxFilePoints points, more than kMaxFileParts parts (track segments,
// routes, KML coordinates lists: each is kept, even an empty one) or nested
// deeper than kMaxDepth is refused, and so is
// one with a document type declaration (no entity of any kind is expanded).
// A refusal says why in `error`, a sentence the user can read.
namespace ShapeFile {

using GeoShapes::Point;

inline constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
inline constexpr int kMaxFilePoints = 1000000;
inline constexpr int kMaxFileParts = 100000;
inline constexpr int kMaxDepth = 256;

struct Polygon {
    std::vector<std::vector<Point>> rings;
    QString error;   // empty when read
    bool ok() const { return error.isEmpty(); }
};

struct Route {
    std::vector<Point> points;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

Polygon readPolygon(const QString &path);
Route readRoute(const QString &path);

// The same from a file's bytes (`name` only for the messages).
Polygon polygonOf(const QByteArray &bytes, const QString &name);
Route routeOf(const QByteArray &bytes, const QString &name);

// A line of `maxPoints` of the line's points that keeps its shape: the line
// is cut into as few stretches as keep every point within a tolerance of its
// stretch's chord, the smallest tolerance that needs no more than maxPoints
// points, and the room left goes to the points that stray most from their
// chords; the ends stay. A line already short enough is returned as it is.
// The work grows with the points times the log of the tolerance's range (a
// few dozen passes over the line), whatever the line's shape.
std::vector<Point> thinned(const std::vector<Point> &line, std::size_t maxPoints);

// Rings of at most `maxPoints` points in all that keep their shapes: where
// they hold more, each ring keeps three points and its share of the rest by
// its size (see thinned). Nothing when the rings are more than maxPoints / 3.
std::optional<std::vector<std::vector<Point>>> thinnedRings(const std::vector<std::vector<Point>> &rings,
                                                            std::size_t maxPoints);

} // namespace ShapeFile
