/*
 * Checks readMmcifAtoms in three ways: on a hand-written entry, against the PDB reader on the same
 * structure, and on texts it must refuse. The tests identify an atom by its place rather than its
 * serial or list position, because two writers may number and order the same atoms differently.
 * Refusals are compared as whole messages, line number included, so adding or removing a line in a
 * test text shifts the expected number.
 */
#include "mmcif_atoms.h"
#include "process_pdb.h"
#include "structure_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

namespace seedtools {
namespace {

// The name "x.cif" has no file behind it; it is what the refusal messages start with.
std::vector<ATOMStruct> readText(const std::string& text) {
    std::istringstream in(text);
    return readMmcifAtoms(in, "x.cif");
}

// An atom's place: chain, residue number, insertion code, name, alternate location.
using Place = std::tuple<char, int, char, std::string, char>;

// An absent insertion code or alternate location is a space here, the same as a blank PDB column,
// which lets places from both readers compare equal.
Place placeOf(const ATOMStruct& a) { return {a.chainID, a.resSeq, a.iCode, a.atmName, a.altLoc}; }

// The file as mmCIF's writers lay it out: the wwPDB's columns, a title in a
// text field, quoted names, a second model that is not read.
const char* const kEntry = R"(data_1XYZ
#
_struct.entry_id 1XYZ
_struct.title
;A title on lines of its own
that spans two
;
#
loop_
_atom_site.group_PDB
_atom_site.id
_atom_site.type_symbol
_atom_site.label_atom_id
_atom_site.label_alt_id
_atom_site.label_comp_id
_atom_site.label_asym_id
_atom_site.label_seq_id
_atom_site.pdbx_PDB_ins_code
_atom_site.Cartn_x
_atom_site.Cartn_y
_atom_site.Cartn_z
_atom_site.occupancy
_atom_site.B_iso_or_equiv
_atom_site.auth_seq_id
_atom_site.auth_comp_id
_atom_site.auth_asym_id
_atom_site.auth_atom_id
_atom_site.pdbx_PDB_model_num
ATOM   1 N N   . SER C 1 ? 1.204  -0.511 2.300 1.00 10.25 12  SER A N   1
ATOM   2 C CA  A SER C 1 ? 0.000  1.300  2.100 0.60 11.50 12  SER A CA  1
ATOM   3 C CA  B SER C 1 ? 0.100  1.350  2.050 0.40 11.75 12  SER A CA  1
ATOM   3 O "O5'" . DA D 3 ? 11.125 -3.500 6.750 1.00 31.00 3 DA B "O5'" 1
HETATM 4 O O   . HOH E . ? -7.500 8.250  -2.000 1.00 40.00 401 HOH A O 1
ATOM   5 N N   . SER C 1 ? 9.0 9.0 9.0 1.00 10.25 12  SER A N   2
#
)";

// Of the entry's six rows, four remain: the B location of CA and the row of model 2 are dropped.
TEST(MmcifAtoms, ReadsTheAuthorsNamesOfTheFirstModelAndTheFirstLocation) {
    const std::vector<ATOMStruct> atoms = readText(kEntry);
    ASSERT_EQ(atoms.size(), 4u);
    EXPECT_EQ(atoms[0].recName, "ATOM");
    // The label columns of this row say chain C, residue 1, while the author columns say chain A,
    // residue 12. Only a reader that takes the author columns gives this place.
    EXPECT_EQ(placeOf(atoms[1]), Place('A', 12, ' ', "CA", 'A'));
    EXPECT_EQ(atoms[1].resName, "SER");
    EXPECT_FLOAT_EQ(atoms[1].occupancy, 0.6f);
    EXPECT_FLOAT_EQ(atoms[1].y, 1.3f);
    // The name holds an apostrophe, so the file puts it in double quotes; the quotes must go and
    // the apostrophe must stay.
    EXPECT_EQ(placeOf(atoms[2]), Place('B', 3, ' ', "O5'", ' '));
    EXPECT_EQ(atoms[3].recName, "HETATM");
    // The water has no label_seq_id, only a dot, so its number 401 can come only from the author
    // column.
    EXPECT_EQ(placeOf(atoms[3]), Place('A', 401, ' ', "O", ' '));
    EXPECT_FLOAT_EQ(atoms[3].tempFactor, 40.0f);
    EXPECT_EQ(atoms[3].element, "O");
}

// The same atoms as the PDB file they were written from, by another writer
// (gemmi), which orders and numbers them its own way.
TEST(MmcifAtoms, GivesThePdbReadersAtomsForTheSameStructure) {
    ProcessPDB pdb;
    pdb.ReadPDB(structureFixture("mixed_records.pdb"));
    std::ifstream in(structureFixture("mixed_records.cif"));
    const std::vector<ATOMStruct> cif = readMmcifAtoms(in, "mixed_records.cif");
    std::map<Place, ATOMStruct> byPlace;
    for (const ATOMStruct& a : cif) byPlace[placeOf(a)] = a;
    // ProcessPDB keeps ATOM and HETATM records in two lists, whereas the mmCIF reader returns one,
    // so the two are joined before counting.
    std::vector<ATOMStruct> fromPdb = pdb.atoms;
    fromPdb.insert(fromPdb.end(), pdb.hetatms.begin(), pdb.hetatms.end());
    ASSERT_EQ(fromPdb.size(), 8u);  // one of the nine is a second location
    ASSERT_EQ(cif.size(), fromPdb.size());
    for (const ATOMStruct& want : fromPdb) {
        const auto found = byPlace.find(placeOf(want));
        // This has to stop the test, since the next line dereferences the iterator.
        ASSERT_NE(found, byPlace.end()) << want.pdbLine();
        const ATOMStruct& got = found->second;
        EXPECT_EQ(got.resName, want.resName) << want.pdbLine();
        EXPECT_EQ(got.element, want.element) << want.pdbLine();
        // The comparison is exact, with no tolerance: both readers must turn the same decimal into
        // the same float.
        EXPECT_EQ(std::make_tuple(got.x, got.y, got.z, got.occupancy, got.tempFactor),
                  std::make_tuple(want.x, want.y, want.z, want.occupancy, want.tempFactor))
            << want.pdbLine();
    }
}

TEST(MmcifAtoms, RefusesWhatItCannotReadNamingTheLine) {
    const std::string head = "data_x\nloop_\n_atom_site.id\n_atom_site.label_atom_id\n_atom_site.label_comp_id\n"
                             "_atom_site.auth_asym_id\n_atom_site.Cartn_x\n_atom_site.Cartn_y\n_atom_site.Cartn_z\n";
    const struct {
        const char* what;
        std::string text;
        std::string message;
    } cases[] = {
        {"no table", "data_x\n_cell.length_a 10\n", "x.cif:1: no atom_site table: not an mmCIF file of atoms\n"},
        {"a row cut short", head + "1 CA ALA A 1.0 2.0 3.0\n2 CB ALA A 1.0\n",
         "x.cif:11: the atom_site table's last row has 5 of its 7 values\n"},
        {"not a number", head + "1 CA ALA A 1.0 2.x 3.0\n", "x.cif:10: Cartn_y \"2.x\" is not a number\n"},
        {"a long chain name", head + "1 CA ALA AB 1.0 2.0 3.0\n",
         "x.cif:10: the chain name \"AB\" is longer than the one character a PDB line holds\n"},
        {"an open quote", head + "1 'CA ALA A 1.0 2.0 3.0\n", "x.cif:10: a quoted value is not closed on its line\n"},
        {"an open text field", "data_x\n_struct.title\n;never closed\n",
         "x.cif:3: a text field that starts here is never closed\n"},
        {"no coordinates", "data_x\nloop_\n_atom_site.id\n_atom_site.label_atom_id\n1 CA\n",
         "x.cif:5: the atom_site table has no column _atom_site.cartn_x\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The lambda delays the read until expectRefusal runs it, so the error is raised where it
        // can be caught.
        expectRefusal([&] { readText(c.text); }, c.message);
    }
}

}  // namespace
}  // namespace seedtools
