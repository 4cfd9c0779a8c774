#include "core/tour/NearestNodes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <queue>
#include <utility>

namespace NearestNodes {

namespace {

// The places counted into cells of one size along each axis.
class Grid {
public:
    Grid(const std::vector<Place> &places, const std::vector<char> &left) : m_places(places)
    {
        for (size_t i = 0; i < places.size(); ++i)
            if (!left[i])
                m_kept.push_back(int(i));
        bounds();
        fill();
    }

    // The `count` nearest kept places of place `self`, nearest first.
    std::vector<int> nearest(int self, int count) const
    {
        using Entry = std::pair<double, int>;   // squared distance, index: the worst on top
        std::priority_queue<Entry> best;
        const Place &p = m_places[size_t(self)];
        std::array<int, 3> at{};
        for (int a = 0; a < 3; ++a)
            at[a] = cellAlong(a, p[size_t(a)]);
        const int widest = std::max({m_cells[0], m_cells[1], m_cells[2]});
        for (int ring = 0; ring <= widest; ++ring) {
            visitRing(at, ring, [&](int cell) {
                for (int k = m_start[size_t(cell)]; k < m_start[size_t(cell) + 1]; ++k) {
                    const int other = m_order[size_t(k)];
                    if (other == self)
                        continue;
                    const Entry e{squared(p, m_places[size_t(other)]), other};
                    if (int(best.size()) < count)
                        best.push(e);
                    else if (e < best.top()) {
                        best.pop();
                        best.push(e);
                    }
                }
            });
            // A place in a cell beyond this ring lies at least `ring` cells away.
            const double reach = ring * m_size;
            if (int(best.size()) == count && best.top().first <= reach * reach)
                break;
        }
        std::vector<int> out(best.size());
        for (size_t i = out.size(); i-- > 0; best.pop())
            out[i] = best.top().second;
        return out;
    }

private:
    static double squared(const Place &a, const Place &b)
    {
        const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
        return dx * dx + dy * dy + dz * dz;
    }

    // The cell size: about two places a cell over the extent they fill,
    // along a line or flat when they lie thinner than a cell across it.
    void bounds()
    {
        m_low = {1e300, 1e300, 1e300};
        std::array<double, 3> high{-1e300, -1e300, -1e300};
        for (int i : m_kept)
            for (size_t a = 0; a < 3; ++a) {
                m_low[a] = std::min(m_low[a], m_places[size_t(i)][a]);
                high[a] = std::max(high[a], m_places[size_t(i)][a]);
            }
        std::array<double, 3> extent{};
        for (size_t a = 0; a < 3; ++a)
            extent[a] = m_kept.empty() ? 0 : high[a] - m_low[a];
        std::array<double, 3> sorted = extent;
        std::sort(sorted.begin(), sorted.end(), std::greater<double>());
        const double n = std::max<double>(1, double(m_kept.size()));
        m_size = sorted[0] * 2 / n;
        if (sorted[1] > m_size) {
            m_size = std::sqrt(sorted[0] * sorted[1] * 2 / n);
            if (sorted[2] > m_size)
                m_size = std::cbrt(sorted[0] * sorted[1] * sorted[2] * 2 / n);
        }
        if (!(m_size > 0))
            m_size = 1;   // every place at one spot
        for (size_t a = 0; a < 3; ++a)
            m_cells[a] = std::max(1, std::min(int(extent[a] / m_size) + 1, 1 << 10));
    }

    int cellAlong(int axis, double v) const
    {
        const int c = int((v - m_low[size_t(axis)]) / m_size);
        return std::clamp(c, 0, m_cells[size_t(axis)] - 1);
    }

    int cellOf(const Place &p) const
    {
        return (cellAlong(2, p[2]) * m_cells[1] + cellAlong(1, p[1])) * m_cells[0] + cellAlong(0, p[0]);
    }

    // The kept places sorted by cell: those of cell c are m_order[m_start[c] .. m_start[c+1]).
    void fill()
    {
        const size_t cells = size_t(m_cells[0]) * size_t(m_cells[1]) * size_t(m_cells[2]);
        m_start.assign(cells + 1, 0);
        for (int i : m_kept)
            ++m_start[size_t(cellOf(m_places[size_t(i)])) + 1];
        for (size_t c = 0; c < cells; ++c)
            m_start[c + 1] += m_start[c];
        std::vector<int> next(m_start.begin(), m_start.end() - 1);
        m_order.resize(m_kept.size());
        for (int i : m_kept)
            m_order[size_t(next[size_t(cellOf(m_places[size_t(i)]))]++)] = i;
    }

    // Every cell of the grid `ring` cells away from `at` (the largest step along any axis).
    template <class Visit>
    void visitRing(const std::array<int, 3> &at, int ring, Visit visit) const
    {
        const auto range = [&](int a) {
            return std::pair<int, int>{std::max(0, at[size_t(a)] - ring), std::min(m_cells[size_t(a)] - 1, at[size_t(a)] + ring)};
        };
        const auto [x0, x1] = range(0);
        const auto [y0, y1] = range(1);
        const auto [z0, z1] = range(2);
        for (int z = z0; z <= z1; ++z)
            for (int y = y0; y <= y1; ++y) {
                const bool inner = std::abs(z - at[2]) < ring && std::abs(y - at[1]) < ring;
                // Inside the ring along y and z: only the two cells at its edge along x.
                const int step = inner ? std::max(1, 2 * ring) : 1;
                for (int x = inner ? at[0] - ring : x0; x <= x1; x += step)
                    if (x >= x0)
                        visit((z * m_cells[1] + y) * m_cells[0] + x);
            }
    }

    const std::vector<Place> &m_places;
    std::vector<int> m_kept;
    std::array<double, 3> m_low{};
    double m_size = 1;
    std::array<int, 3> m_cells{1, 1, 1};
    std::vector<int> m_start, m_order;
};

} // namespace

std::vector<std::vector<int>> of(const std::vector<Place> &places, const std::vector<char> &left, int count)
{
    std::vector<std::vector<int>> out(places.size());
    if (count <= 0)
        return out;
    const Grid grid(places, left);
    for (size_t i = 0; i < places.size(); ++i)
        if (!left[i])
            out[i] = grid.nearest(int(i), count);
    return out;
}

} // namespace NearestNodes
