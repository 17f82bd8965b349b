#pragma once

#include "superposition.h"

#include <string>
#include <vector>

namespace seedtools {

// One row of a search's result table: a query, one of its hits and what the
// comparison of the two gave.
struct SearchHit {
    std::string query;
    std::string target;
    int rank = 0;  // 1 for the query's best hit
    double score = 0.0;
    int pairs = 0;
    int seedsQuery = 0;
    int seedsTarget = 0;
    double coverageQuery = 0.0;   // pairs / seedsQuery (0 for a pocket without seeds)
    double coverageTarget = 0.0;  // pairs / seedsTarget
    double AVG = 0.0;
    double SUM = 0.0;
    double surfaceDistanceGap = 0.0;   // the avgRP column
    double straightDistanceGap = 0.0;  // the navgRP column
    double rmsdA = 0.0;  // NaN with no pair
    int pairsWithin2A = 0;
    RigidTransform transform;          // moves the target's seeds onto the query's
    std::vector<double> variantScores;  // one per requested score variant, then the p-value if asked
};

}  // namespace seedtools
