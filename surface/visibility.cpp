#include "visibility.h"

#include "fatal_error.h"
#include "grid_box.h"
#include "grid_steps.h"
#include "large_block.h"
#include "parallel_loop.h"
#include "per_worker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

namespace seedtools {

namespace {

using Offset = std::array<int, 3>;

bool sameGrid(const VolumeDX& mask, const SeedVec& seeds) { return mask.geometryFromOrigin() == seeds.geometry; }

// Point counts of the shell's box per axis from the radius, made odd and at
// least 7, with the messages that say so.
std::array<int, 3> shellCounts(const VolumeDX& mask, float radiusA) {
    std::array<int, 3> n;
    for (int axis = 0; axis < 3; ++axis) {
        n[axis] = roundedSteps(static_cast<double>(radiusA) * (1.0 / static_cast<double>(mask.geometry.spacing[axis])));
    }
    if (n[0] <= 6 || n[1] <= 6 || n[2] <= 6) {
        std::cout << "radius too small readjusting radius from " << radiusA << " to "
                  << static_cast<double>(mask.geometry.spacing[0]) * 6.0 << "\n";
        n = {7, 7, 7};
    }
    for (int axis = 0; axis < 3; ++axis) {
        if (n[axis] % 2 != 0) continue;
        n[axis] += 1;
        std::cout << "readjusting radius from " << radiusA << " to "
                  << static_cast<float>(n[axis]) * mask.geometry.spacing[axis] << "\n";
    }
    return n;
}

// The offsets of the shell: hA - 1 < |offset| <= hA, with the x half-width hA
// on every axis. The loops run from -h up to n - 1 per axis; beyond hA no
// offset can be in the shell. The radius is compared squared, in integers:
// the square root of a whole number is correctly rounded, so the comparison
// with the whole numbers hA - 1 and hA comes out the same.
std::vector<Offset> shellOffsets(const std::array<int, 3>& n) {
    const int h[3] = {(n[0] - 1) / 2, (n[1] - 1) / 2, (n[2] - 1) / 2};
    const int outer = h[0];
    const long long outer2 = static_cast<long long>(outer) * outer;
    const long long inner2 = static_cast<long long>(outer - 1) * (outer - 1);
    int from[3], to[3];
    for (int axis = 0; axis < 3; ++axis) {
        from[axis] = std::max(-h[axis], -outer);
        to[axis] = std::min(n[axis] - 1, outer);
    }
    std::vector<Offset> shell;
    for (int i = from[0]; i <= to[0]; ++i) {
        for (int j = from[1]; j <= to[1]; ++j) {
            for (int k = from[2]; k <= to[2]; ++k) {
                const long long s2 = static_cast<long long>(i) * i + static_cast<long long>(j) * j +
                                     static_cast<long long>(k) * k;
                if (inner2 < s2 && s2 <= outer2) shell.push_back({i, j, k});
            }
        }
    }
    return shell;
}

// The open fraction of the shell about grid point (a, b, c). A shell point on
// the border layer of the mask (index 0 or n - 1 of an axis) or off it counts
// as open, like a solvent point: both ends alike, so that a molecule near the
// border sees the same whichever way the map is turned.
double shellVisibility(const VolumeDX& mask, const std::vector<Offset>& shell, int a, int b, int c) {
    const double* values = mask.getGrid();
    const int nx = mask.geometry.counts[0], ny = mask.geometry.counts[1], nz = mask.geometry.counts[2];
    int open = 0;
    for (const Offset& o : shell) {
        const long long qa = static_cast<long long>(a) + o[0];
        const long long qb = static_cast<long long>(b) + o[1];
        const long long qc = static_cast<long long>(c) + o[2];
        if (qa < 1 || qb < 1 || qc < 1 || qa >= nx - 1 || qb >= ny - 1 || qc >= nz - 1 ||
            values[static_cast<std::size_t>((qa * ny + qb) * nz + qc)] > 0) {
            ++open;
        }
    }
    return static_cast<double>(open) / static_cast<double>(shell.size());
}

// The shell scan of every seed over a byte per grid point (1 where the mask
// is positive) and the shell as steps in the grid's storage order. A seed
// whose shell stays inside the mask's points 1 .. n-2 on every axis (off the
// border layers, which count as open) is counted without a test per point;
// one near the border takes the general route.
class ShellScan {
public:
    ShellScan(const VolumeDX& mask, const std::vector<Offset>& shell) : mask_(mask), shell_(shell) {
        const int n = mask.size();
        const double* values = mask.getGrid();
        positive_.resize(static_cast<std::size_t>(n));
        for (int p = 0; p < n; ++p) positive_[static_cast<std::size_t>(p)] = values[p] > 0 ? 1 : 0;
        for (int axis = 0; axis < 3; ++axis) {
            low_[axis] = 0;
            high_[axis] = 0;
        }
        steps_.reserve(shell.size());
        for (const Offset& o : shell) {
            for (int axis = 0; axis < 3; ++axis) {
                low_[axis] = std::min(low_[axis], o[axis]);
                high_[axis] = std::max(high_[axis], o[axis]);
            }
            steps_.push_back((static_cast<long long>(o[0]) * mask.geometry.counts[1] + o[1]) * mask.geometry.counts[2] + o[2]);
        }
    }

