// Mean time of one seedmatch comparison (matching and report) of two pockets
// and of the first pocket against itself. The pockets are seed files in
// either form, for instance what seeddesc writes for the two FKBP12 examples:
//   seedmatch_bench run/fkbp_dmso.seed run/fkbp_dss.seed [w1 w2 w3 T]
// Weights and threshold default to 1 1 1 10.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "match_report.h"
#include "seed_matching.h"
#include "fatal_error.h"
#include "seed_reader.h"

using namespace seedtools;

namespace {

struct Weights {
    double w1 = 1.0, w2 = 1.0, w3 = 1.0, T = 10.0;
};

// Matching plus report (into a string, not the terminal); returns the number of pairs.
std::size_t compare(const std::vector<SEED>& S1, const std::vector<SEED>& S2, const Weights& w) {
    std::vector<std::vector<double>> rows;
    nModifiedWeightedBipartiteMatching(S1, S2, rows, w.T, w.w1, w.w2, w.w3, kPotentialWeight, kVisibilityWeight,
                                       kHBondCountWeight, kHydrophobicityWeight, kAromaticCountWeight);
    std::ostringstream report;
    evaluateMatch(S1, S2, rows, w.w1, w.w2, kPotentialWeight, kVisibilityWeight, kHBondCountWeight,
                  kHydrophobicityWeight, kAromaticCountWeight, report);
    return rows.size();
}

// Repeats for about a second (at least once, at most 50 times).
void timeComparison(const char* label, const std::vector<SEED>& S1, const std::vector<SEED>& S2,
                    const Weights& w) {
    using Clock = std::chrono::steady_clock;
    std::chrono::duration<double, std::milli> total(0.0);
    int runs = 0;
    std::size_t pairs = 0;
    while (runs < 50 && (runs == 0 || total.count() < 1000.0)) {
        const auto start = Clock::now();
        pairs = compare(S1, S2, w);
        total += Clock::now() - start;
        ++runs;
    }
    std::printf("seedmatch %s (%zu x %zu seeds, %zu pairs): %.3f ms mean over %d runs\n", label, S1.size(),
                S2.size(), pairs, total.count() / runs, runs);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 7) {
        std::printf("seedmatch_bench: skipped, needs two seed files (and optionally w1 w2 w3 T)\n");
        return 0;
    }
    Weights w;
    if (argc == 7) {
        w.w1 = std::atof(argv[3]);
        w.w2 = std::atof(argv[4]);
        w.w3 = std::atof(argv[5]);
        w.T = std::atof(argv[6]);
    }
    try {
        std::vector<SEED> S1, S2;
        readSeed(argv[1], S1);
        readSeed(argv[2], S2);
        timeComparison("two pockets", S1, S2, w);
        timeComparison("pocket against itself", S1, S1, w);
    } catch (const FatalError& error) {
        std::fputs(error.message.c_str(), stdout);
        return 1;
    }
    return 0;
}
