// The OpenDX reader on any bytes, plain or (when they start with the gzip
// magic) as a gzip stream.

#include "fuzz_input.h"
#include "map_promises.h"

using namespace seedtools;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    readMapAndCheckPromises(writeScratchFile("map.dx", data, size));
    return 0;
}
