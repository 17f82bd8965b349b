/*
 * Checks the fixed-column readers of ProcessPDB, ReadPDB and ReadPQR_detail, and the position
 * search searchXYZ. Most tests build a text from padded records, read it, and look at the ATOM and
 * HETATM lists, the tables by serial and residue number, and the box and centre. These results are
 * tied together: a record that is skipped or dropped must also be missing from the tables, and
 * skipped ones must not move the box. Other tests read twice into one structure, or preset its
 * fields, to show what a read leaves untouched.
 */
#include "fatal_error.h"
#include "process_pdb.h"
#include "structure_test_support.h"

#include <gtest/gtest.h>

using namespace seedtools;

// Fields may touch, so splitting at spaces would not do: "OXTALIG" is name OXT, location A and
// residue LIG, and "3.2501234.125" is y = 3.25 followed by z = 1234.125.
TEST(ReadPDB, TakesEveryFieldFromItsColumns) {
    const std::string full =
        "HETATM   42  OXTALIG Z-123i    -12.500   3.2501234.125  0.75 99.50 ext      Fe2+\n";
    // Ends with the z field; residue number with trailing garbage.
    const std::string shortLine = "ATOM      7  N   ALA    5A       1.000   2.000     3.0\n";
    ProcessPDB s = readPdbText(full + shortLine);
    ASSERT_EQ(s.HETATMsize(), 1);
    ASSERT_EQ(s.ATOMsize(), 1);

    const ATOMStruct& h = s.hetatms[0];
    EXPECT_EQ(h.recName, "HETATM");
    EXPECT_EQ(h.serial, 42);
    EXPECT_EQ(h.atmName, "OXT");
    EXPECT_EQ(h.altLoc, 'A');
    EXPECT_EQ(h.resName, "LIG");
    EXPECT_EQ(h.chainID, 'Z');
    EXPECT_EQ(h.resSeq, -123);
    EXPECT_EQ(h.iCode, 'i');
    EXPECT_FLOAT_EQ(h.x, -12.5f);
    EXPECT_FLOAT_EQ(h.y, 3.25f);
    EXPECT_FLOAT_EQ(h.z, 1234.125f);
    EXPECT_FLOAT_EQ(h.occupancy, 0.75f);
    EXPECT_FLOAT_EQ(h.tempFactor, 99.5f);
    EXPECT_EQ(h.extra, "ext");
    EXPECT_EQ(h.element, "Fe");
    EXPECT_EQ(h.chargeText, "2+");
    // The "2+" is kept as text only; the numeric charge stays 0.
    EXPECT_EQ(h.charge, 0.0f);

    const ATOMStruct& a = s.atoms[0];
    EXPECT_EQ(a.serial, 7);
    EXPECT_EQ(a.atmName, "N");
    EXPECT_EQ(a.altLoc, ' ');
    EXPECT_EQ(a.chainID, ' ');
    // In "5A" the A stands in the last column of the residue number, not in the insertion code
    // column after it. The number is read up to the letter, and iCode stays blank.
    EXPECT_EQ(a.resSeq, 5);
    EXPECT_EQ(a.iCode, ' ');
    EXPECT_FLOAT_EQ(a.z, 3.0f);
    // The line ends with z, so the later fields keep zero or empty values instead of causing a
    // refusal.
    EXPECT_EQ(a.occupancy, 0.0f);
    EXPECT_EQ(a.extra, "");
    EXPECT_EQ(a.element, "");
    EXPECT_EQ(a.chargeText, "");
}

