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

}  // namespace seedtools
