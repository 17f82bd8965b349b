/*
 * Command-line entry with two modes: a first argument "view" selects the view command, and
 * anything else is parsed as a search. A FatalError from either mode is printed on the stream it
 * names and supplies the exit status.
 */
#include "fatal_error.h"
#include "program_version.h"
#include "progress_bar.h"
#include "replace_file.h"
#include "search_command.h"
#include "search_options.h"
#include "view_options.h"
#include "view_run.h"

#include <iostream>
#include <string>
#include <vector>

using namespace seedtools;

namespace {

// Expects the arguments after the word "view".
int runViewCommand(const std::vector<std::string>& args) {
    const ViewOptions options = parseViewOptions(args);
    if (options.help) {
        std::cout << viewHelpText();
    } else {
        runView(options, std::cout, std::cerr);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (printVersionIfAsked(argc, argv, "seedsearch")) return 0;
    reportFileSizeLimitAsWriteError();
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        // The word counts only in first place; later on the line it goes to the search parser like
        // any other argument.
        if (!args.empty() && args[0] == "view") return runViewCommand({args.begin() + 1, args.end()});
        return runSearchCommand(parseSearchOptions(args, standardErrorIsTerminal()), std::cout, std::cerr);
    } catch (const FatalError& error) {
        (error.stream == FatalError::Stream::Err ? std::cerr : std::cout) << error.message;
        return error.status;
    }
}
