#pragma once

#include "large_block.h"
#include "surf_vec.h"

#include <vector>

namespace seedtools {

// The surface as a graph: each surface point joined to the surface points
// among its 26 grid neighbours (offsets with x outermost, points off the grid
// left out), as the collection's grid table names them. Both the surface's
// pieces and the walks between seeds go along these links, so they are
// looked up once.
struct SurfaceAdjacency {
    std::vector<int> first;  // the links of point t: neighbours[first[t] .. first[t + 1])
    LargeVector<int> neighbours;

    int points() const { return static_cast<int>(first.size()) - 1; }
};

// The links of every surface point, looked up on `threads` threads.
SurfaceAdjacency surfaceAdjacency(const SurfVec& surfaces, int threads = 1);

// Appends the surface points among the 26 grid neighbours of grid point
// (a, b, c), in the order of SurfaceAdjacency.
void appendSurfaceNeighbours(const SurfVec& surfaces, int a, int b, int c, std::vector<int>& out);

}  // namespace seedtools
