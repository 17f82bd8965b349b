/*
 * Takes the program from its arguments to an exit status. Version and help requests return 0
 * before any work; otherwise the settings are echoed, the pipeline runs, and a FatalError or
 * standard exception is turned into a message and a status.
 */
#include "command_line.h"
#include "fatal_error.h"
#include "program_version.h"
#include "pipeline.h"
#include "replace_file.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

using namespace seedtools;

int main(int argc, char** argv) {
    if (printVersionIfAsked(argc, argv, "seeddesc")) return 0;
    reportFileSizeLimitAsWriteError();
    try {
        const CommandLine commandLine = parseCommandLine(std::vector<std::string>(argv, argv + argc));
        if (commandLine.help) {
            std::cout << helpText(argc > 0 ? argv[0] : "seeddesc");
            return 0;
        }
        std::cout << outputEcho(commandLine.config);
        return runSeeddesc(commandLine.config);
    } catch (const FatalError& e) {
        // Flushing standard output first keeps the progress text ahead of the error message.
        std::cout.flush();
        (e.stream == FatalError::Stream::Err ? std::cerr : std::cout) << e.message << std::flush;
        return e.status;  // -1 reaches the shell as 255
    } catch (const std::exception& e) {
        // Anything else (no memory, a stream error) ends the run with one
        // line, not an abort.
        std::cout.flush();
        std::cerr << "seeddesc: " << e.what() << "\n";
        return 1;
    }
}
