#pragma once

#include <cstddef>
#include <string>

namespace seedtools {

// A file read in chunks whether it is plain or gzip-compressed: APBS maps are
// hundreds of megabytes as text and a few as gzip, and users keep them either
// way. The gzip magic bytes decide, not the file name.
class InputFile {
public:
    // Not open when the file cannot be opened; throws FatalError (status 1)
    // when the path is not a regular file (a FIFO would block, a device
    // never end).
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    bool compressed() const { return compressed_; }

    // Up to `size` bytes of the (decompressed) content; 0 at its end. A read
    // error, or a compressed stream that is truncated or corrupt, throws a
    // FatalError naming the file and what is wrong with it.
    size_t read(char* buffer, size_t size);

    // No more bytes than this can come out of read(): the file size, or for a
    // compressed file the most that deflate can expand its size to.
    long long maxContentBytes() const { return maxContentBytes_; }

private:
    void* file_ = nullptr;  // zlib's gzFile, which also reads plain files as they are
    std::string path_;
    bool compressed_ = false;
    long long maxContentBytes_ = 0;
};

}  // namespace seedtools