    double visibility(int a, int b, int c) const {
        const int point[3] = {a, b, c};
        bool inside = true;
        for (int axis = 0; axis < 3; ++axis) {
            inside = inside && point[axis] + low_[axis] >= 1 && point[axis] + high_[axis] < mask_.geometry.counts[axis] - 1;
        }
        if (!inside) return shellVisibility(mask_, shell_, a, b, c);
        const unsigned char* centre =
            positive_.data() + (static_cast<long long>(a) * mask_.geometry.counts[1] + b) * mask_.geometry.counts[2] + c;
        int open = 0;
        for (long long step : steps_) open += centre[step];
        return static_cast<double>(open) / static_cast<double>(shell_.size());
    }

private:
    const VolumeDX& mask_;
    const std::vector<Offset>& shell_;
    LargeVector<unsigned char> positive_;
    std::vector<long long> steps_;
    int low_[3], high_[3];
};

// The list position of a collection's member at each grid point, as the
// collection's own grid table gives it at its members' points, held densely
// for lookups without a call each. Equal to the table wherever the table was
// built from the members as they are.
class GridLookup {
public:
    template <typename PositionOf, typename TableAt>
    GridLookup(const GridGeometry& frame, int members, PositionOf positionOf, TableAt tableAt)
        : ny_(frame.counts[1]), nz_(frame.counts[2]), at_(static_cast<std::size_t>(std::max(frame.size(), 0)), -1) {
        for (int t = 0; t < members; ++t) {
            int a, b, c;
            positionOf(t, a, b, c);
            const long long key = keyOf(a, b, c);
            if (key >= 0 && key < static_cast<long long>(at_.size())) at_[static_cast<std::size_t>(key)] = tableAt(a, b, c);
        }
    }

    // The member at (a, b, c), which the caller has checked to lie on the grid.
    int at(int a, int b, int c) const { return at_[static_cast<std::size_t>(keyOf(a, b, c))]; }

private:
    long long keyOf(int a, int b, int c) const { return (static_cast<long long>(ny_) * a + b) * nz_ + c; }

