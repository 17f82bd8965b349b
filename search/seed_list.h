#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace seedtools {

// A list of seed files: one file a line, optionally followed by tab-separated
// columns: the name the tables are to give the pocket, then the pocket's
// protein and ligand files (for its pictures) where they are not beside the
// seed file. Blank lines and lines starting with '#' are skipped, blanks
// around a field are not part of it, an empty field or "-" gives nothing, and
// a relative path is taken from the list's folder.
struct ListedSeedFile {
    std::string name;     // the file as the line names it
    std::string path;     // where it is read from
    std::string chosen;   // the second field, or empty
    std::string protein;  // the third field as a path, or empty
    std::string ligand;   // the fourth field as a path, or empty
    int line = 0;
};

// Longer lines are not file names (Linux's PATH_MAX): the file is something
// else than a list, and it is refused there instead of being read whole.
constexpr std::size_t kMaxListLineBytes = 4096;

// Reads the list line by line from `in`, which came from the file
// `listPath`. Refuses, naming the list and the line, at the first line that
// is longer than kMaxListLineBytes, holds a NUL byte (the file is not text)
// or has more than four columns: FatalError, status 1, on standard error. Whether a name can be
// written into a result table is the collection's to judge.
std::vector<ListedSeedFile> readSeedList(std::istream& in, const std::string& listPath);

}  // namespace seedtools
