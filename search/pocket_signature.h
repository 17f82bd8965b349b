#pragma once

#include "seed_record.h"

#include <array>
#include <cstddef>
#include <vector>

namespace seedtools {

// A pocket summarised in a few numbers, from which a first pass ranks a
// large collection before the seeds of the best pockets are matched. Values:
//   0       seed count;
//   1 .. 24 for each compared invariant block (shape, potential, visibility,
//           hydrophobicity), the mean over the seeds of each sixth of it;
//   25 .. 27 mean donor, acceptor and aromatic counts;
//   28, 29  mean and largest surface distance between two seeds (grid steps);
//   30      radius of gyration of the seed positions (Angstrom);
//   31      share of seed pairs at most 8 steps apart.
constexpr std::size_t kSignatureLength = 32;
using PocketSignature = std::array<float, kSignatureLength>;

PocketSignature pocketSignature(const std::vector<SEED>& seeds);

// How far apart signatures typically lie, value by value, so that the values
// of different units weigh alike: the spread of each over a collection.
class SignatureScales {
public:
    void add(const PocketSignature& signature);
    // The scales; a value that never varies gets weight 0.
    std::array<double, kSignatureLength> inverseSpreads() const;

private:
    std::size_t count_ = 0;
    std::array<double, kSignatureLength> mean_{};
    std::array<double, kSignatureLength> squares_{};
};

// The first pass's similarity of two pockets, higher for more alike: the
// ratio of the smaller to the larger seed count, which bounds the pocket
// score, lowered by the mean scaled difference of the other values.
double signatureSimilarity(const PocketSignature& a, const PocketSignature& b,
                           const std::array<double, kSignatureLength>& inverseSpreads);

}  // namespace seedtools
