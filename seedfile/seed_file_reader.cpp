/*
 * Tests how an opened seed file starts, then either fills the result from numeric text or converts
 * each labelled seed to a numeric record as it arrives.
 */
#include "seed_file_reader.h"

#include "labelled_seed_file.h"
#include "numeric_seed_file.h"
#include "seed_file_input.h"

#include <filesystem>
#include <utility>

namespace seedtools {

std::vector<SEED> readSeedFile(const std::string& path) {
    std::string description;
    return readSeedFile(path, description);
}

std::vector<SEED> readSeedFile(const std::string& path, std::string& description) {
    description.clear();
    std::ifstream in = openSeedFile(path);
    std::vector<SEED> seeds;
    if (!isLabelledSeedStream(in)) {
        std::error_code unknown;
        // A failed size query does not end the read: 0 is passed on, meaning that the size is
        // unknown.
        const std::uintmax_t size = std::filesystem::file_size(path, unknown);
        readNumericSeeds(in, path, seeds, unknown ? 0 : static_cast<std::size_t>(size));
        return seeds;
    }
    const LabelledHeaderOf<double> header = readLabelledSeeds<double>(
        in, path, [&](LabelledSeedValues&& seed, const LabelledHeaderOf<double>& counted) {
            // The header comes with each seed, so room is reserved once, on the first.
            if (seeds.empty()) seeds.reserve(static_cast<std::size_t>(counted.seedCount));
            seeds.push_back(numericSeedOf(std::move(seed)));
        });
    description = header.description;
    return seeds;
}

}  // namespace seedtools
