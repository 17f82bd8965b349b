/*
 * Computes each seed's neighbour distances on a local vector and only then moves the seeds to the
 * end of the caller's, so seeds already there are not processed again.
 */
#include "seed_reader.h"

#include "seed_distance.h"
#include "seed_file_reader.h"

#include <iterator>

namespace seedtools {

void readSeed(const char* fileName, std::vector<SEED>& seeds) {
    std::string description;
    readSeed(fileName, seeds, description);
}

void readSeed(const char* fileName, std::vector<SEED>& seeds, std::string& description) {
    std::vector<SEED> read = readSeedFile(fileName, description);
    for (SEED& seed : read) NeibDis(seed);
    seeds.insert(seeds.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
}

}  // namespace seedtools
