#pragma once

#include "pocket_collection.h"
#include "pocket_comparison.h"
#include "pocket_score.h"
#include "search_hit.h"

#include <limits>
#include <ostream>
#include <string>
#include <vector>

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
    bool progress = false;   // progress bar on the given stream
};

struct SearchOutcome {
    std::vector<SearchHit> hits;       // by query, best first within a query
    std::vector<std::string> skipped;  // why each skipped seed file could not be read
    std::vector<std::string> warnings;
};

// Every query against every pocket of the collection. The result is the same
// for every thread count. Throws FatalError (status 1) when a seed file cannot
// be read (unless keepGoing) or, with strict, when two pockets' blocks differ.
SearchOutcome searchCollection(const PocketCollection& queries, const PocketCollection& targets,
                               const SearchSettings& settings, std::ostream& progressOut);

// Every pocket of the collection against every later one: each unordered pair
// once, the earlier pocket as the query.
SearchOutcome searchAllPairs(const PocketCollection& collection, const SearchSettings& settings,
                             std::ostream& progressOut);
