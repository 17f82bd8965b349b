#pragma once

#include "labelled_seed.h"
#include "pocket_comparison.h"
#include "search_run.h"
#include "seed_record.h"

#include <optional>
#include <string>
#include <vector>

namespace seedtools {

// What the Python package holds of one pocket: the seeds as the comparison
// reads them and, when the pocket came from the labelled form, that form's
// records with their numbers as text, so that writing it back changes no digit.
struct NativePocket {
    std::string name;
    std::vector<SEED> seeds;  // with their neighbour-distance histograms
    std::optional<LabelledSeedFileOf<std::string>> labelled;
};

// Either form of the seed file, as seedmatch and seedsearch read it. Throws
// FatalError with the programs' message when it cannot be read.
NativePocket readNativePocket(const std::string& path, const std::string& name);

enum class SeedFileForm { Labelled, Numeric };

// Writes the pocket's labelled records in the given form, as seeddesc
// (labelled) and seedconvert (numeric) write them; the file is replaced only
// once written whole. Throws FatalError when the pocket holds no labelled
// records (it was read from a numeric file) or the file cannot be written.
void writeNativePocket(const NativePocket& pocket, const std::string& path, SeedFileForm form);

// Runs seeddesc with the given command line (args[0] the program's name) and
// reads the seed file it wrote. The run's log goes to standard output, as
// the program's does. Throws FatalError with the program's message.
NativePocket describeNativePocket(const std::vector<std::string>& args, const std::string& name);

// Runs seedpockets with the given command line (args[0] the program's name):
// the files it writes under the prefix, its progress as `log`. Throws
// FatalError with the program's message.
struct NativePocketsRun {
    int status = 0;
    std::string log;
    std::string prefix;
};
NativePocketsRun findNativePockets(const std::vector<std::string>& args);

// The comparison seedsearch makes of two pockets, pairs included.
PocketComparison compareNativePockets(const NativePocket& first, const NativePocket& second,
                                      const SearchSettings& settings);

}  // namespace seedtools
