/*
 * Command-line entry of the converter: it checks the arguments, guards the output path and hands
 * both paths to convertLabelledSeedFile. Faults arrive as exceptions and end as a message on
 * standard output with a non-zero status.
 */
#include "fatal_error.h"
#include "program_version.h"
#include "numeric_seed_file.h"
#include "output_guard.h"
#include "replace_file.h"

#include <exception>
#include <iostream>
#include <string>

using namespace seedtools;

int main(int argc, char** argv) {
    if (printVersionIfAsked(argc, argv, "seedconvert")) return 0;
    if (argc != 3) {
        std::cout << "Usage: seedconvert LABELLED NUMERIC\n"
                     "  LABELLED  seed descriptor file as seeddesc writes it\n"
                     "  NUMERIC   file to write in the numeric form that seedmatch reads\n"
                     "  --version the version and the commit of the build\n";
        // --help alone asks for the usage, which is then no error.
        return argc == 2 && std::string(argv[1]) == "--help" ? 0 : 1;
    }
    reportFileSizeLimitAsWriteError();
    try {
        // The guard comes before the conversion, because a successful conversion replaces whatever
        // stands at the output path.
        OutputGuard("seedconvert", {argv[2]}, 1, FatalError::Stream::Out).refuseAsInput(argv[1], "the input");
        convertLabelledSeedFile(argv[1], argv[2]);
    } catch (const FatalError& error) {
        std::cout << error.message;
        return error.status;
    } catch (const std::exception& error) {
        // Anything else (memory, a system error) still ends as one line.
        std::cout << "seedconvert: " << error.what() << '\n';
        // A SeedmatchError from a malformed input also lands here, since it derives from
        // std::runtime_error.
        return 1;
    }
    return 0;
}