// Both fixed-column readers: a cut line once gave z = 0 and a pocket far
// from the ligand.
TEST(ReadPDB, RecordsWithIncompleteOrNonNumericCoordinatesAreRefusedWithFileAndLine) {
    const std::string good = "ATOM      1  N   GLY A   1      21.421   3.562  16.781  1.00  0.00           N\n";
    // The cuts below use offsets from 0: x is at 30 to 37, y at 38 to 45 and z at 46 to 53, which
    // are columns 31-54 in the message. Cutting at 52 leaves "0.1" of the z value 0.125. That is
    // still a number, but a wrong one, so an incomplete column must be refused even when it
    // parses.
    const std::string full = "HETATM    2  C1  LIG A   2      10.000  -2.500   0.125  1.00  0.00           C";
    const struct {
        const char* name;
        std::string line;
    } cases[] = {
        {"cut before z (cut -c1-46)", full.substr(0, 46)},
        {"cut inside z", full.substr(0, 52)},
        {"cut before y", full.substr(0, 38)},
        {"blank x", full.substr(0, 30) + "        " + full.substr(38)},
        {"letters in y", full.substr(0, 38) + "   2.5ab" + full.substr(46)},
        {"NaN z", full.substr(0, 46) + "     nan" + full.substr(54)},
        {"infinite x", full.substr(0, 30) + "    -inf" + full.substr(38)},
        {"two numbers in x", full.substr(0, 30) + "  1  2.5" + full.substr(38)},
    };
    for (const auto& c : cases) {
        TempFile file(good + c.line + "\n", ".pdb");
        // Both readers get the same file and must give the same message, each with a fresh
        // structure.
        for (const bool pqr : {false, true}) {
            ProcessPDB s;
            try {
                pqr ? s.ReadPQR_detail(file.path()) : s.ReadPDB(file.path());
                // Reached only when the read returns normally; without this line a reader that
                // accepted the bad record would pass.
                ADD_FAILURE() << c.name << ": no error";
            } catch (const FatalError& e) {
                EXPECT_EQ(e.message, file.path() + ", line 2: the coordinate columns 31-54 are incomplete or not "
                                                   "numbers: \"" + c.line + "\"\n")
                    << c.name;
                EXPECT_EQ(e.status, 1);
            }
        }
    }
    // A line that ends right after z, and a record with a number in every
    // column's own width, read.
    ProcessPDB s = readPdbText(full.substr(0, 54) + "\n" + "ATOM      3  CA  GLY A   1    -123.4561234.567-999.999\n");
    ASSERT_EQ(s.size(), 2);
    EXPECT_FLOAT_EQ(s.hetatms[0].z, 0.125f);
    // The x and y values fill their columns and touch, so this also shows that a full-width number
    // is not taken for a malformed one.
    EXPECT_FLOAT_EQ(s.atoms[0].y, 1234.567f);
}

// The second model reuses the serials of the first with other coordinates. One atom in each list
// shows it was not appended, and x = 1 and 2 show it did not overwrite the first. The centre, (1 +
// 2) / 2 = 1.5, shows it was not counted either.
TEST(ReadPDB, SkipsOtherRecordsAndReadsOnlyTheFirstModel) {
    const std::string text = "REMARK   1 something\n"
                             "\n"
                             "MODEL        1\n" +
                             pdbAtom("ATOM", 1, " N", ' ', "GLY", 'A', 1, 1, 0, 0) +
                             "ANISOU    1  N   GLY A   1     1234   5678\n" +
                             pdbAtom("HETATM", 2, " O", ' ', "HOH", 'A', 2, 2, 0, 0) +
                             "ENDMDL\n"
                             "MODEL        2\n" +
                             pdbAtom("ATOM", 1, " N", ' ', "GLY", 'A', 1, 9, 9, 9) +
                             pdbAtom("HETATM", 2, " O", ' ', "HOH", 'A', 2, 8, 8, 8);
    ProcessPDB s = readPdbText(text);
    ASSERT_EQ(s.ATOMsize(), 1);
    ASSERT_EQ(s.HETATMsize(), 1);
    EXPECT_FLOAT_EQ(s.atoms[0].x, 1.0f);
    EXPECT_FLOAT_EQ(s.hetatms[0].x, 2.0f);
    float cx, cy, cz;
    s.getCOG(cx, cy, cz);
    EXPECT_FLOAT_EQ(cx, 1.5f);
}

