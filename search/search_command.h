#pragma once

#include "search_options.h"

#include <ostream>

namespace seedtools {

// Runs what a seedsearch command line asks for (a search, --all, --matrix or
// pack): the table or page to `out` (or to the options' output file, replaced
// whole), warnings, progress and the list of skipped files to `err`. Returns
// the program's status: 0, or 2 when seed files were skipped. The program and
// the Python package both run searches through here, so both give the same
// table. Throws FatalError as the program reports it.
int runSearchCommand(const SearchOptions& options, std::ostream& out, std::ostream& err);

}  // namespace seedtools
