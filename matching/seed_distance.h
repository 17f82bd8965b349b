#pragma once

#include "seed_record.h"

#include <array>
#include <cstddef>
#include <vector>

namespace seedtools {

// Euclidean distance over the common length of u and v; entries beyond the
// shorter vector are ignored, two empty vectors give 0.
double l2(const std::vector<double>& u, const std::vector<double>& v);

// |p - q| / 250, the difference formed in single precision.
double pts_diff(int p, int q);

// The invariant blocks the descriptor distance reads; the hydrogen-bond and
// aromatic grids (blocks 3 and 5) enter through their counts instead.
constexpr std::array<std::size_t, 4> kDistanceBlocks = {0, 1, 2, 4};

// The parts of the descriptor distance of two seeds, before weighting.
struct SeedDistTerms {
    double L0 = 0.0;  // shape block
    double L1 = 0.0;  // electrostatic-potential block
    double L2 = 0.0;  // visibility block
    double H = 0.0;   // hydrogen-bond counts, donor plus acceptor term
    double L4 = 0.0;  // hydrophobicity block
    double R = 0.0;   // aromatic count
};
SeedDistTerms seedDistTerms(const SEED& s, const SEED& t);
// ((((a*L1 + L0) + b*L2) + c*H) + d*L4) + e*R, summed in that order.
double weightedSeedDist(const SeedDistTerms& terms, double a, double b, double c, double d, double e);

// Weighted descriptor distance; the shape term has weight 1. The hydrogen
// bonds and aromaticity enter through their counts (H, R), not through the
// invariant blocks of their grids.
double seedDist(const SEED& s, const SEED& t, double a, double b, double c, double d, double e);

// Fills s.neibDis with 40 bins: bin k (k >= 1) collects the distances in
// [k, k + 1), bin 0 those below 1; 40 steps and more are not counted. Each
// distance adds 1 / s.nDbtw.
void NeibDis(SEED& s);

// Distance of the two neighbour-distance histograms. Callers pass the first
// pocket's seed count as the last argument; it does not enter the result.
double pcal(const SEED& s, const SEED& t, int);

// How two seeds' neighbour-distance histograms are compared: bin by bin
// (pcal), or as running sums over the bins. A seed moved by a fraction of a
// step shifts some of its distances into the next bin; bin by bin that counts
// as much as a distance moved across the whole pocket, while the running sums
// differ only in the bins between.
enum class NeighbourHistogram { Binned, Cumulative };

// The running sums of a seed's histogram: entry k holds bins 0..k.
std::vector<double> cumulativeHistogram(const SEED& s);

// The histogram distance of two seeds under `form`; for Cumulative, the L2
// distance of their running sums.
double histogramDistance(const SEED& s, const SEED& t, NeighbourHistogram form);

// Mean disagreement, divided by `divisor`, between the surface distances of
// A[a] and B[j] to the seeds already paired: over every k != j of B with
// owner[k] != -1, |B[j].dbtwSeed[k] - A[a].dbtwSeed[owner[k]]|. 0 when
// nothing else is paired. Every distance list must hold one entry per seed of
// its own pocket.
double rpd(const std::vector<SEED>& A, const std::vector<SEED>& B, int a, int j,
           const std::vector<int>& owner, int divisor);

// Euclidean distance in Angstrom between the two seeds' positions.
double seedSeparation(const SEED& p, const SEED& q);

// 1 when the shape block does not sum to a positive value (empty, all zero,
// negative or not a number): such a seed takes no part in the matching.
int isZero(const SEED& s);

}  // namespace seedtools
