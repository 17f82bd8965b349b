#include "fatal_error.h"
#include "process_pdb.h"
#include "structure_test_support.h"

#include <gtest/gtest.h>

using namespace seedtools;

namespace {

// Two atoms as a MOL2 read leaves them: positions, no record name.
ProcessPDB moleculeWithTwoAtoms() {
    ProcessPDB s;
    for (int i = 0; i < 2; ++i) {
        ATOMStruct a;
        a.init();
        a.serial = i + 1;
        a.x = 21.421f + static_cast<float>(i);
        a.y = 3.562f;
        a.z = 16.781f;
        a.hybrid = 3;
        s.atoms.push_back(a);
    }
    return s;
}

}  // namespace

TEST(ReadPQR, MergesIntoExistingAtomsByPosition) {
    const std::string text =
        "REMARK   blank-separated PQR\n"
        "ATOM      2  CA  GLY     1      22.421   3.562  16.781  -0.010   1.908\n"
        "ATOM      3  C   GLY     1      30.000   0.000   0.000   0.616   1.908\n"
        "ATOM      1  N   GLY     1      21.42105 3.56195 16.781  0.294   1.824\n"
        "TER\n"
        "HETATM    4  O   HOH     2       9.000   9.000   9.000  -0.834   1.768\n"
        "END\n";
    TempFile pqr(text, ".pqr");
    ProcessPDB s = moleculeWithTwoAtoms();
    EXPECT_EQ(s.ReadPQR(pqr.path()), 0);

    ASSERT_EQ(s.ATOMsize(), 2);
    EXPECT_FLOAT_EQ(s.atoms[0].charge, 0.294f);
    EXPECT_FLOAT_EQ(s.atoms[0].radius, 1.824f);
    EXPECT_FLOAT_EQ(s.atoms[1].charge, -0.010f);
    EXPECT_FLOAT_EQ(s.atoms[1].radius, 1.908f);
    // Only charge and radius are taken over.
    EXPECT_EQ(s.atoms[0].recName, "");
    EXPECT_EQ(s.atoms[0].atmName, "");
    EXPECT_EQ(s.atoms[0].hybrid, 3);

    ASSERT_EQ(s.HETATMsize(), 1);
    const ATOMStruct& water = s.hetatms[0];
    EXPECT_EQ(water.recName, "HETATM");
    EXPECT_EQ(water.serial, 4);
    EXPECT_EQ(water.atmName, "O");
    EXPECT_EQ(water.resName, "HOH");
    EXPECT_EQ(water.resSeq, 2);
    EXPECT_FLOAT_EQ(water.z, 9.0f);
    EXPECT_FLOAT_EQ(water.charge, -0.834f);
    EXPECT_FLOAT_EQ(water.radius, 1.768f);
    EXPECT_TRUE(s.atomTable.empty());
    EXPECT_TRUE(s.residueTable.empty());
}

// Of two atoms on one position the first in the list takes the line's charge,
// also when atoms on other positions lie between them in x.
TEST(ReadPQR, ADuplicatePositionChargesTheFirstAtomOnly) {
    ProcessPDB s;
    for (float x : {5.0f, 4.99995f, 1.0f, 5.0f}) {
        ATOMStruct a;
        a.init();
        a.x = x;
        s.atoms.push_back(a);
    }
    TempFile pqr("ATOM      1  N   GLY     1       5.000   0.000   0.000   0.500   1.500\n", ".pqr");
    EXPECT_EQ(s.ReadPQR(pqr.path()), 0);
    ASSERT_EQ(s.ATOMsize(), 4);
    EXPECT_EQ(s.atoms[0].charge, 0.5f);
    for (int i : {1, 2, 3}) EXPECT_EQ(s.atoms[static_cast<size_t>(i)].charge, 0.0f) << i;
}

TEST(ReadPQR, FreshStructureAppendsEveryRecord) {
    const std::string text =
        "ATOM      1  N   GLY     1      21.421   3.562  16.781   0.294   1.824\n"
        "ANISOU    1  N   GLY     1      21.421   3.562  16.781   0.294   1.824\n"
        "ATOM      2  N   GLY     1      21.421   3.562  16.781   0.111   1.000\n"
        "ATOM      3  CA  GLY A   1      22.848   3.896  16.606  -0.010   1.908\n";
    TempFile pqr(text, ".pqr");
    ProcessPDB s;
    ASSERT_EQ(s.ReadPQR(pqr.path()), 0);
    // The structure held no atoms when the read began: duplicates stay.
    ASSERT_EQ(s.ATOMsize(), 3);
    EXPECT_FLOAT_EQ(s.atoms[1].charge, 0.111f);
    // A chain column (pdb2pqr --keep-chain) is read as the chain.
    const ATOMStruct& chained = s.atoms[2];
    EXPECT_EQ(chained.serial, 3);
    EXPECT_EQ(chained.resName, "GLY");
    EXPECT_EQ(chained.chainID, 'A');
    EXPECT_EQ(chained.resSeq, 1);
    EXPECT_EQ(chained.x, 22.848f);
    EXPECT_EQ(chained.charge, -0.010f);
    EXPECT_EQ(chained.radius, 1.908f);
}

