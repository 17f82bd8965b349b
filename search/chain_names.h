#pragma once

#include "atom_struct.h"

#include <vector>

namespace seedtools {

// Gives a protein read without chain names (a prepared set's protein.pqr) the
// chains of the structure it was made from, which keeps the atoms where they
// were: each residue (a run of atoms with one name, number and insertion code)
// takes the chain of the first of its atoms that lies, to 0.001 A, where an
// atom of `named` lies; added atoms such as hydrogens follow their residue.
// A residue none of whose atoms is found keeps its chain. Returns the number
// of residues named.
int carryChainNames(std::vector<ATOMStruct>& atoms, const std::vector<ATOMStruct>& named);

}  // namespace seedtools
