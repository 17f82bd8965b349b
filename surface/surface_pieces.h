#pragma once

#include "seed_vec.h"
#include "surf_vec.h"
#include "surface_adjacency.h"

#include <vector>

namespace seedtools {

// The connected pieces of the surface: surface points joined through their 26
// grid neighbours. A whole molecule's surface usually has small pieces apart
// from the outer one (solvent cavities inside the protein), and no walk along
// the surface joins seeds on different pieces.

// Piece number of every surface point, in list order; pieces are numbered
// from 0 in the order of their first point.
std::vector<int> surfacePieces(const SurfVec& surfaces);
std::vector<int> surfacePieces(const SurfaceAdjacency& adjacency);

// Keeps the seeds on the piece that carries the most seeds (on a tie, the
// piece of the earliest seed), so that every kept seed can reach every other
// along the surface. Seeds keep their order; when seeds are dropped, a line
// on standard output says how many, a warning on standard error gives the
// kept piece's size and each dropped piece's seeds, surface points and grid
// box (lowest..highest grid index on each axis), and the collection is
// renumbered as after a selection. Returns the number of seeds dropped.
int keepSeedsOnMainPiece(SeedVec& seeds, const SurfVec& surfaces);
// The same along the surface's links, looked up before.
int keepSeedsOnMainPiece(SeedVec& seeds, const SurfVec& surfaces, const SurfaceAdjacency& adjacency);
// The same with the pieces of the surface's points, found before.
int keepSeedsOnMainPiece(SeedVec& seeds, const SurfVec& surfaces, const std::vector<int>& pieces);

}  // namespace seedtools
