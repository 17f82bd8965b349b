// The packed collection's reader on any bytes: it refuses the file or a
// pocket with a message, or hands out seeds whose blocks and distances are
// as long as the directory says.

#include "fatal_error.h"
#include "fuzz_input.h"
#include "packed_collection.h"

using namespace seedtools;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = writeScratchFile("fuzz.pack", data, size);
    try {
        const PackedCollection collection(path);
        for (std::size_t i = 0; i < collection.size(); ++i) {
            const std::vector<SEED> seeds = collection.load(i);
            for (const SEED& seed : seeds) {
                requireThat(seed.dbtwSeed.size() == static_cast<std::size_t>(seed.nDbtw),
                            "a seed holds the distances it counts");
                requireThat(seed.nDbtw >= static_cast<int>(seeds.size()), "a seed has a distance to every seed");
                for (std::size_t k = 0; k < 6; ++k) {
                    requireThat(seed.proInvs[k].size() == seeds.front().proInvs[k].size(),
                                "every seed of a pocket has blocks of one length");
                }
            }
        }
    } catch (const FatalError& error) {
        requireThat(!error.message.empty() && error.status == 1, "a refusal says why, with status 1");
    }
    return 0;
}
