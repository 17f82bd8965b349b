#pragma once

#include "seed_record.h"

#include <array>
#include <string>
#include <vector>

namespace seedtools {

// The file a pocket was read from, as the file system knows it: two paths,
// links or copies of a folder name the same file when these agree.
struct FileIdentity {
    bool known = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
};
// Unknown where the file cannot be looked at.
FileIdentity fileIdentity(const std::string& path);

// One pocket of a search: its seeds, the name it is reported by and the file
// it was read from.
struct Pocket {
    std::string name;
    std::vector<SEED> seeds;
    FileIdentity file;
    std::string path;  // the seed file read; empty for a packed collection
    // The options the seed file records the seeds were described with; empty
    // when it records none (a packed collection and the numeric form keep none).
    std::string description;
};

// A query's hit on itself: the same file where both files are known; where
// one is not (a packed collection holds no files), the same name and the same
// seeds, number for number (a copy kept under another name is another pocket).
bool isSamePocket(const Pocket& a, const Pocket& b);

// The lengths of the six invariant blocks, taken from the first seed (a seed
// file has one length per block); all 0 for a pocket without seeds.
using BlockLengths = std::array<std::size_t, 6>;
BlockLengths blockLengths(const std::vector<SEED>& seeds);
std::string describeBlockLengths(const BlockLengths& lengths);

}  // namespace seedtools
