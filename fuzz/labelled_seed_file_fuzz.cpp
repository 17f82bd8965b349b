// The readers of the labelled seed file: seedmatch's (either form, told
// apart by the first line) and the whole-file one of the seed-file module,
// whose records are then written again and must read back.

#include "fatal_error.h"
#include "fuzz_input.h"
#include "labelled_seed_file.h"
#include "seed_file_reader.h"
#include "seed_promises.h"

#include <sstream>

using namespace seedtools;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = writeScratchFile("pocket.seed", data, size);
    try {
        checkSeedPromises(readSeedFile(path));
    } catch (const FatalError&) {
    }
    LabelledSeedFileOf<std::string> file;
    try {
        file = readLabelledSeedFile<std::string>(path);
    } catch (const FatalError&) {
        return 0;
    }
    std::ostringstream written;
    writeLabelledHeader(written, file.header);
    for (size_t i = 0; i < file.seeds.size(); ++i) writeLabelledSeed(written, static_cast<int>(i), file.seeds[i]);
    writeDescriptionRecord(written, file.header.description);
    std::istringstream again(written.str());
    size_t readBack = 0;
    LabelledHeaderOf<std::string> header;
    try {
        header = readLabelledSeeds<std::string>(
            again, "written.seed", [&](LabelledSeed&&, const LabelledHeaderOf<std::string>&) { ++readBack; });
    } catch (const FatalError&) {
        requireThat(false, "a labelled file read without complaint and written again reads back");
    }
    requireThat(readBack == file.seeds.size(), "the file written again holds the seeds read");
    requireThat(header.description == file.header.description, "the file written again keeps its description record");
    return 0;
}
