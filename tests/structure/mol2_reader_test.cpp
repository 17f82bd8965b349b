#include "fatal_error.h"
#include "process_pdb.h"
#include "structure_test_support.h"

#include <gtest/gtest.h>

using namespace seedtools;

namespace {

ProcessPDB readMol2Text(const std::string& text, int expectedResult, std::string* output = nullptr) {
    TempFile file(text, ".mol2");
    ProcessPDB s;
    CoutCapture out;
    EXPECT_EQ(s.ReadMOL2(file.path()), expectedResult);
    if (output) *output = out.text();
    return s;
}

std::vector<int> neighbours(const ATOMStruct& a) {
    return std::vector<int>(a.nei.begin(), a.nei.begin() + a.neiNum);
}

// Atom serials deliberately differ from their positions.
const char* const twoMolecules = R"(# comment line
@<TRIPOS>MOLECULE
first
 4 3 0 0 0
SMALL
USER_CHARGES

@<TRIPOS>ATOM
     10 C1         1.0000    2.0000    3.0000 C.ar      7  RES7       0.1000
     20 N1        -1.5000    0.2500   -0.1250 N.pl3     7  RES7      -0.2000
     30 O1         0.0000    0.0000    0.0000 O.co2     8  RES8      -0.3000
     40 H1         4.0000    5.0000    6.0000 H         8  RES8       0.4000
@<TRIPOS>BOND
     1     1     2    ar
     2     4     1    1
     3     3     1    2
@<TRIPOS>MOLECULE
second
 2 1 0 0 0
SMALL
NO_CHARGES

@<TRIPOS>ATOM
      1 X1         9.0000    9.0000    9.0000 C.3       1  RES1       0.0000
      2 X2         8.0000    9.0000    9.0000 C.3       1  RES1       0.0000
@<TRIPOS>BOND
     1     1     2    1
)";

}  // namespace

TEST(ReadMOL2, ReadsTheFirstMoleculeOnly) {
    ProcessPDB s = readMol2Text(twoMolecules, 3);
    ASSERT_EQ(s.ATOMsize(), 4);
    EXPECT_EQ(s.HETATMsize(), 0);
    const ATOMStruct& c = s.atoms[0];
    EXPECT_EQ(c.serial, 10);
    EXPECT_EQ(c.atmName, "C1");
    EXPECT_FLOAT_EQ(c.x, 1.0f);
    EXPECT_FLOAT_EQ(c.z, 3.0f);
    EXPECT_EQ(c.element, "C.ar");
    EXPECT_EQ(c.resSeq, 7);
    EXPECT_EQ(c.recName, "");
    EXPECT_EQ(c.resName, "RES");  // the substructure name less its id
    EXPECT_EQ(c.charge, 0.0f);
    EXPECT_EQ(s.atoms[1].element, "N.pl3");
    EXPECT_FLOAT_EQ(s.atoms[1].z, -0.125f);
    EXPECT_EQ(s.atoms[2].element, "O.co2");
    EXPECT_EQ(s.atoms[3].resSeq, 8);
    // The tables by serial and by substructure id, which name the atoms and
    // residues close to each seed in the seed file.
    ASSERT_EQ(s.atomTable.size(), 4u);
    EXPECT_EQ(s.atomTable.at(10).atmName, "C1");
    EXPECT_EQ(s.atomTable.at(10).resName, "RES");
    EXPECT_EQ(s.atomTable.at(10).chainID, ' ');
    ASSERT_EQ(s.residueTable.size(), 2u);
    EXPECT_EQ(s.residueTable.at(7).resSeq, 7);
    EXPECT_EQ(s.residueTable.at(8).resName, s.atoms[3].resName);
}

