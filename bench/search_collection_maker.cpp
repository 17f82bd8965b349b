// Writes a synthetic collection of pockets for the seedsearch benchmarks:
//   search_collection_maker OUT_DIR COUNT MIN MAX SOURCE.seed...
//   search_collection_maker --pack OUT.pack [--compact] COUNT MIN MAX SOURCE.seed...
// Pocket k is a subset of MIN to MAX seeds (in file order; all of a source
// with fewer) of one of the SOURCE pockets, with each kept seed's surface
// distances cut to the kept seeds. The first form writes the labelled sources'
// subsets as they are, in the numeric form as OUT_DIR/NN/pocket_KKKKK.seed (a
// thousand to a folder). The second writes a packed collection and perturbs
// every pocket as a related site of another structure would differ: each
// compared invariant scaled by 1 + e (e uniform about 0, its spread drawn
// per pocket up to 10 %) and, unless --compact, kept to the six digits a seed file prints, the counts moved by up to
// 2, the positions by up to 0.5 A and the surface distances by up to a step
// (kept symmetric). The choices come from a fixed random sequence, so the
// same arguments give the same collection.
#include "fatal_error.h"
#include "labelled_seed_file.h"
#include "numeric_seed_file.h"
#include "packed_collection.h"
#include "seed_distance.h"
#include "seed_file_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace seedtools;

namespace {

std::vector<std::size_t> keptSeeds(std::size_t available, std::size_t count, std::mt19937& random) {
    std::vector<std::size_t> kept(available);
    for (std::size_t i = 0; i < kept.size(); ++i) kept[i] = i;
    std::shuffle(kept.begin(), kept.end(), random);
    kept.resize(std::min(count, available));
    std::sort(kept.begin(), kept.end());
    return kept;
}

std::vector<LabelledSeed> subset(const std::vector<LabelledSeed>& source, std::size_t count, std::mt19937& random) {
    const std::vector<std::size_t> kept = keptSeeds(source.size(), count, random);
    std::vector<LabelledSeed> seeds;
    for (std::size_t i : kept) {
        LabelledSeed seed = source[i];
        seed.distances.clear();
        for (std::size_t j : kept) seed.distances.push_back(source[i].distances[j]);
        seeds.push_back(std::move(seed));
    }
    return seeds;
}

// `value` to six significant digits, printed and read back as a seed file's
// reader does, so that it is the very double a seed file would give.
double sixDigits(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return std::strtod(text, nullptr);
}

// Uniform noise of mean 0 and spread 1 from a splitmix64 sequence: a
// million pockets take some 10^10 draws, which std::normal_distribution would
// spend most of the collection's making time on.
class UnitNoise {
public:
    explicit UnitNoise(std::uint64_t seed) : state_(seed) {}
    double next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        // (0, 1) scaled to the interval of spread 1 about 0: +-sqrt(3).
        return (static_cast<double>(z >> 11) * 0x1.0p-53 - 0.5) * 3.4641016151377544;
    }

private:
    std::uint64_t state_;
};

