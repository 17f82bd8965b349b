/*
 * Opens a seed file in binary mode once it has proved a regular file, and turns each refusal into
 * an exception carrying status 1.
 */
#include "seed_file_input.h"

#include "fatal_error.h"
#include "regular_file.h"

namespace seedtools {

std::ifstream openSeedFile(const std::string& path) {
    const std::string notRegular = whyNotRegularFile(path);
    if (!notRegular.empty()) refuseSeedFile("Cannot read seed file " + path + ": " + notRegular);
    std::ifstream in(path, std::ios::binary);
    if (!in) refuseSeedFile("Cannot open seed file " + path);
    return in;
}

void refuseSeedFile(const std::string& text) { throw FatalError(text + "\n", 1); }

}  // namespace seedtools
