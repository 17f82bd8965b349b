// The OpenDX reader behind the gzip decoder: the bytes are compressed before
// they are written, so the text parser is reached through a sound stream.

#include "fuzz_input.h"
#include "map_promises.h"

#include <stdexcept>

#include <zlib.h>

using namespace seedtools;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = scratchPath("map.dx.gz");
    gzFile out = gzopen(path.c_str(), "wb");
    if (out == nullptr) throw std::runtime_error("fuzz harness: cannot write " + path);
    const int written = size > 0 ? gzwrite(out, data, static_cast<unsigned>(size)) : 0;
    if (gzclose(out) != Z_OK || written != static_cast<int>(size)) {
        throw std::runtime_error("fuzz harness: cannot compress into " + path);
    }
    readMapAndCheckPromises(path);
    return 0;
}
