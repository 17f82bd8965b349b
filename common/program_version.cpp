/*
 * Joins the build's version constants into one line of text and prints it on request.
 */
#include "program_version.h"

#include "build_version.h"

#include <iostream>

namespace seedtools {

std::string programVersion(const std::string& program) {
    return program + " " + kProjectVersion + " (commit " + kBuildCommit + ")";
}

bool printVersionIfAsked(int argc, char** argv, const std::string& program) {
    // Testing argc first ensures argv[1] is a real argument.
    if (argc != 2 || std::string(argv[1]) != "--version") return false;
    std::cout << programVersion(program) << '\n';
    return true;
}

}  // namespace seedtools
