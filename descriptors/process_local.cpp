#include "process_local.h"

#include "fatal_error.h"
#include "parallel_loop.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <iostream>
#include <sstream>
#include <string>

namespace seedtools {

namespace {

struct Offset {
    int i, j, k;
};

// p itself, its 6 face and its 12 edge neighbours (i^2 + j^2 + k^2 <= 2, that
// is a distance of at most 1.5 steps), in the order i, then j, then k from -1
// to 1. Corner neighbours touch only at a point and do not connect a surface.
const std::array<Offset, 19>& neighbours19() {
    static const std::array<Offset, 19> table = [] {
        std::array<Offset, 19> t{};
        std::size_t n = 0;
        for (int i = -1; i <= 1; ++i) {
            for (int j = -1; j <= 1; ++j) {
                for (int k = -1; k <= 1; ++k) {
                    if (i * i + j * j + k * k <= 2) t[n++] = {i, j, k};
                }
            }
        }
        return t;
    }();
    return table;
}

// The grid point nearest to a fractional position on one axis, held inside
// 0 .. n - 1 (a position that is not a number starts at 0).
int startIndex(float g, int n) {
    const double nearest = std::floor(static_cast<double>(g) + 0.5);
    if (!(nearest > 0.0)) return 0;
    if (nearest > n - 1) return n - 1;
    return static_cast<int>(nearest);
}

// A seed sits on a grid point, but the float quotient of gridPosition leaves
// its grid position a few units in the last place to one side, and which side
// depends on how the molecule lies on the axes. The voxels exactly r steps
// away (offsets such as (r, 0, 0) or (3, 4, 0) for r = 5) would then fall in
// or out of the local cube with the frame; a position this close to a grid
// point is taken as that point.
float onGridPoint(float g) {
    constexpr double kSnapSteps = 1e-3;
    const double nearest = std::floor(static_cast<double>(g) + 0.5);
    return std::fabs(static_cast<double>(g) - nearest) <= kSnapSteps ? static_cast<float>(nearest) : g;
}

// Sets NaN invariants (a described cube without any non-zero voxel) to 0 and
// returns how many there were.
int replaceNaN(std::vector<float>& saved) {
    int replaced = 0;
    for (float& v : saved) {
        if (std::isnan(v)) {
            v = 0.0f;
            ++replaced;
        }
    }
    return replaced;
}

// The largest radius in grid steps whose cube, W^3 with W = 2r + 1, an int
// still counts.
constexpr int kMaxGridRad = 644;

// A radius in Angstrom as whole grid steps on a grid of spacing `del`.
int radiusSteps(float radius, const float spacing[3]) {
    // Float quotients; the earlier axis wins a tie.
    float m = radius / spacing[0];
    for (int axis = 1; axis < 3; ++axis) {
        const float steps = radius / spacing[axis];
        if (steps > m) m = steps;
    }
    // Two double additions in turn: the integer part of m plus one.
    const double rounded = std::floor(static_cast<double>(m) + 0.5 + 0.5);
    if (!(rounded >= 0.0 && rounded <= kMaxGridRad)) {
        std::ostringstream text;
        text << "descriptor radius " << radius << " A on a grid of spacing " << spacing[0] << " " << spacing[1] << " "
             << spacing[2] << " A gives no usable local cube\n";
        throw FatalError(text.str(), -1);
    }
    return static_cast<int>(rounded);
}

// A seed's own position in grid coordinates, not rounded.
std::array<float, 3> seedGridPosition(const SeedVec& seeds, const Seed& seed) {
    float x, y, z, a, b, c;
    seed.getEXYZ(x, y, z);
    seeds.geometry.gridPosition(x, y, z, a, b, c);
    return {onGridPoint(a), onGridPoint(b), onGridPoint(c)};
}

}  // namespace

namespace {

ZernikeDescriptor initialisedDescriptor(int order) {
    ZernikeDescriptor descriptor;
    descriptor.Init(order);
    return descriptor;
}

}  // namespace

ProcessLocal::ProcessLocal(int slotIn, SeedVec& seeds, const VolumeDX& grid, int orderIn, float radius,
                           int threadCount)
    : ProcessLocal(slotIn, seeds, grid, initialisedDescriptor(orderIn), radius, threadCount) {}

ProcessLocal::ProcessLocal(int slotIn, SeedVec& seeds, const VolumeDX& grid, const ZernikeDescriptor& initialised,
                           float radius, int threadCount)
    : descriptor(initialised), order(initialised.GetOrder()), slot(slotIn), LZDrad(radius), threads(threadCount) {
    ReadSeedVec(seeds);
    setDX(grid);
    if (seeds.size() > 0) checkGridMatchesSeeds(seeds);
    gridRad = radiusSteps(LZDrad, geometry.spacing);
    prepareRangeMask();
    describeAllSeeds(cutOfSlot());
    mapCounts(seeds);
}

ProcessLocal::ProcessLocal(int slotIn, SeedVec& seeds, PropertyWindow window, const ZernikeDescriptor& initialised,
                           float radius)
    : descriptor(initialised), order(initialised.GetOrder()), slot(slotIn), LZDrad(radius) {
    ReadSeedVec(seeds);
    geometry = seeds.geometry;
    nVoxels = geometry.counts[0] * geometry.counts[1] * geometry.counts[2];
    gridRad = radiusSteps(LZDrad, geometry.spacing);
    // Every voxel a seed's cube takes must lie in the window.
    const GridBox needed = descriptorBox(seeds, LZDrad);
    for (int a = 0; a < 3 && seeds.size() > 0; ++a) {
        if (needed.lo()[a] < window.box.lo()[a] || needed.hi()[a] > window.box.hi()[a]) {
            throw FatalError("property window of slot " + std::to_string(slot) +
                                 " does not hold the local cubes of the seeds\n",
                             -1);
        }
    }
    propShared = std::move(window.values);
    propValues = propShared.get();
    for (int a = 0; a < 3; ++a) {
        windowLo[static_cast<std::size_t>(a)] = window.box.lo()[a];
        windowLen[static_cast<std::size_t>(a)] = std::max(window.box.hi()[a] - window.box.lo()[a] + 1, 0LL);
    }
    if (!propValues && seeds.size() > 0) {
        throw FatalError("property window of slot " + std::to_string(slot) + " holds no values\n", -1);
    }
    prepareRangeMask();
    records.resize(static_cast<std::size_t>(nSeedCoords / 3));
}

void ProcessLocal::describe(int i) {
    records[static_cast<std::size_t>(i)] = describeSeed(i, cutOfSlot());
}

void ProcessLocal::finish(SeedVec& seeds) {
    keepRecords();
    mapCounts(seeds);
}

void ProcessLocal::prepareRangeMask() {
    // A seed on a grid point sees the voxels at whole offsets: one mask fits
    // them all (made only for a run that has seeds to describe).
    if (nSeedCoords == 0) return;
    const int W = 2 * gridRad + 1;
    onPointRange.resize(static_cast<std::size_t>(W) * W * W);
    std::size_t at = 0;
    for (int i = -gridRad; i <= gridRad; ++i) {
        for (int j = -gridRad; j <= gridRad; ++j) {
            for (int k = -gridRad; k <= gridRad; ++k) onPointRange[at++] = IN_RANGE(0, 0, 0, i, j, k) ? 1 : 0;
        }
    }
}

ProcessLocal::Cut ProcessLocal::cutOfSlot() const {
    switch (slot) {
        case 0:
        case 4:
            return Cut::Whole;
        case 5:
            return Cut::SplitAtHalf;
        case 7:
            return Cut::AboveHalf;
        default:
            return Cut::SplitAtZero;
    }
}

void ProcessLocal::mapCounts(SeedVec& seeds) const {
    switch (slot) {
        case 3:
            MapAveEP(seeds);
            break;
        case 5:
            MapnHBDA(seeds);
            break;
        case 7:
            MapnAROM(seeds);
            break;
        default:
            break;
    }
}

long long ProcessLocal::windowIndex(int x, int y, int z) const {
    return ((x - windowLo[0]) * windowLen[1] + (y - windowLo[1])) * windowLen[2] + (z - windowLo[2]);
}

void ProcessLocal::ReadSeedVec(const SeedVec& seeds) {
    seedGridPos.clear();
    seedGridPos.reserve(3 * static_cast<std::size_t>(seeds.size()));
    for (const Seed& seed : seeds.getSeeds()) {
        const std::array<float, 3> g = seedGridPosition(seeds, seed);
        seedGridPos.insert(seedGridPos.end(), g.begin(), g.end());
    }
    nSeedCoords = static_cast<int>(seedGridPos.size());
}

GridBox descriptorBox(const SeedVec& seeds, float LZDrad) {
    if (seeds.size() == 0) return GridBox({0, 0, 0}, {-1, -1, -1});
    const int r = radiusSteps(LZDrad, seeds.geometry.spacing);
    GridTriple lo{}, hi{};
    bool first = true;
    for (const Seed& seed : seeds.getSeeds()) {
        const std::array<float, 3> g = seedGridPosition(seeds, seed);
        for (int a = 0; a < 3; ++a) {
            // The cube about the start voxel, as GenLocalVoxels clips it.
            const int start = startIndex(g[static_cast<std::size_t>(a)], seeds.geometry.counts[a]);
            const long long from = std::max(0, start - r), to = std::min(seeds.geometry.counts[a] - 1, start + r);
            lo[static_cast<std::size_t>(a)] = first ? from : std::min(lo[static_cast<std::size_t>(a)], from);
            hi[static_cast<std::size_t>(a)] = first ? to : std::max(hi[static_cast<std::size_t>(a)], to);
        }
        first = false;
    }
    return GridBox(lo, hi);
}

void ProcessLocal::setDX(const VolumeDX& grid) {
    propShared = grid.sharedGrid();
    propValues = propShared.get();
    geometry = grid.geometryFromOrigin();
    nVoxels = grid.size();
    windowLo = {0, 0, 0};
    windowLen = {geometry.counts[0], geometry.counts[1], geometry.counts[2]};
}

void ProcessLocal::checkGridMatchesSeeds(const SeedVec& seeds) const {
    // Seed positions are grid positions of the seed collection; on a grid of
    // other counts they would pick unrelated voxels.
    const int* seedCounts = seeds.geometry.counts;
    const int* counts = geometry.counts;
    if (seedCounts[0] != counts[0] || seedCounts[1] != counts[1] || seedCounts[2] != counts[2]) {
        std::ostringstream text;
        text << "property grid of slot " << slot << " has counts " << counts[0] << " " << counts[1] << " " << counts[2]
             << " but the seeds lie on a grid of " << seedCounts[0] << " " << seedCounts[1] << " " << seedCounts[2]
             << "\n";
        throw FatalError(text.str(), -1);
    }
    if (!propValues && nVoxels > 0) {
        throw FatalError("property grid of slot " + std::to_string(slot) + " holds no values\n", -1);
    }
}

bool ProcessLocal::CHECK_RANGE(int x, int y, int z, int nx, int ny, int nz) {
    return x >= 0 && x <= nx - 1 && y >= 0 && y <= ny - 1 && z >= 0 && z <= nz - 1;
}

bool ProcessLocal::IS_SURFACE(int index) const { return propValues[index] != 0.0; }

bool ProcessLocal::IN_RANGE(float gx, float gy, float gz, int x, int y, int z) const {
    // In float, the precision the seed positions are stored in.
    const float dx = gx - static_cast<float>(x);
    const float dy = gy - static_cast<float>(y);
    const float dz = gz - static_cast<float>(z);
    return std::sqrt(dx * dx + dy * dy + dz * dz) < static_cast<float>(gridRad);
}

std::vector<unsigned char> ProcessLocal::rangeMask(float gx, float gy, float gz) const {
    const int r = gridRad;
    const int W = 2 * r + 1;
    const int* counts = geometry.counts;
    const std::array<int, 3> start = {startIndex(gx, counts[0]), startIndex(gy, counts[1]), startIndex(gz, counts[2])};
    std::vector<unsigned char> mask(static_cast<std::size_t>(W) * W * W);
    std::size_t at = 0;
    for (int i = start[0] - r; i <= start[0] + r; ++i) {
        for (int j = start[1] - r; j <= start[1] + r; ++j) {
            for (int k = start[2] - r; k <= start[2] + r; ++k) mask[at++] = IN_RANGE(gx, gy, gz, i, j, k) ? 1 : 0;
        }
    }
    return mask;
}

int ProcessLocal::GenLocalVoxels(float gx, float gy, float gz, std::vector<double>& localVoxels) const {
    const int r = gridRad;
    const int W = 2 * r + 1;
    localVoxels.assign(static_cast<std::size_t>(W) * W * W, 0.0);
    const int* counts = geometry.counts;
    const std::array<int, 3> start = {startIndex(gx, counts[0]), startIndex(gy, counts[1]), startIndex(gz, counts[2])};

    // Every voxel within r of the seed lies within r + 1/2 of the start voxel,
    // so its offset from the start voxel is at most r on each axis: the cube
    // holds every voxel that can qualify. A seed on a grid point (nearly
    // every one) has the range mask made once for all of them.
    const bool onPoint = !onPointRange.empty() && gx == static_cast<float>(start[0]) &&
                         gy == static_cast<float>(start[1]) && gz == static_cast<float>(start[2]);
    std::vector<unsigned char> ownMask;
    if (!onPoint) ownMask = rangeMask(gx, gy, gz);
    const std::vector<unsigned char>& inRange = onPoint ? onPointRange : ownMask;

    // What qualifies (bit 0) and what is taken (bit 1), in a cube padded by
    // one voxel of nothing on each side so that no neighbour needs a test.
    const int P = W + 2;
    std::vector<unsigned char> state(static_cast<std::size_t>(P) * P * P, 0);
    for (int li = 0; li < W; ++li) {
        const int x = start[0] - r + li;
        if (x < 0 || x >= geometry.counts[0]) continue;
        for (int lj = 0; lj < W; ++lj) {
            const int y = start[1] - r + lj;
            if (y < 0 || y >= geometry.counts[1]) continue;
            const int zFrom = std::max(0, start[2] - r), zTo = std::min(geometry.counts[2] - 1, start[2] + r);
            const double* values = propValues + windowIndex(x, y, zFrom);
            const unsigned char* range = &inRange[(static_cast<std::size_t>(li) * W + lj) * W];
            unsigned char* row = &state[(static_cast<std::size_t>(li + 1) * P + (lj + 1)) * P + 1];
            for (int z = zFrom; z <= zTo; ++z) {
                const int lk = z - (start[2] - r);
                row[lk] = static_cast<unsigned char>(range[lk] & (values[z - zFrom] != 0.0 ? 1 : 0));
            }
        }
    }

    // The 19 neighbours as steps in the padded cube, in the local cube and
    // in the window's values.
    struct Step {
        long long padded, local, grid;
    };
    std::array<Step, 19> steps;
    for (std::size_t n = 0; n < steps.size(); ++n) {
        const Offset& o = neighbours19()[n];
        steps[n] = {(o.i * P + o.j) * P + o.k, (o.i * W + o.j) * W + o.k,
                    (o.i * windowLen[1] + o.j) * windowLen[2] + o.k};
    }

    // The region is a closure: a qualifying neighbour of the start voxel, or
    // of a voxel of the region, with more than 6 qualifying neighbours joins
    // it (such a voxel lies inside a sheet at least one voxel thick, not on a
    // thin line). Any order of visits gives the same region.
    std::vector<Step> stack{{((r + 1) * P + (r + 1)) * P + (r + 1), (r * W + r) * W + r,
                             windowIndex(start[0], start[1], start[2])}};
    while (!stack.empty()) {
        const Step p = stack.back();
        stack.pop_back();
        int qualifying = 0;
        for (const Step& step : steps) qualifying += state[static_cast<std::size_t>(p.padded + step.padded)] & 1;
        if (qualifying <= 6) continue;
        for (const Step& step : steps) {
            unsigned char& q = state[static_cast<std::size_t>(p.padded + step.padded)];
            if (q != 1) continue;  // not qualifying, or taken already
            q = 3;
            const Step taken = {p.padded + step.padded, p.local + step.local, p.grid + step.grid};
            localVoxels[static_cast<std::size_t>(taken.local)] = propValues[taken.grid];
            stack.push_back(taken);
        }
    }
    return r;
}

ProcessLocal::SeedRecord ProcessLocal::describeSeed(int i, Cut cut) const {
    const float* g = &seedGridPos[3 * static_cast<std::size_t>(i)];
    std::vector<double> cube;
    const int W = 2 * GenLocalVoxels(g[0], g[1], g[2], cube) + 1;

    ZernikeDescriptor local = descriptor;  // shares the coefficient tables
    std::vector<float> saved;
    const auto describe = [&](std::vector<double>& grid) {
        local.ComputeLocal(grid.data(), W);
        local.SaveInvariants(saved);
        return replaceNaN(saved);
    };

    SeedRecord record;
    record.values = {g[0], g[1], g[2]};
    record.counts = countCube(cube);
    if (cut == Cut::Whole || cut == Cut::AboveHalf) {
        if (cut == Cut::AboveHalf) {
            for (double& v : cube) {
                if (!(v > 0.5)) v = 0.0;
            }
        }
        record.nanReplaced = describe(cube);
        record.values.insert(record.values.end(), saved.begin(), saved.end());
        return record;
    }

    const double threshold = cut == Cut::SplitAtHalf ? 0.5 : 0.0;
    std::vector<double> positive(cube.size(), 0.0), negative(cube.size(), 0.0);
    for (std::size_t k = 0; k < cube.size(); ++k) {
        if (cube[k] > threshold) {
            positive[k] = cube[k];
        } else if (cube[k] < -threshold) {
            negative[k] = cube[k];
        }
    }
    // One side of a split is often empty; its zeros are expected, not reported.
    describe(positive);
    record.values.insert(record.values.end(), saved.begin(), saved.end());
    describe(negative);
    record.values.insert(record.values.end(), saved.begin() + 1, saved.end());
    record.values[3] *= 2.0f;
    return record;
}

void ProcessLocal::describeAllSeeds(Cut cut) {
    const int count = nSeedCoords / 3;
    records.assign(static_cast<std::size_t>(count), SeedRecord());
    runParallelLoop(count, threads,
                    [&](int i, int) { records[static_cast<std::size_t>(i)] = describeSeed(i, cut); });
    keepRecords();
}

void ProcessLocal::keepRecords() {
    localInvs.reserve(localInvs.size() + records.size());
    for (SeedRecord& record : records) {
        if (record.nanReplaced > 0) {
            std::string messages;
            for (int n = 0; n < record.nanReplaced; ++n) messages += "!!! nan _inv  !!!!\n";
            std::cout << messages;
        }
        localInvs.push_back(std::move(record.values));
        cubeCounts.push_back(record.counts);
    }
    records.clear();
}

ProcessLocal::CubeCounts ProcessLocal::countCube(const std::vector<double>& cube) const {
    CubeCounts counts;
    if (slot == 3) {
        double sum = 0.0;  // in storage order; a NaN voxel counts and spoils the mean
        int counted = 0;
        for (double v : cube) {
            if (v != 0.0) {
                sum += v;
                ++counted;
            }
        }
        counts.mean = counted > 0 ? sum / counted : 0.0;
    } else if (slot == 5 || slot == 7) {
        for (double v : cube) {
            if (v > 0.5) ++counts.above;
            if (v < -0.5) ++counts.below;
        }
    }
    return counts;
}

void ProcessLocal::MapAveEP(SeedVec& seeds) const {
    for (int i = 0; i < seeds.size(); ++i) seeds.getSeed(i)->setPro(cubeCounts[static_cast<std::size_t>(i)].mean, 2);
}

void ProcessLocal::MapnHBDA(SeedVec& seeds) const {
    for (int i = 0; i < seeds.size(); ++i) {
        Seed* seed = seeds.getSeed(i);
        seed->nHBD = cubeCounts[static_cast<std::size_t>(i)].above;
        seed->nHBA = cubeCounts[static_cast<std::size_t>(i)].below;
    }
}

void ProcessLocal::MapnAROM(SeedVec& seeds) const {
    for (int i = 0; i < seeds.size(); ++i) seeds.getSeed(i)->nAROM = cubeCounts[static_cast<std::size_t>(i)].above;
}

void ProcessLocal::SaveInvs(SeedVec& seeds, int slotIn) const {
    if (seeds.size() != static_cast<int>(localInvs.size())) {
        std::ostringstream text;
        text << "SIZE DIFF ERRO : SEED VEC size " << seeds.size() << " invs size " << localInvs.size();
        throw FatalError(text.str(), -1);
    }
    for (int i = 0; i < seeds.size(); ++i) seeds.getSeed(i)->setInv(localInvs[static_cast<std::size_t>(i)], slotIn);
}

}  // namespace seedtools
