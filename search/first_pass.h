#pragma once

#include "packed_collection.h"
#include "pocket_signature.h"

#include <array>
#include <cstddef>
#include <vector>

namespace seedtools {

// The `count` pockets of the packed collection whose signatures are most like
// the query's, in collection order. Each stretch of `stretch` pockets keeps
// its own best on its thread, so memory holds `count` per stretch and not a
// number per pocket; ties go to the earlier pocket, so the choice is the same
// for every thread count and stretch.
std::vector<std::size_t> firstPassCandidates(const PackedCollection& pack, const PocketSignature& query,
                                             const std::array<double, kSignatureLength>& inverseSpreads,
                                             std::size_t count, int threads, std::size_t stretch = 1 << 16);

// The spread of each signature value over the collection's pockets.
std::array<double, kSignatureLength> collectionSpreads(const PackedCollection& pack);

}  // namespace seedtools
