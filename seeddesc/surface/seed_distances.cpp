#include "seed_distances.h"

#include "fatal_error.h"
#include "parallel_loop.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

// The surface as every walk sees it, built once and then only read: one node
// per surface point with the surface points among its 26 grid neighbours
// (offsets with x outermost, points off the grid left out) and the seed that
// the seed table holds at its grid point (-1 for none). A seed whose own grid
// point is no surface point gets a node of its own that only its walk starts
// from; nothing steps onto it.
struct SurfaceGraph {
    std::vector<int> firstNeighbour;  // neighbours of node t: [firstNeighbour[t], firstNeighbour[t + 1])
    std::vector<int> neighbours;
    std::vector<int> seedAt;
    std::vector<int> startNode;  // per seed
};

void appendSurfaceNeighbours(const SurfVec& surfaces, int a, int b, int c, std::vector<int>& out) {
    for (int da = -1; da <= 1; ++da) {
        for (int db = -1; db <= 1; ++db) {
            for (int dc = -1; dc <= 1; ++dc) {
                // The point itself is always marked before its neighbours are looked at.
                if (da == 0 && db == 0 && dc == 0) continue;
                const int qa = a + da, qb = b + db, qc = c + dc;
                if (!SeedVec::CHECK_RANGE(qa, qb, qc, surfaces.gs[0], surfaces.gs[1], surfaces.gs[2])) continue;
                const int t = surfaces.getSurfIndex(qa, qb, qc);
                if (t >= 0) out.push_back(t);
            }
        }
    }
}

SurfaceGraph buildSurfaceGraph(const SurfVec& surfaces, const SeedVec& seeds) {
    SurfaceGraph graph;
    const SurfList& points = surfaces.getSurfs();
    graph.firstNeighbour.reserve(points.size() + 1);
    graph.seedAt.reserve(points.size());
    graph.firstNeighbour.push_back(0);
    auto addNode = [&](int a, int b, int c, int seed) {
        appendSurfaceNeighbours(surfaces, a, b, c, graph.neighbours);
        graph.firstNeighbour.push_back(static_cast<int>(graph.neighbours.size()));
        graph.seedAt.push_back(seed);
        return static_cast<int>(graph.seedAt.size()) - 1;
    };
    for (const Surf& s : points) addNode(s.a, s.b, s.c, seeds.getSeedIndex(s.a, s.b, s.c));
    for (int i = 0; i < seeds.size(); ++i) {
        int a, b, c;
        seeds.getABC(a, b, c, i);
        const int t = SeedVec::CHECK_RANGE(a, b, c, surfaces.gs[0], surfaces.gs[1], surfaces.gs[2])
                          ? surfaces.getSurfIndex(a, b, c)
                          : -1;
        graph.startNode.push_back(t >= 0 ? t : addNode(a, b, c, -1));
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
    if (scratch.reachedIn.size() != graph.seedAt.size() || ++scratch.walk == 0) {
        scratch.reachedIn.assign(graph.seedAt.size(), 0);
        scratch.walk = 1;
    }
    const int start = graph.startNode[static_cast<std::size_t>(i)];
    scratch.reachedIn[static_cast<std::size_t>(start)] = scratch.walk;
    scratch.frontier.assign(1, start);

    int found = 1;
    int level = 1;
    while (found < n) {
        if (scratch.frontier.empty()) throw FatalError("ERROR: the pocket surface is segmentated!\n\n", 1);
        scratch.next.clear();
        for (int p : scratch.frontier) {
            const auto from = static_cast<std::size_t>(graph.firstNeighbour[static_cast<std::size_t>(p)]);
            const auto to = static_cast<std::size_t>(graph.firstNeighbour[static_cast<std::size_t>(p) + 1]);
            for (std::size_t e = from; e < to; ++e) {
                const int t = graph.neighbours[e];
                unsigned& mark = scratch.reachedIn[static_cast<std::size_t>(t)];
                if (mark == scratch.walk) continue;
                mark = scratch.walk;
                scratch.next.push_back(t);
                const int s = graph.seedAt[static_cast<std::size_t>(t)];
                if (s >= 0) {
                    distance[static_cast<std::size_t>(s) + 1] = static_cast<float>(level);
                    ++found;
                }
            }
        }
        std::swap(scratch.frontier, scratch.next);
        ++level;
    }
    return distance;
}

bool sameGrid(const GridFrame& one, const GridFrame& other) {
    return std::equal(one.gs, one.gs + 3, other.gs) && std::equal(one.del, one.del + 3, other.del) &&
           std::equal(one.cen, one.cen + 3, other.cen);
}

}  // namespace

void mapDistBtwSeeds(SeedVec& seeds, const SurfVec& surfaces, int threads) {
    if (!sameGrid(seeds, surfaces)) {
        throw FatalError("Surface grid parameters are matched with Seed grid parameters! \n", 1);
    }
    // Every grid-table lookup happens here; the walks read only the graph.
    const SurfaceGraph graph = buildSurfaceGraph(surfaces, seeds);
    const int n = seeds.size();
    std::vector<WalkScratch> scratch(static_cast<std::size_t>(loopWorkers(n, threads)));
    runParallelLoop(n, threads, [&](int i, int worker) {
        // Seed i's own field: the only write of this walk.
        seeds.getSeed(i)->setCountedDbtwSeed(surfaceDistancesFrom(graph, n, i, scratch[static_cast<std::size_t>(worker)]));
    });
}
