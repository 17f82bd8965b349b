#pragma once

#include "atom_struct.h"
#include "seed_record.h"

#include <string>
#include <vector>

namespace seedtools {

// A residue as the structure files name it.
struct ResidueId {
    char chain = ' ';
    std::string name;
    int number = 0;
    char insertion = ' ';
};

// "chain:name:number" with the insertion code after the number; a blank
// chain is written "-" so that the text has no blank.
std::string residueLabel(const ResidueId& residue);

// The residues with an atom within `radiusA` (inclusive) of the seed's
// position, each once, in the order of their first atom in `atoms`.
std::vector<ResidueId> residuesNearSeed(const SEED& seed, const std::vector<ATOMStruct>& atoms, double radiusA);

// Whether any atom lies within `radiusA` (inclusive) of any seed.
bool anyAtomNearSeeds(const std::vector<SEED>& seeds, const std::vector<ATOMStruct>& atoms, double radiusA);

// How many seeds lie within `toleranceA` of the protein's solvent-accessible
// surface (the atoms' spheres grown by a 1.4 A water), outside or inside it.
// An atom without a radius (from a PDB or MOL2 file) counts as 1.8 A.
int seedsOnAccessibleSurface(const std::vector<SEED>& seeds, const std::vector<ATOMStruct>& atoms, double toleranceA);

}  // namespace seedtools
