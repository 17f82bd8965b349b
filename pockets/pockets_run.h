#pragma once

#include "pocket_finder.h"
#include "run_config.h"

#include <ostream>
#include <string>
#include <vector>

namespace seedtools {

// Everything a run of seedpockets is told: seeddesc's inputs and options
// (without a ligand), the output prefix and the search's own settings.
struct PocketsSettings {
    RunConfig describe;          // seeddesc's settings; outPrefix is the run's prefix
    int top = 10;                // pockets written, best first
    PocketFinderSettings finder;
    std::string lowConfidenceFile;  // residues of low model confidence, one per line; empty: none
    std::string chainsFile;         // PDB file naming the chains the molecule's files leave out; empty: none
    bool findOnly = false;       // the table, points and script without describing the pockets
    int coreProbes = 0;          // pseudo-ligands cut to this many probes of each pocket's core; 0: whole
};

struct PocketsCommandLine {
    bool help = false;
    PocketsSettings settings;
};

// args[0] is the program name. The pocket search's options are taken out,
// the rest is read as seeddesc reads its command line; a ligand (-l) and
// -sf are refused, as are bad numbers. Throws FatalError (status -1, as
// seeddesc refuses its command line) on a command line that cannot run.
PocketsCommandLine parsePocketsCommandLine(const std::vector<std::string>& args);

std::string pocketsHelpText(const std::string& program);

// The files a run writes for `settings` (table, points, script, and per
// pocket its pseudo-ligand, seed file and log), for the check that no output
// names an input.
std::vector<std::string> pocketsOutputFiles(const PocketsSettings& settings);

// Finds the pockets, describes the best `top` of them as seeddesc describes
// a ligand's pocket (each from its own pseudo-ligand of buried probes, its
// log in PREFIX_pocketK.log) and writes PREFIX.tsv, PREFIX_pockets.pdb and
// PREFIX_pockets.pml. Progress goes to `log`. Returns the exit status.
int runSeedpockets(const PocketsSettings& settings, std::ostream& log);

}  // namespace seedtools
