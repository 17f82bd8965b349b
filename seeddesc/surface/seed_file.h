#pragma once

#include "process_pdb.h"
#include "seed_vec.h"

#include <ostream>

// The labelled seed descriptor file that seeddesc writes at the end of a run:
// two header lines (seed count; grid counts, spacing and centre), then per
// seed its "SeedNum: " line and its block of labelled lines. Numbers use the
// stream's default format (six significant digits); the stream's settings
// are not changed.
//
// Each writer does nothing on a stream that is not good (a file that did not
// open); the caller checks the stream afterwards to learn whether everything
// was written. A seed without a surface point or without its distances to the
// other seeds cannot be written and ends the run (FatalError).

// Header and every seed's block.
void printSeeds(std::ostream& out, const SeedVec& seeds);
// The same with the atoms and residues near each seed, named through the
// molecule's atom table (by serial number) and residue table (by residue
// number); a number a table lacks is printed as an empty record: blank
// chain, residue number 0, empty names. An unknown chain is printed as a
// blank, never as a NUL byte.
void printSeeds(std::ostream& out, const SeedVec& seeds, const ProcessPDB& molecule);

// One seed's block, from its position to its visibility histogram.
void printSeed(std::ostream& out, const Seed& seed);
// The same followed by its "cAtom: " and "cRes: " lists.
void printSeed(std::ostream& out, const Seed& seed, const ProcessPDB& molecule);

// The surface point's lines of a seed block: grid index, position, grid
// position and the eight property slots.
void printSurf(std::ostream& out, const Surf& surf);