TEST(ReadPQR, ReadsTheChainResidueNumberAndInsertionCodeAsPdb2pqrWritesThem) {
    const struct {
        const char* residue;  // from the residue name to the residue number's end
        char chain;
        int resSeq;
        char iCode;
    } cases[] = {
        {"GLY     7", ' ', 7, ' '},  {"GLY A   7", 'A', 7, ' '},   {"GLY A1007", 'A', 1007, ' '},
        {"GLY B  52C", 'B', 52, 'C'}, {"GLY    52C", ' ', 52, 'C'}, {"GLY z -12", 'z', -12, ' '},
    };
    for (const auto& c : cases) {
        TempFile pqr(std::string("ATOM      3  CA  ") + c.residue + "      22.848   3.896  16.606  -0.010   1.908\n", ".pqr");
        ProcessPDB s;
        ASSERT_EQ(s.ReadPQR(pqr.path()), 0);
        ASSERT_EQ(s.ATOMsize(), 1) << c.residue;
        const ATOMStruct& a = s.atoms[0];
        EXPECT_EQ(a.resName, "GLY") << c.residue;
        EXPECT_EQ(a.chainID, c.chain) << c.residue;
        EXPECT_EQ(a.resSeq, c.resSeq) << c.residue;
        EXPECT_EQ(a.iCode, c.iCode) << c.residue;
        EXPECT_EQ(a.x, 22.848f) << c.residue;
        EXPECT_EQ(a.z, 16.606f) << c.residue;
        EXPECT_EQ(a.radius, 1.908f) << c.residue;
    }
}

// An ATOM or HETATM line must hold a serial, names, a residue number and three
// finite coordinates; other lines are not records.
TEST(ReadPQR, RefusesARecordWithoutItsPositionNamingFileAndLine) {
    const char* const badLines[] = {
        "ATOM      1  N   GLY     1      21.421   3.562",            // cut before z
        "ATOM      1  N   GLY     1      21.421   abc  16.781 0.1 1.2", // a word for y
        "ATOM      1  N   GLY     1      nan 3.562 16.781 0.1 1.2",     // not finite
        "ATOM      1  N   GLY     1      21.421 3.562 1e60 0.1 1.2",    // beyond the float range
        "ATOM      1  N   GLY",                                        // no residue number
        "HETATM12345  O   HOH     2       9.000   9.000",              // cut, serial touching the name
    };
    for (const char* bad : badLines) {
        TempFile pqr(std::string("REMARK one good line first\nATOM      2  CA  GLY     1      22.848   3.896  16.606  -0.010   1.908\n") +
                         bad + "\n",
                     ".pqr");
        ProcessPDB s;
        expectRefusal([&] { s.ReadPQR(pqr.path()); },
                      pqr.path() + ", line 3: the serial, names, residue number or x, y, z items are missing or not "
                                   "numbers: \"" + bad + "\"\n");
    }
    // A serial touching "HETATM" is read; a word that merely starts like a record is no record.
    TempFile pqr("HETATM12345  O   HOH     2       9.000   9.000   9.500  -0.834   1.768\nATOMS listed below\n", ".pqr");
    ProcessPDB s;
    ASSERT_EQ(s.ReadPQR(pqr.path()), 0);
    ASSERT_EQ(s.HETATMsize(), 1);
    EXPECT_EQ(s.ATOMsize(), 0);
    EXPECT_EQ(s.hetatms[0].serial, 12345);
    EXPECT_EQ(s.hetatms[0].z, 9.5f);
}

TEST(NameTablesFrom, TakesChainResidueNameAndNumberOfTheRecordAtTheSamePosition) {
    ProcessPDB molecule = moleculeWithTwoAtoms();
    for (ATOMStruct& atom : molecule.atoms) {
        atom.resSeq = 1;
        atom.resName = "GLY";
        molecule.atomTable[atom.serial] = atom;
        molecule.residueTable[atom.resSeq] = atom;
    }
    ProcessPDB source;
    ATOMStruct far, first, second;
    for (ATOMStruct* rec : {&far, &first, &second}) rec->init();
    far.x = 40.0f;
    first.x = molecule.atoms[1].x + 0.00005f;
    first.y = 3.562f;
    first.z = 16.781f;
    first.chainID = 'B';
    first.resName = "ALA";
    first.resSeq = 205;
    second = first;
    second.chainID = 'C';
    source.atoms = {far, first};
    source.hetatms = {second};

    molecule.nameTablesFrom(source);
    const ATOMStruct& named = molecule.atomTable.at(2);
    EXPECT_EQ(named.chainID, 'B');  // the ATOM record before the HETATM one
    EXPECT_EQ(named.resName, "ALA");
    EXPECT_EQ(named.resSeq, 205);
    EXPECT_EQ(molecule.residueTable.at(1).resSeq, 205);
    // Atom 1 has no record at its position: its entry stays as it was.
    EXPECT_EQ(molecule.atomTable.at(1).chainID, ' ');
    EXPECT_EQ(molecule.atomTable.at(1).resName, "GLY");
    // The atoms themselves keep their residue numbers: the seeds' lists use them.
    EXPECT_EQ(molecule.atoms[1].resSeq, 1);
}

