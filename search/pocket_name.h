#pragma once

#include <string>
#include <vector>

namespace seedtools {

// How the result tables name pockets: by a name the user chose (a list's
// second column, a prepared set's folder, the seed file's name without its
// extension) or by the path as given (as the collection listed it).
enum class PocketNames { Chosen, Path };

bool parsePocketNames(const std::string& text, PocketNames& names);

// The name a seed file stands for: its file name without .seed, .seeds (or
// either followed by .gz); for protein.seed and pocket.seed, which every
// prepared set holds, the name of the folder around it. `path` is a path on
// disk (a relative one from the working folder) when `onDisk`, else only a
// name whose folders may be missing (a packed collection's).
std::string chosenPocketName(const std::string& path, bool onDisk);

// Chosen names that stand for two pockets or more give way to `fallback`'s
// (the paths) at the same positions, so that no two pockets share a name
// unless their paths do.
void keepNamesApart(std::vector<std::string>& names, const std::vector<std::string>& fallback);

}  // namespace seedtools
