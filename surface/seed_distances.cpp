#include "seed_distances.h"

#include "fatal_error.h"
#include "parallel_loop.h"
#include "per_worker.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace seedtools {

namespace {

// The surface as every walk sees it, built once and then only read: the
// surface's links and, per surface point, the seed that the seed table holds
// at its grid point (-1 for none). A seed whose own grid point is no surface
// point starts its walk from a node of its own, with the surface points
// around it as its links; nothing steps onto it.
struct SurfaceGraph {
    const SurfaceAdjacency& surface;
    std::vector<int> seedAt;      // per surface point
    std::vector<int> startPoint;  // per seed: its surface point, or -1 - its own node
    std::vector<std::vector<int>> ownLinks;
};

SurfaceGraph buildSurfaceGraph(const SurfVec& surfaces, const SeedVec& seeds, const SurfaceAdjacency& adjacency) {
    SurfaceGraph graph{adjacency, {}, {}, {}};
    const SurfList& points = surfaces.getSurfs();
    graph.seedAt.reserve(points.size());
    for (const Surf& s : points) graph.seedAt.push_back(seeds.getSeedIndex(s.a, s.b, s.c));
    for (int i = 0; i < seeds.size(); ++i) {
        int a, b, c;
        seeds.getABC(a, b, c, i);
        const int t = SeedVec::CHECK_RANGE(a, b, c, surfaces.geometry.counts[0], surfaces.geometry.counts[1], surfaces.geometry.counts[2])
                          ? surfaces.getSurfIndex(a, b, c)
                          : -1;
        if (t >= 0) {
            graph.startPoint.push_back(t);
            continue;
        }
        graph.startPoint.push_back(-1 - static_cast<int>(graph.ownLinks.size()));
        graph.ownLinks.emplace_back();
        appendSurfaceNeighbours(surfaces, a, b, c, graph.ownLinks.back());
    }
    return graph;
}

// What one walk needs besides read-only inputs; each walker holds its own.
struct WalkScratch {
    std::vector<unsigned> reachedIn;  // per node, the number of the last walk that reached it
    unsigned walk = 0;
    std::vector<int> frontier, next;
};

// Breadth-first walk from seed i, level by level, until every one of the n
// seeds is found: the count n, then the distance to seed k at position k + 1.
// Reads only the graph.
std::vector<float> surfaceDistancesFrom(const SurfaceGraph& graph, int n, int i, WalkScratch& scratch) {
    std::vector<float> distance(static_cast<std::size_t>(n) + 1, 0.0f);
    distance[0] = static_cast<float>(n);
    const std::size_t points = graph.seedAt.size();
    if (scratch.reachedIn.size() != points || ++scratch.walk == 0) {
        scratch.reachedIn.assign(points, 0);
        scratch.walk = 1;
    }
    int found = 1;
    int level = 1;
    // Marks t reached at this level and notes the seed on it.
    const auto reach = [&](int t) {
        unsigned& mark = scratch.reachedIn[static_cast<std::size_t>(t)];
        if (mark == scratch.walk) return;
        mark = scratch.walk;
        scratch.next.push_back(t);
        const int s = graph.seedAt[static_cast<std::size_t>(t)];
        if (s >= 0) {
            distance[static_cast<std::size_t>(s) + 1] = static_cast<float>(level);
            ++found;
        }
    };
    const int start = graph.startPoint[static_cast<std::size_t>(i)];
    scratch.next.clear();
    if (start >= 0) {
        scratch.reachedIn[static_cast<std::size_t>(start)] = scratch.walk;
        scratch.next.push_back(start);
    } else if (found < n) {
        // A start off the surface: its own links are the first level.
        for (int t : graph.ownLinks[static_cast<std::size_t>(-1 - start)]) reach(t);
        ++level;
    }
    std::swap(scratch.frontier, scratch.next);

    while (found < n) {
        if (scratch.frontier.empty()) throw FatalError("ERROR: the pocket surface is segmentated!\n\n", 1);
        scratch.next.clear();
        for (int p : scratch.frontier) {
            const auto from = static_cast<std::size_t>(graph.surface.first[static_cast<std::size_t>(p)]);
            const auto to = static_cast<std::size_t>(graph.surface.first[static_cast<std::size_t>(p) + 1]);
            for (std::size_t e = from; e < to; ++e) reach(graph.surface.neighbours[e]);
        }
        std::swap(scratch.frontier, scratch.next);
        ++level;
    }
    return distance;
}

}  // namespace

void mapDistBtwSeeds(SeedVec& seeds, const SurfVec& surfaces, int threads) {
    mapDistBtwSeeds(seeds, surfaces, surfaceAdjacency(surfaces, threads), threads);
}

void mapDistBtwSeeds(SeedVec& seeds, const SurfVec& surfaces, const SurfaceAdjacency& adjacency, int threads) {
    if (seeds.geometry != surfaces.geometry) {
        throw FatalError("Surface grid parameters are matched with Seed grid parameters! \n", 1);
    }
    // The seed-table lookups happen here; the walks read only the graph.
    const SurfaceGraph graph = buildSurfaceGraph(surfaces, seeds, adjacency);
    const int n = seeds.size();
    PerWorker<WalkScratch> scratch(loopWorkers(n, threads));
    runParallelLoop(n, threads, [&](int i, int worker) {
        // Seed i's own field: the only write of this walk.
        seeds.getSeed(i)->setCountedDbtwSeed(surfaceDistancesFrom(graph, n, i, scratch[worker]));
    });
}

}  // namespace seedtools
