#pragma once

#include "seed_distance.h"
#include "seed_record.h"

#include <functional>
#include <vector>

namespace seedtools {

// Pairs the seeds of two pockets one to one by an auction: the seeds of the
// smaller pocket (S1 when both are equal) bid for seeds of the larger one.
// The score of seed a with seed j is (w1 * seedDist + w2 * pcal) + w3 * rpd,
// seedDist taking the weights a..e with the S1 seed first; a pair is accepted
// only when its score is below `T`. Appends one row {S1 index, S2 index,
// score at acceptance} per paired seed, in increasing order of the larger
// pocket's index. Every seed's distance list must cover its own pocket.
void nModifiedWeightedBipartiteMatching(const std::vector<SEED>& S1, const std::vector<SEED>& S2,
                                        std::vector<std::vector<double>>& rows, double T, double w1,
                                        double w2, double w3, double a, double b, double c, double d,
                                        double e);

// Told now and then during the auction how many bids have been made and how
// many there can be at most, for a progress line.
using AuctionProgress = std::function<void(long bids, long mostBids)>;

// The same matching, reporting its progress, with the neighbour histograms
// compared in the given form.
void nModifiedWeightedBipartiteMatching(const std::vector<SEED>& S1, const std::vector<SEED>& S2,
                                        std::vector<std::vector<double>>& rows, double T, double w1,
                                        double w2, double w3, double a, double b, double c, double d,
                                        double e, const AuctionProgress& progress,
                                        NeighbourHistogram histogram = NeighbourHistogram::Binned);

// Mean of |E1 - E2| over every two rows, E1 and E2 the Euclidean distances of
// the two S1 seeds and of the two S2 seeds. Rows scored -1 take no part; 4.0
// when no two rows take part.
double meanStraightDistanceGap(const std::vector<SEED>& S1, const std::vector<SEED>& S2,
                               const std::vector<std::vector<double>>& rows);

// The same with the surface distances (dbtwSeed) in place of Euclidean ones.
double meanSurfaceDistanceGap(const std::vector<SEED>& S1, const std::vector<SEED>& S2,
                              const std::vector<std::vector<double>>& rows);

// The two seed indices of a row, checked against the pockets' sizes.
struct MatchedPair {
    int r = 0;  // index in S1
    int t = 0;  // index in S2
};
MatchedPair matchedPair(const std::vector<double>& row, const std::vector<SEED>& S1,
                        const std::vector<SEED>& S2);

}  // namespace seedtools
