#pragma once

#include "pocket_comparison.h"
#include "pymol_script.h"

#include <string>
#include <vector>

namespace seedtools {

// What a `seedsearch view` command line asks for.
struct ViewOptions {
    bool help = false;
    std::string seedsA;     // the first pocket's seed file: its frame is the view's
    std::string seedsB;     // the second pocket's, moved onto the first
    std::string proteinA;   // PDB, PQR or MOL2 file of the first pocket's protein
    std::string proteinB;
    // PDB files of the ligands; empty: the ligand.pdb beside the protein
    // file, as in a prepared set, if there is one.
    std::string ligandA;
    std::string ligandB;
    // The structures the proteins were made from, whose chain names they take
    // (a prepared set's PQR has none); empty: the proteins' own.
    std::string chainsA;
    std::string chainsB;
    std::string outPrefix;  // OUT of OUT_pairs.tsv, OUT.pml, ...
    // seedsearch's defaults: weights 1 1 1, threshold 2.
    MatchSettings match{1.0, 1.0, 1.0, 2.0};
    bool picture = true;    // run PyMOL on the script for OUT.png
    PictureQuality quality = PictureQuality::Full;
};

// Parses the arguments after "view". Throws FatalError (status 1, on
// standard error) naming the faulty argument.
ViewOptions parseViewOptions(const std::vector<std::string>& args);

// The text of `seedsearch view --help`.
std::string viewHelpText();

}  // namespace seedtools
