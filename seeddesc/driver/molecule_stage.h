#pragma once

#include "process_pdb.h"
#include "run_config.h"
#include "seed_vec.h"
#include "surf_vec.h"

#include <vector>

// The molecule whose surface is described: read from the MOL2 file and typed,
// then given PQR charges and radii and XLOGP3 contributions when those files
// are named. Its refusal comes before any other (the maps are read beside it
// on two threads or more): status 1, naming the option and the file, when a
// named atom file (-mol2, -q, -xlp, -l) cannot be opened or holds no atoms,
// and when the XLOGP3 output lists none of the molecule's atoms.
ProcessPDB readMolecule(const RunConfig& config);

// Spreads the atoms' hydrogen-bond roles (always), hydrophobicity (with an
// XLOGP3 file) and aromaticity (with -ar) onto the surface points and gives
// the seeds their close atoms and residues. The grid parameters are the seed
// collection's. The surface points are shared out over `threads` threads.
void mapAtomProperties(const RunConfig& config, std::vector<ATOMStruct> atoms, SurfVec& surfaces, SeedVec& seeds,
                       int threads);
