#pragma once

#include "process_pdb.h"
#include "seed_vec.h"

#include <string>

namespace seedtools {

// Keeps the seeds at the interface with a ligand: those whose surface point
// lies closer than cutoffA (Angstrom) to an atom of the ligand PDB file, in
// collection order. The atoms are the file's ATOM records, or its HETATM
// records when it has no ATOM record; a file with neither ends the run ("no
// atom or hetatm found in " and the file name, status -1). Returns the
// ligand structure as read.
ProcessPDB InterfaceSeed(SeedVec& seeds, const std::string& ligandFile, float cutoffA);

// InterfaceSeed, then the ligand's atom records written to standard output.
ProcessPDB InterfaceSeedClosest(SeedVec& seeds, const std::string& ligandFile, float cutoffA);

}  // namespace seedtools
