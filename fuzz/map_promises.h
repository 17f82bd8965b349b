#pragma once

#include <string>

namespace seedtools {

// Reads the map at `path`. A refusal (FatalError) is the expected end for bad
// input; a map read without complaint must keep its promises: every value of
// its counts is there to read, its spacing is at least 0.01 Angstrom, its
// origin and centre are finite.
void readMapAndCheckPromises(const std::string& path);

}  // namespace seedtools
