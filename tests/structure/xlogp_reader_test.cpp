/*
 * Checks how Read_XlogP copies contributions and aromatic flags from a listing into a structure's
 * atoms, matched by serial. atomsWithSerials makes atoms with telltale starting values, and
 * xlogpLine writes lines in the fixed columns the reader uses. The tests cover a stored listing,
 * the aromatic type names, marker lines that are skipped, and a file that cannot be opened.
 */
#include "process_pdb.h"
#include "structure_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace seedtools;

namespace {

// Presets both fields to 5.0, which no successful read below expects, so a reset field can be told
// from one left alone. Unmatched atoms end at 0.0 and 0.1; after a failed open the 5.0 is still
// there.
ProcessPDB atomsWithSerials(const std::vector<int>& serials) {
    ProcessPDB s;
    for (int serial : serials) {
        ATOMStruct a;
        a.init();
        a.serial = serial;
        a.xlogp = 5.0f;
        a.arom = 5.0f;
        s.atoms.push_back(a);
    }
    return s;
}

// An atom line: serial in columns 11-14, type from column 39, contribution
// in columns 52-57.
std::string xlogpLine(int serial, const std::string& type, double contribution) {
    char line[120];
    // Ten blanks put the serial in columns 11-14, and 14 + 1 + 4 + 9 reaches column 28, so the "C"
    // field takes 29-34. Four blanks then lead to the type at 39, whose 11 characters just hold
    // C.ar.(-X).X.
    std::snprintf(line, sizeof line, "%10s%4d %-4s%9s%-6s%4s%-11s  %6.3f\n", "", serial, "X",
                  "", "C", "", type.c_str(), contribution);
    return line;
}

}  // namespace

TEST(Read_XlogP, ContributionsAndAromaticFlagsFromTheFixture) {
    // Serial 12 twice: every matching record is set. Serial 30 is named only
    // on a line marked "------"; 20 is not named at all.
    ProcessPDB s = atomsWithSerials({3, 5, 7, 12, 12, 20, 30});
    ASSERT_EQ(s.Read_XlogP(structureFixture("ligand.xlogp")), 0);
    struct Expected {
        float xlogp, arom;
    };
    // One row per atom, in the order of the serials above. A matched atom of another type gets
    // arom 0.0, while one without a usable line ends at 0.1, which sets the two cases apart.
    const Expected expected[] = {
        {0.12f, 1.0f},   // C.ar.(-X).X
        {0.528f, 0.0f},  // C.3.h3
        {0.3f, 0.0f},    // c.ar: letter case counts
        {-0.25f, 1.0f},  // N.ar.h
        {-0.25f, 1.0f},
        {0.0f, 0.1f},
        {0.0f, 0.1f},
    };
    for (size_t i = 0; i < s.atoms.size(); ++i) {
        SCOPED_TRACE("serial " + std::to_string(s.atoms[i].serial));
        EXPECT_FLOAT_EQ(s.atoms[i].xlogp, expected[i].xlogp);
        EXPECT_FLOAT_EQ(s.atoms[i].arom, expected[i].arom);
    }
}

TEST(Read_XlogP, SeventeenAromaticTypesAndTheirNearMisses) {
    const struct {
        const char* type;
        float arom;
    } cases[] = {
        {"C.ar.h.X", 1.0f},    {"C.ar.h", 1.0f},      {"C.ar.ar", 1.0f},    {"C.ar.(-X).X", 1.0f},
        {"C.ar.(-X)", 1.0f},   {"C.ar.X", 1.0f},      {"C.ar", 1.0f},       {"N.ar.X2", 1.0f},
        {"N.ar.X", 1.0f},      {"N.ar", 1.0f},        {"N.ar.h.X", 1.0f},   {"N.ar.h", 1.0f},
        {"N.ar.X2.(2)", 1.0f}, {"N.ar.X.(2)", 1.0f},  {"N.ar.(2)", 1.0f},   {"O.ar", 1.0f},
        {"S.ar", 1.0f},        {"C.AR", 0.0f},        {"c.ar", 0.0f},       {"C.ar.h.X2", 0.0f},
        {"C.a", 0.0f},         {"O.ar.h", 0.0f},      {"P.ar", 0.0f},       {"C.2", 0.0f},
        {"", 0.0f},
    };
    std::string text;
    std::vector<int> serials;
    int serial = 1;
    for (const auto& c : cases) {
        // Each line gets its own contribution, 0.01 for serial 1 up to 0.25 for serial 25, so a
        // value landing on the wrong atom would show.
        text += xlogpLine(serial, c.type, 0.01 * serial);
        serials.push_back(serial++);
    }
    TempFile file(text, ".xlogp");
    ProcessPDB s = atomsWithSerials(serials);
    ASSERT_EQ(s.Read_XlogP(file.path()), 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].type);
        EXPECT_EQ(s.atoms[i].arom, cases[i].arom);
        EXPECT_FLOAT_EQ(s.atoms[i].xlogp, 0.01f * static_cast<float>(i + 1));
    }
}

TEST(Read_XlogP, MarkerColumnsSkipALineThatLooksLikeAnAtom) {
    for (const char* marker : {"XLOGP3", "------", "bution", "mino A"}) {
        SCOPED_TRACE(marker);
        std::string line = xlogpLine(4, "C.ar", 0.75);
        // Offset 28 is column 29, the start of the six-character field where xlogpLine puts "C".
        // Serial, type and contribution stay as they were, so only the marker can make the reader
        // skip the line.
        line.replace(28, 6, marker);
        TempFile file(line, ".xlogp");
        ProcessPDB s = atomsWithSerials({4});
        ASSERT_EQ(s.Read_XlogP(file.path()), 0);
        EXPECT_EQ(s.atoms[0].xlogp, 0.0f);
        EXPECT_EQ(s.atoms[0].arom, 0.1f);
    }
    // A near-miss marker leaves the line an atom line.
    std::string line = xlogpLine(4, "C.ar", 0.75);
    line.replace(28, 6, "XLOGP2");
    TempFile file(line, ".xlogp");
    ProcessPDB s = atomsWithSerials({4});
    ASSERT_EQ(s.Read_XlogP(file.path()), 0);
    EXPECT_FLOAT_EQ(s.atoms[0].xlogp, 0.75f);
}

TEST(Read_XlogP, CannotOpenLeavesTheAtoms) {
    ProcessPDB s = atomsWithSerials({1});
    CoutCapture out;
    EXPECT_EQ(s.Read_XlogP("/nonexistent/ligand.xlogp"), -1);
    EXPECT_EQ(out.text(), "Cannot file /nonexistent/ligand.xlogp !\n");
    EXPECT_EQ(s.atoms[0].xlogp, 5.0f);
    EXPECT_EQ(s.atoms[0].arom, 5.0f);
}
