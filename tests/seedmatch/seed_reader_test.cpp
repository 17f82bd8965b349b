/*
 * Checks how seed text becomes SEED records and how bad text is refused. Small samples go through
 * readNumeric, which puts them in a scratch file and reads it by path with readSeed. Long and
 * broken texts go straight to readNumericSeeds as streams, under a file name that need not exist.
 * The refusal tests catch FatalError and compare its message, and where a stream is refused they
 * also look at the seed vector, since a file that fails half-way must leave it as it was.
 */
#include "fatal_error.h"
#include "grid/scratch_dir.h"
#include "numeric_seed_file.h"
#include "seed_fixtures.h"
#include "seed_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <streambuf>
#include <utility>

using namespace seedtools;

namespace {

// The seeds of a numeric file holding `text`, read as seedmatch reads them
// (with their histograms), after `seeds`.
std::vector<SEED> readNumeric(const std::string& text, std::vector<SEED> seeds = {}) {
    // The folder must outlive readSeed, which opens the file by its path. What write returns lives
    // to the end of the statement, so the pointer from c_str() holds during the call.
    const ScratchDir scratch;
    readSeed(scratch.write("test.num", text).c_str(), seeds);
    return seeds;
}

// Two seeds; block 2 has length 0, block 1 states a count (5) other than the header's.
const char* const kTwoSeeds =
    "2 2 1 0 1 1 1\n"
    "1.5 -2 3e-2\n"
    "0 2 0.25 0.75\n"
    "3 5 -0.5\n"
    "4 0\n"
    "5 1 7\n"
    "6 1 8\n"
    "7 1 9\n"
    "4 2 1\n"
    "2 0 3\n"
    "10 20 30 0 2 1 2\n3 1\n4\t4 0 5 1\n5 6 1 6 7 1 8\n"
    "0 0 0\n"
    "3 1 0 45\n";

// A stream that cannot seek, like a pipe: its reader cannot learn its size.
class OneWayText : public std::streambuf {
public:
    explicit OneWayText(std::string text) : text_(std::move(text)) {
        // The get area is the whole text, so the inherited underflow reports the end after the
        // last byte, and the inherited seekoff fails, which makes tellg give -1. The pointers go
        // into the member, as the argument has been moved from.
        setg(text_.data(), text_.data(), text_.data() + text_.size());
    }

private:
    // Backs the get area, so it must not change after construction.
    std::string text_;
};

// Seventeen significant digits bring any finite double back unchanged, which lets the tests
// compare with ==. The longest result, such as -1.2345678901234567e-308, takes 24 characters and
// fits the buffer.
std::string allDigits(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

}  // namespace

// Each value goes into expected and into text in the same step, so the reader is held against the
// doubles drawn, not against a second parse.
TEST(NumericReader, ReadsAFileOfManyChunksValueForValue) {
    // 150 seeds of 150 distances and numbers of many lengths, about 190 kB:
    // tokens and line ends fall across the reader's chunk boundaries.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-50.0, 50.0);
    std::uniform_int_distribution<int> step(0, 70000), count(0, 300);
    const int n = 150;
    const std::size_t lengths[6] = {3, 2, 0, 1, 4, 2};
    std::vector<SEED> expected(n);
    std::string text = std::to_string(n) + " 3 2 0 1 4 2\n";
    int line = 2, badLine = 0;  // the line being written
    const int badSeed = 140, badDistance = 77;
    std::string badText;
    for (int i = 0; i < n; ++i) {
        SEED& seed = expected[static_cast<std::size_t>(i)];
        seed.x = value(random);
        // Scaled below 5e-6 so that %.17g writes an exponent, while z below is a whole number
        // without a point.
        seed.y = value(random) * 1e-7;
        seed.z = static_cast<double>(step(random));
        text += allDigits(seed.x) + " " + allDigits(seed.y) + "\t" + allDigits(seed.z) + "\n";
        ++line;
        for (std::size_t k = 0; k < 6; ++k) {
            // A block is its index, its value count and then its values; block 2 has length 0 and
            // so writes "2 0" alone.
            text += std::to_string(k) + " " + std::to_string(lengths[k]);
            for (std::size_t v = 0; v < lengths[k]; ++v) {
                seed.proInvs[k].push_back(value(random));
                text += " " + allDigits(seed.proInvs[k].back());
            }
            text += "\n";
            ++line;
        }
        seed.nHBD = count(random);
        seed.nHBA = count(random);
        seed.nAROM = count(random);
        text += std::to_string(seed.nHBD) + " " + std::to_string(seed.nHBA) + " " + std::to_string(seed.nAROM) + "\n";
        ++line;
        seed.nDbtw = n;
        text += std::to_string(n);
        for (int k = 0; k < n; ++k) {
            // Whole steps mostly, some beyond 16 bits and some fractions.
            const int s = step(random);
            // Eighths are exact in binary: a step of 7 becomes 0.875, and 56 becomes 7.
            seed.dbtwSeed.push_back(s % 7 == 0 ? s / 8.0 : s);
            text += " " + allDigits(seed.dbtwSeed[static_cast<std::size_t>(k)]);
            // Breaks the list after distances 49, 99 and 149. The last break is followed by the
            // seed's own line end, which gives an empty line that counts too.
            if (k % 50 == 49) {
                text += "\r\n";
                ++line;
            }
            // badText must end right behind the digits of the distance. Distance 77 is not
            // followed by a break; with 49, 99 or 149 the text would already include the line end
            // and badLine would be one too high.
            if (i == badSeed && k == badDistance) {
                badLine = line;
                badText = text;
            }
        }
        text += "\n";
        ++line;
    }
    // 2u << 16 is 131072 bytes; a shorter text would no longer put the chunk boundaries to the
    // test.
    ASSERT_GT(text.size(), 2u << 16);

    std::istringstream seekable(text);
    OneWayText oneWay(text);
    std::istream unseekable(&oneWay);
    // The same text is read with and without a known size. The cast gives both list elements one
    // pointer type, which the braced list needs.
    for (std::istream* in : {static_cast<std::istream*>(&seekable), &unseekable}) {
        std::vector<SEED> seeds;
        readNumericSeeds(*in, "many.num", seeds);
        ASSERT_EQ(seeds.size(), expected.size());
        for (std::size_t i = 0; i < seeds.size(); ++i) {
            const SEED& got = seeds[i];
            const SEED& want = expected[i];
            EXPECT_TRUE(got.x == want.x && got.y == want.y && got.z == want.z) << "seed " << i;
            EXPECT_EQ(got.proInvs, want.proInvs) << "seed " << i;
            EXPECT_TRUE(got.nHBD == want.nHBD && got.nHBA == want.nHBA && got.nAROM == want.nAROM) << "seed " << i;
            EXPECT_EQ(got.nDbtw, want.nDbtw);
            EXPECT_EQ(got.dbtwSeed, want.dbtwSeed) << "seed " << i;
        }
    }

    // A bad distance far into the file is named with its line.
    const std::string broken = badText + "x" + text.substr(badText.size());
    // The x sticks to the digits of distance 77 in seed 140 and forms one token with them, because
    // the rest of the text goes on with a space.
    std::istringstream in(broken);
    std::vector<SEED> seeds;
    try {
        readNumericSeeds(in, "many.num", seeds);
        ADD_FAILURE() << "a bad distance was read";
    } catch (const FatalError& error) {
        const std::string token = allDigits(expected[badSeed].dbtwSeed[badDistance]) + "x";
        EXPECT_EQ(error.message, "many.num:" + std::to_string(badLine) + ": distance " + std::to_string(badDistance) +
                                     " of seed " + std::to_string(badSeed) + " (of 150) must be a number, found \"" +
                                     token + "\"\n");
    }
    // The 140 seeds before the bad one were well formed, yet none of them may reach the caller.
    EXPECT_TRUE(seeds.empty());
}

// The header "2 2 1 0 1 1 1" announces two seeds and block lengths 2, 1, 0, 1, 1, 1. These lengths
// decide how many values are taken, not the counts stated in the blocks.
TEST(NumericReader, ReadsEveryFieldByTheHeaderLengths) {
    const std::vector<SEED> seeds = readNumeric(kTwoSeeds);
    ASSERT_EQ(seeds.size(), 2u);
    const SEED& first = seeds[0];
    EXPECT_EQ(first.x, 1.5);
    EXPECT_EQ(first.y, -2.0);
    EXPECT_EQ(first.z, 0.03);
    EXPECT_EQ(first.proInvs[0], (std::vector<double>{0.25, 0.75}));
    // The block reads "3 5 -0.5": it states five values, but the header's length of 1 wins and one
    // is taken. The leading 3 is not used as the block's index.
    EXPECT_EQ(first.proInvs[1], (std::vector<double>{-0.5}));
    EXPECT_TRUE(first.proInvs[2].empty());
    EXPECT_EQ(first.proInvs[3], (std::vector<double>{7.0}));
    EXPECT_EQ(first.proInvs[5], (std::vector<double>{9.0}));
    EXPECT_EQ(first.nHBD, 4);
    EXPECT_EQ(first.nHBA, 2);
    EXPECT_EQ(first.nAROM, 1);
    EXPECT_EQ(first.nDbtw, 2);
    EXPECT_EQ(first.dbtwSeed, (std::vector<double>{0.0, 3.0}));
    // Distances 0 and 3 fall into bins 0 and 3, each a half of the two. The size is asserted first
    // because the next lines index into the histogram.
    ASSERT_EQ(first.neibDis.size(), 40u);
    EXPECT_EQ(first.neibDis[0], 0.5);
    EXPECT_EQ(first.neibDis[3], 0.5);

    // Line breaks do not matter; the distance list may be longer than the seed count.
    const SEED& second = seeds[1];
    EXPECT_EQ(second.x, 10.0);
    EXPECT_EQ(second.proInvs[0], (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(second.proInvs[1], (std::vector<double>{4.0}));
    EXPECT_TRUE(second.proInvs[2].empty());
    EXPECT_EQ(second.proInvs[5], (std::vector<double>{8.0}));
    EXPECT_EQ(second.nHBD, 0);
    EXPECT_EQ(second.dbtwSeed, (std::vector<double>{1.0, 0.0, 45.0}));
    // Of the distances 1, 0 and 45, two fall into bins 1 and 0. The 45 still counts in the
    // divisor, so each bin holds a third and not a half.
    EXPECT_EQ(second.neibDis[0], 1.0 / 3);
    EXPECT_EQ(second.neibDis[1], 1.0 / 3);
}

// The second read starts from the two seeds of the first, so index 2 is again the first seed of
// the text. A header with a count of 0 is valid whatever lengths follow, and adds nothing.
TEST(NumericReader, AppendsAfterExistingSeeds) {
    std::vector<SEED> seeds = readNumeric(kTwoSeeds);
    seeds = readNumeric(kTwoSeeds, seeds);
    ASSERT_EQ(seeds.size(), 4u);
    EXPECT_EQ(seeds[2].x, 1.5);
    EXPECT_EQ(readNumeric("0 72 144 72 144 144 72\n", seeds).size(), 4u);
}

TEST(NumericReader, RefusesBrokenFilesNamingFileLineAndFault) {
    struct Case {
        std::string text;
        std::string message;
    };
    // With all lengths 0 a seed has 18 numbers before its distance count: 3 coordinates, 6 pairs
    // of index and count, and 3 bond and ring counts. Messages about an early end carry no line
    // number, the others do. The value 1e999 is well formed but too large for a double, so it is
    // refused like the infinities.
    const Case cases[] = {
        {"", "test.num: the file ends before the seed count"},
        {"-1 0 0 0 0 0 0", "test.num:1: the seed count must be a count of zero or more, found \"-1\""},
        {"1 1 1 1 1 1 -2", "test.num:1: the length of invariant block 5 must be a count of zero or more"},
        {"1 0 0 0 0 0 0\n1 abc 3", "test.num:2: the y coordinate of seed 0 (of 1) must be a number, found \"abc\""},
        {"1 1 0 0 0 0 0\n0 0 0\n0 1 5\n3",
         "test.num: the file ends before the value count of invariant block 1 of seed 0 (of 1)"},
        {"1 2 0 0 0 0 0\n0 0 0\n0 2 5", "test.num: the file ends before value 1 of invariant block 0 of seed 0"},
        {"1 0 0 0 0 0 0\n0 0 0\n0 0\n3 0\n4 0\n5 0\n6 0\n7 0\n2.5 0 0\n1 0",
         "test.num:9: the first hydrogen-bond count of seed 0 (of 1) must be an integer, found \"2.5\""},
        {"2 0 0 0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n1 0",
         "test.num:3: seed 0 has 1 distances, fewer than the 2 seeds of the file"},
        {"1 0 0 0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n2 0",
         "test.num: the file ends before distance 1 of seed 0 (of 1)"},
        // Not-a-number and infinite values are words, not numbers.
        {"1 0 0 0 0 0 0\nnan 0 0", "test.num:2: the x coordinate of seed 0 (of 1) must be a number, found \"nan\""},
        {"1 1 0 0 0 0 0\n0 0 0\n0 1 INF", "test.num:3: value 0 of invariant block 0 of seed 0 (of 1) must be a number"},
        {"1 0 0 0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n1 -inf",
         "test.num:3: distance 0 of seed 0 (of 1) must be a number, found \"-inf\""},
        {"1 0 0 0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n1 1e999",
         "test.num:3: distance 0 of seed 0 (of 1) must be a number, found \"1e999\""},
        // Whatever follows the seeds the header counts: a further seed, or stray text.
        {"1 0 0 0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n1 0\n\n"
         "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n1 0\n",
         "test.num:5: text after the last of the 1 seeds the header counts, found \"0\""},
        {"1 0 0 0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n1 0 \n\n end",
         "test.num:5: text after the last of the 1 seeds the header counts, found \"end\""},
    };
    for (const Case& c : cases) {
        // One seed is there beforehand, so the size check below notices a refusal that clears the
        // vector as well as one that adds to it.
        std::vector<SEED> seeds(1);
        std::istringstream in(c.text);
        try {
            readNumericSeeds(in, "test.num", seeds);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const FatalError& error) {
            // A part of the message is enough here, as some cases leave out its end.
            EXPECT_NE(error.message.find(c.message), std::string::npos)
                << "message: " << error.message << "\nexpected: " << c.message;
            EXPECT_EQ(error.status, 1);
        }
        EXPECT_EQ(seeds.size(), 1u) << "a refused file must add no seed";
    }
}

TEST(NumericReader, ReportsAFileThatCannotBeOpenedOrIsAFolder) {
    const std::string missing = fixturePath("no_such_file.num");
    const std::string folder = fixturePath("");
    // Opening a folder for reading can succeed on Linux, with only the read failing, so it gets a
    // message of its own instead of passing for an empty file.
    for (const auto& [path, message] : {std::pair{missing, "Cannot open seed file " + missing},
                                        std::pair{folder, "Cannot read seed file " + folder + ": it is a folder"}}) {
        std::vector<SEED> seeds;
        try {
            readSeed(path.c_str(), seeds);
            ADD_FAILURE() << path << " was read";
        } catch (const FatalError& error) {
            EXPECT_EQ(error.message, message + "\n");
            EXPECT_EQ(error.status, 1);
        }
    }
}
