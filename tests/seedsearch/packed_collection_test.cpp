#include "fatal_error.h"
#include "invariant_codes.h"
#include "grid/scratch_dir.h"
#include "packed_collection.h"
#include "pocket_collection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>

using namespace seedtools;

namespace {

const std::string kCollection = std::string(TEST_DATA_DIR) + "/seedsearch/collection";

const ScratchDir& scratch() {
    static const ScratchDir dir;
    return dir;
}

std::string packedFixture(const std::string& name, InvariantPrecision precision = InvariantPrecision::Exact) {
    const std::string path = scratch().file(name);
    const PocketCollection folder = PocketCollection::open(kCollection);
    std::size_t next = 0;
    writePackedCollection(path, [&](std::string& pocketName, std::vector<SEED>& seeds) {
        if (next == folder.size()) return false;
        std::string problem;
        EXPECT_TRUE(folder.tryLoad(next, seeds, problem)) << problem;
        pocketName = folder.storedName(next++);
        return true;
    }, precision);
    return path;
}

void spit(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The message of the FatalError that opening and reading every pocket
// throws, or why a pocket cannot be read, or "" when all goes through.
std::string refusal(const std::string& path) {
    try {
        const PocketCollection collection = PocketCollection::open(path);
        std::vector<SEED> seeds;
        std::string problem;
        for (std::size_t i = 0; i < collection.size(); ++i) {
            if (!collection.tryLoad(i, seeds, problem)) return problem;
        }
    } catch (const FatalError& error) {
        return error.message;
    }
    return "";
}


// The seeds of pocket i of both collections agree in every number the
// comparison reads; with allBlocks also in the blocks it does not read.
void expectSameSeeds(const PocketCollection& a, const PocketCollection& b, std::size_t i, bool allBlocks) {
    std::vector<SEED> x, y;
    std::string problem;
    ASSERT_TRUE(a.tryLoad(i, x, problem)) << problem;
    ASSERT_TRUE(b.tryLoad(i, y, problem)) << problem;
    ASSERT_EQ(x.size(), y.size());
    for (std::size_t s = 0; s < x.size(); ++s) {
        EXPECT_EQ(x[s].x, y[s].x);
        EXPECT_EQ(x[s].y, y[s].y);
        EXPECT_EQ(x[s].z, y[s].z);
        for (std::size_t k = 0; k < 6; ++k) {
            const bool compared = k != 3 && k != 5;
            if (compared || allBlocks) {
                EXPECT_EQ(x[s].proInvs[k], y[s].proInvs[k]) << "block " << k;
            } else {
                EXPECT_TRUE(y[s].proInvs[k].empty()) << "block " << k;
            }
        }
        EXPECT_EQ(x[s].nHBD, y[s].nHBD);
        EXPECT_EQ(x[s].nHBA, y[s].nHBA);
        EXPECT_EQ(x[s].nAROM, y[s].nAROM);
        EXPECT_EQ(x[s].nDbtw, y[s].nDbtw);
        EXPECT_EQ(x[s].dbtwSeed, y[s].dbtwSeed);
        EXPECT_EQ(x[s].neibDis, y[s].neibDis);
    }
}

}  // namespace

TEST(PackedCollection, RoundTripKeepsWhatTheComparisonReadsExactly) {
    const std::string path = packedFixture("round_trip.pack");
    const PocketCollection folder = PocketCollection::open(kCollection);
    const PocketCollection packed = PocketCollection::open(path);
    ASSERT_EQ(packed.size(), folder.size());
    ASSERT_EQ(packed.size(), 4u);
    ASSERT_NE(packed.packed(), nullptr);
    EXPECT_EQ(packed.packed()->version(), 2u);
    for (std::size_t i = 0; i < folder.size(); ++i) {
        EXPECT_EQ(packed.name(i), folder.name(i));
        expectSameSeeds(folder, packed, i, false);
        std::vector<SEED> seeds;
        std::string problem;
        ASSERT_TRUE(folder.tryLoad(i, seeds, problem));
        EXPECT_EQ(packed.packed()->signature(i), pocketSignature(seeds));
    }
}

TEST(PackedCollection, ReadsVersion1Files) {
    const PocketCollection folder = PocketCollection::open(kCollection);
    const PocketCollection packed = PocketCollection::open(std::string(TEST_DATA_DIR) + "/seedsearch/collection_v1.pack");
    ASSERT_EQ(packed.size(), folder.size());
    EXPECT_EQ(packed.packed()->version(), 1u);
    EXPECT_FALSE(packed.packed()->hasSignatures());
    for (std::size_t i = 0; i < folder.size(); ++i) {
        EXPECT_EQ(packed.name(i), folder.name(i));
        expectSameSeeds(folder, packed, i, true);
    }
}

TEST(PackedCollection, CompactInvariantsLieWithinHalfAStep) {
    const std::string path = packedFixture("compact.pack", InvariantPrecision::Compact16);
    const PocketCollection folder = PocketCollection::open(kCollection);
    const PocketCollection packed = PocketCollection::open(path);
    for (std::size_t i = 0; i < folder.size(); ++i) {
        std::vector<SEED> x, y;
        std::string problem;
        ASSERT_TRUE(folder.tryLoad(i, x, problem));
        ASSERT_TRUE(packed.tryLoad(i, y, problem));
        for (std::size_t k : {0, 1, 2, 4}) {
            double largest = 0.0;
            for (const SEED& seed : x) {
                for (double value : seed.proInvs[k]) largest = std::max(largest, std::fabs(value));
            }
            const double halfStep = 0.5 * largest / 32767.0;
            for (std::size_t s = 0; s < x.size(); ++s) {
                ASSERT_EQ(x[s].proInvs[k].size(), y[s].proInvs[k].size());
                for (std::size_t v = 0; v < x[s].proInvs[k].size(); ++v) {
                    EXPECT_LE(std::fabs(x[s].proInvs[k][v] - y[s].proInvs[k][v]), halfStep * (1 + 1e-12));
                }
            }
        }
        EXPECT_EQ(x.front().dbtwSeed, y.front().dbtwSeed);
    }
}

TEST(DecimalCode, GivesBackTheValuesASeedFileStates) {
    // Values as seed files print them, down to the near-zero invariants.
    for (double value : {0.0, 0.0459955, -0.0883503, 8.3343e-18, 2.70231e-18, 5.11942e-18, 1.0, 144.0, 0.5, 1e-5,
                         123456.0, -2.5e-7, 9.99999e-1, 1e20, 3.14159e-25}) {
        std::uint32_t code = 0;
        ASSERT_TRUE(decimal_code::encode(value, code)) << value;
        const double back = decimal_code::decode(code);
        EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0) << value << " came back as " << back;
    }
    // What no 32-bit code holds must be refused, never rounded.
    for (double value : {1.0 / 3.0, 0.1 + 0.2, -0.0, std::nan(""), HUGE_VAL, 1.23456789e-3, 1e-300, 1e300}) {
        std::uint32_t code = 0;
        EXPECT_FALSE(decimal_code::encode(value, code)) << value;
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
    flippedDirectory[good.size() - 40 - 3] ^= 0x01;  // in the names before the trailer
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
        {"flipped name byte", flippedDirectory, "the checksum of the signatures and directory does not match"},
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

TEST(PackedCollection, RefusesEveryTruncationAndEveryFlippedByte) {
    const std::string good = readText(packedFixture("flips.pack"));
    const std::string path = scratch().file("flipped.pack");
    // An empty file is an empty list of seed files; from one byte on the
    // file is refused, as a damaged pack or as a list naming no seed file.
    for (std::size_t length = 1; length < good.size(); ++length) {
        spit(path, good.substr(0, length));
        EXPECT_NE(refusal(path), "") << "cut to " << length << " bytes";
    }
    // Each byte with one bit changed, the bit moving along with the byte.
    for (std::size_t at = 0; at < good.size(); ++at) {
        std::string bytes = good;
        const int bit = static_cast<int>(at % 8);
        bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit));
        spit(path, bytes);
        EXPECT_NE(refusal(path), "") << "byte " << at << ", bit " << bit;
    }
}
