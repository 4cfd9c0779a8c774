#include "core/tour/TourProblem.h"

#include <algorithm>
#include <numeric>

namespace {

// Above this many nodes the distances are worked out when asked for, not kept.
constexpr int kMatrixNodes = 4000;
constexpr int kNeighbourCount = 10;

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
    return distance(pa, pb);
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
    std::vector<int> all;
    for (int b = 0; b < m_nodes; ++b)
        if (b != skip)
            all.push_back(b);
    std::vector<int> others;
    for (int a = 0; a < m_nodes; ++a) {
        others.clear();
        for (int b : all)
            if (b != a)
                others.push_back(b);
        const int k = std::min<int>(kNeighbourCount, static_cast<int>(others.size()));
        const auto nearer = [&](int x, int y) { return cost(a, x) < cost(a, y) || (cost(a, x) == cost(a, y) && x < y); };
        std::partial_sort(others.begin(), others.begin() + k, others.end(), nearer);
        m_neighbours[a].assign(others.begin(), others.begin() + k);
    }
}

double TourProblem::pathCost(const std::vector<int> &path) const
{
    double sum = 0;
    for (size_t i = 1; i < path.size(); ++i)
        sum += cost(path[i - 1], path[i]);
    return sum;
}
