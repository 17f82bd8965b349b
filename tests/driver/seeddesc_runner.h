#pragma once

#include "grid/scratch_dir.h"
#include "program_run.h"

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace seedtools {

// Runs of the built seeddesc program (SEEDDESC_EXE) in a scratch directory.

// Runs seeddesc with `dir` as the working directory and collects both streams
// and the exit status. `shellSetup`, when given, is a shell command run first
// in the same shell (a limit to set, say).
inline ProgramRun runSeeddesc(const ScratchDir& dir, const std::vector<std::string>& args,
                              const std::string& shellSetup = "") {
    std::string command = (shellSetup.empty() ? "" : shellSetup + " && ") + "cd " + shellQuoted(dir.file("")) +
                          " && " + shellQuoted(SEEDDESC_EXE);
    for (const auto& a : args) command += " " + shellQuoted(a);
    return runCommand(command);
}

// The lines of a text, without their line ends.
inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// The names of the OpenDX files in a directory.
inline std::set<std::string> dxFilesIn(const ScratchDir& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file(""))) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".dx") == 0) names.insert(name);
    }
    return names;
}

}  // namespace seedtools