    long long ny_, nz_;
    std::vector<int, LargeBlockAllocator<int>> at_;
};

GridLookup seedLookup(const SeedVec& seeds) {
    return GridLookup(
        seeds.geometry, seeds.size(), [&](int t, int& a, int& b, int& c) { seeds.getABC(a, b, c, t); },
        [&](int a, int b, int c) { return seeds.getSeedIndex(a, b, c); });
}

GridLookup surfaceLookup(const SurfVec& surfaces) {
    return GridLookup(
        surfaces.geometry, surfaces.size(),
        [&](int t, int& a, int& b, int& c) {
            const Surf& point = *surfaces.getSurf(t);
            a = point.a;
            b = point.b;
            c = point.c;
        },
        [&](int a, int b, int c) { return surfaces.getSurfIndex(a, b, c); });
}

// The sum of a point's neighbourhood values taken in ascending order, so that
// the rounding does not depend on the order in which a scan met them.
template <typename Sum>
Sum orderFreeSum(std::vector<double>& values) {
    std::sort(values.begin(), values.end());
    Sum sum = 0;
    for (double v : values) sum = static_cast<Sum>(sum + v);
    return sum;
}

// Which grid points hold a member of a lookup, one bit per point along each
// row of the last axis: a seed's 5 x 5 x 5 neighbourhood is 25 reads of
// five bits, and only the members found are looked up. Each row starts with
// two bits of padding, so a window reaching before the row reads zeros.
class OccupiedRows {
public:
    OccupiedRows(const SeedVec& seeds, const GridLookup& lookup)
        : ny_(seeds.geometry.counts[1]), wordsPerRow_((seeds.geometry.counts[2] + kPad + 63) / 64 + 1) {
        words_.assign(static_cast<std::size_t>(std::max(seeds.geometry.counts[0], 0)) * std::max(ny_, 0) * wordsPerRow_, 0);
        for (int t = 0; t < seeds.size(); ++t) {
            int a, b, c;
            seeds.getABC(a, b, c, t);
            if (!SeedVec::CHECK_RANGE(a, b, c, seeds.geometry.counts[0], seeds.geometry.counts[1], seeds.geometry.counts[2])) continue;
            if (lookup.at(a, b, c) == -1) continue;
            const std::size_t bit = static_cast<std::size_t>(c + kPad);
            words_[row(a, b) + bit / 64] |= std::uint64_t{1} << (bit % 64);
        }
    }

    // Bit k set: grid point (a, b, c - 2 + k) holds a member, k = 0 .. 4.
    unsigned window(int a, int b, int c) const {
        const std::uint64_t* words = &words_[row(a, b) + static_cast<std::size_t>(c) / 64];
        const unsigned shift = static_cast<unsigned>(c) % 64;
        const std::uint64_t bits = shift == 0 ? words[0] : (words[0] >> shift) | (words[1] << (64 - shift));
        return static_cast<unsigned>(bits & 31u);
    }

private:
    static constexpr int kPad = 2;
    std::size_t row(int a, int b) const {
        return (static_cast<std::size_t>(a) * static_cast<std::size_t>(ny_) + static_cast<std::size_t>(b)) * wordsPerRow_;
    }

