/*
 * Checks how ProcessPDB turns MOL2 type names and bonds into element codes, hybridisation and
 * hydrogen bond roles. The element test fills the atom list by hand and calls AssignElements
 * directly. The role test writes a small molecule as MOL2 text, has it read and typed, and
 * compares each atom with a table by list position. Because the typing works on the order of atoms
 * and bonds, reordering a table row can change the right answer.
 */
#include "process_pdb.h"
#include "structure_test_support.h"

#include <gtest/gtest.h>

#include <utility>

using namespace seedtools;

namespace {

// A MOL2 file of the given atom types and 1-based bonds, read and typed.
ProcessPDB typedMolecule(const std::vector<const char*>& types,
                         const std::vector<std::pair<int, int>>& bonds) {
    // The counts line is built from the vectors themselves, so the reader is promised exactly the
    // atoms and bonds that follow.
    std::string text = "@<TRIPOS>MOLECULE\nm\n" + std::to_string(types.size()) + " " +
                       std::to_string(bonds.size()) + "\nSMALL\nNO_CHARGES\n\n@<TRIPOS>ATOM\n";
    // Ids start at 1 to match the bond pairs, and atom i sits at x = i on a straight line. The
    // geometry is therefore not that of the named molecule, and the expected values rest on types
    // and bonds.
    for (size_t i = 0; i < types.size(); ++i)
        text += std::to_string(i + 1) + " A" + std::to_string(i + 1) + " " + std::to_string(i) +
                ".0 0.0 0.0 " + types[i] + " 1 MOL\n";
    text += "@<TRIPOS>BOND\n";
    // Each bond is written with type 1, even the carbonyl's, so a double bond can be told only
    // from the atom types and neighbours.
    for (size_t i = 0; i < bonds.size(); ++i)
        text += std::to_string(i + 1) + " " + std::to_string(bonds[i].first) + " " +
                std::to_string(bonds[i].second) + " 1\n";
    TempFile file(text, ".mol2");
    ProcessPDB s;
    EXPECT_EQ(s.ReadMOL2(file.path()), static_cast<int>(bonds.size()));
    // This one call has to fill in both hybrid and hbType; the tests call no separate element or
    // hybridisation step before it.
    s.AssignLigandProperties();
    return s;
}

}  // namespace

// The first matching row wins, so row order matters: "S.O" gives 8 because oxygen is matched
// before sulfur, and "LP" gives 15 through its P. Case decides too: "CU" is 101, but "Cu" matches
// only the C and gives 6. The values 101 and 102 are codes shared by several metals, not atomic
// numbers.
TEST(AssignElements, FirstMatchingRowByCaseSensitiveSubstring) {
    const std::vector<std::pair<const char*, int>> cases = {
        {"Cl", 17},   {"CL", 17},      {"CA2+", 102}, {"CA2", 102},   {"Ca2+", 102},
        {"Ca", 6},    {"CO2+", 101},   {"CU", 101},   {"Cu", 6},      {"ZN", 101},
        {"Zn", 0},    {"NA1+", 102},   {"Na", 7},     {"Fe", 101},    {"FE3+", 101},
        {"Br", 35},   {"BR", 35},      {"H", 1},      {"B", 5},       {"C.ar", 6},
        {"N.am", 7},  {"O.co2", 8},    {"F", 9},      {"P.3", 15},    {"S.3", 16},
        {"S.O", 8},   {"S.O2", 8},     {"I", 53},     {"LP", 15},     {"Du", 0},
        {"Any", 0},   {"Hal", 1},      {"K", 0},
    };
    ProcessPDB s;
    for (const auto& c : cases) {
        ATOMStruct a;
        a.init();
        a.element = c.first;
        s.atoms.push_back(a);
    }
    ASSERT_EQ(s.AssignElements(), 1);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].first);
        EXPECT_EQ(s.atoms[i].atomicNum, cases[i].second);
    }
}

// The typing steps look at the ATOM list alone. With that list empty, a HETATM of type "O.3" keeps
// atomicNum 0, though the same name among the atoms would match oxygen.
TEST(AtomTyping, EmptyStructureIsLeftAlone) {
    ProcessPDB s;
    ATOMStruct het;
    het.init();
    het.element = "O.3";
    s.hetatms.push_back(het);
    EXPECT_EQ(s.AssignElements(), -1);
    EXPECT_EQ(s.AssignHybrid(), -1);
    s.AssignDonorAcceptor();
    s.AssignLigandProperties();
    EXPECT_EQ(s.hetatms[0].atomicNum, 0);
    EXPECT_EQ(s.hetatms[0].hbType, 0.0f);
}

