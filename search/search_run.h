#pragma once

#include "pocket_collection.h"
#include "pocket_comparison.h"
#include "pocket_score.h"
#include "search_hit.h"

#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace seedtools {

// Enough that the first pass keeps the exhaustive top hits (README, Search).
constexpr int kDefaultCandidates = 2000;

struct SearchSettings {
    // Threshold 2: the best ranking on the evaluation pockets (README, Evaluation).
    MatchSettings match{1.0, 1.0, 1.0, 2.0};
    ScoreParameters score;
    std::vector<ScoreVariant> variants;  // extra score columns
    bool significance = false;           // a p_value column after the variants
    int top = 100;                       // hits kept per query; 0 keeps all
    double minScore = -std::numeric_limits<double>::infinity();
    int threads = 1;  // 0: every core
    bool keepGoing = false;  // skip unreadable seed files instead of stopping
    bool strict = false;     // refuse pockets whose invariant blocks differ in length
    bool mixedOk = false;    // compare pockets described with different options, with a warning
    bool progress = false;   // progress bar on the given stream
    bool self = false;       // keep a query's hit on its own file
    bool symmetric = false;  // all pairs: both directions of every pair
    // Against a packed collection with signatures, only this many pockets per
    // query, the most alike by signature, are matched; exact matches them all.
    int candidates = kDefaultCandidates;
    bool exact = false;
};

struct SearchOutcome {
    std::vector<SearchHit> hits;       // by query, best first within a query
    std::vector<std::string> skipped;  // why each skipped seed file could not be read
    std::vector<std::string> warnings;
};

// Every query against every pocket of the collection, or against the
// candidates its signature picks. The result is the same for every thread
// count. Memory holds the queries, the hits kept and one pocket per thread,
// whatever the size of the collection. Throws FatalError (status 1) when a seed file cannot
// be read (unless keepGoing) or, with strict, when two pockets' blocks differ.
SearchOutcome searchCollection(const PocketCollection& queries, const PocketCollection& targets,
                               const SearchSettings& settings, std::ostream& progressOut);

// Every pocket of the collection against every later one: each unordered pair
// once, the earlier pocket as the query; with settings.symmetric every pocket
// against every other, so that each pocket's hits stand together.
SearchOutcome searchAllPairs(const PocketCollection& collection, const SearchSettings& settings,
                             std::ostream& progressOut);

// The scores of every pocket against every pocket, itself included, in
// collection order (the readable pockets only). Without settings.symmetric
// each pair is compared once, the earlier pocket as the query, and the score
// stands on both sides of the diagonal; with it, row i holds pocket i as the
// query. Top and score floor do not apply.
struct ScoreMatrix {
    std::vector<std::string> names;
    std::vector<std::vector<double>> scores;
    std::vector<std::string> skipped;
    std::vector<std::string> warnings;
};
ScoreMatrix scoreMatrix(const PocketCollection& collection, const SearchSettings& settings,
                        std::ostream& progressOut);

}  // namespace seedtools