    int ny_;
    std::size_t wordsPerRow_;
    std::vector<std::uint64_t> words_;
};

// Whether member i is asked for: every member when none is marked.
bool wanted(const std::vector<char>& marks, int i) { return marks.empty() || marks[static_cast<std::size_t>(i)] != 0; }

// Every seed that `smoothed` marks (all when it is empty) takes the mean of
// the values before the pass of the seeds within two grid steps, itself
// included, so that no seed's result depends on which neighbours a scan had
// smoothed already.
void smoothSeedVisibility(SeedVec& seeds, const std::vector<char>& smoothed, int threads) {
    const SeedList& all = seeds.getSeeds();
    const int n = seeds.size();
    std::vector<double> before(all.size());
    for (std::size_t s = 0; s < all.size(); ++s) before[s] = all[s].getPro(4);
    const GridLookup lookup = seedLookup(seeds);
    const OccupiedRows occupied(seeds, lookup);
    // Each seed's mean from `before` alone; stored afterwards in seed order.
    std::vector<double> means(all.size());
    std::vector<char> found(all.size(), 0);
    PerWorker<std::vector<double>> scratch(loopWorkers(n, threads));
    runParallelLoop(n, threads, [&](int s, int worker) {
        if (!wanted(smoothed, s)) return;
        std::vector<double>& near = scratch[worker];
        int a, b, c;
        all[static_cast<std::size_t>(s)].getABC(a, b, c);
        near.clear();
        // The values go into a sorted sum, so the order they are met in is free.
        if (SeedVec::CHECK_RANGE(a, b, c, seeds.geometry.counts[0], seeds.geometry.counts[1], seeds.geometry.counts[2])) {
            for (int i = std::max(a - 2, 0); i <= std::min(a + 2, seeds.geometry.counts[0] - 1); ++i) {
                for (int j = std::max(b - 2, 0); j <= std::min(b + 2, seeds.geometry.counts[1] - 1); ++j) {
                    for (unsigned bits = occupied.window(i, j, c); bits != 0; bits &= bits - 1) {
                        const int k = c - 2 + __builtin_ctz(bits);
                        near.push_back(before[static_cast<std::size_t>(lookup.at(i, j, k))]);
                    }
                }
            }
        } else {
            // A seed off the grid (none the surface builder makes) still
            // sees the grid points within reach.
            for (int i = -2; i <= 2; ++i) {
                for (int j = -2; j <= 2; ++j) {
                    for (int k = -2; k <= 2; ++k) {
                        if (!SeedVec::CHECK_RANGE(a + i, b + j, c + k, seeds.geometry.counts[0], seeds.geometry.counts[1], seeds.geometry.counts[2])) continue;
                        const int t = lookup.at(a + i, b + j, c + k);
                        if (t != -1) near.push_back(before[static_cast<std::size_t>(t)]);
                    }
                }
            }
        }
        // Only a grid table that misses the seed itself finds nothing here.
        if (near.empty()) return;
        // single-precision accumulator: each partial sum is rounded to float
        const float sum = orderFreeSum<float>(near);
        means[static_cast<std::size_t>(s)] = static_cast<double>(sum / static_cast<float>(near.size()));
        found[static_cast<std::size_t>(s)] = 1;
    });
    for (std::size_t s = 0; s < all.size(); ++s) {
        if (found[s]) all[s].setPro(means[s], 4);
    }
}

// Calls visit(q) for the list index q of every surface point on the grid at
// point t's grid index or one of its 26 neighbours.
template <typename Visit>
void forSurfaceNeighbours(const SurfVec& surfaces, const GridLookup& lookup, int t, Visit visit) {
    const Surf& point = *surfaces.getSurf(t);
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            for (int k = -1; k <= 1; ++k) {
                const int qa = point.a + i, qb = point.b + j, qc = point.c + k;
                if (!SeedVec::CHECK_RANGE(qa, qb, qc, surfaces.geometry.counts[0], surfaces.geometry.counts[1], surfaces.geometry.counts[2])) continue;
                const int q = lookup.at(qa, qb, qc);
                if (q >= 0) visit(q);
            }
        }
    }
}

// The mean of the values in [0, 1) at point t and its 26 neighbours, read
// from `values`.
double neighbourhoodMean(const SurfVec& surfaces, const GridLookup& lookup, const std::vector<double>& values,
                         int t, std::vector<double>& near) {
    near.clear();
    forSurfaceNeighbours(surfaces, lookup, t, [&](int q) {
        const double v = values[static_cast<std::size_t>(q)];
        if (v >= 0.0 && v < 1.0) near.push_back(v);
    });
    // The point itself (value 0) is always counted unless the grid table
    // misses it; then the value stays 0 rather than 0/0.
    if (near.empty()) return 0.0;
    return orderFreeSum<double>(near) / static_cast<double>(near.size());
}

// Slot 4 of every surface point, by list index.
std::vector<double> visibilityValues(const SurfVec& surfaces) {
    std::vector<double> values(static_cast<std::size_t>(surfaces.size()));
    for (int t = 0; t < surfaces.size(); ++t) values[static_cast<std::size_t>(t)] = surfaces.getSurf(t)->getPro(4);
    return values;
}

// The neighbourhood mean of every point of a wave, read from `values` alone:
// the values before the wave. A small wave is not worth starting threads for.
std::vector<double> waveMeans(const SurfVec& surfaces, const GridLookup& lookup, const std::vector<double>& values,
                              const std::vector<int>& wave, int threads) {
    constexpr std::size_t kWaveForThreads = 1024;
    const int count = static_cast<int>(wave.size());
    const int waveThreads = wave.size() >= kWaveForThreads ? threads : 1;
    std::vector<double> means(wave.size(), 0.0);
    PerWorker<std::vector<double>> scratch(loopWorkers(count, waveThreads));
    runParallelLoop(count, waveThreads, [&](int w, int worker) {
        means[static_cast<std::size_t>(w)] =
            neighbourhoodMean(surfaces, lookup, values, wave[static_cast<std::size_t>(w)], scratch[worker]);
    });
    return means;
}

