#include "seed_reader.h"

#include "seed_distance.h"
#include "seed_file_reader.h"

#include <iterator>

namespace seedtools {

void readSeed(const char* fileName, std::vector<SEED>& seeds) {
    std::vector<SEED> read = readSeedFile(fileName);
    for (SEED& seed : read) NeibDis(seed);
    seeds.insert(seeds.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
}

}  // namespace seedtools
