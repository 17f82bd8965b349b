#pragma once

#include "pocket_score.h"
#include "seed_distance.h"
#include "seed_record.h"
#include "superposition.h"

#include <vector>

namespace seedtools {

// The four numbers of seedmatch: weights of the descriptor distance, the
// neighbour-histogram distance and the surface-distance disagreement, and the
// acceptance threshold of a pair's score; and how the histograms are
// compared (seedmatch's bin by bin unless asked otherwise).
struct MatchSettings {
    double w1 = 1.0;
    double w2 = 1.0;
    double w3 = 1.0;
    double T = 1.0;
    NeighbourHistogram histogram = NeighbourHistogram::Binned;
};

// One accepted pair: seed `first` of the first pocket with seed `second` of
// the second, and the pair's score when the matching accepted it.
struct SeedPair {
    int first = 0;
    int second = 0;
    double score = 0.0;
};

// seedmatch's matching of two pockets with its fixed descriptor weights, the
// pairs in the matching's own order.
std::vector<SeedPair> matchSeeds(const std::vector<SEED>& first, const std::vector<SEED>& second,
                                 const MatchSettings& settings);

// The least-squares superposition of the second pocket's matched seeds onto
// the first's, each pair weighted by its pair term (a better pair counts more).
Superposition superposeMatchedSeeds(const std::vector<SEED>& first, const std::vector<SEED>& second,
                                    const std::vector<SeedPair>& pairs, double T);

// Everything a search reports of one comparison.
struct PocketComparison {
    double score = 0.0;
    int pairs = 0;
    int seedsFirst = 0;
    int seedsSecond = 0;
    // seedmatch's summary: sum and mean of w2 * histogram distance + w1 *
    // descriptor distance over the pairs (999 both with no pair, as its
    // report), and how far the pairs' surface distances (the report's avgRP) and
    // straight distances (navgRP) disagree between the two pockets.
    double SUM = 999.0;
    double AVG = 999.0;
    double surfaceDistanceGap = 4.0;
    double straightDistanceGap = 4.0;
    // The accepted pairs' scores, in the order of superposition.pairDistancesA:
    // what other score variants are formed from (pocketScore).
    std::vector<double> pairScores;
    // The accepted pairs in the same order, `first` always a seed of the
    // first pocket as given: what a viewer joins and colours.
    std::vector<SeedPair> seedPairs;
    Superposition superposition;
};

// Compares two pockets. The result does not depend on which pocket comes
// first: the matching is run with the pockets in an order fixed by their
// content, and the numbers are reported for the order given.
PocketComparison comparePockets(const std::vector<SEED>& first, const std::vector<SEED>& second,
                                const MatchSettings& settings, const ScoreParameters& score);

}  // namespace seedtools
