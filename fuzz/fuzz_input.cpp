/*
 * Turns the fuzzer's bytes into a file on disk or an argument list, and aborts the process when a
 * checked condition fails. Both path functions go through one folder, created on first use, so the
 * same name given to either means the same file.
 */
#include "fuzz_input.h"

#include "scratch_dir.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>

namespace seedtools {

namespace {

// One folder per process: libFuzzer runs many inputs in one process, and two
// fuzzing processes must not share files.
const ScratchDir& scratchFolder() {
    static const ScratchDir folder;
    return folder;
}

}  // namespace

std::string writeScratchFile(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = scratchFolder().file(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    // Closing first flushes the buffer, so this one test catches a failed open, write or flush.
    if (!out) throw std::runtime_error("fuzz harness: cannot write " + path);
    return path;
}

std::string scratchPath(const std::string& name) { return scratchFolder().file(name); }

std::vector<std::string> argumentsOf(const std::string& program, const uint8_t* data, size_t size) {
    std::vector<std::string> args{program};
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n') {
            args.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The bytes "a\n\nb" give program, "a", "" and "b"; testing size first keeps data[size - 1] in
    // range for empty input.
    if (size > 0 && data[size - 1] != '\n') args.push_back(current);
    return args;
}

void requireThat(bool holds, const char* what) {
    if (holds) return;
    std::cerr << "fuzz target: broken promise: " << what << '\n';
    std::abort();
}

}  // namespace seedtools
