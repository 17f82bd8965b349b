#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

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

// replaceFile's two halves, for a set of files replaced together: the
// complete new file written to a temporary beside `path` (whose name is
// returned; on failure it is removed and FatalError thrown as above), and
// the rename of that temporary over `path`.
std::string writeTemporaryFile(const std::string& path, const std::string& what,
                               const std::function<void(std::ostream&)>& fill);
void renameIntoPlace(const std::string& tmpPath, const std::string& path, const std::string& what);

// Files that are to be replaced all or none: each is written whole to its
// temporary first, and only when every one is written are they renamed into
// place, in the order they were staged. A failed write (a full disk, a file
// size limit) leaves every earlier file as it was; the temporaries of a set
// that is never committed are removed with it.
class StagedFiles {
public:
    StagedFiles() = default;
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;
    ~StagedFiles();

    // Returns the temporary's path, where the new file can be read until the
    // commit.
    std::string stage(const std::string& path, const std::string& what,
                      const std::function<void(std::ostream&)>& fill);
    // A temporary written by other means (a picture another program drew),
    // taken over by the set.
    void adopt(const std::string& tmpPath, const std::string& path, const std::string& what);
    void commit();

private:
    struct Staged {
        std::string tmpPath;
        std::string path;
        std::string what;
    };
    std::vector<Staged> staged_;
};

// Makes a write beyond the file size limit (ulimit -f) fail like any other
// write instead of killing the process, so that replaceFile can report it and
// leave no temporary file behind. Called once by each program's main.
void reportFileSizeLimitAsWriteError();

}  // namespace seedtools
