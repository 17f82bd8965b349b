// The command line of seedsearch, one argument per line of the input: the
// parser alone, no collection is opened.

#include "fatal_error.h"
#include "fuzz_input.h"
#include "search_options.h"

using namespace seedtools;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args = argumentsOf("seedsearch", data, size);
    args.erase(args.begin());
    try {
        parseSearchOptions(args, false);
    } catch (const FatalError&) {
    }
    return 0;
}
