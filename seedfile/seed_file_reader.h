#pragma once

#include "seed_record.h"

#include <string>
#include <vector>

namespace seedtools {

// The seeds of the file at `path` in file order, without their
// neighbour-distance histograms. The file is either the numeric form or the
// labelled form that seeddesc writes, recognised by its first line; the
// labelled form is read one seed at a time. Throws FatalError (status 1)
// naming the file, the line and the fault (see readNumericSeedFile and
// readLabelledSeeds).
std::vector<SEED> readSeedFile(const std::string& path);

// The same, with the options the labelled file records it was described with
// into `description` (empty when it records none, and for the numeric form,
// which does not keep them).
std::vector<SEED> readSeedFile(const std::string& path, std::string& description);

}  // namespace seedtools