// Points without a value (slot 4 exactly 0) take it in waves outward from the
// seeds: each wave averages values as they stood after the waves before it,
// the points of its own wave and of later ones counting as 0. A point's value
// then depends on its distance from the seeds along the surface, not on where
// a scan of the list reached it, and the waves reach every point that a
// chain of valued neighbours leads to.
void spreadToSurface(SurfVec& surfaces, int threads) {
    const int n = surfaces.size();
    std::vector<double> values = visibilityValues(surfaces);
    std::vector<char> open(static_cast<std::size_t>(n));
    std::vector<int> wave;
    for (int t = 0; t < n; ++t) {
        open[static_cast<std::size_t>(t)] = values[static_cast<std::size_t>(t)] == 0.0;
        if (open[static_cast<std::size_t>(t)]) wave.push_back(t);
    }
    // Points still without a value: once none is left, no next wave can
    // form, and its search is skipped.
    std::size_t stillOpen = wave.size();
    const GridLookup lookup = surfaceLookup(surfaces);
    std::vector<std::pair<int, double>> reached;
    while (!wave.empty()) {
        const std::vector<double> means = waveMeans(surfaces, lookup, values, wave, threads);
        reached.clear();
        for (std::size_t w = 0; w < wave.size(); ++w) {
            if (means[w] != 0.0) reached.emplace_back(wave[w], means[w]);
        }
        // The next wave: the open neighbours of the points reached now, once each.
        wave.clear();
        for (const auto& [t, mean] : reached) {
            values[static_cast<std::size_t>(t)] = mean;
            open[static_cast<std::size_t>(t)] = 0;
            surfaces.getSurf(t)->setPro(mean, 4);
        }
        stillOpen -= reached.size();
        if (stillOpen == 0) break;
        for (const auto& entry : reached) {
            forSurfaceNeighbours(surfaces, lookup, entry.first, [&](int q) {
                if (!open[static_cast<std::size_t>(q)]) return;
                open[static_cast<std::size_t>(q)] = 0;
                wave.push_back(q);
            });
        }
        // Points of the next wave that stay without a value may be reached later.
        for (int t : wave) open[static_cast<std::size_t>(t)] = 1;
    }
}

// Slot 4 of every seed that `scanned` marks (all when it is empty): the open
// fraction of the shell about it. The other seeds get 0.
void scanSeeds(const VolumeDX& mask, const VisibilityShell& shell, SeedVec& seeds, const std::vector<char>& scanned,
               int threads) {
    // One value per seed from read-only inputs (the mask and the seeds' own
    // surface links, no grid table), stored afterwards.
    std::vector<double> raw(static_cast<std::size_t>(seeds.size()), 0.0);
    const ShellScan scan(mask, shell.offsets());
    runParallelLoop(seeds.size(), threads, [&](int i, int) {
        if (!wanted(scanned, i)) return;
        int a, b, c;
        seeds.getABC(a, b, c, i);
        raw[static_cast<std::size_t>(i)] = scan.visibility(a, b, c);
    });
    for (int i = 0; i < seeds.size(); ++i) seeds.getSeeds()[static_cast<std::size_t>(i)].setPro(raw[static_cast<std::size_t>(i)], 4);
}

// The first wave of spreadToSurface for the listed points alone: each of them
// without a value takes the mean around it, read from the values before the
// wave, as the whole wave gives it. True when every one of them gets a value
// in it; otherwise nothing is stored, as a later wave would decide the rest.
bool spreadFirstWave(SurfVec& surfaces, const std::vector<int>& points, int threads) {
    const std::vector<double> values = visibilityValues(surfaces);
    std::vector<char> listed(values.size(), 0);
    std::vector<int> open;
    for (int t : points) {
        if (values[static_cast<std::size_t>(t)] != 0.0 || listed[static_cast<std::size_t>(t)]) continue;
        listed[static_cast<std::size_t>(t)] = 1;
        open.push_back(t);
    }
    const std::vector<double> means = waveMeans(surfaces, surfaceLookup(surfaces), values, open, threads);
    if (std::find(means.begin(), means.end(), 0.0) != means.end()) return false;
    for (std::size_t w = 0; w < open.size(); ++w) surfaces.getSurf(open[w])->setPro(means[w], 4);
    return true;
}

