#pragma once

#include "atom_struct.h"
#include "comparison_view.h"
#include "seed_record.h"
#include "superposition.h"

#include <ostream>
#include <vector>

namespace seedtools {

// The protein's atoms moved by `transform`, as fixed-column PDB records
// (ATOM for records read without a record name, as MOL2 atoms are; the
// element from a MOL2 atom type, or guessed from the atom name where the
// file gave none), then END.
void writeMovedProtein(const std::vector<ATOMStruct>& atoms, const RigidTransform& transform, std::ostream& out);

// Every seed of both pockets as a HETATM pseudo-atom in A's frame (B's seeds
// moved by the view's superposition): residue SDA in chain A for pocket A,
// SDB in chain B for pocket B, residue number = seed number (from 0),
// occupancy 1 and B-factor = pair score for a matched seed, occupancy 0 and
// B-factor 0 for an unmatched one; then END.
void writeSeedPseudoAtoms(const std::vector<SEED>& seedsA, const std::vector<SEED>& seedsB,
                          const ComparisonView& view, std::ostream& out);

}  // namespace seedtools
