#pragma once

#include "atom_struct.h"
#include "pocket_comparison.h"
#include "seed_distance.h"
#include "seed_neighbourhood.h"
#include "seed_record.h"
#include "superposition.h"

#include <vector>

namespace seedtools {

// One accepted pair of a comparison and the parts of its score, named as in
// seedmatch's report.
struct ViewPair {
    int seedA = 0;  // index in pocket A's seed file
    int seedB = 0;
    double score = 0.0;  // the pair score when the matching accepted the pair
    SeedDistTerms terms;
    double descriptorDistance = 0.0;  // G: the weighted descriptor distance
    double histogramDistance = 0.0;   // F: the neighbour-histogram distance
    double weightedSum = 0.0;         // K = w2 * F + w1 * G
    // score - K: w3 times the surface-distance disagreement with the pairs
    // made before this one, as the matching saw it at acceptance.
    double surfaceTerm = 0.0;
    double distanceA = 0.0;            // between the two seeds as given
    double superposedDistanceA = 0.0;  // after B is moved onto A
};

// What a view of one comparison shows: the matching with pocket A as
// seedmatch's first file, the superposition that moves B onto A, and the
// residues lining each seed.
struct ComparisonView {
    std::vector<ViewPair> pairs;  // in the matching's order
    Superposition superposition;  // moves B's positions onto A's
    std::vector<std::vector<ResidueId>> residuesA;  // per seed of A, from protein A
    std::vector<std::vector<ResidueId>> residuesB;  // per seed of B, from protein B (B's own frame)
};

// Residues with an atom this close to a seed line it.
constexpr double kLiningRadiusA = 4.0;

ComparisonView viewComparison(const std::vector<SEED>& seedsA, const std::vector<SEED>& seedsB,
                              const std::vector<ATOMStruct>& proteinA, const std::vector<ATOMStruct>& proteinB,
                              const MatchSettings& match);

}  // namespace seedtools
