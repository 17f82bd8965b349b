#include "score_significance.h"

#include <algorithm>
#include <cmath>

namespace seedtools {

ScoreBackground documentedScoreBackground() {
    // Least squares over the 271 unrelated pairs of the 25 dev pockets, seed
    // files of seeddesc -vis as scripts/devset makes them (bench/fit_score_background.py).
    return ScoreBackground{0.0827924, 0.358155, 0.0479789};
}

double scorePValue(double score, int seedsFirst, int seedsSecond, const ScoreBackground& background) {
    const int larger = std::max(seedsFirst, seedsSecond);
    if (!(score > 0.0) || larger <= 0) return 1.0;
    const double ratio = static_cast<double>(std::min(seedsFirst, seedsSecond)) / larger;
    const double z = (score - (background.intercept + background.slope * ratio)) / background.spread;
    return 0.5 * std::erfc(z / std::sqrt(2.0));
}

}  // namespace seedtools
