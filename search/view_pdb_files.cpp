/*
 * Writes atoms and seeds as PDB records in pocket A's frame. Atoms are copied, moved and given an
 * element before they are printed; seeds are first dressed up as atoms by seedRecord, so both go
 * out through pdbLine. Pocket A's seeds keep their positions, while B's take the superposition
 * held in the view.
 */
#include "view_pdb_files.h"

#include <cctype>
#include <cstddef>

namespace seedtools {

namespace {

// A MOL2 atom type ("C.ar", "N.am") starts with the element; a PQR file
// names none, so it is taken from the atom name: the name itself for a
// one-atom residue of the same name (an ion, "ZN"), else the first letter
// after any leading digits ("1HG1" is a hydrogen).
std::string elementOf(const ATOMStruct& atom) {
    // Without a dot find gives npos and substr keeps the whole text, so "C.ar" becomes "C" and
    // "Zn" stays "Zn".
    if (!atom.element.empty()) return atom.element.substr(0, atom.element.find('.'));
    // This tells an atom "CA" in residue "CA", calcium, from the "CA" of an "ALA", which falls
    // through to "C".
    if (atom.atmName == atom.resName && atom.atmName.size() <= 2) return atom.atmName;
    for (char c : atom.atmName) {
        // The cast is needed because isalpha is undefined for negative char values.
        if (std::isalpha(static_cast<unsigned char>(c))) return std::string(1, c);
    }
    return "";
}

// A null pairScore means an unmatched seed. Occupancy then keeps it apart from a matched seed
// whose score is 0, as both have B-factor 0.
ATOMStruct seedRecord(const Point3& position, char chain, int number, const double* pairScore) {
    ATOMStruct record;
    record.init();
    record.recName = "HETATM";
    record.serial = 0;
    record.atmName = "SD";
    record.resName = chain == 'A' ? "SDA" : "SDB";
    record.chainID = chain;
    record.resSeq = number;
    record.x = static_cast<float>(position[0]);
    record.y = static_cast<float>(position[1]);
    record.z = static_cast<float>(position[2]);
    record.occupancy = pairScore ? 1.0f : 0.0f;
    record.tempFactor = pairScore ? static_cast<float>(*pairScore) : 0.0f;
    record.element = "X";
    return record;
}

}  // namespace

void writeMovedProtein(const std::vector<ATOMStruct>& atoms, const RigidTransform& transform, std::ostream& out) {
    for (const ATOMStruct& atom : atoms) {
        ATOMStruct moved = atom;
        const Point3 p = applyTransform(transform, {atom.x, atom.y, atom.z});
        moved.x = static_cast<float>(p[0]);
        moved.y = static_cast<float>(p[1]);
        moved.z = static_cast<float>(p[2]);
        if (moved.recName.empty()) moved.recName = "ATOM";
        moved.element = elementOf(atom);
        out << moved.pdbLine();
    }
    out << "END\n";
}

void writeSeedPseudoAtoms(const std::vector<SEED>& seedsA, const std::vector<SEED>& seedsB,
                          const ComparisonView& view, std::ostream& out) {
    // The pointers refer into view.pairs, which must outlive them; null marks a seed without a
    // pair.
    std::vector<const double*> scoreA(seedsA.size(), nullptr);
    std::vector<const double*> scoreB(seedsB.size(), nullptr);
    for (const ViewPair& pair : view.pairs) {
        // Seed numbers index the vectors unchecked, so the view must have been made from these
        // same seeds.
        scoreA[static_cast<std::size_t>(pair.seedA)] = &pair.score;
        scoreB[static_cast<std::size_t>(pair.seedB)] = &pair.score;
    }
    int serial = 0;
    for (std::size_t i = 0; i < seedsA.size(); ++i) {
        const SEED& s = seedsA[i];
        ATOMStruct record = seedRecord({s.x, s.y, s.z}, 'A', static_cast<int>(i), scoreA[i]);
        record.serial = ++serial;
        out << record.pdbLine();
    }
    for (std::size_t j = 0; j < seedsB.size(); ++j) {
        const SEED& t = seedsB[j];
        ATOMStruct record = seedRecord(applyTransform(view.superposition.transform, {t.x, t.y, t.z}), 'B',
                                       static_cast<int>(j), scoreB[j]);
        // Serials run on across both pockets while residue numbers restart: after three seeds of
        // A, seed 0 of B has serial 4.
        record.serial = ++serial;
        out << record.pdbLine();
    }
    out << "END\n";
}

}  // namespace seedtools