// At a TER, a last atom that is alone in its residue is removed if at least four atoms were read.
// With three atoms in residue 100 the cap is the fourth and goes, leaving 3. With two it is the
// third and stays, also giving 3, so the count alone cannot tell the cases apart.
TEST(ReadPDB, TerDropsALoneTrailingResidueOfAtLeastFourAtoms) {
    struct Case {
        const char* name;
        int residue100Atoms;  // atoms of residue 100 before the one-atom residue 101
        int expectedAtoms;
    };
    const Case cases[] = {
        {"four records: the cap goes", 3, 3},
        {"three records: the rule does not apply", 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        for (int i = 0; i < c.residue100Atoms; ++i)
            text += pdbAtom("ATOM", i + 1, " C", ' ', "ALA", 'A', 100, i, 0, 0);
        text += pdbAtom("ATOM", 50, " OXT", ' ', "NME", 'A', 101, 7, 7, 7);
        text += "TER\n";
        ProcessPDB s = readPdbText(text);
        EXPECT_EQ(s.ATOMsize(), c.expectedAtoms);
        // The cap survived if more atoms are expected than residue 100 has: 3 > 3 is false in the
        // first case, 3 > 2 true in the second.
        const bool capKept = c.expectedAtoms > c.residue100Atoms;
        // Dropping the cap must also take its entries out of both tables, or they would name an
        // atom that is no longer in the list.
        EXPECT_EQ(s.atomTable.count(50), capKept ? 1u : 0u);
        EXPECT_EQ(s.residueTable.count(101), capKept ? 1u : 0u);
        EXPECT_EQ(s.residueTable.count(100), 1u);
    }
}

// There are enough atoms for the rule here, but the last one shares its residue with the others,
// so nothing is removed. The serial 6 on the TER line adds no atom.
TEST(ReadPDB, TerKeepsTheLastAtomWhenItsResidueContinues) {
    std::string text;
    for (int i = 0; i < 5; ++i) text += pdbAtom("ATOM", i + 1, " C", ' ', "ALA", 'A', 1, i, 0, 0);
    text += "TER       6      ALA A   1\n";
    EXPECT_EQ(readPdbText(text).ATOMsize(), 5);
}

// Only a blank or an A is kept; B and 1 are not, even where, as for the water, no other location
// exists. The skipped atoms lie far out, so a box or centre that counted them would show it: y
// would reach 100 and -100 instead of 2 and 0.
TEST(ReadPDB, AlternateLocationsOtherThanBlankOrASkippedEntirely) {
    const std::string text = pdbAtom("ATOM", 1, " CA", ' ', "SER", 'A', 1, 0, 0, 0) +
                             pdbAtom("ATOM", 2, " CB", 'A', "SER", 'A', 1, 2, 2, 2) +
                             pdbAtom("ATOM", 3, " CB", 'B', "SER", 'A', 1, 100, -100, 50) +
                             pdbAtom("HETATM", 4, " O", '1', "HOH", 'A', 2, 100, 100, 100);
    ProcessPDB s = readPdbText(text);
    EXPECT_EQ(s.ATOMsize(), 2);
    EXPECT_EQ(s.HETATMsize(), 0);
    EXPECT_EQ(s.atomTable.count(3), 0u);
    float x, y, z;
    s.getMax(x, y, z);
    EXPECT_FLOAT_EQ(x, 2.0f);
    EXPECT_FLOAT_EQ(y, 2.0f);
    s.getMin(x, y, z);
    EXPECT_FLOAT_EQ(y, 0.0f);
    s.getCOG(x, y, z);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_FLOAT_EQ(z, 1.0f);
}

// The box and the centre take in both record types. The centre is a plain mean in which the zinc
// weighs no more than the others: z = (10 + 11 - 3) / 3 = 6.
TEST(ReadPDB, BoxAndCentreOverAtomAndHetatmRecords) {
    const std::string text = pdbAtom("ATOM", 1, " N", ' ', "GLY", 'A', 1, -1.0, 4.0, 10.0) +
                             pdbAtom("ATOM", 2, " CA", ' ', "GLY", 'A', 1, 3.0, -2.0, 11.0) +
                             pdbAtom("HETATM", 3, " ZN", ' ', " ZN", 'A', 2, 1.0, 1.0, -3.0);
    ProcessPDB s = readPdbText(text);
    float x, y, z;
    s.getMin(x, y, z);
    EXPECT_FLOAT_EQ(x, -1.0f);
    EXPECT_FLOAT_EQ(y, -2.0f);
    EXPECT_FLOAT_EQ(z, -3.0f);
    s.getMax(x, y, z);
    EXPECT_FLOAT_EQ(x, 3.0f);
    EXPECT_FLOAT_EQ(y, 4.0f);
    EXPECT_FLOAT_EQ(z, 11.0f);
    s.getCOG(x, y, z);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_FLOAT_EQ(y, 1.0f);
    EXPECT_FLOAT_EQ(z, 6.0f);
}

// The maximum starts at -3600 and only rises. With x at -4000 and -3700 neither atom lifts it, so
// it stays at -3600, while the minimum goes down to -4000 as usual.
TEST(ReadPDB, BoxStartsAtPlusMinus3600) {
    // Values beyond the -999.999 of "%8.3f" fit the column with fewer decimals.
    std::string first = pdbAtom("HETATM", 1, " C1", ' ', "LIG", 'A', 1, 0, 0, 0);
    std::string second = pdbAtom("HETATM", 2, " C2", ' ', "LIG", 'A', 1, 0, 0, 0);
    // The new text has to be exactly eight characters, the width of the x column, or the columns
    // after it would shift.
    first.replace(30, 8, "-4000.00");
    second.replace(30, 8, "-3700.00");
    const std::string text = first + second;
    ProcessPDB s = readPdbText(text);
    float x, y, z;
    s.getMax(x, y, z);
    EXPECT_FLOAT_EQ(x, -3600.0f);
    EXPECT_FLOAT_EQ(y, 0.0f);
    s.getMin(x, y, z);
    EXPECT_FLOAT_EQ(x, -4000.0f);
}

TEST(ReadPDB, TablesHoldAppendedAtomRecordsOnly) {
    const std::string text = pdbAtom("ATOM", 10, " N", ' ', "GLY", 'A', 5, 0, 0, 0) +
                             pdbAtom("ATOM", 11, " CA", ' ', "GLY", 'A', 5, 1, 0, 0) +
                             pdbAtom("ATOM", 12, " N", ' ', "ALA", 'B', 5, 2, 0, 0) +
                             pdbAtom("HETATM", 13, " O", ' ', "HOH", 'A', 6, 3, 0, 0);
    ProcessPDB s = readPdbText(text);
    EXPECT_EQ(s.atomTable.size(), 3u);
    EXPECT_EQ(s.atomTable.at(11).atmName, "CA");
    EXPECT_EQ(s.atomTable.count(13), 0u);
    // The residue table is keyed by number alone, so residue 5 of chain A and of chain B share one
    // entry. Code that looks up a residue here cannot tell the chains apart.
    ASSERT_EQ(s.residueTable.size(), 1u);
    // Chains share residue numbers; the last record wins.
    EXPECT_EQ(s.residueTable.at(5).resName, "ALA");
    EXPECT_EQ(s.residueTable.at(5).chainID, 'B');
}

// A second read into the same structure replaces an atom at the same position instead of adding
// it, provided that list already holds more than one record. The two ATOM records meet this; the
// single HETATM does not.
TEST(ReadPDB, SecondReadMergesByPositionWhenMoreThanOneRecordIsPresent) {
    TempFile first(pdbAtom("ATOM", 1, " N", ' ', "GLY", 'A', 1, 0, 0, 0) +
                       pdbAtom("ATOM", 2, " CA", ' ', "GLY", 'A', 1, 1.5, 0, 0) +
                       pdbAtom("HETATM", 3, " O", ' ', "HOH", 'A', 2, 5, 5, 5),
                   ".pdb");
    // Lands on atom 2, adds one atom and one water.
    TempFile second(pdbAtom("ATOM", 20, " CX", ' ', "ALA", 'C', 9, 1.5, 0, 0) +
                        pdbAtom("ATOM", 21, " CB", ' ', "ALA", 'C', 9, 3, 0, 0) +
                        pdbAtom("HETATM", 22, " O", ' ', "HOH", 'A', 2, 5, 5, 5),
                    ".pdb");
    ProcessPDB s;
    ASSERT_EQ(s.ReadPDB(first.path()), 1);
    // Neither value can come from a PDB line, so finding them after the second read shows that the
    // merge rewrites the fields it reads and keeps the rest.
    s.atoms[1].charge = 0.25f;
    s.atoms[1].hybrid = 3;
    ASSERT_EQ(s.ReadPDB(second.path()), 1);

    // Two atoms from the first read and one new one; the atom at x = 1.5 was merged into place 1.
    ASSERT_EQ(s.ATOMsize(), 3);
    EXPECT_EQ(s.atoms[1].serial, 20);
    EXPECT_EQ(s.atoms[1].atmName, "CX");
    EXPECT_EQ(s.atoms[1].chainID, 'C');
    EXPECT_EQ(s.atoms[1].charge, 0.25f);
    EXPECT_EQ(s.atoms[1].hybrid, 3);
    EXPECT_EQ(s.atoms[2].serial, 21);
    // One HETATM record present: no merge, the water is appended again.
    EXPECT_EQ(s.HETATMsize(), 2);
    // The merged record does not enter the tables; the appended one does.
    EXPECT_EQ(s.atomTable.count(20), 0u);
    EXPECT_EQ(s.atomTable.count(21), 1u);
    // The table still has the merged atom under its old serial and name, although the list now
    // calls it CX with serial 20. After a merge the table and the list can therefore disagree.
    EXPECT_EQ(s.atomTable.at(2).atmName, "CA");
    // Box and centre of the second read only.
    float x, y, z;
    // The first read had an atom at x = 0, so a minimum of 1.5 shows that the box was started
    // afresh. The centre likewise averages y over the three records of the second file: (0 + 0 +
    // 5) / 3.
    s.getMin(x, y, z);
    EXPECT_FLOAT_EQ(x, 1.5f);
    s.getCOG(x, y, z);
    EXPECT_FLOAT_EQ(y, 5.0f / 3.0f);
}

TEST(ReadPDB, CannotOpenReportsAndLeavesTheStructure) {
    ProcessPDB s;
    // The preset atoms and box value show that a failed open returns before anything is cleared.
    s.atoms.resize(2);
    s.minXYZ[0] = 7.0f;
    CoutCapture out;
    EXPECT_EQ(s.ReadPDB("/nonexistent/ligand.pdb"), -1);
    EXPECT_EQ(out.text(), "Cannot find /nonexistent/ligand.pdb\n");
    EXPECT_EQ(s.ATOMsize(), 2);
    EXPECT_EQ(s.minXYZ[0], 7.0f);
}

// A file that opens but holds no atoms still returns 1. The box and centre keep their earlier
// values instead of taking the starting limits or a mean over zero atoms, so callers have to check
// size() themselves.
TEST(ReadPDB, NoKeptRecordLeavesBoxAndCentre) {
    ProcessPDB s;
    s.cog[1] = 4.0f;
    s.maxXYZ[2] = -2.0f;
    TempFile empty("REMARK nothing here\nEND\n", ".pdb");
    EXPECT_EQ(s.ReadPDB(empty.path()), 1);
    EXPECT_EQ(s.size(), 0);
    EXPECT_EQ(s.cog[1], 4.0f);
    EXPECT_EQ(s.maxXYZ[2], -2.0f);
}

TEST(ReadPDB, PrintedRecordsReadBackToTheSameFields) {
    ProcessPDB s;
    ASSERT_EQ(s.ReadPDB(structureFixture("ligand_chain.pdb")), 1);
    // Without this, an empty fixture would pass the comparisons below without testing anything.
    ASSERT_GT(s.size(), 0);
    std::string printed;
    {
        CoutCapture out;
        s.printPDB();
        printed = out.text();
    }
    TempFile copy(printed, ".pdb");
    ProcessPDB again;
    ASSERT_EQ(again.ReadPDB(copy.path()), 1);
    ASSERT_EQ(again.ATOMsize(), s.ATOMsize());
    ASSERT_EQ(again.HETATMsize(), s.HETATMsize());
    // Comparing the printed lines checks the fields at the precision the format holds, not the
    // bits of the floats.
    for (size_t i = 0; i < s.atoms.size(); ++i) EXPECT_EQ(again.atoms[i].pdbLine(), s.atoms[i].pdbLine());
    for (size_t i = 0; i < s.hetatms.size(); ++i)
        EXPECT_EQ(again.hetatms[i].pdbLine(), s.hetatms[i].pdbLine());
    // ATOM records first, then HETATM records.
    EXPECT_EQ(printed.substr(0, 4), "ATOM");
    // The search starts before the final newline, so it finds the one that ends the line before
    // the last; one further is the start of the last record. For "A\nB\n" it starts at 2, finds 1
    // and gives 2, the B.
    EXPECT_EQ(printed.substr(printed.rfind("\n", printed.size() - 2) + 1, 6), "HETATM");
}

// A PQR line has charge and radius where a PDB line has occupancy and temperature factor, so
// occupancy must stay 0 and not pick up the charge. The HETATM counts towards the box, giving the
// smallest x, 20, and the largest y, 5.
TEST(ReadPQR_detail, ChargeAndRadiusFromTheirColumnsAndTheBox) {
    const std::string text =
        "ATOM      1  N   GLY A   1      21.421   3.562  16.781 -0.2940 1.8240\n"
        "ATOM      2  CA  GLY A   1      22.848  -3.896  16.606  0.0100 1.9080\n"
        "HETATM    3  O   HOH W   2      20.000   5.000  -1.500  0.4170 1.5000\n";
    TempFile pqr(text, ".pqr");
    ProcessPDB s;
    ASSERT_EQ(s.ReadPQR_detail(pqr.path()), 1);
    ASSERT_EQ(s.ATOMsize(), 2);
    EXPECT_FLOAT_EQ(s.atoms[0].charge, -0.294f);
    EXPECT_FLOAT_EQ(s.atoms[0].radius, 1.824f);
    EXPECT_FLOAT_EQ(s.atoms[1].charge, 0.01f);
    EXPECT_FLOAT_EQ(s.hetatms[0].radius, 1.5f);
    EXPECT_EQ(s.atoms[0].occupancy, 0.0f);
    EXPECT_EQ(s.atoms[0].element, "");
    EXPECT_EQ(s.atomTable.at(2).atmName, "CA");
    float x, y, z;
    s.getMin(x, y, z);
    EXPECT_FLOAT_EQ(x, 20.0f);
    EXPECT_FLOAT_EQ(y, -3.896f);
    EXPECT_FLOAT_EQ(z, -1.5f);
    s.getMax(x, y, z);
    EXPECT_FLOAT_EQ(x, 22.848f);
    EXPECT_FLOAT_EQ(y, 5.0f);
    EXPECT_FLOAT_EQ(z, 16.781f);

    CoutCapture out;
    EXPECT_EQ(s.ReadPQR_detail("/nonexistent/protein.pqr"), -1);
    EXPECT_EQ(out.text(), "Cannot find PQR file: /nonexistent/protein.pqr\n");
}

// The tolerance is applied to each axis by itself: an offset of 0.00005 matches, and 0.0002 on one
// axis is enough to fail. Records 1 and 2 have the same position, and the lower index is returned.
// The result is -1 when nothing matches, so it must be checked before it is used as an index.
TEST(SearchXYZ, FirstRecordWithinTheToleranceOnEveryAxis) {
    std::vector<ATOMStruct> list(4);
    list[0].x = 1.0f;
    list[1].x = 2.0f;
    list[1].y = 3.0f;
    list[2].x = 2.0f;
    list[2].y = 3.0f;
    list[3].x = 5.0f;
    EXPECT_EQ(ProcessPDB::searchXYZ(2.00005f, 2.99995f, 0.0f, list), 1);
    EXPECT_EQ(ProcessPDB::searchXYZ(2.0002f, 3.0f, 0.0f, list), -1);
    EXPECT_EQ(ProcessPDB::searchXYZ(5.0f, 0.0f, 0.0002f, list), -1);
    EXPECT_EQ(ProcessPDB::searchXYZ(5.0f, 0.0f, 0.0f, list), 3);
    EXPECT_EQ(ProcessPDB::searchXYZ(0.0f, 0.0f, 0.0f, {}), -1);
}
