// The seed file that seeddesc writes, read by seedmatch: converted to the
// numeric form by seedconvert, and read directly in its labelled form. Both
// must carry exactly the positions, invariant blocks, counts and distances
// that the labelled text holds.
#include "grid/scratch_dir.h"
#include "labelled_seed_file.h"
#include "program_run.h"
#include "seed_reader.h"
#include "seed_record.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

using namespace seedtools;

namespace {

const std::string kData = std::string(TEST_DATA_DIR) + "/driver/";

int run(const std::string& command) { return runCommand(command).status; }

}  // namespace

TEST(PipelineRoundTrip, ConvertedAndLabelledSeedFilesCarryTheSameNumbers) {
    const ScratchDir scratch;
    const std::string prefix = scratch.file("wall");
    // Every property on, so that all six blocks of the numeric form are filled.
    ASSERT_EQ(run(std::string("'") + SEEDDESC_EXE + "' -s '" + kData + "wall_smol.dx' -d '" + kData +
                  "wall_pot.dx' -mol2 '" + kData + "wall.mol2' -xlp '" + kData + "wall.xlogp' -ar -vis -o '" +
                  prefix + "' > '" + prefix + ".log'"),
              0);
    const std::string labelled = prefix + ".seed", numeric = prefix + ".num";
    ASSERT_EQ(run(std::string("'") + SEEDCONVERT_EXE + "' '" + labelled + "' '" + numeric + "'"), 0);

    // The seed-file module reads seeddesc's file and writes it back unchanged.
    const LabelledSeedFileOf<std::string> text = readLabelledSeedFile<std::string>(labelled);
    std::ostringstream rewritten;
    writeLabelledHeader(rewritten, text.header);
    for (size_t i = 0; i < text.seeds.size(); ++i) writeLabelledSeed(rewritten, static_cast<int>(i), text.seeds[i]);
    EXPECT_EQ(rewritten.str(), readText(labelled));

    const std::vector<LabelledSeedValues> expected = readLabelledSeedFile<double>(labelled).seeds;
    ASSERT_GT(expected.size(), 1u);
    for (const std::string& file : {numeric, labelled}) {
        std::vector<SEED> seeds;
        readSeed(file.c_str(), seeds);
        ASSERT_EQ(seeds.size(), expected.size()) << file;
        for (size_t i = 0; i < seeds.size(); ++i) {
            const SEED& s = seeds[i];
            const LabelledSeedValues& e = expected[i];
            EXPECT_EQ((std::array<double, 3>{s.x, s.y, s.z}), e.position) << file << " seed " << i;
            for (size_t k = 0; k < 6; ++k) {
                const auto& slot = e.invs[static_cast<size_t>(kNumericBlockSlots[k])];
                ASSERT_TRUE(slot.has_value()) << "slot " << kNumericBlockSlots[k];
                EXPECT_EQ(s.proInvs[k], *slot) << file << " seed " << i << " block " << k;
            }
            EXPECT_EQ(s.nHBD, e.nHBD) << file << " seed " << i;
            EXPECT_EQ(s.nHBA, e.nHBA) << file << " seed " << i;
            EXPECT_EQ(s.nAROM, e.nAROM) << file << " seed " << i;
            EXPECT_EQ(s.nDbtw, static_cast<int>(expected.size())) << file << " seed " << i;
            EXPECT_EQ(s.dbtwSeed, e.distances) << file << " seed " << i;
        }
    }
}
