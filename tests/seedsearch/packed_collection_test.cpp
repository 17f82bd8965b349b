/*
 * Packs a small collection of seed files, opens the pack again and holds it against the folder it
 * came from: names, signatures and seeds must agree, and damaged bytes must be refused. Pockets
 * reach the writer through a callback that fills in one pocket a call and returns false at the
 * end. Several tests go from packedFixture through writePack to a file in one shared scratch
 * folder, then read it back by index. Refusals, whether thrown or reported by a failed load, come
 * out of one helper as text, where an empty string means that nothing was refused.
 */
#include "fatal_error.h"
#include "invariant_codes.h"
#include "grid/scratch_dir.h"
#include "packed_collection.h"
#include "pocket_collection.h"
#include "seed_distance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>

using namespace seedtools;

namespace {

const std::string kCollection = std::string(TEST_DATA_DIR) + "/seedsearch/collection";

// The directory is made at the first call and shared by the later ones, so a file name used twice
// overwrites the earlier file.
const ScratchDir& scratch() {
    static const ScratchDir dir;
    return dir;
}

void writePack(const PocketCollection& collection, const std::string& path,
               InvariantPrecision precision = InvariantPrecision::Exact) {
    // Counts the pockets handed over. It lives outside the callback because its value must last
    // from one call to the next.
    std::size_t next = 0;
    writePackedCollection(path, [&](std::string& pocketName, std::vector<SEED>& seeds) {
        if (next == collection.size()) return false;
        std::string problem;
        // EXPECT and not ASSERT: ASSERT returns without a value, which a callback returning bool
        // cannot do.
        EXPECT_TRUE(collection.tryLoad(next, seeds, problem)) << problem;
        // The index moves on only here, after the seeds and the name were both taken from the same
        // pocket.
        pocketName = collection.storedName(next++);
        return true;
    }, precision);
}

std::string packedFixture(const std::string& name, InvariantPrecision precision = InvariantPrecision::Exact) {
    const std::string path = scratch().file(name);
    writePack(PocketCollection::open(kCollection), path, precision);
    return path;
}

void spit(const std::string& path, const std::string& bytes) {
    // Binary mode keeps line-end bytes as they are. The temporary stream closes at the end of the
    // statement, so the file is complete before it is read.
    std::ofstream(path, std::ios::binary) << bytes;
}

// The message of the FatalError that opening and reading every pocket
// throws, or why a pocket cannot be read, or "" when all goes through.
std::string refusal(const std::string& path) {
    // Opening and loading share one try block, since damage may be met at either step. An
    // exception of another type passes through and fails the test.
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
    // A collection without pockets ends here too, as its loop has nothing to load.
    return "";
}


// The seeds of pocket i of both collections agree in every number the
// comparison reads; with allBlocks also in the blocks it does not read.
void expectSameSeeds(const PocketCollection& a, const PocketCollection& b, std::size_t i, bool allBlocks) {
    std::vector<SEED> x, y;
    std::string problem;
    ASSERT_TRUE(a.tryLoad(i, x, problem)) << problem;
    ASSERT_TRUE(b.tryLoad(i, y, problem)) << problem;
    // Checked before the loop, which uses one index for both vectors.
    ASSERT_EQ(x.size(), y.size());
    for (std::size_t s = 0; s < x.size(); ++s) {
        EXPECT_EQ(x[s].x, y[s].x);
        EXPECT_EQ(x[s].y, y[s].y);
        EXPECT_EQ(x[s].z, y[s].z);
        for (std::size_t k = 0; k < 6; ++k) {
            // Blocks 3 and 5 are the two that the comparison does not read.
            const bool compared = k != 3 && k != 5;
            if (compared || allBlocks) {
                EXPECT_EQ(x[s].proInvs[k], y[s].proInvs[k]) << "block " << k;
            } else {
                // An unread block must come back empty, so a pack that began to store it again
                // would fail here.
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
    // The fixed count keeps the loop below from passing on an empty folder, where both sizes would
    // agree at 0.
    ASSERT_EQ(packed.size(), 4u);
    // Has to stop the test on failure, because the pointer is followed from here on.
    ASSERT_NE(packed.packed(), nullptr);
    EXPECT_EQ(packed.packed()->version(), kPackedFormatVersion);
    for (std::size_t i = 0; i < folder.size(); ++i) {
        EXPECT_EQ(packed.name(i), folder.name(i));
        expectSameSeeds(folder, packed, i, false);
        std::vector<SEED> seeds;
        std::string problem;
        ASSERT_TRUE(folder.tryLoad(i, seeds, problem));
        // The signature read from the pack must equal the one worked out afresh from the folder's
        // seeds.
        EXPECT_EQ(packed.packed()->signature(i), pocketSignature(seeds));
    }
}

TEST(PackedCollection, ReadsEarlierVersions) {
    const PocketCollection folder = PocketCollection::open(kCollection);
    // These packs are stored test data, not written by the current writer, so they show that files
    // of the older versions still open.
    for (std::uint32_t version : {1u, 2u}) {
        const PocketCollection packed = PocketCollection::open(std::string(TEST_DATA_DIR) + "/seedsearch/collection_v" +
                                                               std::to_string(version) + ".pack");
        ASSERT_EQ(packed.size(), folder.size());
        EXPECT_EQ(packed.packed()->version(), version);
        // Version 1 has to report that it has no signatures, version 2 that it has them.
        EXPECT_EQ(packed.packed()->hasSignatures(), version >= 2);
        for (std::size_t i = 0; i < folder.size(); ++i) {
            EXPECT_EQ(packed.name(i), folder.name(i));
            // A version 1 pack must give back all six blocks, a version 2 pack leaves blocks 3 and
            // 5 empty.
            expectSameSeeds(folder, packed, i, version == 1);
        }
    }
}

namespace {

// Comparing with == would take 0.0 and -0.0 for equal and a NaN for unlike itself; the bytes tell
// the first two apart and match identical NaNs.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Three seeds whose numbers are as seeddesc writes them: six-digit
// invariants (zeros, a near-zero one, values a step apart), symmetric whole
// steps of distance.
std::vector<SEED> printedPocket() {
    std::vector<SEED> seeds(3);
    const double values[] = {0.0787188, 2.74279e-17, 0.105948, 0.106916, 0.0558477, 0.0558479, 0.0, 144.0, 1e-5};
    // Row s is the distance list of seed s. The table is symmetric with a zero diagonal: 0 to 2
    // and 2 to 0 are both 7.
    const double distances[3][3] = {{0, 4, 7}, {4, 0, 5}, {7, 5, 0}};
    for (std::size_t s = 0; s < seeds.size(); ++s) {
        seeds[s].x = 7.737 + static_cast<double>(s);
        seeds[s].y = -13.975;
        seeds[s].z = 0.886999;
        for (std::size_t k : {0, 1, 2, 4}) {
            // Block k gets 9 + k values, starting s places into the list and wrapping round. In
            // seed 1, block 2 has 11: values[1] to values[8], then values[0], values[1] and
            // values[2].
            for (std::size_t v = 0; v < 9 + k; ++v) seeds[s].proInvs[k].push_back(values[(v + s) % 9] * (k % 2 ? -1 : 1));
        }
        seeds[s].nHBD = 245;
        seeds[s].nHBA = static_cast<int>(s);
        seeds[s].nDbtw = 3;
        for (double d : distances[s]) seeds[s].dbtwSeed.push_back(d);
    }
    return seeds;
}

}  // namespace

TEST(PackedCollection, EveryFormGivesBackTheSameBits) {
    // One departure from the printed pocket, applied to a fresh copy so that no case carries over
    // into the next.
    struct Case {
        const char* name;
        std::function<void(std::vector<SEED>&)> change;
    };
    const Case cases[] = {
        {"as seeddesc writes", [](std::vector<SEED>&) {}},
        {"an invariant of more digits", [](std::vector<SEED>& p) { p[1].proInvs[2][3] = 1.0 / 3.0; }},
        {"a negative zero", [](std::vector<SEED>& p) { p[0].proInvs[0][0] = -0.0; }},
        {"a position of more digits", [](std::vector<SEED>& p) { p[2].y = 0.1 + 0.2; }},
        {"a count past 16 bits", [](std::vector<SEED>& p) { p[1].nAROM = 70000; }},
        {"a negative count", [](std::vector<SEED>& p) { p[0].nHBA = -1; }},
        {"distances one way only", [](std::vector<SEED>& p) { p[0].dbtwSeed = {0, 6, 7}; }},
        {"a distance past a byte",
         [](std::vector<SEED>& p) {
             // Both ends of the pair are set to 300, so the table stays symmetric and only the
             // size of the distance is new.
             p[0].dbtwSeed = {0, 4, 300};
             p[2].dbtwSeed = {300, 5, 0};
         }},
        {"a half step", [](std::vector<SEED>& p) { p[1].dbtwSeed = {4, 0.5, 5}; }},
        {"more distances than seeds",
         [](std::vector<SEED>& p) {
             for (SEED& seed : p) {
                 // The list and its count grow together: four distances for each of three seeds.
                 seed.dbtwSeed.push_back(9);
                 seed.nDbtw = 4;
             }
         }},
        {"no seed", [](std::vector<SEED>& p) { p.clear(); }},
    };
    for (const Case& c : cases) {
        std::vector<SEED> pocket = printedPocket();
        c.change(pocket);
        // Has to follow the change, so that neibDis, compared at the end, is taken from the seed
        // as it will be packed.
        for (SEED& seed : pocket) NeibDis(seed);
        const std::string path = scratch().file("forms.pack");
        // Lets the callback deliver one pocket: the first call sets the flag and returns true, the
        // second returns false.
        bool written = false;
        writePackedCollection(path, [&](std::string& name, std::vector<SEED>& seeds) {
            if (written) return false;
            name = c.name;
            // A copy, as the original is needed below to compare with what comes back.
            seeds = pocket;
            return written = true;
        });
        const PackedCollection packed(path);
        ASSERT_EQ(packed.size(), 1u) << c.name;
        const std::vector<SEED> back = packed.load(0);
        // For the case without seeds this is the real check: one pocket in the pack, holding 0
        // seeds. The loop below then does nothing.
        ASSERT_EQ(back.size(), pocket.size()) << c.name;
        for (std::size_t s = 0; s < pocket.size(); ++s) {
            EXPECT_TRUE(sameBits(back[s].x, pocket[s].x) && sameBits(back[s].y, pocket[s].y) &&
                        sameBits(back[s].z, pocket[s].z))
                << c.name << ", seed " << s;
            // Only the blocks that printedPocket fills are compared; 3 and 5 are left out.
            for (std::size_t k : {0, 1, 2, 4}) {
                ASSERT_EQ(back[s].proInvs[k].size(), pocket[s].proInvs[k].size()) << c.name;
                for (std::size_t v = 0; v < pocket[s].proInvs[k].size(); ++v) {
                    EXPECT_TRUE(sameBits(back[s].proInvs[k][v], pocket[s].proInvs[k][v]))
                        << c.name << ", seed " << s << ", block " << k << ", value " << v;
                }
            }
            EXPECT_EQ(back[s].nHBD, pocket[s].nHBD) << c.name;
            EXPECT_EQ(back[s].nHBA, pocket[s].nHBA) << c.name;
            EXPECT_EQ(back[s].nAROM, pocket[s].nAROM) << c.name;
            EXPECT_EQ(back[s].nDbtw, pocket[s].nDbtw) << c.name;
            EXPECT_EQ(back[s].dbtwSeed, pocket[s].dbtwSeed) << c.name << ", seed " << s;
            EXPECT_EQ(back[s].neibDis, pocket[s].neibDis) << c.name;
        }
    }
}

TEST(PackedCollection, NamesPocketsAsTheirSeedFilesWithoutHoldingTheNames) {
    // Two prepared sets' pocket.seeds (named by their folders) and two
    // site.seeds, whose shared chosen name gives way to the paths.
    const ScratchDir dir;
    // The pack is written beside this folder and not in it, so the folder holds nothing but the
    // four seed files.
    const std::string folder = dir.file("sets");
    const char* files[][2] = {{"p1", "a_three.seeds"}, {"p2", "a_turned.seeds"}, {"q", "copy_of_a.seeds"},
                              {"r", "sub/b_other.seeds"}};
    for (const auto& file : files) {
        std::filesystem::create_directories(folder + "/" + file[0]);
        // Folders p1 and p2 get pocket.seeds, q and r get site.seeds.
        const std::string name = file[0][0] == 'p' ? "pocket.seeds" : "site.seeds";
        dir.write(std::string("sets/") + file[0] + "/" + name, readText(kCollection + "/" + file[1]));
    }
    for (PocketNames names : {PocketNames::Chosen, PocketNames::Path}) {
        const PocketCollection seedFiles = PocketCollection::open(folder, names);
        const std::string path = dir.file("names.pack");
        writePack(seedFiles, path);
        // Opened with the same naming as the seed files, since the two kinds of name are worked
        // out from what the pack stores.
        const PocketCollection packed = PocketCollection::open(path, names);
        ASSERT_EQ(packed.size(), 4u);
        for (std::size_t i = 0; i < packed.size(); ++i) EXPECT_EQ(packed.name(i), seedFiles.name(i));
        if (names == PocketNames::Chosen) {
            EXPECT_EQ(packed.name(0), "p1");
            // Both q and r would be called by the same name, so each shows its path; p1 and p2
            // already differ by folder.
            EXPECT_EQ(packed.name(2), "q/site.seeds");
            EXPECT_FALSE(packed.packed()->chosenNameShared(0));
            EXPECT_TRUE(packed.packed()->chosenNameShared(3));
        }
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
            // Taken over all seeds of the pocket for this one block, so each block of each pocket
            // is held to a step of its own. In a block of zeros it stays 0, and the values must
            // then come back exactly.
            double largest = 0.0;
            for (const SEED& seed : x) {
                for (double value : seed.proInvs[k]) largest = std::max(largest, std::fabs(value));
            }
            // The largest magnitude stands for 32767 steps. With a largest value of 3.2767 a step
            // is 0.0001, and no value may be off by more than 0.00005.
            const double halfStep = 0.5 * largest / 32767.0;
            for (std::size_t s = 0; s < x.size(); ++s) {
                ASSERT_EQ(x[s].proInvs[k].size(), y[s].proInvs[k].size());
                for (std::size_t v = 0; v < x[s].proInvs[k].size(); ++v) {
                    // The factor just above 1 leaves room for floating-point rounding in the bound
                    // and in the decoded value.
                    EXPECT_LE(std::fabs(x[s].proInvs[k][v] - y[s].proInvs[k][v]), halfStep * (1 + 1e-12));
                }
            }
        }
        // Only the invariants are rounded in the compact form; distances stay exact.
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
        // Compared by bytes, so a result that differs in the last bit fails even if it prints the
        // same.
        EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0) << value << " came back as " << back;
    }
    // What no 32-bit code holds must be refused, never rounded.
    for (double value : {1.0 / 3.0, 0.1 + 0.2, -0.0, std::nan(""), HUGE_VAL, 1.23456789e-3, 1e-300, 1e300}) {
        std::uint32_t code = 0;
        // 0.1 + 0.2, for one, is not the double nearest to 0.3, so a code for 0.3 would give back
        // another number.
        EXPECT_FALSE(decimal_code::encode(value, code)) << value;
    }
}

TEST(PackedCollection, RefusesDamagedAndForeignFiles) {
    const std::string good = readText(packedFixture("refusals.pack"));
    // The undamaged pack must read through first; otherwise the refusals below could have another
    // cause than the damage.
    ASSERT_EQ(refusal(scratch().file("refusals.pack")), "");
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;  // part of the refusal
    };
    std::string flippedData = good;
    // Exclusive or flips the bit whatever its value was, so the byte is certain to change.
    flippedData[16 + 8 * 5] ^= 0x10;  // in the first pocket's numbers
    std::string flippedDirectory = good;
    flippedDirectory[good.size() - 40 - 3] ^= 0x01;  // in the names before the trailer
    std::string otherVersion = good;
    otherVersion[8] = 7;
    std::string otherOrder = good;
    // Only the outer two of bytes 12 to 15 trade places, which is enough to be refused as another
    // byte order.
    std::swap(otherOrder[12], otherOrder[15]);
    std::string grown = good + "extra";
    // Each case must fail for its own reason, so the expected text is given. In the foreign binary
    // the literal is split after \x7f, or the E would be read as a hex digit, and its length 12 is
    // stated because it contains zero bytes.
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
        // An accepted file gives an empty message, which contains none of the expected texts and
        // so fails as well.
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
        // Any refusal will do here, because the wording depends on how much of the file is left.
        EXPECT_NE(refusal(path), "") << "cut to " << length << " bytes";
    }
    // Each byte with one bit changed, the bit moving along with the byte.
    for (std::size_t at = 0; at < good.size(); ++at) {
        std::string bytes = good;
        // Byte 13 has bit 5 changed, byte 16 bit 0 again, so all eight bit positions are tried
        // along the file.
        const int bit = static_cast<int>(at % 8);
        bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit));
        spit(path, bytes);
        EXPECT_NE(refusal(path), "") << "byte " << at << ", bit " << bit;
    }
}
