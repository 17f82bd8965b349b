#pragma once

#include <string>

namespace seedtools {

// "PROGRAM VERSION (commit HASH)": the project's version and the commit the
// build was configured from ("-dirty" when the tree differed from it).
std::string programVersion(const std::string& program);

// True, after writing programVersion to standard output, when the command
// line is PROGRAM --version alone; the programs then end with status 0.
bool printVersionIfAsked(int argc, char** argv, const std::string& program);

}  // namespace seedtools
