/*
 * Loads, writes, describes and compares pockets for the Python module, using the library functions
 * behind the command-line programs. A description runs the pipeline and then loads the seed file
 * it wrote, so a described pocket is the same as one read from disk. Writing works from the
 * labelled records alone, and comparing from the numeric seeds alone. Descriptions and pocket
 * searches share one process-wide lock, because both depend on where standard output points.
 */
#include "native_pocket.h"

#include "command_line.h"
#include "fatal_error.h"
#include "labelled_seed_file.h"
#include "numeric_seed_file.h"
#include "pipeline.h"
#include "pockets_run.h"
#include "replace_file.h"
#include "seed_file_input.h"
#include "seed_reader.h"

#include <fstream>
#include <iostream>
#include <mutex>
#include <shared_mutex>
#include <sstream>

namespace seedtools {

namespace {

// Opens a stream of its own, so the test does not move the position of any other reader.
bool isLabelledFile(const std::string& path) {
    std::ifstream in = openSeedFile(path);
    return isLabelledSeedStream(in);
}

}  // namespace

NativePocket readNativePocket(const std::string& path, const std::string& name) {
    NativePocket pocket;
    pocket.name = name;
    // The file is opened anew for each pass, so it must not change until the pocket is complete.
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
            // Leaves only the lambda; replaceFile still has to finish the file.
            return;
        }
        writeLabelledHeader(out, file.header);
        for (std::size_t i = 0; i < file.seeds.size(); ++i) writeLabelledSeed(out, static_cast<int>(i), file.seeds[i]);
        writeDescriptionRecord(out, file.header.description);
    });
}

namespace {

// The pocket finder sends each pocket's description log to a file of its own
// by pointing the process's standard output elsewhere for a while; no other
// description may write to it then. Descriptions share the lock, so they still
// run side by side with one another.
std::shared_mutex& standardOutputLock() {
    static std::shared_mutex lock;
    return lock;
}

}  // namespace

NativePocket describeNativePocket(const std::vector<std::string>& args, const std::string& name) {
    const CommandLine commandLine = parseCommandLine(args);
    // Help travels as an exception with status 0, since there is no pocket to return.
    if (commandLine.help) throw FatalError(helpText(args.empty() ? "seeddesc" : args[0]), 0);
    const std::shared_lock<std::shared_mutex> sharing(standardOutputLock());
    std::cout << outputEcho(commandLine.config);
    const int status = runSeeddesc(commandLine.config);
    // Flushed while the lock is still held, so no text of this run is left in the buffer when a
    // pocket search redirects the output.
    std::cout.flush();
    if (status != 0) throw FatalError("seeddesc ended with status " + std::to_string(status) + "\n", status);
    return readNativePocket(commandLine.config.out.seedFile, name);
}

NativePocketsRun findNativePockets(const std::vector<std::string>& args) {
    const PocketsCommandLine commandLine = parsePocketsCommandLine(args);
    if (commandLine.help) throw FatalError(pocketsHelpText(args.empty() ? "seedpockets" : args[0]), 0);
    // Waits until running descriptions have ended and holds back new ones. The lock is not
    // recursive, so nothing called below may use describeNativePocket.
    const std::unique_lock<std::shared_mutex> alone(standardOutputLock());
    std::ostringstream log;
    const int status = runSeedpockets(commandLine.settings, log);
    return {status, log.str(), commandLine.settings.describe.outPrefix};
}

PocketComparison compareNativePockets(const NativePocket& first, const NativePocket& second,
                                      const SearchSettings& settings) {
    return comparePockets(first.seeds, second.seeds, settings.match, settings.score);
}

}  // namespace seedtools
