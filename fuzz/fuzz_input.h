#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace seedtools {

// What the fuzz targets share: the bytes libFuzzer hands over, as a file the
// readers can open (they all take a path) or as a command line.

// Writes `size` bytes to the file `name` inside a scratch folder of this
// process, replacing what an earlier input left there, and returns its path.
// The folder is removed when the process ends normally.
std::string writeScratchFile(const std::string& name, const uint8_t* data, size_t size);

// The path of `name` inside the same scratch folder, for an output file.
std::string scratchPath(const std::string& name);

// The bytes split at every line end into arguments, after `program`, the
// way a shell would hand over one argument per line. A trailing line end
// adds no empty argument.
std::vector<std::string> argumentsOf(const std::string& program, const uint8_t* data, size_t size);

// Ends the run as a fault when a reader returned without complaint but broke
// a promise of its interface; `what` says which.
void requireThat(bool holds, const char* what);

}  // namespace seedtools
