#pragma once

#include "fatal_error.h"

#include <string>
#include <vector>

namespace seedtools {

// The files a run is about to write, identified by device and inode, so that
// an input which is one of them is recognised however it is named: the same
// path, a symbolic link, a hard link or another spelling of the path. A run
// checks its inputs against it before it reads anything, since writing the
// output would otherwise destroy the input it was made from. An output that
// does not exist yet is no input.
class OutputGuard {
public:
    // `program` starts the refusal's message; the refusal has `status` and
    // goes to `stream`, as the program's other messages do.
    OutputGuard(std::string program, const std::vector<std::string>& outputs, int status = 1,
                FatalError::Stream stream = FatalError::Stream::Err);

    // Throws FatalError when `input` is one of the outputs; `role` says what
    // the input is to the run (e.g. "the query", "a member of the collection").
    void refuseAsInput(const std::string& input, const std::string& role) const;

    bool empty() const { return outputs_.empty(); }

private:
    struct Output {
        std::string path;
        unsigned long long device;
        unsigned long long inode;
    };
    std::string program_;
    int status_;
    FatalError::Stream stream_;
    std::vector<Output> outputs_;  // those that exist
};

}  // namespace seedtools
