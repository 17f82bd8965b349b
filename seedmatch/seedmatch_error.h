#pragma once

#include <stdexcept>

// A condition that ends a seedmatch or seedconvert run: a bad command line, a
// seed file that cannot be read or is malformed, seeds that break the
// record's invariants. The message names the file (and line, for text) and
// what is wrong; main prints it on standard output and ends with status 1.
struct SeedmatchError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
