/*
 * Labels the connected pieces of a surface and reduces a seed list to the piece holding most
 * seeds. Pieces use the same 26-neighbour step as the distance walk between seeds, which throws
 * when it cannot reach every seed.
 */
#include "surface_pieces.h"

#include "seed_selection.h"

#include <iostream>

// Flood fill with an explicit stack; pieces are numbered from 0 in the order of their first point
// in the list.
std::vector<int> surfacePieces(const SurfVec& surfaces) {
    const std::vector<Surf>& points = surfaces.getSurfs();
    std::vector<int> piece(points.size(), -1);
    std::vector<int> stack;
    int pieces = 0;
    for (std::size_t first = 0; first < points.size(); ++first) {
        if (piece[first] >= 0) continue;
        piece[first] = pieces;
        stack.assign(1, static_cast<int>(first));
        while (!stack.empty()) {
            const Surf& p = points[static_cast<std::size_t>(stack.back())];
            stack.pop_back();
            for (int da = -1; da <= 1; ++da) {
                for (int db = -1; db <= 1; ++db) {
                    for (int dc = -1; dc <= 1; ++dc) {
                        const int a = p.a + da, b = p.b + db, c = p.c + dc;
                        if (!SeedVec::CHECK_RANGE(a, b, c, surfaces.gs[0], surfaces.gs[1], surfaces.gs[2])) {
                            continue;
                        }
                        const int q = surfaces.getSurfIndex(a, b, c);
                        if (q < 0 || piece[static_cast<std::size_t>(q)] >= 0) continue;
                        // Labelled when pushed, not when popped, so no point enters the stack
                        // twice.
                        piece[static_cast<std::size_t>(q)] = pieces;
                        stack.push_back(q);
                    }
                }
            }
        }
        ++pieces;
    }
    return piece;
}

int keepSeedsOnMainPiece(SeedVec& seeds, const SurfVec& surfaces) {
    const std::vector<int> piece = surfacePieces(surfaces);
    // Piece of each seed's surface point; -1 for a seed off the surface.
    std::vector<int> seedPiece(static_cast<std::size_t>(seeds.size()), -1);
    // There are at most as many pieces as surface points, so this size covers every label.
    std::vector<int> seedsOnPiece(piece.size(), 0);
    for (int i = 0; i < seeds.size(); ++i) {
        int a, b, c;
        seeds.getABC(a, b, c, i);
        if (!SeedVec::CHECK_RANGE(a, b, c, surfaces.gs[0], surfaces.gs[1], surfaces.gs[2])) continue;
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
        // Strictly greater keeps the earlier choice: with 3 seeds each on pieces 0 and 1 and the
        // first seed on piece 1, piece 1 wins.
        if (main < 0 || seedsOnPiece[static_cast<std::size_t>(p)] > seedsOnPiece[static_cast<std::size_t>(main)]) {
            main = p;
        }
    }
    std::vector<Seed> kept;
    for (int i = 0; i < seeds.size(); ++i) {
        // Keeps list order. If no seed lies on the surface, main is still -1 and matches every
        // label, so all seeds stay.
        if (seedPiece[static_cast<std::size_t>(i)] == main) kept.push_back(seeds.getSeeds()[static_cast<std::size_t>(i)]);
    }
    const int dropped = seeds.size() - static_cast<int>(kept.size());
    if (dropped == 0) return 0;
    std::cout << "DROP " << dropped << " OF " << seeds.size()
              << " SEEDS: not on the surface piece that holds most seeds\n";
    // Must follow the message, which reports the count before the drop.
    finishSelection(seeds, std::move(kept));
    return dropped;
}
