/*
 * Prints a matching as text: one line per scored row with its distances and their parts, then a
 * summary line of sums and means. evaluateMatch recomputes the distances from the seeds
 * themselves; a row supplies just the two indices and the score. Each seed's histogram must be
 * filled by NeibDis beforehand, since pcal merely compares what it finds there.
 */
#include "match_report.h"

#include "seed_distance.h"
#include "seed_matching.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace seedtools {

namespace {

// printf-style formatting into the report stream.
void printTo(std::ostream& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring pass uses up args, so the writing pass needs its own copy, taken before args
    // is read.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // The extra byte holds the terminating null that vsnprintf writes; pop_back drops it before
    // the text is streamed.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    text.pop_back();
    out << text;
}

}  // namespace

void evaluateMatch(const std::vector<SEED>& S1, const std::vector<SEED>& S2,
                   const std::vector<std::vector<double>>& rows, double w1, double w2, double a, double b,
                   double c, double d, double e, std::ostream& out) {
    if (rows.empty()) {
        out << "SUM1: 999  AVG1: 999  SUM2: 999 AVG2: 999" << " AVGS 999 999 999 999\n";
        return;
    }
    double sumK = 0.0, sumL0 = 0.0, sumL1 = 0.0, sumL2 = 0.0, sumH = 0.0, sumL4 = 0.0, sumR = 0.0;
    for (const std::vector<double>& row : rows) {
        // This must come first: it refuses a row with fewer than three entries or an index outside
        // its pocket, which the read of row[2] and the seed lookups below rely on.
        const MatchedPair pair = matchedPair(row, S1, S2);
        if (row[2] == -1.0) continue;  // never scored
        const SEED& s = S1[static_cast<std::size_t>(pair.r)];
        const SEED& t = S2[static_cast<std::size_t>(pair.t)];
        const SeedDistTerms terms = seedDistTerms(s, t);
        const double G = weightedSeedDist(terms, a, b, c, d, e);
        const double F = pcal(s, t, static_cast<int>(S1.size()));
        const double K = w2 * F + w1 * G;
        const double E = seedSeparation(s, t);
        printTo(out, "%2d %2d %6.3f %6.3f %6.3f %6.3f %6.3f %6.3f %6.3f %6.3f %6.3f %6.3f %6.3f\n", pair.r,
                pair.t, row[2], G, F, K, terms.L0, terms.L1, terms.L2, terms.H, terms.L4, terms.R, E);
        sumK += K;
        sumL0 += terms.L0;
        sumL1 += terms.L1;
        sumL2 += terms.L2;
        sumH += terms.H;
        sumL4 += terms.L4;
        sumR += terms.R;
    }
    const double surfaceGap = meanSurfaceDistanceGap(S1, S2, rows);
    const double straightGap = meanStraightDistanceGap(S1, S2, rows);
    const double n = static_cast<double>(rows.size());
    printTo(out, "SUM: %6.3f AVG: %6.3f avgRP: %6.3f navgRP: %6.3f", sumK, sumK / n, surfaceGap, straightGap);
    printTo(out, " AVGSd: %6.3f %6.3f %6.3f %6.3f %6.3f %6.3f\n", sumL0 / n, sumL1 / n, sumL2 / n, sumH / n,
            sumL4 / n, sumR / n);
}

}  // namespace seedtools
