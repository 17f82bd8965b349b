#pragma once

#include "run_config.h"

#include <string>

namespace seedtools {

// The options that shaped the seeds' description, as the seed file records
// them after its last seed: the seed selection and its spacing, the radius
// and order of the local descriptors, the properties and the pocket's
// options, in a fixed order and without file names, so that two files
// described alike carry the same text. Empty when the run used none of the
// options added after the seed file was specified (today -lat): such a file
// stays byte for byte what it was.
std::string descriptionRecord(const RunConfig& config);

}  // namespace seedtools
