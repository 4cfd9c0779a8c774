#pragma once

#include <random>
#include <vector>

class TourProblem;

// Local search over a path of a TourProblem's nodes whose first and last stay
// where they are: 2-opt (a stretch turned round) and Or-opt (one to three
// nodes moved elsewhere, either way round), each tried only towards a node's
// nearest neighbours. A node is looked at again only when an edge at it
// changed, so after a kick only the few nodes it touched are searched.
class TourSearch {
public:
    TourSearch(const TourProblem &problem, std::vector<int> path);

    const std::vector<int> &path() const { return m_path; }
    double length() const { return m_length; }
    void setPath(const std::vector<int> &path, double length);

    // Moves until none shortens the path; every node looked at.
    void improveAll();
    // Moves until none shortens the path, starting from the nodes marked by the last kick.
    void improve();
    // Swaps two neighbouring stretches of the path (a double bridge with its
    // ends held); false when the path is too short for one.
    bool kick(std::mt19937 &random);

private:
    bool twoOpt(int node);
    bool orOpt(int node);
    bool orOptSegment(int s, int e);
    bool tryInsert(int s, int e, int k, double gain);
    double reverseDelta(int lo, int hi) const;
    void reverse(int lo, int hi);
    void moveSegment(int s, int e, int k, bool turned);
    void mark(int node);
    void renumber(int from, int to);

    const TourProblem &m_problem;
    std::vector<int> m_path, m_pos;
    std::vector<char> m_marked;
    std::vector<int> m_queue;
    double m_length = 0;
};
