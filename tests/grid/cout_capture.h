#pragma once

#include <iostream>
#include <sstream>
#include <string>

namespace seedtools {

// Collects what is written to std::cout (or to the stream given) while it
// lives.
class CoutCapture {
public:
    explicit CoutCapture(std::ostream& stream = std::cout) : stream_(stream), saved_(stream.rdbuf(buffer_.rdbuf())) {}
    ~CoutCapture() { stream_.rdbuf(saved_); }
    CoutCapture(const CoutCapture&) = delete;
    CoutCapture& operator=(const CoutCapture&) = delete;

    std::string text() const { return buffer_.str(); }

private:
    std::ostringstream buffer_;
    std::ostream& stream_;
    std::streambuf* saved_;
};

}  // namespace seedtools
