#pragma once

#include <stdexcept>
#include <string>

namespace seedtools {

// A condition that ends the run. Library code throws it instead of calling
// exit(), so that tests can check failure paths; the program's main prints
// `message` exactly as it stands (no line end is added) and returns `status`.
struct FatalError : std::runtime_error {
    enum class Stream { Out, Err };

    FatalError(std::string text, int exitStatus, Stream to = Stream::Out)
        : std::runtime_error(text), message(std::move(text)), status(exitStatus), stream(to) {}

    std::string message;
    int status;
    Stream stream;
};

}  // namespace seedtools
