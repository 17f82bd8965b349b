/*
 * Compares two seed files from the command line. Both are read into vectors of SEED, the matching
 * fills rows for the pair under the weights and threshold given, and evaluateMatch then works from
 * the same seeds and rows. With --score a further comparison runs on the two seed sets and prints
 * one extra line. Reading, matching and reporting share one try block, so a fault in any of them
 * ends the run with a message.
 */
#include "fatal_error.h"
#include "program_version.h"
#include "match_report.h"
#include "number_text.h"
#include "pocket_comparison.h"
#include "seed_matching.h"
#include "seed_reader.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace seedtools;

int main(int argc, char** argv) {
    if (printVersionIfAsked(argc, argv, "seedmatch")) return 0;
    // --help alone asks for the usage, which is then no error.
    const bool helpAsked = argc == 2 && std::string(argv[1]) == "--help";
    // --score, anywhere on the line, adds seedsearch's pocket score after the report.
    std::vector<char*> args(argv, argv + argc);
    // The search starts after the program name. Taking the flag out before anything is counted or
    // indexed lets the other arguments keep their positions wherever it stood.
    const auto scoreFlag = std::find(args.begin() + 1, args.end(), std::string("--score"));
    const bool printScore = scoreFlag != args.end();
    if (printScore) args.erase(scoreFlag);
    // Seven entries are the program name and six operands: "seedmatch a b 1 1 1 0.5 --score" has
    // eight, and seven once the flag is removed.
    if (args.size() < 7) {
        std::cout << "Usage: seedmatch file1 file2 w1 w2 w3 T\n"
                     "  file1, file2  seed descriptor files (numeric or labelled form)\n"
                     "  w1            weight of the descriptor distance\n"
                     "  w2            weight of the neighbour-histogram distance\n"
                     "  w3            weight of the surface-distance disagreement\n"
                     "  T             acceptance threshold of a pair's score\n"
                     "  --score       one more line after the report: the pocket score of seedsearch\n"
                     "  --version     the version and the commit of the build\n";
        return helpAsked ? 0 : 1;
    }
    try {
        std::vector<SEED> S1, S2;
        readSeed(args[1], S1);
        readSeed(args[2], S2);
        const double w1 = std::atof(args[3]);
        const double w2 = std::atof(args[4]);
        const double w3 = std::atof(args[5]);
        const double T = std::atof(args[6]);
        std::vector<std::vector<double>> rows;
        // Whole surfaces take seconds: a terminal is shown how the auction
        // advances, on one line that is cleared at the end; pipes and logs get
        // nothing extra.
        const bool terminal = isatty(STDERR_FILENO) != 0;
        // Stays an empty function unless standard error is a terminal, and is passed to the
        // matching either way.
        AuctionProgress progress;
        if (terminal) {
            progress = [](long bids, long mostBids) {
                std::cerr << "\rseedmatch: " << bids << " of at most " << mostBids << " bids" << std::flush;
            };
        }
        nModifiedWeightedBipartiteMatching(S1, S2, rows, T, w1, w2, w3, kPotentialWeight, kVisibilityWeight,
                                           kHBondCountWeight, kHydrophobicityWeight, kAromaticCountWeight, progress);
        // Returns to the first column and erases to the end of the line, so the report does not
        // share a line with the last bid count.
        if (terminal) std::cerr << "\r\033[K" << std::flush;
        evaluateMatch(S1, S2, rows, w1, w2, kPotentialWeight, kVisibilityWeight, kHBondCountWeight,
                      kHydrophobicityWeight, kAromaticCountWeight);
        if (printScore) {
            // Works from the seed sets and the four numbers again, not from rows.
            const PocketComparison comparison = comparePockets(S1, S2, {w1, w2, w3, T}, ScoreParameters{});
            std::cout << "score: " << formatNumber(comparison.score) << '\n';
        }
    } catch (const FatalError& error) {
        (error.stream == FatalError::Stream::Err ? std::cerr : std::cout) << error.message;
        return error.status;
    } catch (const std::exception& error) {
        // Anything else (memory, a system error) still ends as one line.
        std::cout << "seedmatch: " << error.what() << '\n';
        // A SeedmatchError from readSeed ends here too, as it derives from std::runtime_error and
        // not from FatalError.
        return 1;
    }
    return 0;
}
