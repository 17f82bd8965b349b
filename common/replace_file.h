#pragma once

#include <functional>
#include <ostream>
#include <string>

namespace seedtools {

// Writes the file at `path` so that readers see either the earlier file or
// the complete new one, never a part: `fill` writes into a temporary file in
// the same folder, which is renamed over `path` only once every write and
// the close have succeeded. When anything fails the temporary file is
// removed and an earlier file at `path` stays as it was.
//
// A failure to create, write or rename ends the run: FatalError with status 1
// and a message naming `what` (e.g. "the DX file") and `path`. An exception
// thrown by `fill` itself is passed on unchanged, after the clean-up.
void replaceFile(const std::string& path, const std::string& what,
                 const std::function<void(std::ostream&)>& fill);

// Makes a write beyond the file size limit (ulimit -f) fail like any other
// write instead of killing the process, so that replaceFile can report it and
// leave no temporary file behind. Called once by each program's main.
void reportFileSizeLimitAsWriteError();

}  // namespace seedtools
