#pragma once

#include "seed_record.h"

#include <array>
#include <string>
#include <vector>

// One pocket of a search: its seeds and the name it is reported by (the path
// as given, or as the collection lists it).
struct Pocket {
    std::string name;
    std::vector<SEED> seeds;
};

// The lengths of the six invariant blocks, taken from the first seed (a seed
// file has one length per block); all 0 for a pocket without seeds.
using BlockLengths = std::array<std::size_t, 6>;
BlockLengths blockLengths(const std::vector<SEED>& seeds);
std::string describeBlockLengths(const BlockLengths& lengths);
