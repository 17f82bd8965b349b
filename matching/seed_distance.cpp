/*
 * Computes the distances between seeds that the matching, the report and the pocket comparison
 * share. One group compares descriptors, through seedDistTerms and then weightedSeedDist; another
 * compares neighbour histograms, which NeibDis must have filled first; rpd measures how well a
 * candidate pair fits the pairs already made. The order of additions and the single-precision
 * steps are part of the results and can change them in the last digits.
 */
#include "seed_distance.h"

#include <cmath>
#include <cstddef>

namespace seedtools {

double l2(const std::vector<double>& u, const std::vector<double>& v) {
    const std::size_t n = u.size() < v.size() ? u.size() : v.size();
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double diff = u[i] - v[i];
        sum += diff * diff;
    }
    return std::sqrt(sum);
}

// Counts of 300 and 250 give 50 / 250 = 0.2.
double pts_diff(int p, int q) {
    const float fp = static_cast<float>(p);
    const float fq = static_cast<float>(q);
    const float diff = std::fabs(fp - fq);  // single precision on purpose
    return static_cast<double>(diff) / 250.0;
}

SeedDistTerms seedDistTerms(const SEED& s, const SEED& t) {
    SeedDistTerms terms;
    terms.L0 = l2(s.proInvs[0], t.proInvs[0]);
    terms.L1 = l2(s.proInvs[1], t.proInvs[1]);
    terms.L2 = l2(s.proInvs[2], t.proInvs[2]);
    terms.H = pts_diff(s.nHBD, t.nHBD) + pts_diff(s.nHBA, t.nHBA);
    terms.L4 = l2(s.proInvs[4], t.proInvs[4]);
    terms.R = pts_diff(s.nAROM, t.nAROM);
    return terms;
}

double weightedSeedDist(const SeedDistTerms& terms, double a, double b, double c, double d, double e) {
    return ((((a * terms.L1 + terms.L0) + b * terms.L2) + c * terms.H) + d * terms.L4) + e * terms.R;
}

double seedDist(const SEED& s, const SEED& t, double a, double b, double c, double d, double e) {
    return weightedSeedDist(seedDistTerms(s, t), a, b, c, d, e);
}

void NeibDis(SEED& s) {
    constexpr int kBins = 40;
    // Resetting the bins first lets the function run again on the same seed without counting
    // twice.
    s.neibDis.assign(kBins, 0.0);
    const double w = 1.0 / static_cast<double>(s.nDbtw);
    for (std::size_t i = 0; i < s.dbtwSeed.size(); ++i) {
        const double d = s.dbtwSeed[i];
        if (!(d < kBins)) continue;  // 40 steps and more, or not a number
        // Values below 1, negative ones included, go to bin 0, so the cast never yields a negative
        // index; 3.7 goes to bin 3.
        const int k = d < 1.0 ? 0 : static_cast<int>(d);
        s.neibDis[static_cast<std::size_t>(k)] += w;
    }
}

double pcal(const SEED& s, const SEED& t, int) { return l2(s.neibDis, t.neibDis); }

// Bins 0.5, 0, 0.5 become 0.5, 0.5, 1.
std::vector<double> cumulativeHistogram(const SEED& s) {
    std::vector<double> sums(s.neibDis.size());
    double running = 0.0;
    for (std::size_t k = 0; k < sums.size(); ++k) {
        running += s.neibDis[k];
        sums[k] = running;
    }
    return sums;
}

// Moving a share of 0.5 from bin 2 to bin 3 costs about 0.71 binned and 0.5 cumulative; moving it
// to bin 10 still costs 0.71 binned but about 1.41 cumulative.
double histogramDistance(const SEED& s, const SEED& t, NeighbourHistogram form) {
    if (form == NeighbourHistogram::Binned) return pcal(s, t, 0);
    return l2(cumulativeHistogram(s), cumulativeHistogram(t));
}

double rpd(const std::vector<SEED>& A, const std::vector<SEED>& B, int a, int j,
           const std::vector<int>& owner, int divisor) {
    const SurfaceDistances& fromA = A[static_cast<std::size_t>(a)].dbtwSeed;
    const SurfaceDistances& fromB = B[static_cast<std::size_t>(j)].dbtwSeed;
    double sum = 0.0;
    int count = 0;
    for (std::size_t k = 0; k < owner.size(); ++k) {
        // k numbers B's seeds and owner[k] is the seed of A paired with k. Seed j is skipped
        // because its present owner is the one that a would replace.
        if (static_cast<int>(k) == j || owner[k] == -1) continue;
        sum += std::fabs(fromB[k] - fromA[static_cast<std::size_t>(owner[k])]);
        ++count;
    }
    // Gaps of 3 and 5 have mean 4, which a divisor of 20 turns into 0.2.
    const double mean = count > 0 ? sum / count : 0.0;
    return mean / divisor;
}

double seedSeparation(const SEED& p, const SEED& q) {
    const double dx = p.x - q.x;
    const double dy = p.y - q.y;
    const double dz = p.z - q.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

int isZero(const SEED& s) {
    // Values too small for single precision round to 0 here, so a block holding only such values
    // counts as zero.
    float sum = 0.0f;
    for (double v : s.proInvs[0]) {
        sum = static_cast<float>(static_cast<double>(sum) + v);  // float accumulator on purpose
    }
    return sum > 0.0f ? 0 : 1;
}

}  // namespace seedtools
