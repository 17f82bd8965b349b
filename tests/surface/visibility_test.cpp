#include "grid/cout_capture.h"
#include "seed_grid_fixture.h"
#include "visibility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace seedtools;

namespace {

// A solvent mask on the fixture's grid: 0 everywhere, `solvent` at the
// listed points.
VolumeDX maskWith(const SeedGridFixture& f, const std::vector<std::vector<int>>& points, double solvent = 1.0) {
    VolumeDX mask = zeroGrid(f.surfaces.geometry);
    for (const auto& p : points) mask.getGrid()[f.surfaces.geometry.key(p[0], p[1], p[2])] = solvent;
    return mask;
}

VolumeDX filledMask(const SeedGridFixture& f, double value) {
    VolumeDX mask = zeroGrid(f.surfaces.geometry);
    for (int i = 0; i < mask.size(); ++i) mask.getGrid()[i] = value;
    return mask;
}

double slot4(const SeedGridFixture& f, int seed) { return f.seeds.getSeeds()[static_cast<size_t>(seed)].getPro(4); }

// A single seed is smoothed over itself only: the value rounded to float.
double alone(double v) { return static_cast<double>(static_cast<float>(v)); }

// Integer offsets with 4 < |o| <= 5 (radius 4.8 at 0.5 A) and 2 < |o| <= 3
// (the smallest box, 7 points), counted once by hand from the definition.
const double kShell5 = 258.0;
const double kShell3 = 90.0;

TEST(Visibility, ElevenPointsAtHalfAngstromWithAShellOfFiveSteps) {
    SeedGridFixture f(13, 13, 13, 0.5f);
    f.addSeed(6, 6, 6);
    // Shell points at offsets (5,0,0), (0,0,-5), (3,3,0); not (4,0,0) or (6,0,0).
    const VolumeDX mask = maskWith(f, {{11, 6, 6}, {6, 6, 1}, {9, 9, 6}, {10, 6, 6}, {12, 6, 6}});
    CoutCapture out;
    Visibility::SeedVis_lig(mask, 4.8f, f.seeds);
    EXPECT_EQ(out.text(),
              "readjusting radius from 4.8 to 5.5\n"
              "readjusting radius from 4.8 to 5.5\n"
              "readjusting radius from 4.8 to 5.5\n");
    EXPECT_EQ(slot4(f, 0), alone(3.0 / kShell5));
}

TEST(Visibility, SevenPointsAtOneAngstromAndEdgesCountAsOpen) {
    struct Case {
        int centre[3];
        double solvent;  // value of every mask point
        double open;     // open shell points expected
    };
    const Case cases[] = {
        {{3, 3, 3}, 0.0, 3},      // (-3,0,0), (0,-3,0), (0,0,-3) land on index 0
        {{6, 6, 6}, 0.0, 3},      // +3 reaches index 9 = n - 1, the other border layer
        {{5, 5, 5}, 0.0, 0},      // the shell stays within indices 2 to 8
        {{7, 5, 5}, 0.0, 21},     // +3 on x leaves the mask, the 20 points at +2 lie on index 9
        {{5, 5, 5}, 1.0, kShell3} // open solvent all round
    };
    for (const Case& k : cases) {
        SeedGridFixture f(10, 10, 10, 1.0f);
        f.addSeed(k.centre[0], k.centre[1], k.centre[2]);
        CoutCapture out;
        Visibility::SeedVis_lig(filledMask(f, k.solvent), 4.8f, f.seeds);
        EXPECT_EQ(out.text(), "radius too small readjusting radius from 4.8 to 6\n");
        EXPECT_EQ(slot4(f, 0), alone(k.open / kShell3)) << k.centre[0] << " " << k.centre[1] << " " << k.centre[2];
    }
}

TEST(Visibility, SmoothingReadsTheValuesFromBeforeThePass) {
    // Solvent from x index 8 on: the seed at x = 4 sees none of it, the seed
    // at x = 5 sees only its shell point (8, 5, 5). Each seed averages both
    // raw values, whichever comes first in the list.
    const double v0 = 0.0, v1 = 1.0 / kShell3;
    const float mean = static_cast<float>(static_cast<float>(v0) + v1) / 2.0f;
    for (bool nearFirst : {true, false}) {
        SeedGridFixture f(12, 10, 10, 1.0f);
        std::vector<std::vector<int>> solvent;
        for (int a = 8; a < 12; ++a)
            for (int b = 0; b < 10; ++b)
                for (int c = 0; c < 10; ++c) solvent.push_back({a, b, c});
        const int far = nearFirst ? 1 : 0;
        f.addSeed(nearFirst ? 5 : 4, 5, 5);
        f.addSeed(nearFirst ? 4 : 5, 5, 5);
        CoutCapture out;
        Visibility::SeedVis_lig(maskWith(f, solvent), 4.8f, f.seeds);
        EXPECT_EQ(slot4(f, far), static_cast<double>(mean)) << nearFirst;
        EXPECT_EQ(slot4(f, 1 - far), static_cast<double>(mean)) << nearFirst;
    }
}

// The smoothing against a direct transcription, bit for bit, on a grid
// whose last axis spans two 64-bit words, with seeds on every border and
// values that tie.
TEST(Visibility, SmoothingEqualsTheDirectMeanOfTheSeedsWithinTwoSteps) {
    SeedGridFixture f(5, 6, 70);
    std::mt19937 random(77);
    std::vector<char> taken(5 * 6 * 70, 0);
    for (int n = 0; n < 700; ++n) {
        const int a = static_cast<int>(random() % 5), b = static_cast<int>(random() % 6), c = static_cast<int>(random() % 70);
        char& here = taken[static_cast<size_t>((a * 6 + b) * 70 + c)];
        if (here) continue;
        here = 1;
        const int s = f.addSeed(a, b, c);
        const double value = random() % 2 ? static_cast<double>(random() % 91) / 90.0 : std::ldexp(static_cast<double>(random()), -32);
        f.seeds.getSeeds()[static_cast<size_t>(s)].setPro(value, 4);
    }
    const int n = f.seeds.size();
    std::vector<double> before(static_cast<size_t>(n));
    for (int s = 0; s < n; ++s) before[static_cast<size_t>(s)] = slot4(f, s);
    std::vector<double> expected(static_cast<size_t>(n));
    for (int s = 0; s < n; ++s) {
        int a, b, c;
        f.seeds.getABC(a, b, c, s);
        std::vector<double> near;
        for (int i = a - 2; i <= a + 2; ++i)
            for (int j = b - 2; j <= b + 2; ++j)
                for (int k = c - 2; k <= c + 2; ++k) {
                    if (!SeedVec::CHECK_RANGE(i, j, k, 5, 6, 70)) continue;
                    const int t = f.seeds.getSeedIndex(i, j, k);
                    if (t >= 0) near.push_back(before[static_cast<size_t>(t)]);
                }
        std::sort(near.begin(), near.end());
        float sum = 0.0f;
        for (double v : near) sum = static_cast<float>(sum + v);
        expected[static_cast<size_t>(s)] = static_cast<double>(sum / static_cast<float>(near.size()));
    }
    for (int threads : {1, 2}) {
        for (int s = 0; s < n; ++s) f.seeds.getSeeds()[static_cast<size_t>(s)].setPro(before[static_cast<size_t>(s)], 4);
        Visibility::SmoothSeeds(f.seeds, threads);
        for (int s = 0; s < n; ++s) EXPECT_EQ(slot4(f, s), expected[static_cast<size_t>(s)]) << f.abcOf(s) << ", " << threads;
    }
}

TEST(Visibility, MaskOnAnotherGridChangesNothing) {
    SeedGridFixture f(10, 10, 10, 1.0f);
    f.addSeed(5, 5, 5);
    f.addSurf(6, 5, 5);
    VolumeDX mask = filledMask(f, 1.0);
    mask.setGeometry({{10, 10, 10}, {1.0f, 1.0f, 0.5f}, {0.0f, 0.0f, 0.0f}});
    CoutCapture out;
    Visibility::SurfVis_lig(mask, 4.8f, f.seeds, f.surfaces);
    EXPECT_EQ(out.text(), "Parameter mismatch in SurfVis\n");
    for (const Surf& s : f.surfaces.getSurfs()) EXPECT_EQ(s.getPro(4), 0.0);
}

TEST(Visibility, OtherSurfacePointsTakeTheirValuesInWavesFromTheSeeds) {
    // Seed S at (3,3,3) gets 3/90 (edge points); P1 (4,3,3) touches S and P2
    // (5,3,3); P2 touches only P1. Each point counts itself (value 0); P1 is
    // reached in the first wave, P2 in the second, in either list order.
    const double v = alone(3.0 / kShell3);
    struct Case {
        bool seedFirst;
        double solvent;
        double seed, p1, p2;
    };
    const Case cases[] = {
        {true, 0.0, v, v / 3, (v / 3) / 2},
        {false, 0.0, v, v / 3, (v / 3) / 2},
        {true, 1.0, 1.0, 0.0, 0.0},  // a value of 1 is not averaged in
    };
    for (const Case& k : cases) {
        SeedGridFixture f(10, 10, 10, 1.0f);
        int s, p1, p2;
        if (k.seedFirst) {
            s = f.addSeed(3, 3, 3);
            p1 = f.addSurf(4, 3, 3);
            p2 = f.addSurf(5, 3, 3);
        } else {
            p2 = f.addSurf(5, 3, 3);
            p1 = f.addSurf(4, 3, 3);
            s = f.addSeed(3, 3, 3);
        }
        CoutCapture out;
        Visibility::SurfVis_lig(filledMask(f, k.solvent), 4.8f, f.seeds, f.surfaces);
        EXPECT_EQ(slot4(f, s), k.seed);
        EXPECT_EQ(f.surfaces.getSurf(p1)->getPro(4), k.p1) << k.seedFirst << " " << k.solvent;
        EXPECT_EQ(f.surfaces.getSurf(p2)->getPro(4), k.p2) << k.seedFirst << " " << k.solvent;
    }
}

// Solvent above a wavy sheet at c = 12 .. 14 and scattered below it.
VolumeDX sheetMask(const SeedGridFixture& f) {
    VolumeDX mask = zeroGrid(f.surfaces.geometry);
    std::mt19937 random(3);
    std::bernoulli_distribution pore(0.2);
    for (int a = 0; a < 24; ++a)
        for (int b = 0; b < 24; ++b)
            for (int c = 0; c < 24; ++c)
                if (c > 12 + (a * b) % 3 || pore(random)) mask.getGrid()[f.surfaces.geometry.key(a, b, c)] = 1.0;
    return mask;
}

// Slot 4 of every surface point by grid index, after SurfVis_lig on the
// wavy sheet of surface points listed in the given order, seeds on every
// third, under sheetMask.
std::map<std::array<int, 3>, double> sheetVisibility(const std::vector<std::array<int, 3>>& points) {
    SeedGridFixture f(24, 24, 24, 0.5f);
    const VolumeDX mask = sheetMask(f);
    for (const auto& p : points) {
        if ((p[0] + 2 * p[1]) % 3 == 0) {
            f.addSeed(p[0], p[1], p[2]);
        } else {
            f.addSurf(p[0], p[1], p[2]);
        }
    }
    CoutCapture out;
    Visibility::SurfVis_lig(mask, 4.8f, f.seeds, f.surfaces);
    std::map<std::array<int, 3>, double> values;
    for (const Surf& s : f.surfaces.getSurfs()) values[{s.a, s.b, s.c}] = s.getPro(4);
    return values;
}

TEST(Visibility, ValuesDoNotDependOnTheOrderOfTheLists) {
    std::vector<std::array<int, 3>> sheet;
    for (int a = 2; a < 22; ++a)
        for (int b = 2; b < 22; ++b) sheet.push_back({a, b, 12 + (a * b) % 3});
    const std::map<std::array<int, 3>, double> listed = sheetVisibility(sheet);
    int valued = 0;
    for (const auto& entry : listed) valued += entry.second > 0.0 ? 1 : 0;
    // The sheet is connected: every point is reached.
    EXPECT_EQ(valued, static_cast<int>(sheet.size()));
    std::vector<std::array<int, 3>> shuffled = sheet;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
    for (const auto& order : {std::vector<std::array<int, 3>>(sheet.rbegin(), sheet.rend()), shuffled}) {
        const std::map<std::array<int, 3>, double> other = sheetVisibility(order);
        ASSERT_EQ(other.size(), listed.size());
        for (const auto& [at, value] : listed) {
            EXPECT_EQ(other.at(at), value) << at[0] << " " << at[1] << " " << at[2];
        }
    }
}

// The wavy sheet of sheetVisibility in list order, with a second seed on one
// point, and its mask.
struct SheetScene {
    SeedGridFixture f{24, 24, 24, 0.5f};
    VolumeDX mask;


