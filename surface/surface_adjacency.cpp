#include "surface_adjacency.h"

#include "parallel_loop.h"
#include "seed_vec.h"

#include <algorithm>
#include <cstddef>

namespace seedtools {

void appendSurfaceNeighbours(const SurfVec& surfaces, int a, int b, int c, std::vector<int>& out) {
    for (int da = -1; da <= 1; ++da) {
        for (int db = -1; db <= 1; ++db) {
            for (int dc = -1; dc <= 1; ++dc) {
                if (da == 0 && db == 0 && dc == 0) continue;
                const int qa = a + da, qb = b + db, qc = c + dc;
                if (!SeedVec::CHECK_RANGE(qa, qb, qc, surfaces.geometry.counts[0], surfaces.geometry.counts[1], surfaces.geometry.counts[2])) continue;
                const int t = surfaces.getSurfIndex(qa, qb, qc);
                if (t >= 0) out.push_back(t);
            }
        }
    }
}

SurfaceAdjacency surfaceAdjacency(const SurfVec& surfaces, int threads) {
    const SurfList& points = surfaces.getSurfs();
    const int n = static_cast<int>(points.size());
    // A lookup builds the grid table when it holds no entry: one lookup here
    // builds it, and the threads then only read it. A table that stays empty
    // (no point on the grid) would be built again by every lookup, so such a
    // surface is linked on this thread alone.
    bool onGrid = n > 0;
    for (const Surf& p : points) {
        onGrid = onGrid && SeedVec::CHECK_RANGE(p.a, p.b, p.c, surfaces.geometry.counts[0], surfaces.geometry.counts[1], surfaces.geometry.counts[2]);
    }
    if (n > 0) surfaces.getSurfIndex(points[0].a, points[0].b, points[0].c);
    if (!onGrid) threads = 1;
    // Runs of points, each linked on its own and joined in order.
    constexpr int kRun = 1024;
    const int runs = (n + kRun - 1) / kRun;
    std::vector<std::vector<int>> runCounts(static_cast<std::size_t>(runs));
    std::vector<std::vector<int>> runLinks(static_cast<std::size_t>(runs));
    runParallelLoop(runs, threads, [&](int r, int) {
        std::vector<int>& counts = runCounts[static_cast<std::size_t>(r)];
        std::vector<int>& links = runLinks[static_cast<std::size_t>(r)];
        // Room for every neighbour at once: growing copies into fresh pages,
        // and the pages never written are never faulted in.
        links.reserve(26 * kRun);
        for (int t = r * kRun; t < std::min(n, (r + 1) * kRun); ++t) {
            const Surf& p = points[static_cast<std::size_t>(t)];
            const std::size_t before = links.size();
            appendSurfaceNeighbours(surfaces, p.a, p.b, p.c, links);
            counts.push_back(static_cast<int>(links.size() - before));
        }
    });
    SurfaceAdjacency adjacency;
    adjacency.first.reserve(static_cast<std::size_t>(n) + 1);
    adjacency.first.push_back(0);
    std::size_t allLinks = 0;
    for (const std::vector<int>& run : runLinks) allLinks += run.size();
    adjacency.neighbours.reserve(allLinks);
    for (int r = 0; r < runs; ++r) {
        for (int count : runCounts[static_cast<std::size_t>(r)]) adjacency.first.push_back(adjacency.first.back() + count);
        const std::vector<int>& links = runLinks[static_cast<std::size_t>(r)];
        adjacency.neighbours.insert(adjacency.neighbours.end(), links.begin(), links.end());
    }
    return adjacency;
}

}  // namespace seedtools
