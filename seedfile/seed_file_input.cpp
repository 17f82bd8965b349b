#include "seed_file_input.h"

#include "fatal_error.h"

#include <filesystem>

namespace seedtools {

std::ifstream openSeedFile(const std::string& path) {
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) refuseSeedFile("Cannot read seed file " + path + ": it is a folder");
    std::ifstream in(path, std::ios::binary);
    if (!in) refuseSeedFile("Cannot open seed file " + path);
    return in;
}

void refuseSeedFile(const std::string& text) { throw FatalError(text + "\n", 1); }

}  // namespace seedtools