// Flags over a box of grid points, a byte each: the region around a pocket
// is a small part of the grid.
class GridZone {
public:
    explicit GridZone(const GridBox& box) : box_(box), flags_(box.size(), 0) {}

    // Sets `flag` at the points of the box within r steps of `centre` on
    // every axis.
    void add(const GridTriple& centre, int r, char flag) {
        GridTriple from, to;
        for (int axis = 0; axis < 3; ++axis) {
            from[axis] = std::max(centre[axis] - r, box_.lo()[axis]);
            to[axis] = std::min(centre[axis] + r, box_.hi()[axis]);
        }
        for (long long i = from[0]; i <= to[0]; ++i) {
            for (long long j = from[1]; j <= to[1]; ++j) {
                for (long long k = from[2]; k <= to[2]; ++k) flags_[static_cast<std::size_t>(box_.cell({i, j, k}))] |= flag;
            }
        }
    }

    // The flags at grid point p; none outside the box.
    char at(const GridTriple& p) const {
        const long long cell = box_.cell(p);
        return cell < 0 ? 0 : flags_[static_cast<std::size_t>(cell)];
    }

private:
    GridBox box_;
    LargeVector<char> flags_;
};

// The seeds whose values the needs read: smoothed, the seeds on the needed
// points and their neighbours (whose values the first wave of spreading
// averages) and the seeds within the histogram radius of each centre;
// scanned, the seeds within two steps of those (the smoothing's reach).
struct SeedsRead {
    std::vector<char> smoothed, scanned;
};

SeedsRead seedsRead(const SeedVec& seeds, const SurfVec& surfaces, const VisibilityNeeds& needs) {
    constexpr char kSmoothed = 1, kScanned = 2;
    constexpr int kSpreadReach = 1, kSmoothingReach = 2;
    const int radius = VisibilitySnapshot::radiusSteps(seeds.geometry, needs.histogramRadiusA);
    std::vector<std::pair<GridTriple, int>> boxes;
    boxes.reserve(needs.points.size() + needs.centres.size());
    for (int t : needs.points) boxes.push_back({tripleOf(*surfaces.getSurf(t)), kSpreadReach});
    for (const std::array<int, 3>& centre : needs.centres) boxes.push_back({{centre[0], centre[1], centre[2]}, radius});

    GridTriple lo{0, 0, 0}, hi{-1, -1, -1};
    for (std::size_t b = 0; b < boxes.size(); ++b) {
        for (int axis = 0; axis < 3; ++axis) {
            const long long from = boxes[b].first[axis] - boxes[b].second - kSmoothingReach;
            const long long to = boxes[b].first[axis] + boxes[b].second + kSmoothingReach;
            lo[axis] = b == 0 ? from : std::min(lo[axis], from);
            hi[axis] = b == 0 ? to : std::max(hi[axis], to);
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        lo[axis] = std::max(lo[axis], 0LL);
        hi[axis] = std::min(hi[axis], static_cast<long long>(seeds.geometry.counts[axis]) - 1);
    }
    GridZone zone(GridBox(lo, hi));
    for (const auto& [centre, reach] : boxes) zone.add(centre, reach, kSmoothed);

    const int n = seeds.size();
    const auto positionOf = [&](int i) {
        int a = -1, b = -1, c = -1;
        seeds.getABC(a, b, c, i);
        return GridTriple{a, b, c};
    };
    SeedsRead read{std::vector<char>(static_cast<std::size_t>(n), 0), std::vector<char>(static_cast<std::size_t>(n), 0)};
    for (int i = 0; i < n; ++i) {
        const GridTriple p = positionOf(i);
        if (!(zone.at(p) & kSmoothed)) continue;
        read.smoothed[static_cast<std::size_t>(i)] = 1;
        zone.add(p, kSmoothingReach, kScanned);
    }
    for (int i = 0; i < n; ++i) read.scanned[static_cast<std::size_t>(i)] = (zone.at(positionOf(i)) & kScanned) ? 1 : 0;
    return read;
}

}  // namespace

