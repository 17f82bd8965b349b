#pragma once

#include <cstddef>
#include <string>

namespace seedtools {

// A whole file mapped read-only into memory, unmapped on destruction.
class MappedFile {
public:
    // Throws FatalError (status 1) when the file cannot be opened or mapped.
    explicit MappedFile(const std::string& path);
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace seedtools
