/*
 * Turns the file type that stat reports into a short reason for refusing a path.
 */
#include "regular_file.h"

#include <sys/stat.h>

namespace seedtools {

std::string whyNotRegularFile(const std::string& path) {
    struct stat info {};
    // Any stat failure, not just a missing path, also gives the empty string.
    if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return "";
    if (S_ISDIR(info.st_mode)) return "it is a folder";
    if (S_ISFIFO(info.st_mode)) return "it is a FIFO (a named pipe), not a regular file";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "it is a device, not a regular file";
    if (S_ISSOCK(info.st_mode)) return "it is a socket, not a regular file";
    return "it is not a regular file";
}

}  // namespace seedtools
