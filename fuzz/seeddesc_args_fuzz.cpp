// The command line of seeddesc, one argument per line of the input: the
// parser alone, none of the run it describes.

#include "command_line.h"
#include "fatal_error.h"
#include "fuzz_input.h"

using namespace seedtools;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const CommandLine commandLine = parseCommandLine(argumentsOf("seeddesc", data, size));
        if (!commandLine.help) {
            requireThat(!commandLine.config.outPrefix.empty(), "a run has an output prefix");
            outputEcho(commandLine.config);
        }
    } catch (const FatalError&) {
    }
    return 0;
}
