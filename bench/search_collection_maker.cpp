// Writes a synthetic collection of pockets for the seedsearch benchmark:
//   search_collection_maker OUT_DIR COUNT MIN MAX SOURCE.seed...
// Pocket k is a subset of MIN to MAX seeds (in file order) of one of the
// labelled SOURCE pockets, with each kept seed's surface distances cut to the
// kept seeds, written in the numeric form as OUT_DIR/NN/pocket_KKKKK.seed
// (a thousand to a folder). The choices come from a fixed random sequence,
// so the same arguments give the same collection.
#include "fatal_error.h"
#include "labelled_seed_file.h"
#include "numeric_seed_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<LabelledSeed> subset(const std::vector<LabelledSeed>& source, std::size_t count, std::mt19937& random) {
    std::vector<std::size_t> kept(source.size());
    for (std::size_t i = 0; i < kept.size(); ++i) kept[i] = i;
    std::shuffle(kept.begin(), kept.end(), random);
    kept.resize(count);
    std::sort(kept.begin(), kept.end());
    std::vector<LabelledSeed> seeds;
    for (std::size_t i : kept) {
        LabelledSeed seed = source[i];
        seed.distances.clear();
        for (std::size_t j : kept) seed.distances.push_back(source[i].distances[j]);
        seeds.push_back(std::move(seed));
    }
    return seeds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: search_collection_maker OUT_DIR COUNT MIN MAX SOURCE.seed...\n");
        return 1;
    }
    const std::filesystem::path out = argv[1];
    const int count = std::atoi(argv[2]);
    const std::size_t smallest = static_cast<std::size_t>(std::atoi(argv[3]));
    const std::size_t largest = static_cast<std::size_t>(std::atoi(argv[4]));
    try {
        std::vector<std::vector<LabelledSeed>> sources;
        for (int i = 5; i < argc; ++i) {
            sources.push_back(readLabelledSeedFile<std::string>(argv[i]).seeds);
            if (sources.back().size() < largest) {
                std::fprintf(stderr, "%s has %zu seeds, fewer than %zu\n", argv[i], sources.back().size(), largest);
                return 1;
            }
        }
        std::mt19937 random(20261215);
        std::uniform_int_distribution<std::size_t> size(smallest, largest);
        std::uniform_int_distribution<std::size_t> pick(0, sources.size() - 1);
        for (int k = 0; k < count; ++k) {
            char folder[16], name[32];
            std::snprintf(folder, sizeof folder, "%02d", k / 1000);
            std::snprintf(name, sizeof name, "pocket_%05d.seed", k);
            std::filesystem::create_directories(out / folder);
            const std::size_t n = size(random);
            const std::vector<LabelledSeed> seeds = subset(sources[pick(random)], n, random);
            std::ofstream file(out / folder / name);
            writeNumericSeeds(seeds, file);
            if (!file) {
                std::fprintf(stderr, "cannot write %s\n", (out / folder / name).c_str());
                return 1;
            }
        }
    } catch (const FatalError& error) {
        std::fputs(error.message.c_str(), stderr);
        return 1;
    }
    return 0;
}
