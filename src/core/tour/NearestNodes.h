#pragma once

#include <array>
#include <vector>

// The nearest few of many places, found through a grid of cells laid over
// them rather than by measuring every pair: each place looks at the cells
// round its own, ring by ring, until no cell further out can hold a nearer
// one. Places are points in space (a tour's places on the unit sphere), and
// nearness is the straight distance between them, which orders places as the
// great circle does.
namespace NearestNodes {

using Place = std::array<double, 3>;

// For every place, the `count` nearest other places (fewer when there are
// fewer), nearest first, ties by index. A place with `left[i]` set is no
// one's neighbour and has none of its own (an empty list).
std::vector<std::vector<int>> of(const std::vector<Place> &places, const std::vector<char> &left, int count);

} // namespace NearestNodes
