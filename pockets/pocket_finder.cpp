/*
 * Finds pockets by sampling the solvent on a coarse lattice and keeping the points whose rays are
 * mostly blocked. Touching buried probes are joined into groups, and each surface point is then
 * assigned to the group of its nearest probe within reach. Groups with too few surface points are
 * dropped, and the rest are measured and sorted by score. Group labels index the pocket list until
 * that filter, so the assignment has to be finished before it. The two costly stages run in
 * parallel and write only to their own array entries; the gathering between and after them is
 * serial, which keeps the order of results fixed.
 */
#include "pocket_finder.h"

#include "buriedness.h"
#include "fatal_error.h"
#include "parallel_loop.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace seedtools {

namespace {

// The probes sit on every `step`-th grid point of each axis.
struct Lattice {
    int step = 1;
    // Probes per axis, not grid points; multiply a lattice index by step to get the grid index.
    int n[3] = {0, 0, 0};

    long long index(int i, int j, int k) const { return (static_cast<long long>(i) * n[1] + j) * n[2] + k; }
    long long size() const { return static_cast<long long>(n[0]) * n[1] * n[2]; }
};

Lattice latticeOf(const VolumeDX& solvent, float stepA) {
    Lattice lattice;
    const float* del = solvent.geometry.spacing;
    // The requested step is rounded to whole grid steps of the finest axis: 1.0 at a spacing of
    // 0.6 gives 2. The floor of 1 keeps a request finer than the grid from giving a step of 0.
    lattice.step = std::max(1, static_cast<int>(std::lround(stepA / std::min({del[0], del[1], del[2]}))));
    const int* gs = solvent.geometry.counts;
    // Counts the multiples of step that fit on the axis: 11 points at step 3 give 4 probes, at 0,
    // 3, 6 and 9. An empty axis gets none.
    for (int axis = 0; axis < 3; ++axis) lattice.n[axis] = gs[axis] > 0 ? (gs[axis] - 1) / lattice.step + 1 : 0;
    return lattice;
}

// Lies outside the valid labels, which start at 0. While grouping it also means "not visited yet".
constexpr int kNoPocket = -1;

// Groups of buried probes that touch on the lattice (faces, edges and
// corners), numbered in the order of their first probe.
std::vector<int> groupProbes(const Lattice& lattice, const std::vector<char>& buried, int& groups) {
    std::vector<int> label(buried.size(), kNoPocket);
    groups = 0;
    // An explicit stack instead of recursion, so a large group cannot exhaust the call stack.
    std::vector<long long> stack;
    for (long long start = 0; start < lattice.size(); ++start) {
        if (!buried[static_cast<std::size_t>(start)] || label[static_cast<std::size_t>(start)] != kNoPocket) continue;
        label[static_cast<std::size_t>(start)] = groups;
        stack.push_back(start);
        while (!stack.empty()) {
            const long long p = stack.back();
            stack.pop_back();
            // Undoes Lattice::index(): with n = {4, 5, 6}, p = 47 gives i = 1, j = 2, k = 5.
            const int i = static_cast<int>(p / (static_cast<long long>(lattice.n[1]) * lattice.n[2]));
            const int j = static_cast<int>((p / lattice.n[2]) % lattice.n[1]);
            const int k = static_cast<int>(p % lattice.n[2]);
            for (int di = -1; di <= 1; ++di) {
                for (int dj = -1; dj <= 1; ++dj) {
                    for (int dk = -1; dk <= 1; ++dk) {
                        const int a = i + di, b = j + dj, c = k + dk;
                        // Each axis is checked by itself, because k = n[2] would otherwise give
                        // the index of the first probe in the next row and join groups that do not
                        // touch.
                        if (a < 0 || b < 0 || c < 0 || a >= lattice.n[0] || b >= lattice.n[1] || c >= lattice.n[2])
                            continue;
                        const std::size_t q = static_cast<std::size_t>(lattice.index(a, b, c));
                        if (!buried[q] || label[q] != kNoPocket) continue;
                        // Labelled when pushed, so no probe is stacked twice.
                        label[q] = groups;
                        stack.push_back(static_cast<long long>(q));
                    }
                }
            }
        }
        ++groups;
    }
    return label;
}

}  // namespace

// Sums the probe volumes, each weighted from 0 at the threshold to 1 when fully enclosed. With a
// threshold of 0.6, a buriedness of 0.8 counts half its cell.
double pocketScore(const std::vector<double>& buriedness, double minBuriedness, double cellVolumeA3) {
    const double span = 1.0 - minBuriedness;
    double sum = 0.0;
    // A threshold of 1 leaves no span to divide by, and each probe then counts in full.
    for (double b : buriedness) sum += span > 0.0 ? (b - minBuriedness) / span : 1.0;
    return sum * cellVolumeA3;
}

