/*
 * Groups surface points into connected pieces by a flood fill over the neighbour links, then keeps
 * only the seeds on the piece holding most of them. The shorter overloads build the links and then
 * the pieces, and hand them to the last one, which does the counting. Piece numbers are indexed by
 * surface list position throughout, so links, pieces and surface must describe the same list. The
 * seed collection changes only at the very end, and only if a seed is dropped.
 */
#include "surface_pieces.h"

#include "seed_selection.h"

#include <algorithm>
#include <iostream>

namespace seedtools {

std::vector<int> surfacePieces(const SurfaceAdjacency& adjacency) {
    // The link table needs at least one entry in its offsets, a lone 0 for an empty surface, since
    // points() is their number minus one.
    const int n = adjacency.points();
    std::vector<int> piece(static_cast<std::size_t>(n), -1);
    std::vector<int> stack;
    int pieces = 0;
    for (int first = 0; first < n; ++first) {
        if (piece[static_cast<std::size_t>(first)] >= 0) continue;
        piece[static_cast<std::size_t>(first)] = pieces;
        stack.assign(1, first);
        while (!stack.empty()) {
            const auto p = static_cast<std::size_t>(stack.back());
            stack.pop_back();
            for (int e = adjacency.first[p]; e < adjacency.first[p + 1]; ++e) {
                const int q = adjacency.neighbours[static_cast<std::size_t>(e)];
                if (piece[static_cast<std::size_t>(q)] >= 0) continue;
                // Marked when pushed, not when popped, so a point with several neighbours in the
                // piece enters the stack once.
                piece[static_cast<std::size_t>(q)] = pieces;
                stack.push_back(q);
            }
        }
        ++pieces;
    }
    return piece;
}

std::vector<int> surfacePieces(const SurfVec& surfaces) { return surfacePieces(surfaceAdjacency(surfaces)); }

namespace {

// Size and grid box of one surface piece.
struct PieceExtent {
    // While this is 0, lo and hi hold no real bounds yet.
    int points = 0;
    int lo[3] = {0, 0, 0};
    int hi[3] = {0, 0, 0};
};

// Needs a piece number of 0 or more for each surface point; a negative one would turn into a huge
// index.
std::vector<PieceExtent> pieceExtents(const SurfVec& surfaces, const std::vector<int>& piece) {
    std::vector<PieceExtent> extents;
    const SurfList& points = surfaces.getSurfs();
    for (std::size_t t = 0; t < points.size(); ++t) {
        const auto p = static_cast<std::size_t>(piece[t]);
        if (p >= extents.size()) extents.resize(p + 1);
        PieceExtent& e = extents[p];
        const int at[3] = {points[t].a, points[t].b, points[t].c};
        for (int axis = 0; axis < 3; ++axis) {
            // The first point sets both bounds. Starting from the zeros instead would give a lone
            // point at index 12 the range 0..12 rather than 12..12.
            e.lo[axis] = e.points == 0 ? at[axis] : std::min(e.lo[axis], at[axis]);
            e.hi[axis] = e.points == 0 ? at[axis] : std::max(e.hi[axis], at[axis]);
        }
        ++e.points;
    }
    return extents;
}

// The seed file cannot say that part of the surface is missing from it, so
// the run says so where a user looks even when standard output is a log.
void warnOfDroppedPieces(const SurfVec& surfaces, const std::vector<int>& piece,
                         const std::vector<int>& seedsOnPiece, int main) {
    const std::vector<PieceExtent> extents = pieceExtents(surfaces, piece);
    int withSeeds = 0;
    for (int count : seedsOnPiece) withSeeds += count > 0 ? 1 : 0;
    const auto m = static_cast<std::size_t>(main);
    std::cerr << "Warning: the seeds lie on " << withSeeds
              << " separate pieces of the surface; only the piece with most seeds is described ("
              << seedsOnPiece[m] << " seeds, " << extents[m].points << " surface points). Dropped:\n";
    for (std::size_t p = 0; p < extents.size(); ++p) {
        if (p == m || seedsOnPiece[p] == 0) continue;
        const PieceExtent& e = extents[p];
        std::cerr << "  " << seedsOnPiece[p] << " seeds, " << e.points << " surface points, grid box " << e.lo[0]
                  << ".." << e.hi[0] << ' ' << e.lo[1] << ".." << e.hi[1] << ' ' << e.lo[2] << ".." << e.hi[2]
                  << '\n';
    }
    std::cerr.flush();
}

}  // namespace

int keepSeedsOnMainPiece(SeedVec& seeds, const SurfVec& surfaces) {
    return keepSeedsOnMainPiece(seeds, surfaces, surfaceAdjacency(surfaces));
}

int keepSeedsOnMainPiece(SeedVec& seeds, const SurfVec& surfaces, const SurfaceAdjacency& adjacency) {
    return keepSeedsOnMainPiece(seeds, surfaces, surfacePieces(adjacency));
}

int keepSeedsOnMainPiece(SeedVec& seeds, const SurfVec& surfaces, const std::vector<int>& piece) {
    // Piece of each seed's surface point; -1 for a seed off the surface.
    std::vector<int> seedPiece(static_cast<std::size_t>(seeds.size()), -1);
    // One counter per surface point is enough, as there can't be more pieces than points.
    std::vector<int> seedsOnPiece(piece.size(), 0);
    for (int i = 0; i < seeds.size(); ++i) {
        int a, b, c;
        seeds.getABC(a, b, c, i);
        if (!SeedVec::CHECK_RANGE(a, b, c, surfaces.geometry.counts[0], surfaces.geometry.counts[1], surfaces.geometry.counts[2])) continue;
        const int t = surfaces.getSurfIndex(a, b, c);
        if (t < 0) continue;
        const int p = piece[static_cast<std::size_t>(t)];
        seedPiece[static_cast<std::size_t>(i)] = p;
        ++seedsOnPiece[static_cast<std::size_t>(p)];
    }
    // Seeds in list order, so that a tie goes to the piece of the earliest seed.
    int main = -1;
    for (int p : seedPiece) {
        if (p < 0) continue;
        // With seeds on pieces 2, 0, 0, 2 both count two; piece 2 is met first and 2 > 2 fails for
        // piece 0, so 2 stays.
        if (main < 0 || seedsOnPiece[static_cast<std::size_t>(p)] > seedsOnPiece[static_cast<std::size_t>(main)]) {
            main = p;
        }
    }
    SeedList kept;
    for (int i = 0; i < seeds.size(); ++i) {
        // If no seed lies on the surface, main is still -1 and matches every seed: all are kept,
        // and the return below comes before main is used as an index. Otherwise seeds off the
        // surface are dropped too.
        if (seedPiece[static_cast<std::size_t>(i)] == main) kept.push_back(seeds.getSeeds()[static_cast<std::size_t>(i)]);
    }
    const int dropped = seeds.size() - static_cast<int>(kept.size());
    if (dropped == 0) return 0;
    std::cout << "DROP " << dropped << " OF " << seeds.size()
              << " SEEDS: not on the surface piece that holds most seeds\n";
    std::cout.flush();
    warnOfDroppedPieces(surfaces, piece, seedsOnPiece, main);
    // Comes after the messages, which still need the old seed count.
    finishSelection(seeds, std::move(kept));
    return dropped;
}

}  // namespace seedtools
