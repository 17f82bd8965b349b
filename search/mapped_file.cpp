/*
 * Opens a file, asks for its size and maps that many bytes read-only, closing the descriptor on
 * each path once it has been opened. An empty file gives a null pointer and size 0.
 */
#include "mapped_file.h"

#include "fatal_error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace seedtools {

MappedFile::MappedFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        throw FatalError("Cannot open " + path + ": " + std::strerror(errno) + "\n", 1, FatalError::Stream::Err);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // Saved first, since close may overwrite errno before the message is built.
        const int saved = errno;
        ::close(fd);
        throw FatalError("Cannot read " + path + ": " + std::strerror(saved) + "\n", 1, FatalError::Stream::Err);
    }
    size_ = static_cast<std::size_t>(info.st_size);
    // mmap refuses a length of zero, so an empty file is left unmapped and the destructor skips
    // munmap.
    if (size_ > 0) {
        void* address = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (address == MAP_FAILED) {
            const int saved = errno;
            ::close(fd);
            throw FatalError("Cannot map " + path + ": " + std::strerror(saved) + "\n", 1, FatalError::Stream::Err);
        }
        data_ = static_cast<const unsigned char*>(address);
    }
    ::close(fd);  // the mapping stays valid without the descriptor
}

MappedFile::~MappedFile() {
    if (data_) ::munmap(const_cast<unsigned char*>(data_), size_);
}

}  // namespace seedtools
