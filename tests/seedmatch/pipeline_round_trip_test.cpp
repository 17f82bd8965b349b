// The seed file that seeddesc writes, read by seedmatch: converted to the
// numeric form by seedconvert, and read directly in its labelled form. Both
// must carry exactly the positions, invariant blocks, counts and distances
// that the labelled text holds.
#include "grid/scratch_dir.h"
#include "seed_reader.h"
#include "seed_record.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kData = std::string(TEST_DATA_DIR) + "/driver/";

// What the comparison uses of one seed, taken straight from the labelled text.
struct LabelledNumbers {
    std::array<double, 3> exyz{};
    std::map<int, std::vector<double>> slots;
    int hbd = 0, hba = 0, arom = 0;
    std::vector<double> dist;
};

std::vector<double> numbersAfter(std::istringstream& in) {
    std::vector<double> values;
    double v;
    while (in >> v) values.push_back(v);
    return values;
}

std::vector<LabelledNumbers> parseLabelled(const std::string& path) {
    std::ifstream in(path);
    std::vector<LabelledNumbers> seeds;
    std::string line;
    bool distancesNext = false;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string label;
        if (distancesNext) {
            std::vector<double> values = numbersAfter(fields);
            EXPECT_FALSE(values.empty());
            EXPECT_EQ(values[0], static_cast<double>(values.size() - 1));
            seeds.back().dist.assign(values.begin() + 1, values.end());
            distancesNext = false;
            continue;
        }
        if (line.rfind("SeedNum: ", 0) == 0) {
            seeds.emplace_back();
        } else if (line.rfind("EXYZ: ", 0) == 0) {
            fields >> label >> seeds.back().exyz[0] >> seeds.back().exyz[1] >> seeds.back().exyz[2];
        } else if (!seeds.empty() && line.size() > 1 && line[0] == '\t' && line.find(':') == std::string::npos) {
            int slot = 0, count = 0;
            fields >> slot >> count;
            seeds.back().slots[slot] = numbersAfter(fields);
            EXPECT_EQ(seeds.back().slots[slot].size(), static_cast<size_t>(count));
        } else if (line.rfind("DbtwSeeds: ", 0) == 0) {
            distancesNext = true;
        } else if (line.rfind("HBDA: ", 0) == 0) {
            fields >> label >> seeds.back().hbd >> seeds.back().hba;
        } else if (line.rfind("nAROM: ", 0) == 0) {
            fields >> label >> seeds.back().arom;
        }
    }
    return seeds;
}

int run(const std::string& command) { return std::system(command.c_str()); }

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

    const std::vector<LabelledNumbers> expected = parseLabelled(labelled);
    ASSERT_GT(expected.size(), 1u);
    const std::array<int, 6> slotOfBlock = {0, 3, 4, 5, 6, 7};
    for (const std::string& file : {numeric, labelled}) {
        std::vector<SEED> seeds;
        readSeed(file.c_str(), seeds);
        ASSERT_EQ(seeds.size(), expected.size()) << file;
        for (size_t i = 0; i < seeds.size(); ++i) {
            const SEED& s = seeds[i];
            const LabelledNumbers& e = expected[i];
            EXPECT_EQ((std::array<double, 3>{s.x, s.y, s.z}), e.exyz) << file << " seed " << i;
            for (int k = 0; k < 6; ++k) {
                ASSERT_TRUE(e.slots.count(slotOfBlock[k])) << "slot " << slotOfBlock[k];
                EXPECT_EQ(s.proInvs[k], e.slots.at(slotOfBlock[k])) << file << " seed " << i << " block " << k;
            }
            EXPECT_EQ(s.nHBD, e.hbd) << file << " seed " << i;
            EXPECT_EQ(s.nHBA, e.hba) << file << " seed " << i;
            EXPECT_EQ(s.nAROM, e.arom) << file << " seed " << i;
            EXPECT_EQ(s.nDbtw, static_cast<int>(expected.size())) << file << " seed " << i;
            EXPECT_EQ(s.dbtwSeed, e.dist) << file << " seed " << i;
        }
    }
}