TEST(ReadMOL2, BondsJoinAtomsByPositionInReadingOrder) {
    ProcessPDB s = readMol2Text(twoMolecules, 3);
    EXPECT_EQ(neighbours(s.atoms[0]), (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(neighbours(s.atoms[1]), (std::vector<int>{0}));
    EXPECT_EQ(neighbours(s.atoms[2]), (std::vector<int>{0}));
    EXPECT_EQ(neighbours(s.atoms[3]), (std::vector<int>{0}));
}

TEST(ReadMOL2, BondThreeSevenUsesPositionsNotSerials) {
    std::string text = "@<TRIPOS>MOLECULE\nm\n 8 1\n@<TRIPOS>ATOM\n";
    for (int i = 0; i < 8; ++i)
        text += std::to_string(100 - i) + " A" + std::to_string(i) + " 0 0 0 C.3 1\n";
    text += "@<TRIPOS>BOND\n1 3 7 1\n";
    ProcessPDB s = readMol2Text(text, 1);
    ASSERT_EQ(s.ATOMsize(), 8);
    EXPECT_EQ(neighbours(s.atoms[2]), std::vector<int>{6});
    EXPECT_EQ(neighbours(s.atoms[6]), std::vector<int>{2});
    EXPECT_EQ(s.atoms[6].serial, 94);
}

TEST(ReadMOL2, AtomLinesWithoutTheItemsAfterThePositionKeepEmptyValues) {
    const std::string text = "@<TRIPOS>MOLECULE\nm\n 1 0\n@<TRIPOS>ATOM\n"
                             "1 C1 1.0 2.0 3.0 C.3\n";
    std::string out;
    ProcessPDB s = readMol2Text(text, 0, &out);
    ASSERT_EQ(s.ATOMsize(), 1);
    EXPECT_EQ(s.atoms[0].element, "C.3");
    EXPECT_EQ(s.atoms[0].resSeq, 0);
    EXPECT_EQ(s.atoms[0].z, 3.0f);
    EXPECT_EQ(out, "");
}

// A line the atom count promises must hold an id, a name and three finite
// coordinates: an atom without them would sit at the origin.
TEST(ReadMOL2, RefusesAnAtomLineWithoutItsPositionNamingFileAndLine) {
    const char* const badLines[] = {
        "2 C2 1.0 2.0",           // cut before z
        "2 C2 1.0 abc 3.0 C.3 1", // a word for y
        "2 C2 inf 0 0 C.3 1",     // not finite
        "2 C2 1e60 0 0 C.3 1",    // beyond the float range
        "2",                      // no name
        "",                       // an empty line
        "@<TRIPOS>BOND",          // the count promises more atoms than there are
    };
    for (const char* bad : badLines) {
        const std::string text = std::string("@<TRIPOS>MOLECULE\nm\n 2 0\n@<TRIPOS>ATOM\n1 C1 0 0 0 C.3 1\n") + bad + "\n";
        TempFile file(text, ".mol2");
        ProcessPDB s;
        expectRefusal([&] { s.ReadMOL2(file.path()); },
                      file.path() + ", line 6: the atom id, name or x, y, z items are missing or not numbers: \"" + bad +
                          "\"\n");
    }
}

TEST(ReadMOL2, BadBondsAreIgnoredWithAWarning) {
    std::string text = "@<TRIPOS>MOLECULE\nm\n 8 10\n@<TRIPOS>ATOM\n";
    for (int i = 1; i <= 8; ++i) text += std::to_string(i) + " A 0 0 " + std::to_string(i) + " C.3 1\n";
    text += "@<TRIPOS>BOND\n";
    // Atom 1 takes six neighbours; the seventh bond (line 20) is refused,
    // whichever end it names first.
    for (int b = 2; b <= 7; ++b) text += std::to_string(b - 1) + " 1 " + std::to_string(b) + " 1\n";
    text += "7 8 1 1\n";
    text += "8 2 9 1\n";   // beyond the eight atoms
    text += "9 0 2 1\n";   // ids are 1-based
    text += "10 x\n";      // no ids at all
    std::string out;
    TempFile file(text, ".mol2");
    ProcessPDB s;
    {
        CoutCapture capture;
        EXPECT_EQ(s.ReadMOL2(file.path()), 10);
        out = capture.text();
    }
    EXPECT_EQ(neighbours(s.atoms[0]), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(s.atoms[7].neiNum, 0);
    EXPECT_EQ(s.atoms[1].neiNum, 1);
    const std::string& p = file.path();
    EXPECT_EQ(out, "Warning: " + p + " line 20: bond \"7 8 1 1\" would give atom 1 a seventh neighbour; bond ignored\n" +
                       "Warning: " + p + " line 21: bond \"8 2 9 1\" names an atom outside 1..8; bond ignored\n" +
                       "Warning: " + p + " line 22: bond \"9 0 2 1\" names an atom outside 1..8; bond ignored\n" +
                       "Warning: " + p + " line 23: bond \"10 x\" has no two atom ids; bond ignored\n");
}

TEST(ReadMOL2, FileEndingEarly) {
    struct Case {
        const char* name;
        std::string text;
        int result;
        int atoms;
        std::string warning;  // after "Warning: <path>"
    };
    const std::string head = "@<TRIPOS>MOLECULE\nm\n 3 2\n@<TRIPOS>ATOM\n1 C1 0 0 0 C.3 1\n";
    const Case cases[] = {
        {"no bond section", head + "2 C2 1 0 0 C.3 1\n3 C3 2 0 0 C.3 1\n", 0, 3, ""},
        {"inside the atom section", head, 0, 1, " ends after 1 of 3 atoms\n"},
        {"inside the bond section",
         head + "2 C2 1 0 0 C.3 1\n3 C3 2 0 0 C.3 1\n@<TRIPOS>BOND\n1 1 2 1\n", 2, 3,
         " ends after 1 of 2 bonds\n"},
        {"no molecule record", "@<TRIPOS>ATOM\n1 C1 0 0 0 C.3 1\n@<TRIPOS>BOND\n", 0, 0, ""},
        // The list is made ready for the count the file gives: a wild one
        // must not ask for memory it cannot have.
        {"a count far beyond the file", "@<TRIPOS>MOLECULE\nm\n 2147483647 0\n@<TRIPOS>ATOM\n1 C1 0 0 0 C.3 1\n", 0, 1,
         " ends after 1 of 2147483647 atoms\n"},
        {"a negative count", "@<TRIPOS>MOLECULE\nm\n -3 0\n@<TRIPOS>ATOM\n1 C1 0 0 0 C.3 1\n", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile file(c.text, ".mol2");
        ProcessPDB s;
        CoutCapture out;
        EXPECT_EQ(s.ReadMOL2(file.path()), c.result);
        EXPECT_EQ(s.ATOMsize(), c.atoms);
        EXPECT_EQ(out.text(), c.warning.empty() ? "" : "Warning: " + file.path() + c.warning);
        // A truncated bond section must not repeat its last bond.
        if (c.atoms == 3) {
            EXPECT_LE(s.atoms[0].neiNum, 1);
        }
    }
}

TEST(ReadMOL2, CannotOpenReports) {
    ProcessPDB s;
    CoutCapture out;
    EXPECT_EQ(s.ReadMOL2("/nonexistent/protein.mol2"), -1);
    EXPECT_EQ(out.text(), "Cannot find /nonexistent/protein.mol2\n");
    EXPECT_EQ(s.size(), 0);
}