VisibilityShell::VisibilityShell(const VolumeDX& mask, const SeedVec& seeds, float radiusA) {
    if (!sameGrid(mask, seeds)) {
        std::cout << "Parameter mismatch in SurfVis\n";
        return;
    }
    if (seeds.size() > 0 && !mask.getGrid()) throw FatalError("the solvent mask holds no values\n", -1);
    offsets_ = shellOffsets(shellCounts(mask, radiusA));
    usable_ = true;
}

void Visibility::SeedVis_lig(VolumeDX mask, float radiusA, SeedVec& seeds, int threads) {
    const VisibilityShell shell(mask, seeds, radiusA);
    if (!shell.usable()) return;
    scanSeeds(mask, shell, seeds, {}, threads);
    smoothSeedVisibility(seeds, {}, threads);
}

void Visibility::SmoothSeeds(SeedVec& seeds, int threads) { smoothSeedVisibility(seeds, {}, threads); }

void Visibility::SurfVis_lig(VolumeDX mask, float radiusA, SeedVec& seeds, SurfVec& surfaces, int threads) {
    SeedVis_lig(mask, radiusA, seeds, threads);
    spreadToSurface(surfaces, threads);
}

void Visibility::SurfVis(const VisibilityShell& shell, const VolumeDX& mask, SeedVec& seeds, SurfVec& surfaces,
                         int threads) {
    if (shell.usable()) {
        scanSeeds(mask, shell, seeds, {}, threads);
        smoothSeedVisibility(seeds, {}, threads);
    }
    spreadToSurface(surfaces, threads);
}

void Visibility::SurfVisFor(const VisibilityShell& shell, const VolumeDX& mask, SeedVec& seeds, SurfVec& surfaces,
                            const VisibilityNeeds& needs, int threads) {
    bool onGrid = shell.usable();
    for (int t : needs.points) {
        const Surf* point = surfaces.getSurf(t);
        onGrid = onGrid && point && SeedVec::CHECK_RANGE(point->a, point->b, point->c, seeds.geometry.counts[0], seeds.geometry.counts[1], seeds.geometry.counts[2]);
    }
    if (!onGrid) {
        SurfVis(shell, mask, seeds, surfaces, threads);
        return;
    }
    const SeedsRead read = seedsRead(seeds, surfaces, needs);
    scanSeeds(mask, shell, seeds, read.scanned, threads);
    smoothSeedVisibility(seeds, read.smoothed, threads);
    if (spreadFirstWave(surfaces, needs.points, threads)) return;
    // The whole run scans and smooths every seed again, which sets every
    // value the part-run set; the points without a seed were left as they were.
    SurfVis(shell, mask, seeds, surfaces, threads);
}

VisibilitySnapshot::VisibilitySnapshot(const SeedVec& seeds, float binWidth, float radiusA)
    : nBins_(roundedSteps(1.0 / static_cast<double>(binWidth))) {
    if (nBins_ < 1) {
        throw FatalError("visibility histogram bin width " + std::to_string(binWidth) + " gives no bins\n", -1);
    }
    r_ = radiusSteps(seeds.geometry, radiusA);
    side_ = std::max(r_, 1);
    for (int axis = 0; axis < 3; ++axis) cells_[axis] = std::max(1, (seeds.geometry.counts[axis] + side_ - 1) / side_);

    // Only seeds that the grid table names at their own point are filed:
    // exactly the seeds a scan of the cube around a seed would find.
    const int n = seeds.size();
    std::vector<int> cellOf(static_cast<std::size_t>(n), -1);
    first_.assign(static_cast<std::size_t>(cells_[0]) * cells_[1] * cells_[2] + 1, 0);
    for (int t = 0; t < n; ++t) {
        int p[3];
        seeds.getABC(p[0], p[1], p[2], t);
        if (!SeedVec::CHECK_RANGE(p[0], p[1], p[2], seeds.geometry.counts[0], seeds.geometry.counts[1], seeds.geometry.counts[2])) continue;
        if (seeds.getSeedIndex(p[0], p[1], p[2]) != t) continue;
        cellOf[static_cast<std::size_t>(t)] = cellIndex(p[0] / side_, p[1] / side_, p[2] / side_);
        ++first_[static_cast<std::size_t>(cellOf[static_cast<std::size_t>(t)]) + 1];
    }
    for (std::size_t cell = 1; cell < first_.size(); ++cell) first_[cell] += first_[cell - 1];
    members_.resize(static_cast<std::size_t>(first_.back()));
    std::vector<int> fill(first_.begin(), first_.end() - 1);
    for (int t = 0; t < n; ++t) {
        const int cell = cellOf[static_cast<std::size_t>(t)];
        if (cell < 0) continue;
        Member& m = members_[static_cast<std::size_t>(fill[static_cast<std::size_t>(cell)]++)];
        seeds.getABC(m.a, m.b, m.c, t);
        m.visibility = seeds.getSeeds()[static_cast<std::size_t>(t)].getPro(4);
    }
}

