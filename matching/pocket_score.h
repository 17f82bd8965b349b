#pragma once

#include <string>
#include <vector>

namespace seedtools {

// What the sum of the pair terms is divided by: the larger seed count, the
// arithmetic or the geometric mean of the two, or the first (query) pocket's
// count alone, which asks how well the query is found within the target
// whatever else the target holds (a pocket against a whole surface).
enum class ScoreNorm { Larger, Mean, GeometricMean, Query };

// The parameters of the pocket score; the defaults are the documented score.
struct ScoreParameters {
    ScoreNorm norm = ScoreNorm::Larger;
    // 0: the descriptor agreement alone; 1: every pair term multiplied by its
    // position agreement after the superposition; between, a blend.
    double positionWeight = 0.0;
    double positionScaleA = 2.0;  // distance in Angstrom at which a pair's position agreement is 1/2
};

// A score column besides the main one: its name and its parameters.
struct ScoreVariant {
    std::string column;
    ScoreParameters parameters;
};

// The variants --score-variants adds, for comparing the formulas on one run:
// each norm without the positions (score_larger, score_mean, score_geomean)
// and with them at full weight (score_larger_pos, ...), at the given scale.
std::vector<ScoreVariant> standardScoreVariants(double positionScaleA);

// The name used on the command line and in the documentation, and back.
const char* scoreNormName(ScoreNorm norm);
bool parseScoreNorm(const std::string& name, ScoreNorm& norm);

// A pair's agreement in [0, 1]: 1 for a pair score of 0, falling linearly to 0
// as the score approaches the acceptance threshold T.
double pairTerm(double pairScore, double T);

// A pair's position agreement in (0, 1]: 1 / (1 + (d / d0)^2) for the pair's
// distance d after the superposition.
double positionTerm(double distanceA, double scaleA);

// The pocket score in [0, 1]: sum over the accepted pairs of
//   pairTerm * ((1 - positionWeight) + positionWeight * positionTerm),
// divided by the norm of the two seed counts. Symmetric in the two pockets
// when the pairs are, except under the query norm, where seedsFirst is the
// query's count; 1 for a pocket against itself with every seed paired at
// score 0; 0 with no pair. `distancesA` may be empty when positionWeight is 0.
double pocketScore(const std::vector<double>& pairScores, const std::vector<double>& distancesA, int seedsFirst,
                   int seedsSecond, double T, const ScoreParameters& parameters);

}  // namespace seedtools
