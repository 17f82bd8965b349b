/*
 * Takes the device and inode of each output once, at construction, and later compares every
 * input's own stat result with those records, so an output created in between goes unnoticed.
 */
#include "output_guard.h"

#include <sys/stat.h>

namespace seedtools {

OutputGuard::OutputGuard(std::string program, const std::vector<std::string>& outputs, int status,
                         FatalError::Stream stream)
    : program_(std::move(program)), status_(status), stream_(stream) {
    // Any stat failure, not just a missing file, leaves the path out, and no input can then match
    // it.
    for (const std::string& path : outputs) {
        struct stat info {};
        // stat follows a symbolic link: the file behind it is what a write
        // through that name would reach.
        if (::stat(path.c_str(), &info) == 0) {
            outputs_.push_back({path, static_cast<unsigned long long>(info.st_dev),
                                static_cast<unsigned long long>(info.st_ino)});
        }
    }
}

void OutputGuard::refuseAsInput(const std::string& input, const std::string& role) const {
    if (outputs_.empty()) return;
    struct stat info {};
    // An input that stat cannot reach passes silently, so a normal return does not prove that it
    // exists.
    if (::stat(input.c_str(), &info) != 0) return;
    for (const Output& output : outputs_) {
        // Inode numbers are unique only within one device, so both must agree.
        if (output.device == static_cast<unsigned long long>(info.st_dev) &&
            output.inode == static_cast<unsigned long long>(info.st_ino)) {
            throw FatalError(program_ + ": " + output.path + " is the same file as " + role + " " + input +
                                 ": refused, writing it would destroy that input\n",
                             status_, stream_);
        }
    }
}

}  // namespace seedtools
