#pragma once

#include <string>

namespace seedtools {

// Inputs are read from regular files only: a device such as /dev/zero never
// ends, a FIFO blocks until some other process writes to it, and a folder
// holds no text. Returns why `path` is not to be read ("it is a FIFO", ...),
// or an empty string for a regular file and for a path with nothing behind
// it (opening it then reports that as it always did). A symbolic link is
// judged by the file it leads to.
std::string whyNotRegularFile(const std::string& path);

}  // namespace seedtools
