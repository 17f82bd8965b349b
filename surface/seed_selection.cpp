#include "seed_selection.h"

#include "fatal_error.h"
#include "grid_steps.h"
#include "process_pdb.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>

namespace seedtools {

AvailableSeeds::AvailableSeeds(int count)
    : free_(static_cast<std::size_t>(std::max(count, 0)), 1), count_(std::max(count, 0)) {}

bool AvailableSeeds::isAvailable(int position) const {
    return position >= 0 && position < static_cast<int>(free_.size()) &&
           free_[static_cast<std::size_t>(position)];
}

void AvailableSeeds::remove(int position) {
    if (!isAvailable(position)) return;
    free_[static_cast<std::size_t>(position)] = 0;
    --count_;
}

int AvailableSeeds::first() {
    const int n = static_cast<int>(free_.size());
    while (first_ < n && !free_[static_cast<std::size_t>(first_)]) ++first_;
    return first_ < n ? first_ : -1;
}

void removeNei(const SeedVec& seeds, AvailableSeeds& available, int a, int b, int c, int r) {
    const int centre[3] = {a, b, c};
    // One mark per grid point of the cube of half-width r about the centre,
    // clipped to the grid: the points strictly within r steps all lie inside
    // it, and no point outside it can join.
    const long long half = std::max(r, 0);
    long long lo[3], len[3];
    for (int axis = 0; axis < 3; ++axis) {
        lo[axis] = std::max<long long>(centre[axis] - half, 0);
        const long long hi = std::min<long long>(centre[axis] + half, seeds.geometry.counts[axis] - 1LL);
        len[axis] = std::max<long long>(hi - lo[axis] + 1, 0);
    }
    // Whether a grid point joins depends on the point alone (a seed there,
    // strictly within r), so each point of the cube is tested once, the first
    // time a neighbour reaches it.
    std::vector<char> tested(static_cast<std::size_t>(len[0] * len[1] * len[2]), 0);
    auto slotOf = [&](int qa, int qb, int qc) -> long long {
        const long long d[3] = {qa - lo[0], qb - lo[1], qc - lo[2]};
        for (int axis = 0; axis < 3; ++axis) {
            if (d[axis] < 0 || d[axis] >= len[axis]) return -1;
        }
        return (d[0] * len[1] + d[1]) * len[2] + d[2];
    };

    const float radius = static_cast<float>(r);
    std::vector<std::array<int, 3>> stack{{a, b, c}};
    while (!stack.empty()) {
        const std::array<int, 3> p = stack.back();
        stack.pop_back();
        available.remove(seeds.getSeedIndex(p[0], p[1], p[2]));
        for (int da = -1; da <= 1; ++da) {
            for (int db = -1; db <= 1; ++db) {
                for (int dc = -1; dc <= 1; ++dc) {
                    const int qa = p[0] + da, qb = p[1] + db, qc = p[2] + dc;
                    const long long slot = slotOf(qa, qb, qc);
                    if (slot < 0 || tested[static_cast<std::size_t>(slot)]) continue;
                    tested[static_cast<std::size_t>(slot)] = 1;
                    if (seeds.getSeedIndex(qa, qb, qc) == -1) continue;
                    if (!SeedVec::IN_RANGE(qa, qb, qc, a, b, c, radius)) continue;
                    stack.push_back({qa, qb, qc});
                }
            }
        }
    }
}

void finishSelection(SeedVec& seeds, SeedList chosen) {
    for (const Seed& s : seeds.getSeeds()) s.setSeedIndex(-1);
    seeds.setSeeds(std::move(chosen));
    for (int i = 0; i < seeds.size(); ++i) seeds.getSeeds()[static_cast<std::size_t>(i)].setSeedIndex(i);
}

namespace {

void refuseEmpty(const SeedVec& seeds) {
    if (seeds.size() == 0) {
        throw FatalError("seed size is too small : " + std::to_string(seeds.size()) + "\n", -1);
    }
}

std::string gridPointText(int a, int b, int c) {
    return "(" + std::to_string(a) + ", " + std::to_string(b) + ", " + std::to_string(c) + ")";
}

// Truncation towards zero of a fractional grid position; false for a position
// that no int can hold (an atom that far off has no seed near it anyway).
bool truncatedIndex(float f, int& index) {
    if (!(std::fabs(f) < 1.0e9f)) return false;
    index = static_cast<int>(f);
    return true;
}

}  // namespace

void chooseSeed(const SeedVec& seeds, AvailableSeeds& available, int i, int n, SeedList& chosen) {
    const Seed& seed = seeds.getSeeds()[static_cast<std::size_t>(i)];
    chosen.push_back(seed);
    int a, b, c;
    seed.getABC(a, b, c);
    removeNei(seeds, available, a, b, c, n);
    if (available.isAvailable(i)) {
        // The table names another seed (or none) at this seed's grid point,
        // so nothing would ever remove it and the loop would not end.
        throw FatalError("seed selection stopped: seed " + std::to_string(i) + " at grid point " +
                             gridPointText(a, b, c) + " is not the seed the grid-position table holds there\n",
                         -1);
    }
}

void SelSeedByInterval(SeedVec& seeds, int n) {
    refuseEmpty(seeds);
    AvailableSeeds available(seeds.size());
    SeedList chosen;
    // The second test only matters for n < -1, where no count of seeds left
    // would end the loop.
    while (available.count() > static_cast<long long>(n) + 1 && available.count() > 0) {
        chooseSeed(seeds, available, available.first(), n, chosen);
    }
    finishSelection(seeds, std::move(chosen));
}

void SelSeedByAtm_from_PQR(SeedVec& seeds, const std::string& pqrFile, float radiusA) {
    refuseEmpty(seeds);
    ProcessPDB pqr;
    pqr.ReadPQR_detail(pqrFile);
    const std::vector<ATOMStruct> atoms = pqr.getATOM();
    AvailableSeeds available(seeds.size());

    // Quotients in float, rounding in double.
    const float dx = seeds.geometry.spacing[0];
    const int r = roundedSteps(static_cast<double>(radiusA / dx));
    const float halfWidthA = 3.5f;
    const int w = roundedSteps(static_cast<double>(halfWidthA / dx));

    SeedList chosen;
    for (const ATOMStruct& atom : atoms) {
        float fa, fb, fc;
        seeds.geometry.gridPosition(atom.x, atom.y, atom.z, fa, fb, fc);
        int g[3];
        if (!truncatedIndex(fa, g[0]) || !truncatedIndex(fb, g[1]) || !truncatedIndex(fc, g[2])) continue;

        // Offsets -w .. w-1 on each axis, kept to the grid: a point off the
        // grid would alias another row of the grid-position table.
        int from[3], to[3];
        for (int axis = 0; axis < 3; ++axis) {
            from[axis] = static_cast<int>(std::max<long long>(-w, -static_cast<long long>(g[axis])));
            to[axis] = static_cast<int>(std::min<long long>(w - 1LL, seeds.geometry.counts[axis] - 1LL - g[axis]));
        }
        int best = -1;
        float bestDist = 9999.0f;
        for (int i = from[0]; i <= to[0]; ++i) {
            for (int j = from[1]; j <= to[1]; ++j) {
                for (int k = from[2]; k <= to[2]; ++k) {
                    const int s = seeds.getSeedIndex(g[0] + i, g[1] + j, g[2] + k);
                    if (!available.isAvailable(s)) continue;
                    const float d = seeds.getSeeds()[static_cast<std::size_t>(s)].getDist(atom.x, atom.y, atom.z);
                    if (d < bestDist) {
                        bestDist = d;
                        best = s;
                    }
                }
            }
        }
        // The half-width in steps is read as Angstrom here, whatever the spacing.
        if (best < 0 || !(bestDist < static_cast<float>(w))) continue;
        const Seed& seed = seeds.getSeeds()[static_cast<std::size_t>(best)];
        chosen.push_back(seed);
        int a, b, c;
        seed.getABC(a, b, c);
        removeNei(seeds, available, a, b, c, r);
    }
    finishSelection(seeds, std::move(chosen));
}

}  // namespace seedtools
