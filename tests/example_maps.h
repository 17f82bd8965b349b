#pragma once

#include <string>

namespace seedtools {

// Path of map `name` (such as "protein_smol.dx") of example set `set`; the
// examples keep their OpenDX maps gzipped, and the programs read them so.
inline std::string exampleMap(const std::string& name, const std::string& set = "fkbp_1d7h_dmso") {
    return std::string(EXAMPLES_DIR) + "/" + set + "/" + name + ".gz";
}

}  // namespace seedtools