std::vector<SEED> perturbed(const std::vector<SEED>& source, std::size_t count, bool printed, std::mt19937& random) {
    const std::vector<std::size_t> kept = keptSeeds(source.size(), count, random);
    std::uniform_real_distribution<double> spreadOf(0.0, 0.1);
    UnitNoise noise(random());
    std::uniform_int_distribution<int> countStep(-2, 2);
    std::uniform_int_distribution<int> distanceStep(-1, 1);
    std::uniform_real_distribution<double> shift(-0.5, 0.5);
    const double spread = spreadOf(random);
    std::vector<SEED> seeds;
    for (std::size_t i : kept) {
        SEED seed = source[i];
        seed.x += shift(random);
        seed.y += shift(random);
        seed.z += shift(random);
        // Blocks 3 and 5 are not packed: left as they are, they cost no time.
        for (std::size_t k : kDistanceBlocks) {
            for (double& value : seed.proInvs[k]) {
                value *= 1.0 + spread * noise.next();
                if (printed) value = sixDigits(value);
            }
        }
        seed.nHBD = std::max(0, seed.nHBD + countStep(random));
        seed.nHBA = std::max(0, seed.nHBA + countStep(random));
        seed.nAROM = std::max(0, seed.nAROM + countStep(random));
        seed.dbtwSeed.clear();
        seeds.push_back(std::move(seed));
    }
    for (std::size_t a = 0; a < kept.size(); ++a) {
        seeds[a].dbtwSeed.reserve(kept.size());
        seeds[a].nDbtw = static_cast<int>(kept.size());
        for (std::size_t b = 0; b < kept.size(); ++b) {
            double d = source[kept[a]].dbtwSeed[kept[b]];
            if (b < a) {
                d = seeds[b].dbtwSeed[a];
            } else if (b > a) {
                d = std::max(1.0, d + distanceStep(random));
            }
            seeds[a].dbtwSeed.push_back(d);
        }
    }
    return seeds;
}

int writeFolder(const std::filesystem::path& out, int count, std::size_t smallest, std::size_t largest,
                char** sourcePaths, int sourceCount) {
    std::vector<std::vector<LabelledSeed>> sources;
    for (int i = 0; i < sourceCount; ++i) {
        sources.push_back(readLabelledSeedFile<std::string>(sourcePaths[i]).seeds);
        if (sources.back().size() < largest) {
            std::fprintf(stderr, "%s has %zu seeds, fewer than %zu\n", sourcePaths[i], sources.back().size(), largest);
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
    return 0;
}

int writePack(const std::string& out, bool compact, int count, std::size_t smallest, std::size_t largest,
              char** sourcePaths, int sourceCount) {
    std::vector<std::vector<SEED>> sources;
    for (int i = 0; i < sourceCount; ++i) sources.push_back(readSeedFile(sourcePaths[i]));
    std::mt19937 random(20261218);
    std::uniform_int_distribution<std::size_t> size(smallest, largest);
    std::uniform_int_distribution<std::size_t> pick(0, sources.size() - 1);
    int k = 0;
    writePackedCollection(
        out,
        [&](std::string& name, std::vector<SEED>& seeds) {
            if (k == count) return false;
            char text[32];
            std::snprintf(text, sizeof text, "pocket_%07d", k++);
            name = text;
            const std::size_t n = size(random);
            seeds = perturbed(sources[pick(random)], n, !compact, random);
            return true;
        },
        compact ? InvariantPrecision::Compact16 : InvariantPrecision::Exact);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool pack = argc > 1 && std::strcmp(argv[1], "--pack") == 0;
    const bool compact = pack && argc > 3 && std::strcmp(argv[3], "--compact") == 0;
    const int out = pack ? 2 : 1;
    const int numbers = out + (compact ? 2 : 1);  // COUNT MIN MAX
    if (argc < numbers + 4) {
        std::fprintf(stderr,
                     "usage: search_collection_maker OUT_DIR COUNT MIN MAX SOURCE.seed...\n"
                     "       search_collection_maker --pack OUT.pack [--compact] COUNT MIN MAX SOURCE.seed...\n");
        return 1;
    }
    const int count = std::atoi(argv[numbers]);
    const std::size_t smallest = static_cast<std::size_t>(std::atoi(argv[numbers + 1]));
    const std::size_t largest = static_cast<std::size_t>(std::atoi(argv[numbers + 2]));
    char** sources = argv + numbers + 3;
    const int sourceCount = argc - numbers - 3;
    try {
        if (pack) return writePack(argv[out], compact, count, smallest, largest, sources, sourceCount);
        return writeFolder(argv[out], count, smallest, largest, sources, sourceCount);
    } catch (const FatalError& error) {
        std::fputs(error.message.c_str(), stderr);
        return 1;
    }
}
