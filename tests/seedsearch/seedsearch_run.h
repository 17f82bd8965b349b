#pragma once

#include "grid/scratch_dir.h"
#include "program_run.h"

#include <sstream>
#include <string>
#include <vector>

namespace seedtools {

// Helpers of the whole-program tests of seedsearch.

// One folder per test process for every file the tests write.
inline const ScratchDir& scratch() {
    static const ScratchDir dir;
    return dir;
}

// Runs seedsearch (or another program) with the argument text from the
// fixture folder, so that the names in its table are the short relative ones.
inline ProgramRun run(const std::string& arguments, const std::string& program = SEEDSEARCH_EXE) {
    return runCommand("cd " + shellQuoted(std::string(TEST_DATA_DIR) + "/seedsearch") + " && " + shellQuoted(program) +
                      " " + arguments);
}

inline std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

// The rows of a table, the header first; the comment lines above it (the
// columns' directions) left out.
inline std::vector<std::vector<std::string>> table(const std::string& text, char separator = '\t') {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : split(text, '\n')) {
        if (line.rfind('#', 0) != 0) rows.push_back(split(line, separator));
    }
    return rows;
}

}  // namespace seedtools
