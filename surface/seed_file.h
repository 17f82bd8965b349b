#pragma once

#include "labelled_seed.h"
#include "process_pdb.h"
#include "seed_vec.h"

#include <ostream>

namespace seedtools {

// The labelled seed file at the end of a run, written through the seed-file
// module from the run's seeds. The stream's settings are not changed.
//
// The writers do nothing on a stream that is not good (a file that did not
// open); the caller checks the stream afterwards to learn whether everything
// was written. A seed without a surface point or without its distances to the
// other seeds cannot be written and ends the run (FatalError).

// Header and every seed's block, formatted on up to `threads` threads.
void printSeeds(std::ostream& out, const SeedVec& seeds, int threads = 1);
// The same with the atoms and residues near each seed, named through the
// molecule's atom table (by serial number) and residue table (by residue
// number): each entry's chain, residue number and names are its record's. A
// number a table lacks gets a blank chain and empty names, and residue
// number 0 for an atom, the listed number for a residue.
void printSeeds(std::ostream& out, const SeedVec& seeds, const ProcessPDB& molecule, int threads = 1);

// The record of one seed's block, its values as the run holds them.
LabelledSeedValues labelledSeedOf(const Seed& seed);
// The same with its close atoms and residues.
LabelledSeedValues labelledSeedOf(const Seed& seed, const ProcessPDB& molecule);

}  // namespace seedtools
