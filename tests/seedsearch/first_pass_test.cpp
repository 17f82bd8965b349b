#include "first_pass.h"
#include "grid/scratch_dir.h"
#include "packed_collection.h"
#include "pocket_collection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace seedtools;

namespace {

// Thirty pockets of different sizes and numbers: the fixture collection's
// pockets, each seed's invariants scaled a little more from pocket to pocket,
// some with seeds left out. Several share a signature, so ties are met.
std::string variedPack(const ScratchDir& scratch) {
    const std::string path = scratch.file("varied.pack");
    const PocketCollection folder = PocketCollection::open(std::string(TEST_DATA_DIR) + "/seedsearch/collection");
    int k = 0;
    writePackedCollection(path, [&](std::string& name, std::vector<SEED>& seeds) {
        if (k == 30) return false;
        std::string problem;
        EXPECT_TRUE(folder.tryLoad(static_cast<std::size_t>(k) % folder.size(), seeds, problem)) << problem;
        const double factor = 1.0 + 0.01 * (k / 8);
        for (SEED& seed : seeds) {
            for (std::vector<double>& block : seed.proInvs) {
                for (double& value : block) value *= factor;
            }
        }
        if (k % 3 == 2 && seeds.size() > 1) {
            seeds.pop_back();
            for (SEED& seed : seeds) {
                seed.dbtwSeed.pop_back();
                --seed.nDbtw;
            }
        }
        name = "pocket_" + std::to_string(k++);
        return true;
    });
    return path;
}

}  // namespace

TEST(FirstPass, KeepsTheMostAlikeSignaturesAtEveryThreadCountAndStretch) {
    const ScratchDir scratch;
    const PackedCollection pack(variedPack(scratch));
    ASSERT_EQ(pack.size(), 30u);
    const auto spreads = collectionSpreads(pack);
    for (std::size_t q : {0, 7, 29}) {
        const PocketSignature query = pack.signature(q);
        // The reference: every similarity, best first, ties to the earlier pocket.
        std::vector<std::pair<double, std::size_t>> all;
        for (std::size_t i = 0; i < pack.size(); ++i) {
            all.emplace_back(-signatureSimilarity(query, pack.signature(i), spreads), i);
        }
        std::sort(all.begin(), all.end());
        for (std::size_t count : {1, 5, 12, 30, 40}) {
            std::vector<std::size_t> expected;
            for (std::size_t r = 0; r < count && r < all.size(); ++r) expected.push_back(all[r].second);
            std::sort(expected.begin(), expected.end());
            for (int threads : {1, 2, 3}) {
                for (std::size_t stretch : {1, 4, 7, 1000}) {
                    EXPECT_EQ(firstPassCandidates(pack, query, spreads, count, threads, stretch), expected)
                        << "query " << q << ", " << count << " candidates, " << threads << " threads, stretch "
                        << stretch;
                }
            }
        }
        // Nothing is more like a pocket than itself (copies tie with it).
        EXPECT_EQ(all.front().first, -signatureSimilarity(query, query, spreads));
    }
}
