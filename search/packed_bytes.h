#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace seedtools {

// Reading and writing the native-order numbers of a packed collection.

template <class T>
T readAt(const unsigned char* data, std::size_t offset) {
    T value;
    std::memcpy(&value, data + offset, sizeof value);
    return value;
}

template <class T>
void put(std::vector<unsigned char>& buffer, T value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    buffer.insert(buffer.end(), bytes, bytes + sizeof value);
}

// Seven bits a byte, low first; the high bit says another byte follows.
inline void putVarint(std::vector<unsigned char>& buffer, std::uint64_t value) {
    while (value >= 0x80) {
        buffer.push_back(static_cast<unsigned char>(value | 0x80));
        value >>= 7;
    }
    buffer.push_back(static_cast<unsigned char>(value));
}

inline void padToWord(std::vector<unsigned char>& buffer) { buffer.resize((buffer.size() + 7) / 8 * 8, 0); }

// Reads values one after the other from a pocket's data, never past its end.
class Cursor {
public:
    Cursor(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    template <class T>
    bool next(T& value) {
        if (size_ - pos_ < sizeof value) return false;
        std::memcpy(&value, data_ + pos_, sizeof value);
        pos_ += sizeof value;
        return true;
    }
    // Skips to the next multiple of 8 bytes, as the writer pads.
    bool align() {
        const std::size_t to = (pos_ + 7) / 8 * 8;
        if (to > size_) return false;
        pos_ = to;
        return true;
    }
    bool atEnd() const { return pos_ == size_; }
    const unsigned char* here() const { return data_ + pos_; }
    bool skip(std::size_t bytes) {
        if (bytes > size_ - pos_) return false;
        pos_ += bytes;
        return true;
    }
    std::size_t left() const { return size_ - pos_; }
    std::size_t position() const { return pos_; }

private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace seedtools
