#pragma once

#include "atom_struct.h"

#include <string>
#include <vector>

namespace seedtools {

// The atoms of a protein file, read by the structure readers that seeddesc
// uses, the format taken from the name's extension: .pdb or .ent (fixed
// columns), .cif or .mmcif (the atom_site table's first model), .pqr
// (blank-separated fields, with or without a chain column, as seeddesc reads
// it), .mol2 (the first molecule). ATOM records first, then HETATM records.
// Throws FatalError (status 1) naming the file as `what` when it cannot be
// opened, its extension is none of these, or it holds no atom.
std::vector<ATOMStruct> readProteinFile(const std::string& path, const std::string& what = "protein file");

}  // namespace seedtools
