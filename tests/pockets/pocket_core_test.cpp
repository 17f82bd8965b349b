#include "pocket_core.h"

#include <gtest/gtest.h>

using namespace seedtools;

namespace {

// A row of probes along x with a branch off the most buried one, and a
// probe as buried as that one that touches none of them.
FoundPocket branchedRow() {
    FoundPocket p;
    p.cells = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {4, 1, 1}, {10, 0, 0}};
    p.buriedness = {0.8, 0.9, 0.75, 1.0, 0.7, 0.95, 0.85, 1.0};
    for (const auto& c : p.cells) p.probes.push_back({float(c[0]), float(c[1]), float(c[2])});
    return p;
}

}  // namespace

TEST(PocketCore, GrowsFromTheMostBuriedProbeThroughTouchingOnesMostBuriedFirst) {
    const FoundPocket p = branchedRow();
    const struct {
        std::size_t count;
        std::vector<std::size_t> core;
    } cases[] = {
        {0, {}},
        {1, {3}},                         // of the two fully buried probes, the first
        {2, {3, 6}},                      // the corner neighbour outranks the row's
        {3, {3, 5, 6}},                   // reached through the branch, not past 4
        {4, {2, 3, 5, 6}},
        {5, {1, 2, 3, 5, 6}},             // 1 is reachable only once 2 is taken
        {7, {0, 1, 2, 3, 4, 5, 6}},
        {20, {0, 1, 2, 3, 4, 5, 6}},      // never the probe that touches none
    };
    for (const auto& c : cases) EXPECT_EQ(pocketCore(p, c.count), c.core) << "count " << c.count;
}

TEST(PocketCore, EmptyPocketHasNoCore) { EXPECT_TRUE(pocketCore(FoundPocket(), 5).empty()); }
