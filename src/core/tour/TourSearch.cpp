#include "core/tour/TourSearch.h"

#include <algorithm>

#include "core/tour/TourProblem.h"

namespace {

// A move counts only when it saves more than this (kilometres), so rounding never loops.
constexpr double kGain = 1e-10;
constexpr int kLongestMoved = 3;
constexpr int kLongestKick = 50;

} // namespace

TourSearch::TourSearch(const TourProblem &problem, std::vector<int> path)
    : m_problem(problem)
{
    setPath(path, problem.pathCost(path));
}

void TourSearch::setPath(const std::vector<int> &path, double length)
{
    m_path = path;
    m_pos.assign(m_problem.nodeCount(), 0);
    renumber(0, static_cast<int>(m_path.size()) - 1);
    m_marked.assign(m_problem.nodeCount(), 0);
    m_queue.clear();
    m_length = length;
}

void TourSearch::renumber(int from, int to)
{
    for (int i = from; i <= to; ++i)
        m_pos[m_path[i]] = i;
}

void TourSearch::mark(int node)
{
    if (!m_marked[node]) {
        m_marked[node] = 1;
        m_queue.push_back(node);
    }
}

void TourSearch::improveAll()
{
    for (int node : m_path)
        mark(node);
    improve();
}

void TourSearch::improve()
{
    while (!m_queue.empty()) {
        const int node = m_queue.back();
        m_queue.pop_back();
        m_marked[node] = 0;
        if (twoOpt(node) || orOpt(node))
            mark(node);
    }
}

double TourSearch::reverseDelta(int lo, int hi) const
{
    const auto &p = m_path;
    return m_problem.cost(p[lo - 1], p[hi]) + m_problem.cost(p[lo], p[hi + 1])
        - m_problem.cost(p[lo - 1], p[lo]) - m_problem.cost(p[hi], p[hi + 1]);
}

void TourSearch::reverse(int lo, int hi)
{
    for (int n : {m_path[lo - 1], m_path[lo], m_path[hi], m_path[hi + 1]})
        mark(n);
    std::reverse(m_path.begin() + lo, m_path.begin() + hi + 1);
    renumber(lo, hi);
}

// 2-opt at a node: a new edge from it to one of its neighbours, nearer than
// its successor (or predecessor) is now, with the stretch between turned round.
bool TourSearch::twoOpt(int node)
{
    const int last = static_cast<int>(m_path.size()) - 1;
    const int i = m_pos[node];
    for (int side : {1, -1}) {
        const int other = i + side;
        if (other < 0 || other > last)
            continue;
        const double now = m_problem.cost(node, m_path[other]);
        for (int c : m_problem.neighbours(node)) {
            if (m_problem.cost(node, c) >= now)
                break;
            const int j = m_pos[c];
            // The stretch turned: from the node's old neighbour on that side to c.
            const bool after = j > i;
            int lo = after ? i + 1 : j + 1, hi = after ? j : i;
            if (side == -1) {
                lo = after ? i : j;
                hi = after ? j - 1 : i - 1;
            }
            if (lo < 1 || hi > last - 1 || lo >= hi)
                continue;
            const double delta = reverseDelta(lo, hi);
            if (delta < -kGain) {
                reverse(lo, hi);
                m_length += delta;
                return true;
            }
        }
    }
    return false;
}

// Or-opt at a node: a stretch of one to three nodes that begins or ends there
// moved next to a neighbour of one of its ends.
bool TourSearch::orOpt(int node)
{
    const int last = static_cast<int>(m_path.size()) - 1;
    const int i = m_pos[node];
    if (i < 1 || i > last - 1)
        return false;
    for (int len = 1; len <= kLongestMoved; ++len) {
        if (i + len - 1 <= last - 1 && orOptSegment(i, i + len - 1))
            return true;
        if (len > 1 && i - len + 1 >= 1 && orOptSegment(i - len + 1, i))
            return true;
    }
    return false;
}

bool TourSearch::orOptSegment(int s, int e)
{
    const auto &p = m_path;
    const double gain = m_problem.cost(p[s - 1], p[s]) + m_problem.cost(p[e], p[e + 1])
        - m_problem.cost(p[s - 1], p[e + 1]);
    if (gain <= kGain)
        return false;
    for (int end : {p[s], p[e]})
        for (int c : m_problem.neighbours(end)) {
            if (m_problem.cost(end, c) >= gain)
                break;
            const int j = m_pos[c];
            if ((j >= s && j <= e))
                continue;
            if (tryInsert(s, e, j, gain) || tryInsert(s, e, j - 1, gain))
                return true;
        }
    return false;
}

// Puts the stretch s..e between the nodes at k and k+1 when that saves more than it costs.
bool TourSearch::tryInsert(int s, int e, int k, double gain)
{
    const int last = static_cast<int>(m_path.size()) - 1;
    if (k < 0 || k + 1 > last || (k >= s - 1 && k <= e))
        return false;
    const int x = m_path[k], y = m_path[k + 1], a = m_path[s], b = m_path[e];
    const double kept = m_problem.cost(x, a) + m_problem.cost(b, y);
    const double turned = m_problem.cost(x, b) + m_problem.cost(a, y);
    const double added = std::min(kept, turned) - m_problem.cost(x, y);
    if (added >= gain - kGain)
        return false;
    moveSegment(s, e, k, turned < kept);
    m_length += added - gain;
    return true;
}

void TourSearch::moveSegment(int s, int e, int k, bool turned)
{
    const int len = e - s + 1;
    for (int n : {m_path[s - 1], m_path[e + 1], m_path[k], m_path[k + 1], m_path[s], m_path[e]})
        mark(n);
    auto p = m_path.begin();
    if (k > e) {
        std::rotate(p + s, p + e + 1, p + k + 1);
        if (turned)
            std::reverse(p + k - len + 1, p + k + 1);
        renumber(s, k);
    } else {
        std::rotate(p + k + 1, p + s, p + e + 1);
        if (turned)
            std::reverse(p + k + 1, p + k + 1 + len);
        renumber(k + 1, e);
    }
}

bool TourSearch::kick(std::mt19937 &random)
{
    const int inner = static_cast<int>(m_path.size()) - 2;
    if (inner < 3)
        return false;
    const int longest = std::max(1, std::min(kLongestKick, inner / 3));
    std::uniform_int_distribution<int> length(1, longest);
    const int b = length(random), c = length(random);
    std::uniform_int_distribution<int> first(1, inner - b - c + 1);
    const int p1 = first(random), p2 = p1 + b, p3 = p2 + c;   // stretches p1..p2-1 and p2..p3-1
    const auto &q = m_path;
    const double before = m_problem.cost(q[p1 - 1], q[p1]) + m_problem.cost(q[p2 - 1], q[p2])
        + m_problem.cost(q[p3 - 1], q[p3]);
    const double after = m_problem.cost(q[p1 - 1], q[p2]) + m_problem.cost(q[p3 - 1], q[p1])
        + m_problem.cost(q[p2 - 1], q[p3]);
    for (int n : {q[p1 - 1], q[p1], q[p2 - 1], q[p2], q[p3 - 1], q[p3]})
        mark(n);
    std::rotate(m_path.begin() + p1, m_path.begin() + p2, m_path.begin() + p3);
    renumber(p1, p3 - 1);
    m_length += after - before;
    return true;
}
