#include "process_pdb.h"
#include "structure_test_support.h"

#include <gtest/gtest.h>

using namespace seedtools;

namespace {

// The repository's copy of the FKBP12 / DMSO example inputs.
const std::string dataDir = std::string(EXAMPLES_DIR) + "/fkbp_1d7h_dmso";

}  // namespace

// FKBP12 as the driver reads it: MOL2, typing, then the PQR merged by position.
TEST(RealMolecule, EveryMol2AtomTakesChargeAndRadiusFromThePqr) {
    const std::string mol2 = dataDir + "/protein.mol2";
    const std::string pqr = dataDir + "/protein.pqr";
    ProcessPDB molecule;
    std::string messages;
    {
        CoutCapture out;
        ASSERT_EQ(molecule.ReadMOL2(mol2), 1682);
        molecule.AssignLigandProperties();
        ASSERT_EQ(molecule.ReadPQR(pqr), 0);
        messages = out.text();
    }
    EXPECT_EQ(messages, "");
    ASSERT_EQ(molecule.ATOMsize(), 1663);
    EXPECT_EQ(molecule.HETATMsize(), 0);

    // The same lines read on their own, in file order (same order as the MOL2).
    ProcessPDB plain;
    ASSERT_EQ(plain.ReadPQR(pqr), 0);
    ASSERT_EQ(plain.ATOMsize(), 1663);
    for (size_t i = 0; i < plain.atoms.size(); ++i) {
        const ATOMStruct& a = molecule.atoms[i];
        const ATOMStruct& p = plain.atoms[i];
        ASSERT_EQ(a.serial, p.serial) << "atom " << i;
        ASSERT_EQ(a.charge, p.charge) << "atom " << a.serial;
        ASSERT_EQ(a.radius, p.radius) << "atom " << a.serial;
        // No PQR line has both zero, so an unmatched atom would show.
        ASSERT_TRUE(a.charge != 0.0f || a.radius != 0.0f) << "atom " << a.serial;
    }

    // Typing of the first residue, an N-terminal glycine: N.4 with three
    // hydrogens, CA, carbonyl C.2 and O.2.
    const std::vector<ATOMStruct>& atoms = molecule.atoms;
    EXPECT_EQ(atoms[0].element, "N.4");
    EXPECT_EQ(atoms[0].atomicNum, 7);
    EXPECT_EQ(atoms[0].neiNum, 4);
    EXPECT_EQ(atoms[0].hybrid, 3);
    EXPECT_EQ(atoms[0].hbType, 0.1f);
    EXPECT_EQ(atoms[1].hbType, -1.0f);  // H1 on the nitrogen
    EXPECT_EQ(atoms[4].hybrid, 3);      // CA
    EXPECT_EQ(atoms[5].hbType, 0.1f);   // HA2 on carbon
    EXPECT_EQ(atoms[7].hybrid, 2);      // C
    EXPECT_EQ(atoms[8].element, "O.2");
    EXPECT_EQ(atoms[8].hybrid, 2);
    EXPECT_EQ(atoms[8].hbType, 1.0f);
    // The backbone amide nitrogen of Val 2 next to the sp2 carbonyl carbon.
    EXPECT_EQ(atoms[9].element, "N.am");
    EXPECT_EQ(atoms[9].hybrid, 2);
    EXPECT_EQ(atoms[9].hbType, 0.1f);
    EXPECT_EQ(atoms[10].hbType, -1.0f);

    // Every hydrogen is bonded once, and a donor exactly when bonded to N, O or S.
    int hydrogens = 0;
    for (const ATOMStruct& a : atoms) {
        if (a.atomicNum != 1) continue;
        ++hydrogens;
        ASSERT_EQ(a.neiNum, 1) << "atom " << a.serial;
        const int bonded = atoms[static_cast<size_t>(a.nei[0])].atomicNum;
        const bool polar = bonded == 7 || bonded == 8 || bonded == 16;
        EXPECT_EQ(a.hbType, polar ? -1.0f : 0.1f) << "atom " << a.serial;
        EXPECT_EQ(a.arom, 0.1f);
    }
    EXPECT_EQ(hydrogens, 831);
}
