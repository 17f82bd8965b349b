#pragma once

#include "view_options.h"

#include <ostream>

namespace seedtools {

// Runs `seedsearch view`: reads both pockets and proteins, refuses a protein
// with no atom within 10 A of any seed of its pocket (before anything is
// written), writes OUT_pairs.tsv, OUT_superposed.pdb, OUT_seeds.pdb and
// OUT.pml and, when asked and PyMOL is there, renders OUT.png: all of them
// or, when a write or the rendering fails, none (the earlier files stay). Says on `out` what it wrote and on `err` when PyMOL is
// missing. Throws FatalError on bad input or a failed write or rendering.
void runView(const ViewOptions& options, std::ostream& out, std::ostream& err);

}  // namespace seedtools
