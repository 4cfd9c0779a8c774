#include "core/tour/TourProblem.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace {

// Above this many nodes the distances are worked out when asked for, not kept.
constexpr int kMatrixNodes = 4000;
constexpr int kNeighbourCount = 10;
constexpr double kRadians = 3.14159265358979323846 / 180.0;

} // namespace

TourProblem::TourProblem(std::vector<GeoShapes::Point> points, End end, double detour)
    : m_points(std::move(points)), m_end(end), m_detour(detour > 0 ? detour : 1.0)
{
    const int n = pointCount();
    if (n == 0)
        m_end = End::Start;
    if (m_end == End::Last && n < 2)
        m_end = End::Start;
    m_nodes = m_end == End::Last ? n : n + 1;
    if (n == 0)
        m_nodes = 0;
    m_unit.reserve(m_points.size());
    for (const GeoShapes::Point &p : m_points) {
        const double lat = p.lat * kRadians, lon = p.lon * kRadians;
        m_unit.push_back({std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)});
    }
    if (m_nodes > 0 && m_nodes <= kMatrixNodes) {
        m_matrix.assign(static_cast<size_t>(m_nodes) * m_nodes, 0.0);
        for (int a = 0; a < m_nodes; ++a)
            for (int b = a + 1; b < m_nodes; ++b) {
                const double d = pointDistance(a, b);
                m_matrix[static_cast<size_t>(a) * m_nodes + b] = d;
                m_matrix[static_cast<size_t>(b) * m_nodes + a] = d;
            }
    }
    makeNeighbours();
}

double TourProblem::distance(int a, int b) const
{
    return GeoShapes::distanceKm(m_points[a], m_points[b]) * m_detour;
}

int TourProblem::pointOf(int node) const
{
    if (node < pointCount())
        return node;
    return m_end == End::Start ? 0 : -1;
}

double TourProblem::pointDistance(int a, int b) const
{
    const int pa = pointOf(a), pb = pointOf(b);
    if (pa < 0 || pb < 0)
        return 0.0;
    // The great circle through the chord between the two points on the unit sphere (as the haversine, fewer sines).
    const auto &u = m_unit[size_t(pa)], &v = m_unit[size_t(pb)];
    const double dx = u[0] - v[0], dy = u[1] - v[1], dz = u[2] - v[2];
    const double half = std::min(1.0, std::sqrt(dx * dx + dy * dy + dz * dz) / 2);
    return 2.0 * GeoShapes::kEarthRadiusKm * std::asin(half) * m_detour;
}

double TourProblem::cost(int a, int b) const
{
    if (!m_matrix.empty())
        return m_matrix[static_cast<size_t>(a) * m_nodes + b];
    return pointDistance(a, b);
}

const std::vector<int> &TourProblem::neighbours(int node) const
{
    return m_neighbours[node];
}

void TourProblem::makeNeighbours()
{
    m_neighbours.assign(m_nodes, {});
    const int skip = m_end == End::Free ? endNode() : -1;
    std::vector<std::pair<double, int>> others;
    others.reserve(m_nodes);
    for (int a = 0; a < m_nodes; ++a) {
        others.clear();
        for (int b = 0; b < m_nodes; ++b)
            if (b != a && b != skip)
                others.emplace_back(cost(a, b), b);
        const auto k = std::min<std::ptrdiff_t>(kNeighbourCount, static_cast<std::ptrdiff_t>(others.size()));
        std::nth_element(others.begin(), others.begin() + k, others.end());
        std::sort(others.begin(), others.begin() + k);
        for (auto it = others.begin(); it != others.begin() + k; ++it)
            m_neighbours[a].push_back(it->second);
    }
}

double TourProblem::pathCost(const std::vector<int> &path) const
{
    double sum = 0;
    for (size_t i = 1; i < path.size(); ++i)
        sum += cost(path[i - 1], path[i]);
    return sum;
}
