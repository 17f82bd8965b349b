// The reader of lists of seed files, from memory: any bytes are read line by
// line or refused at a line, and what it hands out holds what it promises.

#include "fatal_error.h"
#include "fuzz_input.h"
#include "seed_list.h"

#include <sstream>

using namespace seedtools;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    std::vector<ListedSeedFile> files;
    try {
        files = readSeedList(in, "dir/fuzz.list");
    } catch (const FatalError& error) {
        requireThat(error.message.rfind("dir/fuzz.list:", 0) == 0, "a refusal names the list and its line");
        return 0;
    }
    int lines = 1;
    for (char c : text) lines += c == '\n';
    int previous = 0;
    for (const ListedSeedFile& file : files) {
        requireThat(!file.name.empty() && file.name.front() != '#', "no blank or comment line is a file");
        requireThat(file.name.size() <= kMaxListLineBytes, "no name is longer than a line may be");
        requireThat(file.name.find('\0') == std::string::npos && file.chosen.find('\0') == std::string::npos,
                    "no name holds a NUL byte");
        requireThat(file.line > previous && file.line <= lines, "lines rise and lie within the text");
        requireThat(file.path == file.name || file.path == "dir/" + file.name, "a path is the name, from the list's folder");
        previous = file.line;
    }
    return 0;
}
