/*
 * Checks which three points getMinCenMax picks from a structure: the farthest pair of atoms, then
 * the atom nearest the centre. The tests turn lists of points into PDB text with records, read it
 * back through readPdbText and compare what the call leaves in the coordinate vectors, returns and
 * prints. They also settle when nothing is picked and whether ATOM or HETATM records are used.
 */
#include "process_pdb.h"
#include "structure_test_support.h"

#include <gtest/gtest.h>

using namespace seedtools;

namespace {

struct Point {
    double x, y, z;
};

// Writes one record per point with consecutive serials, all in one residue. The coordinates pass
// through %8.3f in pdbAtom, so a point needs at most three decimals to come back as given.
std::string records(const char* recName, int firstSerial, const std::vector<Point>& points) {
    std::string text;
    int serial = firstSerial;
    for (const Point& p : points) text += pdbAtom(recName, serial++, " C", ' ', "LIG", 'A', 1, p.x, p.y, p.z);
    return text;
}

}  // namespace

TEST(GetMinCenMax, FewerThanFiveOfEachKindGivesNothing) {
    ProcessPDB s = readPdbText(records("ATOM", 1, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}) +
                            records("HETATM", 5, {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}}));
    // Values already in the vectors show that the early return touches nothing. Eight records in
    // all are still too few, since neither kind has five.
    std::vector<float> vx{7.0f}, vy{8.0f}, vz{9.0f};
    CoutCapture out;
    EXPECT_EQ(s.getMinCenMax(vx, vy, vz), 0);
    EXPECT_EQ(out.text(), "atm size under 5\n");
    EXPECT_EQ(vx, std::vector<float>{7.0f});
    EXPECT_EQ(vy, std::vector<float>{8.0f});
    EXPECT_EQ(vz, std::vector<float>{9.0f});
}

TEST(GetMinCenMax, FarthestPairThenAtomNearestTheCentre) {
    // Farthest pair: serials 3 and 6 (12 A); centre (2.333, 0.583, 0) is
    // nearest to serial 2.
    ProcessPDB s = readPdbText(
        records("ATOM", 1, {{0, 0, 0}, {1, 0, 0}, {10, 0, 0}, {0, 3, 0}, {5, 0.5, 0}, {-2, 0, 0}}));
    std::vector<float> vx, vy, vz;
    CoutCapture out;
    EXPECT_EQ(s.getMinCenMax(vx, vy, vz), 3);
    EXPECT_EQ(vx, (std::vector<float>{10.0f, -2.0f, 1.0f}));
    EXPECT_EQ(vy, (std::vector<float>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(vz, (std::vector<float>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(out.text(), s.atoms[2].pdbLine() + s.atoms[5].pdbLine() + s.atoms[1].pdbLine());
}

TEST(GetMinCenMax, AppendsToFilledVectorsAndCountsAllEntries) {
    ProcessPDB s = readPdbText(records("ATOM", 1, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {9, 0, 0}}));
    std::vector<float> vx{-1.0f, -2.0f}, vy{-1.0f, -2.0f}, vz{-1.0f, -2.0f};
    CoutCapture out;
    // Two old entries plus three new ones give 5: the return value is the vectors' length, not the
    // number added. The mean x is 15 / 5 = 3, so the atom at 3 comes last.
    EXPECT_EQ(s.getMinCenMax(vx, vy, vz), 5);
    EXPECT_EQ(vx, (std::vector<float>{-1.0f, -2.0f, 0.0f, 9.0f, 3.0f}));
}

TEST(GetMinCenMax, WorkingListChoice) {
    // Square corners plus its centre: the two diagonals tie and the first
    // pair (serials 0 and 3 of the square) wins; the centre record is nearest.
    const std::vector<Point> square = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.5, 0.5, 0}};
    struct Case {
        const char* name;
        std::vector<Point> atoms;
        bool usesHetatms;
    };
    const Case cases[] = {
        {"no ATOM record", {}, true},
        {"a lone ATOM record has no pair", {{0.5, 0.5, 6}}, true},
        {"two ATOM records are a pair", {{0.5, 0.5, 6}, {0.5, 0.5, -6}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessPDB s = readPdbText(records("ATOM", 100, c.atoms) + records("HETATM", 1, square));
        std::vector<float> vx, vy, vz;
        CoutCapture out;
        ASSERT_EQ(s.getMinCenMax(vx, vy, vz), 3);
        if (c.usesHetatms) {
            EXPECT_EQ(vx, (std::vector<float>{0.0f, 1.0f, 0.5f}));
            EXPECT_EQ(vy, (std::vector<float>{0.0f, 1.0f, 0.5f}));
            EXPECT_EQ(out.text(), s.hetatms[0].pdbLine() + s.hetatms[3].pdbLine() +
                                      s.hetatms[4].pdbLine());
        } else {
            // Both atoms lie 6 from the centre at z = 0, so the first wins that tie and its z
            // appears twice. The five HETATM records get the call past the size limit, but none is
            // picked.
            EXPECT_EQ(vz, (std::vector<float>{6.0f, -6.0f, 6.0f}));
        }
    }
}
