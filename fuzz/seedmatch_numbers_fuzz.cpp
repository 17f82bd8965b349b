// seedmatch has no command-line parser apart from its main: its arguments are
// two seed files (fuzzed by the seed-file targets) and four numbers read by
// atof, "abc" as 0 included. The numbers, one a line, are fuzzed here through
// the whole comparison of two small fixed pockets, report and pocket score
// (--score) included: no value may crash or hang it.

#include "fatal_error.h"
#include "fuzz_input.h"
#include "match_report.h"
#include "pocket_comparison.h"
#include "seed_matching.h"
#include "seed_reader.h"

#include <cstdlib>
#include <sstream>

using namespace seedtools;

namespace {

std::vector<SEED> fixturePocket(const char* name) {
    std::vector<SEED> seeds;
    readSeed((std::string(SEED_FIXTURE_DIR) + "/" + name).c_str(), seeds);
    return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<SEED> first = fixturePocket("pocket_a.seeds");
    static const std::vector<SEED> second = fixturePocket("pocket_b_atoms.seeds");
    const std::vector<std::string> args = argumentsOf("seedmatch", data, size);
    if (args.size() != 5) return 0;
    const double w1 = std::atof(args[1].c_str());
    const double w2 = std::atof(args[2].c_str());
    const double w3 = std::atof(args[3].c_str());
    const double T = std::atof(args[4].c_str());
    try {
        std::vector<std::vector<double>> rows;
        nModifiedWeightedBipartiteMatching(first, second, rows, T, w1, w2, w3, kPotentialWeight, kVisibilityWeight,
                                           kHBondCountWeight, kHydrophobicityWeight, kAromaticCountWeight);
        std::ostringstream report;
        evaluateMatch(first, second, rows, w1, w2, kPotentialWeight, kVisibilityWeight, kHBondCountWeight,
                      kHydrophobicityWeight, kAromaticCountWeight, report);
        comparePockets(first, second, {w1, w2, w3, T}, ScoreParameters{});
    } catch (const FatalError&) {
    }
    return 0;
}
