#include "fatal_error.h"
#include "grid/scratch_dir.h"
#include "packed_collection.h"
#include "pocket_collection.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

const std::string kCollection = std::string(TEST_DATA_DIR) + "/seedsearch/collection";

const ScratchDir& scratch() {
    static const ScratchDir dir;
    return dir;
}

std::string packedFixture(const std::string& name) {
    const std::string path = scratch().file(name);
    const PocketCollection folder = PocketCollection::open(kCollection);
    std::size_t next = 0;
    writePackedCollection(path, [&](std::string& pocketName, std::vector<SEED>& seeds) {
        if (next == folder.size()) return false;
        std::string problem;
        EXPECT_TRUE(folder.tryLoad(next, seeds, problem)) << problem;
        pocketName = folder.storedName(next++);
        return true;
    });
    return path;
}

void spit(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The message of the FatalError that opening and reading every pocket
// throws, or "" when all goes through.
std::string refusal(const std::string& path) {
    try {
        const PocketCollection collection = PocketCollection::open(path);
        std::vector<SEED> seeds;
        std::string problem;
        for (std::size_t i = 0; i < collection.size(); ++i) collection.tryLoad(i, seeds, problem);
    } catch (const FatalError& error) {
        return error.message;
    }
    return "";
}

}  // namespace

TEST(PackedCollection, RoundTripKeepsEveryNumberAndName) {
    const std::string path = packedFixture("round_trip.pack");
    const PocketCollection folder = PocketCollection::open(kCollection);
    const PocketCollection packed = PocketCollection::open(path);
    ASSERT_EQ(packed.size(), folder.size());
    ASSERT_EQ(packed.size(), 4u);
    for (std::size_t i = 0; i < folder.size(); ++i) {
        EXPECT_EQ(packed.name(i), folder.name(i));
        std::vector<SEED> a, b;
        std::string problem;
        ASSERT_TRUE(folder.tryLoad(i, a, problem));
        ASSERT_TRUE(packed.tryLoad(i, b, problem));
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t s = 0; s < a.size(); ++s) {
            EXPECT_EQ(a[s].x, b[s].x);
            EXPECT_EQ(a[s].y, b[s].y);
            EXPECT_EQ(a[s].z, b[s].z);
            EXPECT_EQ(a[s].proInvs, b[s].proInvs);
            EXPECT_EQ(a[s].nHBD, b[s].nHBD);
            EXPECT_EQ(a[s].nHBA, b[s].nHBA);
            EXPECT_EQ(a[s].nAROM, b[s].nAROM);
            EXPECT_EQ(a[s].nDbtw, b[s].nDbtw);
            EXPECT_EQ(a[s].dbtwSeed, b[s].dbtwSeed);
            EXPECT_EQ(a[s].neibDis, b[s].neibDis);
        }
    }
}

TEST(PackedCollection, RefusesDamagedAndForeignFiles) {
    const std::string good = readText(packedFixture("refusals.pack"));
    ASSERT_EQ(refusal(scratch().file("refusals.pack")), "");
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;  // part of the refusal
    };
    std::string flippedData = good;
    flippedData[16 + 8 * 5] ^= 0x10;  // in the first pocket's numbers
    std::string flippedDirectory = good;
    flippedDirectory[good.size() - 32 - 3] ^= 0x01;  // in the names before the trailer
    std::string otherVersion = good;
    otherVersion[8] = 7;
    std::string otherOrder = good;
    std::swap(otherOrder[12], otherOrder[15]);
    std::string grown = good + "extra";
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() - 10), "truncated, grown or overwritten"},
        {"magic only", good.substr(0, 8), "does not start with the SEEDPACK header"},
        {"header only", good.substr(0, 20), "ends before its trailer (truncated)"},
        {"grown", grown, "truncated, grown or overwritten"},
        {"flipped data byte", flippedData, "the checksum of pocket 0 (a_three.seeds) does not match"},
        {"flipped name byte", flippedDirectory, "the checksum of the directory does not match"},
        {"other version", otherVersion, "format version 7"},
        {"other byte order", otherOrder, "another byte order"},
        {"foreign binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\0\0", 12) + std::string(64, '\0'),
         "neither a folder, a list of seed files nor a packed collection"},
    };
    for (const Case& c : cases) {
        const std::string path = scratch().file("damaged.pack");
        spit(path, c.bytes);
        const std::string message = refusal(path);
        EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
    }
}
