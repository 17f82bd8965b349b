/*
 * Turns the scores of the accepted pairs into one pocket score. pocketScore adds up pairTerm for
 * each pair, optionally scaled by positionTerm, and divides by a norm built from the two seed
 * counts. The remaining functions translate norm names and list the standard parameter sets for
 * comparison.
 */
#include "pocket_score.h"

#include "fatal_error.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace seedtools {

const char* scoreNormName(ScoreNorm norm) {
    switch (norm) {
        case ScoreNorm::Larger: return "larger";
        case ScoreNorm::Mean: return "mean";
        case ScoreNorm::GeometricMean: return "geomean";
        case ScoreNorm::Query: return "query";
    }
    return "larger";
}

// Reuses scoreNormName so that both directions share one spelling. The match is exact, including
// case, and norm is left untouched when nothing matches.
bool parseScoreNorm(const std::string& name, ScoreNorm& norm) {
    for (ScoreNorm candidate : {ScoreNorm::Larger, ScoreNorm::Mean, ScoreNorm::GeometricMean, ScoreNorm::Query}) {
        if (name == scoreNormName(candidate)) {
            norm = candidate;
            return true;
        }
    }
    return false;
}

std::vector<ScoreVariant> standardScoreVariants(double positionScaleA) {
    std::vector<ScoreVariant> variants;
    // Gives six variants, the three without positions first. The query norm is not among them.
    for (double weight : {0.0, 1.0}) {
        for (ScoreNorm norm : {ScoreNorm::Larger, ScoreNorm::Mean, ScoreNorm::GeometricMean}) {
            ScoreVariant variant;
            variant.column = std::string("score_") + scoreNormName(norm) + (weight > 0.0 ? "_pos" : "");
            variant.parameters.norm = norm;
            variant.parameters.positionWeight = weight;
            variant.parameters.positionScaleA = positionScaleA;
            variants.push_back(variant);
        }
    }
    return variants;
}

double pairTerm(double pairScore, double T) {
    // The negated test also catches a T that is not a number. Otherwise T = 2 and a score of 0.5
    // give 0.75, and scores beyond T are clamped to 0.
    if (!(T > 0.0)) return 0.0;
    return std::clamp(1.0 - pairScore / T, 0.0, 1.0);
}

double positionTerm(double distanceA, double scaleA) {
    // A distance of 4 at scale 2 gives ratio 2 and thus 1 / (1 + 4) = 0.2.
    const double ratio = distanceA / scaleA;
    return 1.0 / (1.0 + ratio * ratio);
}

double pocketScore(const std::vector<double>& pairScores, const std::vector<double>& distancesA, int seedsFirst,
                   int seedsSecond, double T, const ScoreParameters& parameters) {
    const double n1 = seedsFirst;
    const double n2 = seedsSecond;
    double norm = 0.0;
    // For 4 and 9 seeds the norms are 9 (larger), 6.5 (mean), 6 (geometric mean) and 4 (query).
    switch (parameters.norm) {
        case ScoreNorm::Larger: norm = std::max(n1, n2); break;
        case ScoreNorm::Mean: norm = 0.5 * (n1 + n2); break;
        case ScoreNorm::GeometricMean: norm = std::sqrt(n1 * n2); break;
        case ScoreNorm::Query: norm = n1; break;
    }
    if (pairScores.empty() || !(norm > 0.0)) return 0.0;
    const double w = parameters.positionWeight;
    if (w != 0.0 && distancesA.size() != pairScores.size()) {
        throw FatalError("pocket score: " + std::to_string(pairScores.size()) + " pair scores but " +
                             std::to_string(distancesA.size()) + " pair distances",
                         1, FatalError::Stream::Err);
    }
    double sum = 0.0;
    for (std::size_t i = 0; i < pairScores.size(); ++i) {
        // At weight 0 distancesA is not indexed, since it may be empty. At weight 0.5 a position
        // term of 0.2 gives 0.5 + 0.1 = 0.6.
        const double agreement = w == 0.0 ? 1.0 : (1.0 - w) + w * positionTerm(distancesA[i], parameters.positionScaleA);
        sum += pairTerm(pairScores[i], T) * agreement;
    }
    // Each term is at most 1 and a one-to-one matching pairs at most the
    // smaller count, which no norm falls below: the score stays in [0, 1].
    // The query norm is at least the pairs' count too, since every pair
    // holds one query seed.
    return sum / norm;
}

}  // namespace seedtools
