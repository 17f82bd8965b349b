// seedconvert has no command line to parse beyond its two paths: its work,
// the conversion of a labelled file to the numeric form, is fuzzed instead,
// and the numeric file it writes must read back.

#include "fatal_error.h"
#include "fuzz_input.h"
#include "numeric_seed_file.h"
#include "seed_promises.h"

#include <cstdio>

using namespace seedtools;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string labelled = writeScratchFile("pocket.seed", data, size);
    const std::string numeric = scratchPath("pocket.seeds");
    std::remove(numeric.c_str());
    try {
        convertLabelledSeedFile(labelled, numeric);
    } catch (const FatalError&) {
        return 0;
    }
    try {
        checkSeedPromises(readNumericSeedFile(numeric));
    } catch (const FatalError&) {
        requireThat(false, "the numeric file seedconvert wrote reads back");
    }
    return 0;
}
