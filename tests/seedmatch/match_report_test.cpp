#include "match_report.h"
#include "seed_fixtures.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace seedtools;

namespace {

using Rows = std::vector<std::vector<double>>;

std::string report(const std::vector<SEED>& S1, const std::vector<SEED>& S2, const Rows& rows,
                   double w1 = 1.0, double w2 = 1.0) {
    std::ostringstream out;
    evaluateMatch(S1, S2, rows, w1, w2, kPotentialWeight, kVisibilityWeight, kHBondCountWeight,
                  kHydrophobicityWeight, kAromaticCountWeight, out);
    return out.str();
}

// n seeds with a shape and full distance lists, at x = index.
std::vector<SEED> pocketOf(int n) {
    std::vector<SEED> pocket;
    for (int i = 0; i < n; ++i) {
        pocket.push_back(makeSeed({1.0}, std::vector<double>(static_cast<std::size_t>(n), 1.0), i));
    }
    return pocket;
}

}  // namespace

TEST(Report, NoPairGivesTheFixedLine) {
    EXPECT_EQ(report(pocketOf(2), pocketOf(2), {}),
              "SUM1: 999  AVG1: 999  SUM2: 999 AVG2: 999 AVGS 999 999 999 999\n");
}

TEST(Report, OnePairPrintsEveryTermAndBothAveragesAsFour) {
    SEED s = makeSeed({3.0, 0.0}, {0.0}, 1.0, 2.0, 3.0);
    SEED t = makeSeed({0.0, 4.0}, {0.0}, 4.0, 6.0, 3.0);
    s.proInvs[1] = {1.0};
    s.proInvs[2] = {0.5};
    s.proInvs[4] = {2.0};
    t.proInvs[1] = t.proInvs[2] = t.proInvs[4] = {0.0};
    s.nHBD = 30;
    s.nHBA = 20;
    t.nAROM = 100;
    t.dbtwSeed = {0.0, 2.0, 2.0};  // histogram bin 0 = 1/3, bin 2 = 2/3
    t.nDbtw = 3;
    NeibDis(t);
    // L0 5, L1 1, L2 0.5, H (30 + 20)/250 = 0.2, L4 2, R 0.4:
    // G = 5 + 0.8 + 0.7 + 0.16 + 0.2 + 0.08 = 6.94; F = sqrt((2/3)^2 + (2/3)^2) = 0.943;
    // K = 2 * F + 0.5 * G = 5.356; E = 5.
    const std::string text = report({s}, {t}, {{0, 0, 1.25}}, 0.5, 2.0);
    EXPECT_EQ(text,
              " 0  0  1.250  6.940  0.943  5.356  5.000  1.000  0.500  0.200  2.000  0.400  5.000\n"
              "SUM:  5.356 AVG:  5.356 avgRP:  4.000 navgRP:  4.000"
              " AVGSd:  5.000  1.000  0.500  0.200  2.000  0.400\n");
}

TEST(Report, SummaryAveragesOverAllRowsAndSkipsUnscoredOnes) {
    // Rows (0,1) and (1,0) of two 3-seed pockets, plus one never scored.
    std::vector<SEED> S1 = pocketOf(3), S2 = pocketOf(3);
    S1[0].proInvs[0] = {2.0};  // L0 = 1 for row (0, 1)
    S1[0].dbtwSeed = {0.0, 4.0, 1.0};
    NeibDis(S1[0]);  // bins 0, 1, 4 at 1/3 against bin 1 at 1: F = sqrt(6) / 3
    const std::string text = report(S1, S2, {{0, 1, 0.5}, {1, 0, 0.25}, {2, 2, -1.0}});
    // Row (0,1): G 1, K 1.816, E 1. Row (1,0): all zero but E 1. n = 3 rows.
    // avgRP over rows 0 and 1: |S1[0].d[1] - S2[1].d[0]| = 3; navgRP: |1 - 1| = 0.
    EXPECT_EQ(text,
              " 0  1  0.500  1.000  0.816  1.816  1.000  0.000  0.000  0.000  0.000  0.000  1.000\n"
              " 1  0  0.250  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.000  1.000\n"
              "SUM:  1.816 AVG:  0.605 avgRP:  3.000 navgRP:  0.000"
              " AVGSd:  0.333  0.000  0.000  0.000  0.000  0.000\n");
}

TEST(Report, IndicesAndValuesWidenBeyondTheirFields) {
    std::vector<SEED> S1 = pocketOf(124), S2 = pocketOf(8);
    S1[123].proInvs[0] = {1234.5};
    const std::string text = report(S1, S2, {{123, 7, 1000.0}});
    EXPECT_EQ(text.substr(0, text.find('\n') + 1),
              "123  7 1000.000 1233.500  0.000 1233.500 1233.500  0.000  0.000  0.000  0.000  0.000 116.000\n");
}
