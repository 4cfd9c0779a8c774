#pragma once

#include <array>
#include <vector>

#include "core/tools/GeoShapes.h"

// The places of a tour and the distances between them: great-circle
// kilometres (GeoShapes::distanceKm) times a detour factor, since paths are
// seldom straight. Point 0 is the start. The tour ends back at the start (a
// round trip), at the last point, or wherever its last cache is.
//
// The solvers work on a path of "nodes" whose first and last are fixed: the
// points themselves, and for a round trip or a free end one node more after
// them, a copy of the start or a place at no distance from any other.
class TourProblem {
public:
    enum class End { Start, Last, Free };

    TourProblem(std::vector<GeoShapes::Point> points, End end, double detour = 1.0);

    const std::vector<GeoShapes::Point> &points() const { return m_points; }
    int pointCount() const { return static_cast<int>(m_points.size()); }
    End end() const { return m_end; }
    double detour() const { return m_detour; }
    // Kilometres between two points.
    double distance(int a, int b) const;

    // The path: node 0 is the start, node nodeCount()-1 the end; the others
    // are the points that may go anywhere between them.
    int nodeCount() const { return m_nodes; }
    int endNode() const { return m_nodes - 1; }
    double cost(int a, int b) const;
    // The point a node stands for; -1 for the free end.
    int pointOf(int node) const;
    // The nearest nodes of a node, nearest first, the start and the end among
    // them but never the free end (at no distance from anything, it is no one's neighbour).
    const std::vector<int> &neighbours(int node) const;

    // The length of a path of nodes from the start to the end.
    double pathCost(const std::vector<int> &path) const;

private:
    double pointDistance(int a, int b) const;
    void makeNeighbours();

    std::vector<GeoShapes::Point> m_points;
    std::vector<std::array<double, 3>> m_unit;   // each point on the unit sphere
    End m_end;
    double m_detour;
    int m_nodes = 0;
    std::vector<double> m_matrix;              // node by node, when not too large
    std::vector<std::vector<int>> m_neighbours;
};
