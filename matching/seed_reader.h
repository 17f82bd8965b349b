#pragma once

#include "seed_record.h"

#include <string>
#include <vector>

namespace seedtools {

// Appends the seeds of the named file (either form of the seed file), in file
// order, to `seeds` and gives each its neighbour-distance histogram. Throws
// FatalError (status 1) naming the file and what is wrong (see readSeedFile);
// `seeds` is then left as it was.
void readSeed(const char* fileName, std::vector<SEED>& seeds);

// The same, with the options the file records its seeds were described with
// (readSeedFile) into `description`.
void readSeed(const char* fileName, std::vector<SEED>& seeds, std::string& description);

}  // namespace seedtools