    SheetScene() : mask(sheetMask(f)) {
        for (int a = 2; a < 22; ++a) {
            for (int b = 2; b < 22; ++b) {
                const int c = 12 + (a * b) % 3;
                if ((a + 2 * b) % 3 == 0) {
                    f.addSeed(a, b, c);
                } else {
                    f.addSurf(a, b, c);
                }
            }
        }
        f.seedOn(f.surfaces.getSurfIndex(6, 6, 12 + 36 % 3));
    }
};

TEST(Visibility, APartRunGivesTheNeededValuesOfTheWholeRunAndSkipsFarSeeds) {
    // Needed: the points of a box of the sheet and the histograms about two
    // grid points (radius 4.8 A, 10 steps). The seeds within reach of the
    // histograms and the needed points must match the whole run bit for bit;
    // a seed far from all of them is not scanned at all.
    struct Case {
        std::array<int, 3> lo, hi;
        std::vector<std::array<int, 3>> centres;
    };
    const Case cases[] = {
        {{2, 2, 0}, {7, 9, 23}, {{5, 5, 12}, {3, 8, 13}}},
        {{10, 12, 0}, {13, 14, 23}, {}},
        {{0, 0, 0}, {-1, -1, -1}, {{4, 4, 13}}},
    };
    for (int threads : {1, 2}) {
        SheetScene whole;
        {
            CoutCapture out;
            Visibility::SurfVis_lig(whole.mask, 4.8f, whole.f.seeds, whole.f.surfaces, threads);
        }
        // A seed more than 12 steps from every need.
        const int far = whole.f.seeds.getSeedIndex(21, 21, 12);
        ASSERT_GE(far, 0);
        for (const Case& k : cases) {
            SheetScene part;
            VisibilityNeeds needs;
            for (int t = 0; t < part.f.surfaces.size(); ++t) {
                const Surf& p = *part.f.surfaces.getSurf(t);
                if (p.a >= k.lo[0] && p.a <= k.hi[0] && p.b >= k.lo[1] && p.b <= k.hi[1]) needs.points.push_back(t);
            }
            needs.centres = k.centres;
            needs.histogramRadiusA = 4.8f;
            CoutCapture out;
            const VisibilityShell shell(part.mask, part.f.seeds, 4.8f);
            Visibility::SurfVisFor(shell, part.mask, part.f.seeds, part.f.surfaces, needs, threads);
            for (int t : needs.points) {
                EXPECT_EQ(part.f.surfaces.getSurf(t)->getPro(4), whole.f.surfaces.getSurf(t)->getPro(4))
                    << "point " << t << ", " << threads << " threads";
            }
            int read = 0;
            for (int s = 0; s < part.f.seeds.size(); ++s) {
                int a, b, c;
                part.f.seeds.getABC(a, b, c, s);
                for (const std::array<int, 3>& centre : k.centres) {
                    if (!SeedVec::IN_RANGE(a, b, c, centre[0], centre[1], centre[2], 10.0f)) continue;
                    ++read;
                    EXPECT_EQ(slot4(part.f, s), slot4(whole.f, s)) << part.f.abcOf(s) << ", " << threads << " threads";
                }
            }
            EXPECT_EQ(read > 0, !k.centres.empty());
            EXPECT_GT(slot4(whole.f, far), 0.0);
            EXPECT_EQ(slot4(part.f, far), 0.0);
        }
    }
}

TEST(Visibility, APartRunWhoseNeededPointLiesBeyondTheFirstWaveDoesTheWholeSurface) {
    // The scene of OtherSurfacePointsTakeTheirValuesInWavesFromTheSeeds: P1
    // is reached in the first wave, P2 only in the second. Needing P1 leaves
    // P2 without a value; needing P2 gives every value of the whole run.
    const double v = alone(3.0 / kShell3);
    for (bool needFar : {false, true}) {
        SeedGridFixture f(10, 10, 10, 1.0f);
        const int s = f.addSeed(3, 3, 3);
        const int p1 = f.addSurf(4, 3, 3);
        const int p2 = f.addSurf(5, 3, 3);
        CoutCapture out;
        const VolumeDX mask = filledMask(f, 0.0);
        const VisibilityShell shell(mask, f.seeds, 4.8f);
        VisibilityNeeds needs;
        needs.points = {needFar ? p2 : p1};
        Visibility::SurfVisFor(shell, mask, f.seeds, f.surfaces, needs);
        EXPECT_EQ(slot4(f, s), v) << needFar;
        EXPECT_EQ(f.surfaces.getSurf(p1)->getPro(4), v / 3) << needFar;
        EXPECT_EQ(f.surfaces.getSurf(p2)->getPro(4), needFar ? (v / 3) / 2 : 0.0) << needFar;
    }
}

TEST(Visibility, TheShellReportsWhenItIsMadeAndAPartRunOnAnotherGridOnlySpreads) {
    SeedGridFixture f(10, 10, 10, 1.0f);
    const int s = f.addSeed(5, 5, 5);
    const int p = f.addSurf(6, 5, 5);
    f.seeds.getSeeds()[static_cast<size_t>(s)].setPro(0.5, 4);
    VolumeDX mask = filledMask(f, 1.0);
    {
        CoutCapture out;
        const VisibilityShell shell(mask, f.seeds, 4.8f);
        EXPECT_TRUE(shell.usable());
        EXPECT_EQ(out.text(), "radius too small readjusting radius from 4.8 to 6\n");
    }
    mask.setGeometry({{10, 10, 10}, {1.0f, 1.0f, 0.5f}, {0.0f, 0.0f, 0.0f}});
    CoutCapture out;
    const VisibilityShell shell(mask, f.seeds, 4.8f);
    EXPECT_FALSE(shell.usable());
    VisibilityNeeds needs;
    needs.points = {p};
    Visibility::SurfVisFor(shell, mask, f.seeds, f.surfaces, needs);
    EXPECT_EQ(out.text(), "Parameter mismatch in SurfVis\n");
    // The seed keeps its value; the point takes the mean of it and its own 0.
    EXPECT_EQ(slot4(f, s), 0.5);
    EXPECT_EQ(f.surfaces.getSurf(p)->getPro(4), 0.25);
}

TEST(VisibilityHistogram, BinsOfTheSeedsWithinTenStepsAtHalfAngstrom) {
    SeedGridFixture f(32, 21, 21, 0.5f);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::vector<int>> at = {{10, 10, 10}, {11, 10, 10}, {12, 10, 10}, {20, 10, 10}, {10, 12, 10}};
    const std::vector<double> value = {0.05, 0.95, 1.0, 0.5, nan};
    for (size_t i = 0; i < at.size(); ++i) {
        f.addSeed(at[i][0], at[i][1], at[i][2]);
        f.seeds.getSeeds()[i].setPro(value[i], 4);
    }
    GenVisHist(f.seeds, 0.1f, 4.8f);

    // R = 4.8 A is 10 steps, strictly: (10,10,10) and (20,10,10) do not see
    // each other. 0.05 goes to bin 1, 0.95 to bin 10, 0.5 to bin 6; 1.0 and
    // NaN go nowhere. Each seed counts itself.
    const std::vector<std::vector<float>> expected = {
        {10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1},
        {10, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1},
        {10, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1},
        {10, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1},
        {10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    };
    for (size_t i = 0; i < at.size(); ++i) {
        const CountedFloats& h = f.seeds.getSeeds()[i].visHist;
        ASSERT_TRUE(h) << i;
        EXPECT_EQ(*h, expected[i]) << "seed " << i;
    }
}

TEST(VisibilityHistogram, EqualsADirectScanOfTheCubeAroundEverySeed) {
    // Scattered seeds with values across the bins, exactly 0 and 1, above 1
    // and NaN, plus a second seed on one point (only the later is in the
    // grid table). Reference: every grid point of the cube, looked up.
    SeedGridFixture f(40, 30, 30, 0.5f);
    std::mt19937 random(11);
    std::bernoulli_distribution placed(0.04);
    std::uniform_real_distribution<double> uniform(0.0, 1.2);
    const double special[] = {0.0, 1.0, std::numeric_limits<double>::quiet_NaN(), 0.1, 0.9};
    for (int a = 0; a < 40; ++a)
        for (int b = 0; b < 30; ++b)
            for (int c = 0; c < 30; ++c)
                if (placed(random)) f.addSeed(a, b, c);
    f.seedOn(f.seeds.getSeeds()[5].getSurfIndex());
    for (int i = 0; i < f.seeds.size(); ++i) {
        const double v = i % 7 == 0 ? special[(i / 7) % 5] : uniform(random);
        f.seeds.getSeeds()[static_cast<size_t>(i)].setPro(v, 4);
    }
    ASSERT_GT(f.seeds.size(), 1000);
    GenVisHist(f.seeds, 0.1f, 4.8f);

    const int r = 10;
    for (int s = 0; s < f.seeds.size(); ++s) {
        int a, b, c;
        f.seeds.getABC(a, b, c, s);
        std::vector<float> expected(11, 0.0f);
        expected[0] = 10;
        for (int i = -r; i <= r; ++i)
            for (int j = -r; j <= r; ++j)
                for (int k = -r; k <= r; ++k) {
                    if (!SeedVec::CHECK_RANGE(a + i, b + j, c + k, 40, 30, 30)) continue;
                    const int t = f.seeds.getSeedIndex(a + i, b + j, c + k);
                    if (t == -1 || !SeedVec::IN_RANGE(a + i, b + j, c + k, a, b, c, static_cast<float>(r))) continue;
                    const double v = f.seeds.getSeeds()[static_cast<size_t>(t)].getPro(4);
                    if (std::isnan(v)) continue;
                    const int bin = static_cast<int>(std::floor(10 * v)) + 1;
                    if (bin >= 1 && bin <= 10) expected[static_cast<size_t>(bin)] += 1.0f;
                }
        ASSERT_TRUE(f.seeds.getSeeds()[static_cast<size_t>(s)].visHist);
        ASSERT_EQ(*f.seeds.getSeeds()[static_cast<size_t>(s)].visHist, expected) << "seed " << s;
    }

    // A snapshot counts later, for the seeds still there, from the values of
    // all seeds at the time it was taken: every third seed keeps the
    // histogram it had, though the list is replaced and the values change.
    const VisibilitySnapshot snapshot(f.seeds, 0.1f, 4.8f);
    SeedList kept;
    std::vector<std::vector<float>> before;
    for (int s = 0; s < f.seeds.size(); s += 3) {
        kept.push_back(f.seeds.getSeeds()[static_cast<size_t>(s)]);
        kept.back().visHist.reset();
        before.push_back(*f.seeds.getSeeds()[static_cast<size_t>(s)].visHist);
    }
    for (const Seed& seed : f.seeds.getSeeds()) seed.setPro(0.55, 4);
    f.seeds.setSeeds(kept);
    GenVisHist(f.seeds, snapshot, 2);
    ASSERT_EQ(f.seeds.size(), static_cast<int>(before.size()));
    for (size_t i = 0; i < before.size(); ++i) {
        ASSERT_TRUE(f.seeds.getSeeds()[i].visHist);
        ASSERT_EQ(*f.seeds.getSeeds()[i].visHist, before[i]) << "kept seed " << i;
    }
}

}  // namespace
