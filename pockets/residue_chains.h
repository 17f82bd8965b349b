#pragma once

#include "atom_struct.h"

#include <string>
#include <vector>

namespace seedtools {

// Gives the atoms that name no chain the chain of the atom at the same place
// (to 0.001 A) in the PDB file `path`: a prepared set's protein.pqr leaves
// the chain out and its protein.pdb keeps it, so that residues can be named
// as the structure names them. Atoms with a chain of their own keep it.
// Throws FatalError (status 1) when the file cannot be read or places none
// of its atoms where one of `atoms` is: it then belongs to another molecule.
void takeChainsFrom(const std::string& path, std::vector<ATOMStruct>& atoms);

}  // namespace seedtools