TEST(ReadPQR, HetatmRecordsMergeWhenMoreThanOneIsPresent) {
    ProcessPDB s;
    for (int i = 0; i < 2; ++i) {
        ATOMStruct h;
        h.init();
        h.x = static_cast<float>(i);
        s.hetatms.push_back(h);
    }
    const std::string text =
        "HETATM    1  O   HOH     1       1.000   0.000   0.000  -0.834   1.768\n"
        "HETATM    2  O   HOH     2       5.000   0.000   0.000  -0.834   1.768\n";
    TempFile pqr(text, ".pqr");
    ASSERT_EQ(s.ReadPQR(pqr.path()), 0);
    ASSERT_EQ(s.HETATMsize(), 2);
    EXPECT_FLOAT_EQ(s.hetatms[1].charge, -0.834f);
    EXPECT_EQ(s.hetatms[0].charge, 0.0f);
}

TEST(ReadPQR, LongLinesDoNotEndTheRead) {
    const std::string text =
        "ATOM      1  N   GLY     1      21.421   3.562  16.781   0.294   1.824" +
        std::string(120, ' ') + "trailing note\n" +
        "ATOM      2  CA  GLY     1      22.848   3.896  16.606  -0.010   1.908\n";
    TempFile pqr(text, ".pqr");
    ProcessPDB s;
    ASSERT_EQ(s.ReadPQR(pqr.path()), 0);
    ASSERT_EQ(s.ATOMsize(), 2);
    EXPECT_FLOAT_EQ(s.atoms[0].radius, 1.824f);
    EXPECT_FLOAT_EQ(s.atoms[1].radius, 1.908f);
}

TEST(ReadPQR, CannotOpenReportsAndLeavesTheStructure) {
    ProcessPDB s = moleculeWithTwoAtoms();
    CoutCapture out;
    EXPECT_EQ(s.ReadPQR("/nonexistent/protein.pqr"), -1);
    EXPECT_EQ(out.text(), "Cannot open /nonexistent/protein.pqr\n");
    EXPECT_EQ(s.atoms[0].charge, 0.0f);
}

// Lines as scripts/prepare writes them for a structure far from the origin: the
// coordinates give up decimals to keep a blank in front, and both readers take
// the same values from them.
TEST(ReadPQR, BothReadersTakeFarCoordinatesAsScriptsPrepareWritesThem) {
    const std::string text =
        "ATOM      1  N   ALA     1     -1234.6 -150.12 12345.7 -0.4157 1.8240\n"
        "ATOM  99999 HB12 ALA  9999     -99.999 -100.00 999.500  0.0603 1.1000\n";
    TempFile pqr(text, ".pqr");
    ProcessPDB blankSeparated, fixedColumns;
    ASSERT_EQ(blankSeparated.ReadPQR(pqr.path()), 0);
    ASSERT_EQ(fixedColumns.ReadPQR_detail(pqr.path()), 1);
    ASSERT_EQ(blankSeparated.ATOMsize(), 2);
    ASSERT_EQ(fixedColumns.ATOMsize(), 2);
    const float expected[2][5] = {{-1234.6f, -150.12f, 12345.7f, -0.4157f, 1.824f},
                                  {-99.999f, -100.0f, 999.5f, 0.0603f, 1.1f}};
    for (int i = 0; i < 2; ++i) {
        for (const ProcessPDB* s : {&blankSeparated, &fixedColumns}) {
            const ATOMStruct& a = s->atoms[static_cast<size_t>(i)];
            EXPECT_EQ(a.x, expected[i][0]) << i;
            EXPECT_EQ(a.y, expected[i][1]) << i;
            EXPECT_EQ(a.z, expected[i][2]) << i;
            EXPECT_EQ(a.charge, expected[i][3]) << i;
            EXPECT_EQ(a.radius, expected[i][4]) << i;
        }
        EXPECT_EQ(blankSeparated.atoms[static_cast<size_t>(i)].resSeq,
                  fixedColumns.atoms[static_cast<size_t>(i)].resSeq);
    }
    EXPECT_EQ(blankSeparated.atoms[1].serial, 99999);
    EXPECT_EQ(fixedColumns.atoms[1].atmName, "HB12");
}