TEST(AtomTyping, HybridisationAndHydrogenBondRoles) {
    // hybrid is 1, 2 or 3 for sp, sp2 and sp3, and 0 for hydrogens and untyped atoms. An hbType of
    // -1 marks a hydrogen whose first neighbour is O, N or S, 1 an acceptor, and 0.1 an atom with
    // neither role.
    struct Expected {
        int hybrid;
        float hbType;
    };
    struct Case {
        const char* name;
        std::vector<const char*> types;
        std::vector<std::pair<int, int>> bonds;
        std::vector<Expected> expected;  // per atom, in list order
    };
    // Some rows differ only in order. Swapping the hydrogen's two bonds changes its role from 0.1
    // to -1. In the N-N chains, the N.2 atom gets 1 when its N.1 neighbour stands earlier in the
    // list, and 3 when it stands later.
    const Case cases[] = {
        {"carbonyl (formaldehyde)",
         {"C.2", "O.2", "H", "H"},
         {{1, 2}, {1, 3}, {1, 4}},
         {{2, 0.1f}, {2, 1.0f}, {0, 0.1f}, {0, 0.1f}}},
        {"hydroxyl (methanol)",
         {"C.3", "O.3", "H", "H", "H", "H"},
         {{1, 2}, {2, 3}, {1, 4}, {1, 5}, {1, 6}},
         {{3, 0.1f}, {3, 1.0f}, {0, -1.0f}, {0, 0.1f}, {0, 0.1f}, {0, 0.1f}}},
        {"amide (formamide)",
         {"C.2", "O.2", "N.am", "H", "H", "H"},
         {{1, 2}, {1, 3}, {1, 4}, {3, 5}, {3, 6}},
         {{2, 0.1f}, {2, 1.0f}, {2, 0.1f}, {0, 0.1f}, {0, -1.0f}, {0, -1.0f}}},
        {"amine (methylamine)",
         {"C.3", "H", "H", "H", "N.3", "H", "H"},
         {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {5, 6}, {5, 7}},
         {{3, 0.1f}, {0, 0.1f}, {0, 0.1f}, {0, 0.1f}, {3, 1.0f}, {0, -1.0f}, {0, -1.0f}}},
        {"nitro (nitromethane)",
         {"C.3", "H", "H", "H", "N.pl3", "O.2", "O.2"},
         {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {5, 6}, {5, 7}},
         {{3, 0.1f}, {0, 0.1f}, {0, 0.1f}, {0, 0.1f}, {2, 0.1f}, {2, 1.0f}, {2, 1.0f}}},
        {"nitrile",
         {"C.1", "N.1", "C.3", "H", "H", "H"},
         {{1, 2}, {1, 3}, {3, 4}, {3, 5}, {3, 6}},
         {{1, 0.1f}, {1, 0.1f}, {3, 0.1f}, {0, 0.1f}, {0, 0.1f}, {0, 0.1f}}},
        {"oxygens on an sp carbon",
         {"O.2", "C.1", "O.2"},
         {{1, 2}, {2, 3}},
         {{1, 0.1f}, {1, 0.1f}, {1, 0.1f}}},
        {"hydrogen sulfide", {"S.3", "H", "H"}, {{1, 2}, {1, 3}}, {{3, 1.0f}, {0, -1.0f}, {0, -1.0f}}},
        {"thione",
         {"C.2", "S.2", "H", "H"},
         {{1, 2}, {1, 3}, {1, 4}},
         {{2, 0.1f}, {2, 0.1f}, {0, 0.1f}, {0, 0.1f}}},
        {"thiolate on a methyl",
         {"C.3", "H", "H", "H", "S.3"},
         {{1, 2}, {1, 3}, {1, 4}, {1, 5}},
         {{3, 0.1f}, {0, 0.1f}, {0, 0.1f}, {0, 0.1f}, {3, 1.0f}}},
        {"nitrogen pass sees an earlier nitrogen",
         {"N.1", "N.2", "C.3", "H", "H", "H"},
         {{1, 2}, {2, 3}, {3, 4}, {3, 5}, {3, 6}},
         {{1, 0.1f}, {1, 0.1f}, {3, 0.1f}, {0, 0.1f}, {0, 0.1f}, {0, 0.1f}}},
        {"nitrogen pass does not see a later nitrogen",
         {"N.2", "N.1", "C.3", "H", "H", "H"},
         {{2, 1}, {1, 3}, {3, 4}, {3, 5}, {3, 6}},
         {{3, 1.0f}, {1, 0.1f}, {3, 0.1f}, {0, 0.1f}, {0, 0.1f}, {0, 0.1f}}},
        {"five neighbours leave a carbon untyped",
         {"C.3", "H", "H", "H", "H", "H"},
         {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}},
         {{0, 0.1f}, {0, 0.1f}, {0, 0.1f}, {0, 0.1f}, {0, 0.1f}, {0, 0.1f}}},
        {"hydrogen judged by its first neighbour: carbon",
         {"C.3", "H", "O.3"},
         {{2, 1}, {2, 3}},
         {{1, 0.1f}, {0, 0.1f}, {3, 1.0f}}},
        {"hydrogen judged by its first neighbour: oxygen",
         {"C.3", "H", "O.3"},
         {{2, 3}, {2, 1}},
         {{1, 0.1f}, {0, -1.0f}, {3, 1.0f}}},
        {"lone hydrogen and dummy atom", {"H", "Du"}, {}, {{0, 0.1f}, {0, 0.1f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessPDB s = typedMolecule(c.types, c.bonds);
        // The sizes must agree before the loop indexes both lists; a mismatch ends the whole test
        // here.
        ASSERT_EQ(s.atoms.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            SCOPED_TRACE("atom " + std::to_string(i + 1));
            EXPECT_EQ(s.atoms[i].hybrid, c.expected[i].hybrid);
            EXPECT_EQ(s.atoms[i].hbType, c.expected[i].hbType);
        }
    }
}