int VisibilitySnapshot::radiusSteps(const GridGeometry& frame, float radiusA) {
    // The spacings are summed in float, the mean and the quotient taken in double.
    const float spacingSum = frame.spacing[0] + frame.spacing[1] + frame.spacing[2];
    return roundedSteps(static_cast<double>(radiusA) / (static_cast<double>(spacingSum) / 3.0));
}

std::vector<float> VisibilitySnapshot::histogramAt(int a, int b, int c) const {
    std::vector<float> hist(static_cast<std::size_t>(nBins_) + 1, 0.0f);
    hist[0] = static_cast<float>(nBins_);
    const int centre[3] = {a, b, c};
    int from[3], to[3];
    for (int axis = 0; axis < 3; ++axis) {
        from[axis] = cellOfCoordinate(static_cast<long long>(centre[axis]) - r_, axis);
        to[axis] = cellOfCoordinate(static_cast<long long>(centre[axis]) + r_, axis);
    }
    // The counts do not depend on the order in which the seeds are found.
    const float radius = static_cast<float>(r_);
    for (int i = from[0]; i <= to[0]; ++i) {
        for (int j = from[1]; j <= to[1]; ++j) {
            for (int k = from[2]; k <= to[2]; ++k) {
                const int cell = cellIndex(i, j, k);
                for (int m = first_[static_cast<std::size_t>(cell)]; m < first_[static_cast<std::size_t>(cell) + 1]; ++m) {
                    const Member& q = members_[static_cast<std::size_t>(m)];
                    if (!SeedVec::IN_RANGE(q.a, q.b, q.c, a, b, c, radius)) continue;
                    const double bin = std::floor(nBins_ * q.visibility) + 1.0;
                    // Not a number fails both tests.
                    if (bin >= 1.0 && bin <= nBins_) hist[static_cast<std::size_t>(bin)] += 1.0f;
                }
            }
        }
    }
    return hist;
}

int VisibilitySnapshot::cellOfCoordinate(long long coordinate, int axis) const {
    const long long cell = std::max(coordinate, 0LL) / side_;
    return static_cast<int>(std::min<long long>(cell, cells_[axis] - 1));
}

void GenVisHist(SeedVec& seeds, const VisibilitySnapshot& snapshot, int threads) {
    std::vector<std::vector<float>> hists(static_cast<std::size_t>(seeds.size()));
    runParallelLoop(seeds.size(), threads, [&](int s, int) {
        int a, b, c;
        seeds.getABC(a, b, c, s);
        hists[static_cast<std::size_t>(s)] = snapshot.histogramAt(a, b, c);
    });
    for (int s = 0; s < seeds.size(); ++s) seeds.getSeed(s)->setVisHist(std::move(hists[static_cast<std::size_t>(s)]));
}

void GenVisHist(SeedVec& seeds, float binWidth, float radiusA, int threads) {
    GenVisHist(seeds, VisibilitySnapshot(seeds, binWidth, radiusA), threads);
}

}  // namespace seedtools
