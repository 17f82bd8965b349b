#pragma once

#include "packed_collection.h"
#include "pocket_collection.h"

#include <ostream>
#include <string>
#include <vector>

namespace seedtools {

// Writes every pocket of the collection, in its order and under its names, to
// a packed collection at `path`; the pockets are read `threads` at a time.
// Returns why each skipped seed file could not be read (keepGoing); without
// keepGoing an unreadable file throws FatalError and no file is written;
// so does a collection none of whose pockets can be read. `source` names the
// collection in messages.
std::vector<std::string> packCollection(const PocketCollection& collection, const std::string& source,
                                        const std::string& path, int threads, bool keepGoing, bool progress,
                                        std::ostream& progressOut,
                                        InvariantPrecision precision = InvariantPrecision::Exact);

}  // namespace seedtools
