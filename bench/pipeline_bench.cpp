// Wall-clock time of each stage of one seeddesc run. Takes seeddesc's own
// command line; the program's console output is discarded and the stage
// times are printed instead:
//   pipeline_bench -s map_smol.dx -d map_pot.dx -mol2 m.mol2 -l ligand.pdb -o out
#include "command_line.h"
#include "fatal_error.h"
#include "pipeline.h"

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    StageTimes times;
    int status = 0;
    std::ostringstream discarded;
    std::streambuf* console = std::cout.rdbuf(discarded.rdbuf());
    try {
        const CommandLine commandLine = parseCommandLine(args);
        status = runSeeddesc(commandLine.config, &times);
    } catch (const FatalError& e) {
        std::cout.rdbuf(console);
        std::cout << e.message;
        return e.status;
    }
    std::cout.rdbuf(console);
    double total = 0.0;
    for (const auto& [stage, seconds] : times.seconds) {
        std::printf("  %-32s %8.3f s\n", stage.c_str(), seconds);
        total += seconds;
    }
    std::printf("  %-32s %8.3f s\n", "total", total);
    return status;
}
