#pragma once

namespace seedtools {

// How often unrelated pockets reach a score: the background against which a
// hit's score is read. Under the documented score (larger seed count, no
// position term, weights 1 1 1, threshold 2), the scores of unrelated pocket
// pairs grow with the ratio r of their seed counts (smaller over larger),
// since a pocket pairs at most as many seeds as the smaller one holds: they
// were found to scatter about a straight line in r with a spread that a
// normal tail describes (bench/fit_score_background.py measures both).
struct ScoreBackground {
    double intercept = 0.0;  // mean unrelated score at r = 0
    double slope = 0.0;      // its rise per unit of r
    double spread = 1.0;     // standard deviation about the line
};

// The background of the documented score, measured on the unrelated pairs of
// the evaluation pockets' dev part (README, Evaluation).
ScoreBackground documentedScoreBackground();

// The chance that an unrelated pair of pockets with these seed counts scores
// at least `score`: the upper normal tail about the background's line. 1 for
// a score of 0 (no pair), and for a pocket without seeds.
double scorePValue(double score, int seedsFirst, int seedsSecond, const ScoreBackground& background);

}  // namespace seedtools
