#pragma once

#include "run_config.h"

#include <string>
#include <vector>

namespace seedtools {

// Result of parsing: either a run or a request for the help text.
struct CommandLine {
    bool help = false;
    RunConfig config;
};

// args[0] is the program name. Throws FatalError(Usage(...), -1) on a command
// line that cannot run; -h or --help in an option position wins over every
// refusal.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// The refusal text: program name, " error for ", the text, a line end and the
// fixed list of options.
std::string Usage(const std::string& program, const std::string& text);

// Description of every option, its default and the files written.
std::string helpText(const std::string& program);

// "OUTPUT FNS: " with the potential, surface and seed grid names.
std::string outputEcho(const RunConfig& config);

// The "%f" and "%d" conversions: leading white space skipped, the longest
// leading number converted, what follows ignored; false when no number starts
// the text or it does not fit the type. Independent of the locale.
bool scanFloat(const std::string& text, float& value);
bool scanInt(const std::string& text, int& value);

}  // namespace seedtools
