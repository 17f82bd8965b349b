/*
 * Command-line entry that parses the arguments into settings and lets runSeedpockets do the work,
 * whose return value becomes the exit status.
 */
#include "fatal_error.h"
#include "program_version.h"
#include "pockets_run.h"
#include "program_version.h"
#include "replace_file.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

using namespace seedtools;

int main(int argc, char** argv) {
    if (printVersionIfAsked(argc, argv, "seedpockets")) return 0;
    reportFileSizeLimitAsWriteError();
    try {
        // The list includes the program name, and parsing sits inside the try so that a FatalError
        // it throws is reported below.
        const PocketsCommandLine commandLine = parsePocketsCommandLine(std::vector<std::string>(argv, argv + argc));
        if (commandLine.help) {
            std::cout << pocketsHelpText(argc > 0 ? argv[0] : "seedpockets");
            return 0;
        }
        return runSeedpockets(commandLine.settings, std::cout);
    } catch (const FatalError& e) {
        // Results already buffered go out first, so they come before the message when both streams
        // share a terminal.
        std::cout.flush();
        (e.stream == FatalError::Stream::Err ? std::cerr : std::cout) << e.message << std::flush;
        return e.status;
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "seedpockets: " << e.what() << "\n";
        return 1;
    }
}
