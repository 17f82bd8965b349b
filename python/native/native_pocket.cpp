#include "native_pocket.h"

#include "command_line.h"
#include "fatal_error.h"
#include "labelled_seed_file.h"
#include "numeric_seed_file.h"
#include "pipeline.h"
#include "replace_file.h"
#include "seed_file_input.h"
#include "seed_reader.h"

#include <fstream>
#include <iostream>

namespace seedtools {

namespace {

bool isLabelledFile(const std::string& path) {
    std::ifstream in = openSeedFile(path);
    return isLabelledSeedStream(in);
}

}  // namespace

NativePocket readNativePocket(const std::string& path, const std::string& name) {
    NativePocket pocket;
    pocket.name = name;
    readSeed(path.c_str(), pocket.seeds);
    if (isLabelledFile(path)) pocket.labelled = readLabelledSeedFile<std::string>(path);
    return pocket;
}

void writeNativePocket(const NativePocket& pocket, const std::string& path, SeedFileForm form) {
    if (!pocket.labelled) {
        throw FatalError("seedtools: " + pocket.name +
                             " was read from a numeric seed file and holds no labelled records to write\n",
                         1);
    }
    const LabelledSeedFileOf<std::string>& file = *pocket.labelled;
    replaceFile(path, "the seed descriptor file", [&](std::ostream& out) {
        if (form == SeedFileForm::Numeric) {
            writeNumericSeeds(file.seeds, out);
            return;
        }
        writeLabelledHeader(out, file.header);
        for (std::size_t i = 0; i < file.seeds.size(); ++i) writeLabelledSeed(out, static_cast<int>(i), file.seeds[i]);
    });
}

NativePocket describeNativePocket(const std::vector<std::string>& args, const std::string& name) {
    const CommandLine commandLine = parseCommandLine(args);
    if (commandLine.help) throw FatalError(helpText(args.empty() ? "seeddesc" : args[0]), 0);
    std::cout << outputEcho(commandLine.config);
    const int status = runSeeddesc(commandLine.config);
    std::cout.flush();
    if (status != 0) throw FatalError("seeddesc ended with status " + std::to_string(status) + "\n", status);
    return readNativePocket(commandLine.config.out.seedFile, name);
}

PocketComparison compareNativePockets(const NativePocket& first, const NativePocket& second,
                                      const SearchSettings& settings) {
    return comparePockets(first.seeds, second.seeds, settings.match, settings.score);
}

}  // namespace seedtools
