/*
 * Pins down how an atom record prints as a fixed-width PDB line and which of its fields init and
 * copyATOMFrom change. PDB text fields and chemistry values follow different rules: init resets
 * most of them but spares xlogp and arom, and a copy carries only the PDB fields. One test goes
 * through ProcessPDB to show that a line read from a file prints back the same.
 */
#include "atom_struct.h"
#include "process_pdb.h"
#include "structure_test_support.h"

#include <gtest/gtest.h>

using namespace seedtools;

TEST(AtomStruct, FreshRecordPrintsEightyBlankAndZeroColumns) {
    ATOMStruct rec;
    rec.init();
    // Spelled out column by column: the pieces add up to 80 characters, and the newline makes 81.
    const std::string expected = std::string(6, ' ') + "    0" + " " + std::string(4, ' ') +
                                 " " + std::string(3, ' ') + " " + " " + "   0" + " " + "   " +
                                 "   0.000   0.000   0.000" + "  0.00  0.00" + " " +
                                 std::string(3, ' ') + std::string(6, ' ') + std::string(4, ' ') +
                                 "\n";
    ASSERT_EQ(expected.size(), 81u);
    CoutCapture out;
    rec.ATOMprint();
    EXPECT_EQ(out.text(), expected);
}

TEST(AtomStruct, NewRecordCarriesNotListedPropertyValues) {
    // The aromaticity mapping may read these before any XLOGP3 file was seen.
    ATOMStruct rec;
    EXPECT_EQ(rec.xlogp, 0.0f);
    EXPECT_EQ(rec.arom, 0.1f);
    EXPECT_EQ(rec.neiNum, 0);
    EXPECT_EQ(rec.chainID, '\0');
}

TEST(AtomStruct, InitLeavesPropertyValuesAndSetsBlanks) {
    ATOMStruct rec;
    rec.xlogp = 0.7f;
    rec.arom = 1.0f;
    rec.neiNum = 3;
    rec.hybrid = 2;
    rec.atomicNum = 8;
    rec.hbType = 1.0f;
    rec.element = "O.2";
    rec.init();
    // xlogp and arom survive init, while the neighbour count, hybridisation, atomic number and
    // hydrogen-bond type go back to 0.
    EXPECT_EQ(rec.xlogp, 0.7f);
    EXPECT_EQ(rec.arom, 1.0f);
    EXPECT_EQ(rec.neiNum, 0);
    EXPECT_EQ(rec.hybrid, 0);
    EXPECT_EQ(rec.atomicNum, 0);
    EXPECT_EQ(rec.hbType, 0.0f);
    EXPECT_EQ(rec.element, "");
    EXPECT_EQ(rec.altLoc, ' ');
    EXPECT_EQ(rec.chainID, ' ');
    EXPECT_EQ(rec.iCode, ' ');
}

TEST(AtomStruct, CopyTakesPdbFieldsAndKeepsChemistry) {
    ATOMStruct src;
    src.init();
    src.recName = "HETATM";
    src.serial = 17;
    src.atmName = "O1";
    src.altLoc = 'A';
    src.resName = "LIG";
    src.chainID = 'B';
    src.resSeq = 301;
    src.iCode = 'C';
    src.x = 1.5f;
    src.y = -2.5f;
    src.z = 3.25f;
    src.occupancy = 0.5f;
    src.tempFactor = 12.0f;
    src.extra = "XYZ";
    src.element = "O";
    src.chargeText = "1-";
    src.charge = 0.5f;
    src.radius = 1.7f;
    src.hbType = 1.0f;
    src.xlogp = 0.3f;
    src.arom = 1.0f;
    src.atomicNum = 8;
    src.hybrid = 2;
    src.neiNum = 1;

    // The chemistry values set here all differ from the source's, so a field copied by mistake
    // would show.
    ATOMStruct dst;
    dst.init();
    dst.charge = -0.3f;
    dst.radius = 1.2f;
    dst.hbType = -1.0f;
    dst.xlogp = -0.1f;
    dst.arom = 0.0f;
    dst.nei[0] = 4;
    dst.nei[1] = 5;
    dst.neiNum = 2;
    dst.atomicNum = 1;
    dst.hybrid = 0;

    EXPECT_EQ(dst.copyATOMFrom(src), 0);
    // Comparing the printed lines covers all the PDB fields at once, the charge text included.
    EXPECT_EQ(dst.pdbLine(), src.pdbLine());
    EXPECT_EQ(dst.charge, -0.3f);
    EXPECT_EQ(dst.radius, 1.2f);
    EXPECT_EQ(dst.hbType, -1.0f);
    EXPECT_EQ(dst.xlogp, -0.1f);
    EXPECT_EQ(dst.arom, 0.0f);
    EXPECT_EQ(dst.neiNum, 2);
    EXPECT_EQ(dst.nei[1], 5);
    EXPECT_EQ(dst.atomicNum, 1);
    EXPECT_EQ(dst.hybrid, 0);
}

TEST(AtomStruct, LineInPrintLayoutPrintsBackUnchanged) {
    // Element N and charge 1+ come back in columns 77-80.
    const std::string line =
        "ATOM    125   CAAGLY A  17B     12.345  -6.789 100.001  0.50 23.45 ABC       N1+\n";
    ASSERT_EQ(line.size(), 81u);
    TempFile pdb(line, ".pdb");
    ProcessPDB structure;
    ASSERT_EQ(structure.ReadPDB(pdb.path()), 1);
    ASSERT_EQ(structure.ATOMsize(), 1);
    CoutCapture out;
    structure.atoms[0].ATOMprint();
    EXPECT_EQ(out.text(), line);
    // The element is right-aligned in two columns and the charge text fills the next two.
    EXPECT_EQ(out.text().substr(76, 4), " N1+");
}

TEST(AtomStruct, LongMol2TypeWidensTheLine) {
    ATOMStruct rec;
    rec.init();
    rec.element = "N.pl3";
    const std::string line = rec.pdbLine();
    // The type has 5 characters in a field of 2, so the line grows by 3, from 81 to 84, and
    // nothing is cut off.
    EXPECT_EQ(line.size(), 84u);
    EXPECT_EQ(line.substr(76), "N.pl3  \n");
}
