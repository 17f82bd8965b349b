#pragma once

#include <fstream>
#include <string>

namespace seedtools {

// A seed file opened for reading; refused (FatalError, status 1) when it
// cannot be opened or is a folder.
std::ifstream openSeedFile(const std::string& path);

// Ends the run over a seed file that cannot be read or is not sound: a
// FatalError with status 1 whose message is `text` on a line of its own.
[[noreturn]] void refuseSeedFile(const std::string& text);

}  // namespace seedtools
