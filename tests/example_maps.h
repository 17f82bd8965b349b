#pragma once

#include "grid/scratch_dir.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

// The example sets in examples/ keep their OpenDX maps gzipped, and the
// programs read plain text. Unpacks map `name` (such as "protein_smol.dx") of
// example set `set` into `dir` and returns its path; throws when that fails.
inline std::string unpackExampleMap(const ScratchDir& dir, const std::string& name,
                                    const std::string& set = "fkbp_1d7h_dmso") {
    const std::string out = dir.file(name);
    const std::string command =
        "gzip -dc '" + std::string(EXAMPLES_DIR) + "/" + set + "/" + name + ".gz' > '" + out + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("cannot unpack: " + command);
    return out;
}
