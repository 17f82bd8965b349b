#pragma once

#include "grid/scratch_dir.h"

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace seedtools {

// What a program run through the shell wrote and how it ended.
struct ProgramRun {
    std::string out;
    std::string err;
    int status = -1;  // the exit status; -1 when it did not exit normally
};

// `arg` as one shell word.
inline std::string shellQuoted(const std::string& arg) {
    std::string quoted = "'";
    for (char ch : arg) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return quoted + "'";
}

// Runs the shell command line `command` (a program and its arguments, or a
// longer line) and collects its standard output through a pipe, which no file
// size limit set in `command` reaches, and its standard error from a file of
// a folder of its own. Redirections inside `command` still apply.
inline ProgramRun runCommand(const std::string& command) {
    const ScratchDir streams;
    const std::string errPath = streams.file("stderr.txt");
    const std::string line = "( " + command + " ) 2>" + shellQuoted(errPath);
    ProgramRun result;
    FILE* pipe = popen(line.c_str(), "r");
    if (!pipe) return {"", "popen failed", -1};
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, got);
    const int raw = pclose(pipe);
    result.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.err = readText(errPath);
    return result;
}

}  // namespace seedtools
