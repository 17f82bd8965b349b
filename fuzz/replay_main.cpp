// Runs a fuzz target without libFuzzer: every file named on the command line,
// and every file inside a folder named there, is handed to the target once.
// A fault ends the process the way it would end a fuzzing run (an exception
// that is not the project's error, a crash, a sanitizer report).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// A single allocation above the limit `make fuzz` runs with (libFuzzer's
// -malloc_limit_mb, which follows -rss_limit_mb=2048) is a fault here too:
// a count read from a small file must not ask for gigabytes. Without this the
// system would often grant it (the pages are never touched) and the replay
// would pass where the fuzzer failed.
constexpr std::size_t kLargestAllocation = std::size_t{2048} << 20;

void* operator new(std::size_t size) {
    if (size > kLargestAllocation) {
        std::fprintf(stderr, "fuzz replay: an allocation of %zu bytes, above the %zu allowed\n", size,
                     kLargestAllocation);
        std::abort();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

std::vector<std::filesystem::path> inputsOf(const std::filesystem::path& named) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(named)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(named)) {
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
    } else {
        files.push_back(named);
    }
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    int run = 0;
    for (int a = 1; a < argc; ++a) {
        for (const std::filesystem::path& file : inputsOf(argv[a])) {
            std::ifstream in(file, std::ios::binary);
            if (!in) {
                std::cerr << "cannot read " << file.string() << '\n';
                return 1;
            }
            const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::cout << "input " << file.string() << " (" << bytes.size() << " bytes)\n";
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++run;
        }
    }
    std::cout << run << " inputs run\n";
    // An empty run proves nothing: a moved folder must not pass unseen.
    return run > 0 ? 0 : 1;
}
