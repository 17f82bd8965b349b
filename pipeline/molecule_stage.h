#pragma once

#include "process_pdb.h"
#include "run_config.h"
#include "seed_vec.h"
#include "surf_vec.h"

#include <vector>

namespace seedtools {

// The molecule whose surface is described, read in three steps, the first
// two independent of each other so that they can run side by side: the MOL2
// atoms, typed (every named atom file is checked first); the PQR file's own
// records (none without -q); then the PQR charges, radii and names, the
// XLOGP3 contributions and the ligand check. Run in this order, the steps
// refuse, before any other refusal (the maps are read beside them on two
// threads or more): status 1, naming the option and the file, when a named
// atom file (-mol2, -q, -xlp, -l) cannot be opened or holds no atoms, and
// when the XLOGP3 output lists none of the molecule's atoms.
ProcessPDB readMoleculeAtoms(const RunConfig& config);
ProcessPDB readPqrRecords(const RunConfig& config);
void completeMolecule(const RunConfig& config, ProcessPDB& molecule, ProcessPDB pqrRecords);

// Spreads the atoms' hydrogen-bond roles (always), hydrophobicity (with an
// XLOGP3 file) and aromaticity (with -ar) onto the surface points and gives
// the seeds their close atoms and residues. The grid parameters are the seed
// collection's. The surface points are shared out over `threads` threads.
void mapAtomProperties(const RunConfig& config, std::vector<ATOMStruct> atoms, SurfVec& surfaces, SeedVec& seeds,
                       int threads);

}  // namespace seedtools