std::vector<FoundPocket> findPockets(const VolumeDX& solvent, const SurfVec& surfaces,
                                     const PocketFinderSettings& settings, int threads) {
    // Has to come before the rays are built, since they keep this pointer and read through it.
    if (!solvent.getGrid()) throw FatalError("The pocket search was given a solvent grid without values\n", 1);
    const Lattice lattice = latticeOf(solvent, settings.latticeStepA);
    const SkyRays rays(solvent, settings.directions, settings.reachA);
    const int* gs = solvent.geometry.counts;
    const double* values = solvent.getGrid();

    // Every probe in the solvent, a slab of the lattice per task.
    std::vector<double> buriedness(static_cast<std::size_t>(lattice.size()), 0.0);
    // Bytes rather than vector<bool>, whose packed bits would make neighbouring entries unsafe to
    // write from different threads.
    std::vector<char> buried(buriedness.size(), 0);
    runParallelLoop(lattice.n[0], threads, [&](int i, int) {
        const int a = i * lattice.step;
        for (int j = 0; j < lattice.n[1]; ++j) {
            const int b = j * lattice.step;
            for (int k = 0; k < lattice.n[2]; ++k) {
                const int c = k * lattice.step;
                // Interior points keep their initial zeros, so they never become probes, even with
                // a threshold of 0.
                if (values[(static_cast<long long>(a) * gs[1] + b) * gs[2] + c] == 0.0) continue;
                const std::size_t p = static_cast<std::size_t>(lattice.index(i, j, k));
                buriedness[p] = rays.buriedness(a, b, c);
                buried[p] = buriedness[p] >= settings.minBuriedness ? 1 : 0;
            }
        }
    });

    int groups = 0;
    const std::vector<int> label = groupProbes(lattice, buried, groups);
    std::vector<FoundPocket> pockets(static_cast<std::size_t>(groups));
    // Walking in lattice order keeps probes, cells and buriedness parallel and ascending;
    // pocketCore() relies on that order to break ties.
    for (int i = 0; i < lattice.n[0]; ++i) {
        for (int j = 0; j < lattice.n[1]; ++j) {
            for (int k = 0; k < lattice.n[2]; ++k) {
                const std::size_t p = static_cast<std::size_t>(lattice.index(i, j, k));
                if (label[p] == kNoPocket) continue;
                FoundPocket& pocket = pockets[static_cast<std::size_t>(label[p])];
                float x, y, z;
                solvent.geometry.worldPosition(i * lattice.step, j * lattice.step, k * lattice.step, x, y, z);
                pocket.probes.push_back({x, y, z});
                pocket.cells.push_back({i, j, k});
                pocket.buriedness.push_back(buriedness[p]);
            }
        }
    }

    // A surface point lines the pocket of its nearest buried probe within
    // reach; of probes equally near, the first on the lattice wins.
    const float* del = solvent.geometry.spacing;
    // Divides by the finest spacing and rounds up, so the window is wide enough on the coarser
    // axes too. The exact distance is tested inside it.
    const int reachSteps = static_cast<int>(std::ceil(settings.liningA / (lattice.step * std::min({del[0], del[1], del[2]}))));
    const double lining2 = static_cast<double>(settings.liningA) * settings.liningA;
    std::vector<int> lines(static_cast<std::size_t>(surfaces.size()), kNoPocket);
    runParallelLoop(surfaces.size(), threads, [&](int s, int) {
        const Surf& point = *surfaces.getSurf(s);
        // The division rounds down, so the point lies between probes ci and ci + 1; hence the
        // extra step at the upper end of the loops. At step 2, grid index 5 lies between probes 2
        // and 3.
        const int ci = point.a / lattice.step, cj = point.b / lattice.step, ck = point.c / lattice.step;
        double best = lining2;
        int bestLabel = kNoPocket;
        for (int i = std::max(0, ci - reachSteps); i <= std::min(lattice.n[0] - 1, ci + reachSteps + 1); ++i) {
            for (int j = std::max(0, cj - reachSteps); j <= std::min(lattice.n[1] - 1, cj + reachSteps + 1); ++j) {
                for (int k = std::max(0, ck - reachSteps); k <= std::min(lattice.n[2] - 1, ck + reachSteps + 1); ++k) {
                    const int l = label[static_cast<std::size_t>(lattice.index(i, j, k))];
                    if (l == kNoPocket) continue;
                    const double d[3] = {static_cast<double>(i * lattice.step - point.a) * del[0],
                                         static_cast<double>(j * lattice.step - point.b) * del[1],
                                         static_cast<double>(k * lattice.step - point.c) * del[2]};
                    const double d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
                    // The equality case admits a probe at exactly the lining distance, as best
                    // starts there. Between pockets at equal distance the lower label wins.
                    if (d2 < best || (d2 == best && (bestLabel == kNoPocket || l < bestLabel))) {
                        best = d2;
                        bestLabel = l;
                    }
                }
            }
        }
        lines[static_cast<std::size_t>(s)] = bestLabel;
    });
    // Collected serially after the loop, so the point indices of a pocket ascend whatever the
    // thread count.
    for (int s = 0; s < surfaces.size(); ++s) {
        const int l = lines[static_cast<std::size_t>(s)];
        if (l != kNoPocket) pockets[static_cast<std::size_t>(l)].surfacePoints.push_back(s);
    }

    const double cellA = lattice.step * static_cast<double>(del[0]);
    // Volume of the box one probe stands for: step 2 at a spacing of 0.5 on each axis gives 1
    // cubic Angstrom.
    const double cellVolume = cellA * lattice.step * del[1] * lattice.step * del[2];
    std::vector<FoundPocket> kept;
    for (FoundPocket& pocket : pockets) {
        if (static_cast<int>(pocket.surfacePoints.size()) < settings.minPoints) continue;
        for (const std::array<float, 3>& probe : pocket.probes) {
            for (int axis = 0; axis < 3; ++axis) pocket.centre[static_cast<std::size_t>(axis)] += probe[static_cast<std::size_t>(axis)];
        }
        // The count is never zero, since a group is only opened by a buried probe.
        for (double& v : pocket.centre) v /= static_cast<double>(pocket.probes.size());
        pocket.volumeA3 = static_cast<double>(pocket.probes.size()) * cellVolume;
        pocket.score = pocketScore(pocket.buriedness, settings.minBuriedness, cellVolume);
        kept.push_back(std::move(pocket));
    }
    // Stable, so pockets of equal score stay in the order of their first probe.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const FoundPocket& x, const FoundPocket& y) { return x.score > y.score; });
    return kept;
}

}  // namespace seedtools
