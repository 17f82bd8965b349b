/*
 * Checks how VolumeDX reads, writes, places, shares and compacts a grid. Most reading tests build
 * a DX text in memory, put it into a scratch directory, plain or gzipped, read it back and compare
 * the fields or the exact error message. The writing tests compare file text, and the compacting
 * tests compare what is printed to std::cout along with the new grid. Refusals arrive as
 * FatalError with a message and a status, and a grid that refuses a file must still hold what it
 * held before.
 */
#include "example_maps.h"
#include "volume_dx.h"

#include "fatal_error.h"
#include "grid/cout_capture.h"
#include "grid/scratch_dir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace seedtools;

namespace {

// Builds a grid from its origin, one spacing for all axes and values in index order. The value
// list may be shorter than nx * ny * nz, and the remaining points keep the 0 that makeGridValues
// gives them; it must not be longer, since the loop runs over the list and not over the array. The
// centre is not set here, so a test that needs it takes it from geometryFromOrigin() or from a
// call that refreshes it.
VolumeDX makeGrid(int nx, int ny, int nz, float d, float ox, float oy, float oz, std::vector<double> values) {
    VolumeDX g;
    g.geometry.counts[0] = nx;
    g.geometry.counts[1] = ny;
    g.geometry.counts[2] = nz;
    for (float& spacing : g.geometry.spacing) spacing = d;
    g.min[0] = ox;
    g.min[1] = oy;
    g.min[2] = oz;
    auto array = makeGridValues(nx * ny * nz);
    for (size_t i = 0; i < values.size(); ++i) array[i] = values[i];
    g.setGrid(array);
    return g;
}

// The last axis runs fastest. In a 30 x 5 x 5 grid, point (10, 2, 3) is (10 * 5 + 2) * 5 + 3 =
// 263.
int index(const VolumeDX& g, int i, int j, int k) { return (i * g.geometry.counts[1] + j) * g.geometry.counts[2] + k; }

// The file is called in.dx on each call, so a second read in the same directory replaces the first
// text, and expected warnings can name the path in advance.
VolumeDX readFromText(const ScratchDir& dir, const std::string& text) {
    VolumeDX g;
    g.readDX(dir.write("in.dx", text));
    return g;
}

// `text` gzip-compressed into file `name` of `dir`.
std::string writeGzip(const ScratchDir& dir, const std::string& name, const std::string& text) {
    const std::string path = dir.file(name);
    gzFile out = gzopen(path.c_str(), "wb");
    // gzwrite returns the number of uncompressed bytes taken, hence the comparison with the text's
    // size. gzclose writes out what is still buffered, so its result counts too: without that
    // check a cut-off file could pass for a whole one.
    if (out == nullptr || gzwrite(out, text.data(), static_cast<unsigned>(text.size())) != static_cast<int>(text.size()) ||
        gzclose(out) != Z_OK) {
        throw std::runtime_error("cannot write " + path);
    }
    return path;
}

// The lines that close a written map. Reading tests append them as well, to show that the words
// and numbers after the data block are not taken for grid values.
const char* const kTrailer =
    "attribute \"dep\" string \"positions\"\n"
    "object \"regular positions regular connections\" class field\n"
    "component \"positions\" value 1\n"
    "component \"connections\" value 2\n"
    "component \"data\" value 3\n";

}  // namespace

// The three axes get different counts, origins and spacings, so that a mix-up of axes would show
// in at least one expectation. The six values are spread over two lines of three, since line ends
// carry no meaning inside the data block.
TEST(VolumeDXRead, TakesCountsOriginSpacingAndValuesInIndexOrder) {
    ScratchDir dir;
    VolumeDX g = readFromText(dir,
                              "# Data from APBS\n"
                              "# origin 9 9 9 in a comment is not read\n"
                              "object 1 class gridpositions counts 2 1 3\n"
                              "origin -6.002000e+00 1.5 2\n"
                              "delta 5.000000e-01 0.000000e+00 0.000000e+00\n"
                              "delta 0.0 0.25 0.0\n"
                              "delta 0.0 0.0 2.0\n"
                              "object 2 class gridconnections counts 2 1 3\n"
                              "object 3 class array type double rank 0 items 6 data follows\n"
                              "1.0 2.5e-01 abc\n"
                              "-4 5 6e2\n" +
                                  std::string(kTrailer));
    EXPECT_EQ(g.geometry.counts[0], 2);
    EXPECT_EQ(g.geometry.counts[1], 1);
    EXPECT_EQ(g.geometry.counts[2], 3);
    EXPECT_FLOAT_EQ(g.min[0], -6.002f);
    EXPECT_FLOAT_EQ(g.min[1], 1.5f);
    EXPECT_FLOAT_EQ(g.min[2], 2.0f);
    EXPECT_FLOAT_EQ(g.geometry.spacing[0], 0.5f);
    EXPECT_FLOAT_EQ(g.geometry.spacing[1], 0.25f);
    EXPECT_FLOAT_EQ(g.geometry.spacing[2], 2.0f);
    // cen = min + del * (n - 1) / 2 is refreshed by reading.
    EXPECT_FLOAT_EQ(g.geometry.centre[0], -5.752f);
    // One point along y leaves the centre on the origin, 1.5; along z it is 2 + 2.0 * (3 - 1) / 2
    // = 4.
    EXPECT_FLOAT_EQ(g.geometry.centre[1], 1.5f);
    EXPECT_FLOAT_EQ(g.geometry.centre[2], 4.0f);
    // A token that is not a number reads as 0.
    const std::vector<double> expected = {1.0, 0.25, 0.0, -4.0, 5.0, 600.0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(g.getGrid()[i], expected[i]) << i;
}

TEST(VolumeDXRead, EveryValueReadsBitForBitAsStrtodReadsIt) {
    // Plain decimals take a faster path than the rest: both must give what
    // atof gives, rounding edges, signs, overflow, underflow and text included.
    const std::vector<std::string> tokens = {
        "1.0", "2.5e-01", "-4", "+7.25", "-0", "0.1", "0.30000000000000004", "9007199254740993",
        "123456789012345678901234567890", "1e400", "-1e-400", "4.9e-324", "2.2250738585072011e-308",
        "1.7976931348623157e308", "1.5abc", "nan", "-inf", "0x1p3", ".5", "-.5", "5.", "1e", "1e+",
        "-", "abc", "00012.50", "-3.999999999999999999999"};
    std::string data;
    for (const std::string& t : tokens) data += t + "\n";
    ScratchDir dir;
    // With counts 1 1 N the grid index equals the token's position in the list, so a failure names
    // the token that caused it.
    const VolumeDX g = readFromText(dir, "object 1 class gridpositions counts 1 1 " + std::to_string(tokens.size()) +
                                             "\ndelta 1 0 0\ndelta 0 1 0\ndelta 0 0 1"
                                             "\nobject 3 class array type double rank 0 items " +
                                             std::to_string(tokens.size()) + " data follows\n" + data + kTrailer);
    for (size_t i = 0; i < tokens.size(); ++i) {
        const double expected = std::strtod(tokens[i].c_str(), nullptr);
        unsigned long long want, got;
        // The bit patterns are compared because == would take -0 for 0 and would find a NaN
        // unequal to itself.
        std::memcpy(&want, &expected, sizeof want);
        std::memcpy(&got, &g.getGrid()[i], sizeof got);
        EXPECT_EQ(got, want) << tokens[i];
    }
}

TEST(VolumeDXRead, TokensSpelledAsTheOneBeforeReadAsTheyReadAlone) {
    // Runs of one spelling are taken without a parse: a token that only
    // begins or ends like the one before, or spells its value another way,
    // must still be read for itself. The runs repeat past the 64 KiB chunks.
    const std::vector<std::vector<std::string>> runs = {
        {"1.000000e+00", "1.000000e+00", "1.000000e+00"},
        {"1.0", "1.05", "1.0", "1.0e0", "1.00", "1.0"},
        {"-0", "0", "-0", "-0.0"},
        {"1234567890.12345", "1234567890.12345", "1234567890.12346", "1234567890.123456", "1234567890.123456"},
        {"0.000000e+00", "0.000000e+001", "0.000000e+00", "0.000000e+0", "0.000000e+00"},
        {"2.5", "2.5x", "2.5", "+2.5", "2.5"},
    };
    std::vector<std::string> tokens;
    std::string data;
    // One copy of the runs holds 28 tokens, so 1500 copies give 42000 values. The neighbours at
    // the seams matter too: the last token of one run is followed by the first of the next, which
    // is spelled differently.
    for (int copy = 0; copy < 1500; ++copy) {
        for (const std::vector<std::string>& run : runs) {
            for (std::size_t t = 0; t < run.size(); ++t) {
                tokens.push_back(run[t]);
                // The separator depends on copy + t, so the same token is followed by a line end,
                // a blank and a tab with a blank in three successive copies. What ends a token
                // must not become part of the comparison with the one before.
                data += run[t] + ((copy + t) % 3 == 0 ? "\n" : (copy + t) % 3 == 1 ? " " : "\t ");
            }
        }
    }
    // Guards the test itself: 3 << 16 is 196608 bytes, three chunks of 64 KiB, so tokens meet
    // chunk ends at several places. If the runs or the copies are cut down, this fails before the
    // test quietly loses that purpose.
    ASSERT_GT(data.size(), std::size_t{3} << 16);
    ScratchDir dir;
    const VolumeDX g = readFromText(dir, "object 1 class gridpositions counts 1 1 " + std::to_string(tokens.size()) +
                                             "\ndelta 1 0 0\ndelta 0 1 0\ndelta 0 0 1"
                                             "\nobject 3 class array type double rank 0 items " +
                                             std::to_string(tokens.size()) + " data follows\n" + data + kTrailer);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const double expected = std::strtod(tokens[i].c_str(), nullptr);
        unsigned long long want, got;
        std::memcpy(&want, &expected, sizeof want);
        std::memcpy(&got, &g.getGrid()[i], sizeof got);
        // ASSERT stops at the first wrong token; with 42000 values one misread run would otherwise
        // fill the output.
        ASSERT_EQ(got, want) << "token " << i << " \"" << tokens[i] << "\"";
    }
}

// Each delta line gives one axis: the first line its first number, the second its second and the
// third its third. The other six numbers here are all nonzero and different from the diagonal, so
// taking a wrong one would be noticed.
TEST(VolumeDXRead, TakesTheDiagonalOfOffDiagonalDeltaLines) {
    ScratchDir dir;
    VolumeDX g = readFromText(dir,
                              "object 1 class gridpositions counts 1 1 1\n"
                              "delta 0.5 0.1 0.2\n"
                              "delta 0.3 0.75 0.4\n"
                              "delta 0.6 0.7 1.25\n"
                              "object 3 class array type double rank 0 items 1 data follows\n"
                              "7\n");
    EXPECT_FLOAT_EQ(g.geometry.spacing[0], 0.5f);
    EXPECT_FLOAT_EQ(g.geometry.spacing[1], 0.75f);
    EXPECT_FLOAT_EQ(g.geometry.spacing[2], 1.25f);
}

// Only a # standing alone as a word starts a comment. "#note" is an ordinary unknown word that is
// passed over, so the origin after it on the same line is read, while the whole second line is
// skipped.
TEST(VolumeDXRead, HashGluedToAWordIsNoCommentAndKeywordsAfterItCount) {
    ScratchDir dir;
    VolumeDX g = readFromText(dir,
                              "#note origin 1 2 3\n"
                              "# origin 9 9 9\n"
                              "object 1 class gridpositions counts 1 1 1\n"
                              "delta 1 0 0\ndelta 0 1 0\ndelta 0 0 1\n"
                              "object 3 class array type double rank 0 items 1 data follows\n"
                              "7\n");
    EXPECT_FLOAT_EQ(g.min[0], 1.0f);
    EXPECT_FLOAT_EQ(g.min[1], 2.0f);
    EXPECT_FLOAT_EQ(g.min[2], 3.0f);
    EXPECT_EQ(g.getGrid()[0], 7.0);
}

// The long word has 100000 characters, more than one 64 KiB chunk, and stands in a comment, on a
// line of its own, in a skipped object line and after "data follows". In each place the reader
// must find the following line end or word again.
TEST(VolumeDXRead, OverlongTokensAndLinesAreReadThrough) {
    ScratchDir dir;
    const std::string longWord(100000, 'x');
    VolumeDX g = readFromText(dir,
                              "# " + longWord + " origin 9 9 9\n" + longWord + "\n" +
                                  "object 1 class gridpositions counts 1 1 2\n"
                                  "object 2 class gridconnections " + longWord + " origin 9 9 9\n"
                                  "origin 4 5 6\n"
                                  "delta 1 0 0\ndelta 0 1 0\ndelta 0 0 1\n"
                                  "object 3 class array type double rank 0 items 2 data follows " +
                                  longWord + "\n" + "3 " + std::string(5000, '4') + "\n");
    EXPECT_FLOAT_EQ(g.min[0], 4.0f);
    EXPECT_EQ(g.getGrid()[0], 3.0);
    // 5000 digits are far beyond the range of a double, so strtod gives infinity, and the long
    // token must still count as one value.
    EXPECT_EQ(g.getGrid()[1], std::strtod(std::string(5000, '4').c_str(), nullptr));
}

// The values that fit the counts are kept, and the surplus is counted up and reported once on
// std::cerr. Unlike too few values, too many are not an error.
TEST(VolumeDXRead, ValuesBeyondTheCountsAreIgnoredWithOneWarning) {
    ScratchDir dir;
    const std::string head =
        "object 1 class gridpositions counts 1 1 2\n"
        "origin 0 0 0\n"
        "delta 1 0 0\ndelta 0 1 0\ndelta 0 0 1\n"
        "object 3 class array type double rank 0 items 2 data follows\n"
        "1.5 2.5\n";
    const struct {
        const char* what;
        std::string extra;
        std::string warning;
    } cases[] = {
        {"none", "", ""},
        {"three", "7 -8 .9\n", "warning: DX file " + dir.file("in.dx") +
                                    ", line 8: 3 more values after the 2 the grid counts give; they are ignored\n"},
        {"many on many lines, said once", [] {
             std::string text;
             // Three values go on a line. 5000 is 3 * 1666 + 2, so the last line holds two values
             // and is still open when the trailer's first word follows on it; that word ends the
             // count without being counted.
             for (int i = 0; i < 5000; ++i) text += i % 3 == 2 ? "3\n" : "3 ";
             return text;
         }(),
         "warning: DX file " + dir.file("in.dx") + ", line 8: 5000 more values after the 2 the grid counts give; they are ignored\n"},
    };
    for (const auto& c : cases) {
        // A new capture for each case starts with an empty buffer, so the comparison would also
        // catch a warning printed twice. It has to exist before the read, as the warning is
        // written during it.
        CoutCapture err(std::cerr);
        const VolumeDX g = readFromText(dir, head + c.extra + kTrailer);
        EXPECT_EQ(err.text(), c.warning) << c.what;
        EXPECT_EQ(g.getGrid()[0], 1.5) << c.what;
        EXPECT_EQ(g.getGrid()[1], 2.5) << c.what;
    }
}

TEST(VolumeDXRead, MissingFileKeepsTheMessageAndStatusOne) {
    VolumeDX g;
    try {
        g.readDX("/nonexistent/map.dx");
        FAIL() << "no error";
    } catch (const FatalError& e) {
        // The two literals join with nothing between them, so the expected message has the file
        // name running straight into "not".
        EXPECT_EQ(e.message, "File /nonexistent/map.dx" "not found in readDX()\n\n");
        EXPECT_EQ(e.status, 1);
    }
}

// Each text breaks one rule about the counts or the data block. The reason begins with the line
// number where one line can be blamed, and has none where the whole file lacks something, as with
// no counts at all.
TEST(VolumeDXRead, CorruptedMapsAreRefusedWithFileAndReasonAndLeaveTheGridAlone) {
    struct Case {
        const char* name;
        std::string text;
        std::string reason;
    };
    const std::string counts = "object 1 class gridpositions counts 2 2 2\n";
    const std::string data = "object 3 class array type double rank 0 items 8 data follows\n";
    const std::vector<Case> cases = {
        {"short data block", counts + data + "1 2 3\n4 5 6\n7\n",
         ", line 2: the data block holds 7 values where the grid counts give 8\n"},
        {"data before counts", "origin 0 0 0\n" + data + "1 2 3 4 5 6 7 8\n" + counts,
         ", line 2: the data block comes before the grid counts\n"},
        {"no counts at all", "origin 0 0 0\n", ": it gives no grid counts (\"object 1\")\n"},
        {"counts without data block", counts + "origin 0 0 0\n",
         ", line 1: no data block follows the grid counts\n"},
        {"negative count", "object 1 class gridpositions counts 2 -2 2\n" + data + "1 2 3 4 5 6 7 8\n",
         ", line 1: grid counts \"2 -2 2\" are negative or too large\n"},
        {"count product beyond int", "object 1 class gridpositions counts 2000 2000 2000\n",
         ", line 1: grid counts \"2000 2000 2000\" are negative or too large\n"},
        {"count beyond long", "object 1 class gridpositions counts 1 1 99999999999999999999\n",
         ", line 1: grid counts \"1 1 99999999999999999999\" are negative or too large\n"},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        // A gzipped map is refused for the same reason, at the same line.
        for (const std::string& path : {dir.write("bad.dx", c.text), writeGzip(dir, "bad.dx.gz", c.text)}) {
            // The grid starts with recognisable contents, a count of 1, a spacing of 0.5 and the
            // value 42. A reader that stored counts or values before the whole file was accepted
            // would change one of them.
            VolumeDX g = makeGrid(1, 1, 1, 0.5f, 1, 2, 3, {42.0});
            try {
                g.readDX(path);
                // ADD_FAILURE records the failure and goes on; FAIL would return from the test and
                // leave the later cases unchecked.
                ADD_FAILURE() << c.name << " " << path << ": no error";
            } catch (const FatalError& e) {
                EXPECT_EQ(e.message, "Corrupted DX file " + path + c.reason) << c.name;
                EXPECT_EQ(e.status, 1) << c.name;
            }
            EXPECT_EQ(g.geometry.counts[0], 1) << c.name;
            EXPECT_EQ(g.geometry.spacing[0], 0.5f) << c.name;
            EXPECT_EQ(g.getGrid()[0], 42.0) << c.name;
        }
    }
}

// A map whose values take several read chunks of text, compressed or not.
std::string largeMapText() {
    // The counts 40, 50 and 60 multiply to 120000, the number of values written below, and must be
    // changed together with it.
    std::ostringstream text;
    text << "# made by a test\nobject 1 class gridpositions counts 40 50 60\norigin -1.5 2.25 3\n"
         << "delta 0.5 0 0\ndelta 0 0.25 0\ndelta 0 0 0.75\n"
         << "object 3 class array type double rank 0 items 120000 data follows\n";
    // Every seventh value is 0 and the others are -0.001 * i, three to a line. The stream prints
    // six significant digits, which is just enough for the largest: i = 119999 becomes -119.999,
    // so the text loses nothing the tests compare.
    for (int i = 0; i < 120000; ++i) text << (i % 7 == 0 ? 0.0 : -1.0e-3 * i) << ((i + 1) % 3 == 0 ? '\n' : ' ');
    text << kTrailer;
    return text.str();
}

TEST(VolumeDXRead, GzippedMapGivesTheGridOfItsText) {
    ScratchDir dir;
    const std::string text = largeMapText();
    VolumeDX plain, packed;
    plain.readDX(dir.write("map.dx", text));
    // The gzip magic decides, not the name.
    packed.readDX(writeGzip(dir, "map.dat", text));
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(packed.geometry.counts[a], plain.geometry.counts[a]);
        EXPECT_EQ(packed.min[a], plain.min[a]);
        EXPECT_EQ(packed.geometry.spacing[a], plain.geometry.spacing[a]);
    }
    EXPECT_EQ(plain.geometry.counts[1], 50);
    EXPECT_EQ(plain.geometry.spacing[2], 0.75f);
    // The sizes must agree with the text before the loop below indexes both arrays.
    ASSERT_EQ(plain.size(), 120000);
    // Index 119999 leaves 5 when divided by 7, so it is not one of the zeros. It is the last value
    // and shows that the reading reached the end of the block.
    EXPECT_EQ(plain.getGrid()[119999], -119.999);
    for (int i = 0; i < plain.size(); ++i) ASSERT_EQ(packed.getGrid()[i], plain.getGrid()[i]) << i;
}

TEST(VolumeDXRead, TruncatedOrCorruptGzipStreamIsNamedSoAndLeavesTheGridAlone) {
    ScratchDir dir;
    const std::string packed = readText(writeGzip(dir, "whole.dx.gz", largeMapText()));
    std::string badCheck = packed;
    // A gzip file ends with eight bytes, four of checksum and then four of length. The byte at
    // size - 6 is thus inside the checksum, and the exclusive or with a nonzero value changes it
    // for certain. The compressed data stay intact, so this damage shows only after the whole text
    // has been unpacked.
    badCheck[badCheck.size() - 6] ^= 0x55;  // the CRC-32 of the trailer
    std::string badData = packed;
    // 64 bytes in the middle of the compressed data are overwritten, far from the header and the
    // trailer, so the file is still recognised as gzip and the error comes up during unpacking.
    for (size_t i = packed.size() / 2; i < packed.size() / 2 + 64; ++i) badData[i] = '\xff';
    const struct {
        std::string name, bytes, reason;
    } cases[] = {
        {"half.dx.gz", packed.substr(0, packed.size() / 2), "truncated (zlib: unexpected end of file)\n"},
        {"no_trailer.dx.gz", packed.substr(0, packed.size() - 8), "truncated (zlib: unexpected end of file)\n"},
        {"check.dx.gz", badCheck, "corrupt (zlib: incorrect data check)\n"},
        {"data.dx.gz", badData, "corrupt (zlib: "},
    };
    for (const auto& c : cases) {
        const std::string path = dir.write(c.name, c.bytes);
        VolumeDX g = makeGrid(1, 1, 1, 0.5f, 1, 2, 3, {42.0});
        try {
            g.readDX(path);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const FatalError& e) {
            // rfind with position 0 tests whether the message starts with the expected text. The
            // damaged data case gives only the beginning of its reason, because zlib's wording
            // depends on what the overwritten bytes happen to decode to.
            EXPECT_EQ(e.message.rfind("The gzip stream of " + path + " is " + c.reason, 0), 0u) << e.message;
            EXPECT_EQ(e.status, 1);
        }
        EXPECT_EQ(g.geometry.counts[0], 1) << c.name;
        EXPECT_EQ(g.getGrid()[0], 42.0) << c.name;
    }
}

// Origin and spacing that would leave the grid without a size or a place:
// before these were refused, a zero or tiny spacing made seeddesc's shell
// scans run without end.
TEST(VolumeDXRead, OriginAndSpacingMustBeFiniteNumbersAndTheSpacingReal) {
    const std::string counts = "object 1 class gridpositions counts 1 1 2\n";
    const std::string origin = "origin 0 0 0\n";
    const std::string deltas = "delta 0.5 0 0\ndelta 0 0.5 0\ndelta 0 0 0.5\n";
    const std::string data = "object 3 class array type double rank 0 items 2 data follows\n1 0\n";
    const auto withDeltas = [&](const std::string& lines) { return counts + origin + lines + data; };
    const auto withOrigin = [&](const std::string& line) { return counts + line + deltas + data; };
    const struct {
        const char* name;
        std::string text;
        std::string reason;
    } cases[] = {
        {"zero spacing", withDeltas("delta 0 0 0\ndelta 0 0 0\ndelta 0 0 0\n"),
         ", line 3: grid spacing \"0\" is below 0.01 Angstrom\n"},
        {"tiny spacing", withDeltas("delta 0.5 0 0\ndelta 0 1e-30 0\ndelta 0 0 0.5\n"),
         ", line 4: grid spacing \"1e-30\" is below 0.01 Angstrom\n"},
        {"negative spacing", withDeltas("delta 0.5 0 0\ndelta 0 0.5 0\ndelta 0 0 -0.5\n"),
         ", line 5: grid spacing \"-0.5\" is below 0.01 Angstrom\n"},
        {"unreadable spacing", withDeltas("delta abc 0 0\ndelta 0 0.5 0\ndelta 0 0 0.5\n"),
         ", line 3: delta value \"abc\" is not a finite number\n"},
        {"number with text", withDeltas("delta 0.5x 0 0\ndelta 0 0.5 0\ndelta 0 0 0.5\n"),
         ", line 3: delta value \"0.5x\" is not a finite number\n"},
        {"NaN spacing", withDeltas("delta nan 0 0\ndelta 0 0.5 0\ndelta 0 0 0.5\n"),
         ", line 3: delta value \"nan\" is not a finite number\n"},
        {"short delta line", withDeltas("delta 0.5 0\ndelta 0 0.5 0\ndelta 0 0 0.5\n"),
         ", line 4: delta value \"delta\" is not a finite number\n"},
        {"long delta line", withDeltas("delta 0.5 0 0 0\ndelta 0 0.5 0\ndelta 0 0 0.5\n"),
         ", line 3: \"0\" where the next of three delta lines begins\n"},
        {"missing delta lines", counts + origin + data, ": it gives no grid spacing (\"delta\")\n"},
        {"short origin line", withOrigin("origin 1 2\n"),
         ", line 3: origin value \"delta\" is not a finite number\n"},
        {"NaN origin", withOrigin("origin 1 nan 2\n"),
         ", line 2: origin value \"nan\" is not a finite number\n"},
        {"infinite origin", withOrigin("origin -inf 0 0\n"),
         ", line 2: origin value \"-inf\" is not a finite number\n"},
        {"origin beyond double", withOrigin("origin 1e999 0 0\n"),
         ", line 2: origin value \"1e999\" is not a finite number\n"},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.write("bad.dx", c.text);
        VolumeDX g;
        try {
            g.readDX(path);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const FatalError& e) {
            EXPECT_EQ(e.message, "Corrupted DX file " + path + c.reason) << c.name;
            EXPECT_EQ(e.status, 1) << c.name;
        }
    }
    // The same map with its three delta lines reads.
    VolumeDX g;
    // Shows that the refusals above come from the changed lines and not from the pieces shared by
    // all cases.
    g.readDX(dir.write("good.dx", counts + origin + deltas + data));
    EXPECT_EQ(g.geometry.spacing[2], 0.5f);
}

// Values go three to a line. The third of a line is followed by a line end, the others by a blank,
// and one more line end closes the block in any case. Four values thus give one full line and
// "1.23457e+08 " on the next, the number cut to six significant digits.
TEST(VolumeDXWrite, SmallGridsGiveTheExactFileText) {
    struct Case {
        int nz;
        std::vector<double> values;
        std::string data;
    };
    // One point: the value, a blank, a line end. Three points: a full line and
    // then the extra line end, which leaves an empty line.
    const std::vector<Case> cases = {
        {1, {2.5}, "2.5 \n"},
        {3, {1e-05, 2500000.0, -0.125}, "1e-05 2.5e+06 -0.125\n\n"},
        {4, {1, 2, 3, 123456789.0}, "1 2 3\n1.23457e+08 \n"},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        VolumeDX g = makeGrid(1, 1, c.nz, 1.0f, 0.5f, -1.0f, 2.0f, c.values);
        // makeGrid gives all axes one spacing; different ones show which axis each delta line
        // belongs to.
        g.geometry.spacing[0] = 1.0f;
        g.geometry.spacing[1] = 0.25f;
        g.geometry.spacing[2] = 3.0f;
        g.writeDX(dir.file("out.dx"));
        const std::string n = std::to_string(c.nz);
        EXPECT_EQ(readText(dir.file("out.dx")),
                  "# Data from APBS 0.4.0\n"
                  "# \n"
                  "# POTENTIAL (kT/e)\n"
                  "#\n"
                  "object 1 class gridpositions counts 1 1 " + n + "\n"
                  "origin 0.5 -1 2\n"
                  "delta 1 0 0\n"
                  "delta 0 0.25 0\n"
                  "delta 0 0 3\n"
                  "object 2 class gridconnections counts 1 1 " + n + "\n"
                  "object 3 class array type double rank 0 items " + n + " data follows\n" +
                      c.data + kTrailer)
            << c.nz;
    }
}

TEST(VolumeDXWrite, RoundTripKeepsParametersAndValuesToSixDigits) {
    std::vector<double> values;
    // The factor runs from 1e-4 to 1e4 as i % 9 goes from 0 to 8, and the sine changes sign, so
    // both fixed and exponent notation and both signs get written.
    for (int i = 0; i < 3 * 4 * 5; ++i) values.push_back(std::sin(i * 0.7) * std::pow(10.0, i % 9 - 4));
    VolumeDX g = makeGrid(3, 4, 5, 0.375f, -6.002f, 17.5f, 1e-3f, values);
    g.geometry.spacing[0] = 0.375f;
        g.geometry.spacing[1] = 1.5f;
        g.geometry.spacing[2] = 0.5f;
    ScratchDir dir;
    g.writeDX(dir.file("a.dx"));
    VolumeDX back;
    back.readDX(dir.file("a.dx"));
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(back.geometry.counts[a], g.geometry.counts[a]);
        EXPECT_EQ(back.min[a], g.min[a]);
        EXPECT_EQ(back.geometry.spacing[a], g.geometry.spacing[a]);
    }
    // The centre is not stored in the file. Reading derives it from the origin, and makeGrid left
    // g's own centre unset, so the comparison needs the one worked out from g's origin.
    const GridGeometry fromOrigin = g.geometryFromOrigin();
    for (int a = 0; a < 3; ++a) EXPECT_EQ(back.geometry.centre[a], fromOrigin.centre[a]);
    for (int i = 0; i < g.size(); ++i) {
        std::ostringstream six;
        // The expected value passes through the same six-digit text as the file, since comparing
        // with values[i] itself would fail on the digits lost in writing.
        six << values[i];
        EXPECT_EQ(back.getGrid()[i], std::strtod(six.str().c_str(), nullptr)) << i;
    }
    // Writing what was read gives the same file again.
    back.writeDX(dir.file("b.dx"));
    // A number already cut to six digits prints as the same six digits, so a second round must not
    // change a byte.
    EXPECT_EQ(readText(dir.file("b.dx")), readText(dir.file("a.dx")));
}

TEST(VolumeDXWrite, UnopenableOutputIsReportedWithItsName) {
    VolumeDX g = makeGrid(1, 1, 1, 1.0f, 0, 0, 0, {1.0});
    try {
        g.writeDX("/nonexistent/dir/out.dx");
        FAIL() << "no error";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.message, "Cannot create the DX file /nonexistent/dir/out.dx: No such file or directory\n");
        // The test asks only for a status other than 0, not for a particular one.
        EXPECT_NE(e.status, 0);
    }
}

TEST(VolumeDXParameters, TheGeometryFromTheOriginFollowsAMovedOrigin) {
    VolumeDX g;
    g.setGeometry({{97, 97, 97}, {0.5f, 0.5f, 0.5f}, {17.998f, 17.789f, 20.455f}});
    // setGeometry derives the origin from the centre: 17.998 - 0.5 * (97 - 1) / 2 = -6.002.
    EXPECT_FLOAT_EQ(g.min[0], -6.002f);
    g.min[0] = 0.0f;
    g.min[1] = 1.0f;
    g.min[2] = 2.0f;
    EXPECT_EQ(g.geometry.centre[0], 17.998f);  // moving the origin leaves the centre as it was
    const GridGeometry fromOrigin = g.geometryFromOrigin();
    EXPECT_EQ(fromOrigin.counts[0], 97);
    EXPECT_EQ(fromOrigin.spacing[2], 0.5f);
    // Half the grid is 0.5 * 96 / 2 = 24 long on every axis, which is added to the moved origin 0,
    // 1, 2.
    EXPECT_FLOAT_EQ(fromOrigin.centre[0], 24.0f);
    EXPECT_FLOAT_EQ(fromOrigin.centre[1], 25.0f);
    EXPECT_FLOAT_EQ(fromOrigin.centre[2], 26.0f);
}

TEST(VolumeDXParameters, TransformToRunsFromTheOriginToTheFarCorner) {
    VolumeDX g;
    // The origin comes out as 1 - 0.5 * 4 / 2 = 0, -2 - 2 * 2 / 2 = -4 and 3 - 0.25 * 7 / 2 =
    // 2.125. The far corner then lies at 0 + 4 * 0.5 = 2, -4 + 2 * 2 = 0 and 2.125 + 7 * 0.25 =
    // 3.875.
    g.setGeometry({{5, 3, 8}, {0.5f, 2.0f, 0.25f}, {1.0f, -2.0f, 3.0f}});
    float x, y, z;
    g.geometry.worldPosition(0, 0, 0, x, y, z);
    EXPECT_FLOAT_EQ(x, g.min[0]);
    EXPECT_FLOAT_EQ(y, g.min[1]);
    EXPECT_FLOAT_EQ(z, g.min[2]);
    g.geometry.worldPosition(4, 2, 7, x, y, z);
    EXPECT_FLOAT_EQ(x, 2.0f);
    EXPECT_FLOAT_EQ(y, 0.0f);
    EXPECT_FLOAT_EQ(z, 3.875f);
}

TEST(VolumeDXParameters, PrintParaWritesCountsCentreAndSpacing) {
    VolumeDX g;
    // 1e-5 and 2500000 are chosen because the default stream format turns to exponents for them.
    g.setGeometry({{30, 5, 5}, {0.5f, 0.5f, 1e-5f}, {8.25f, 3.0f, 2500000.0f}});
    CoutCapture out;
    g.printPara();
    EXPECT_EQ(out.text(), "Para: \n\tgs: 30 5 5 \tcen: 8.25 3 2.5e+06 \tdel: 0.5 0.5 1e-05\n");
}

TEST(VolumeDXValues, CopiesShareOneArrayReleasedAfterItsLastUser) {
    VolumeDX a = makeGrid(2, 1, 1, 1.0f, 0, 0, 0, {1.0, 2.0});
    // A weak pointer does not keep the array alive, so it can tell when the last grid using it has
    // let go.
    std::weak_ptr<double[]> first = a.sharedGrid();
    VolumeDX b = a;
    VolumeDX c;
    c = a;
    b.getGrid()[1] = 5.0;
    EXPECT_EQ(a.getGrid()[1], 5.0);
    EXPECT_EQ(c.getGrid()[1], 5.0);
    EXPECT_EQ(c.geometry.counts[0], 2);

    // Setting a new array affects a alone. The old one stays with b and c, so it must outlive
    // b.clear() and go with c.clear().
    a.setGrid(makeGridValues(2));
    EXPECT_EQ(a.getGrid()[1], 0.0);
    EXPECT_EQ(b.getGrid()[1], 5.0);
    b.clear();
    EXPECT_EQ(b.getGrid(), nullptr);
    EXPECT_FALSE(first.expired());
    c.clear();
    EXPECT_TRUE(first.expired());
}

TEST(VolumeDXCompact, LineFromTenToTwentyLandsInAFifteenCube) {
    std::vector<double> values(30 * 5 * 5, 0.0);
    VolumeDX g = makeGrid(30, 5, 5, 0.5f, 1.0f, 2.0f, 3.0f, values);
    // The occupied points span indices 10 to 20 on the first axis and a single index on the
    // others, so the middle is (15, 2, 3), at 1 + 0.5 * 15 = 8.5, 3 and 4.5. The longest extent
    // decides the side of the cube for all three axes.
    for (int i = 10; i <= 20; ++i) g.getGrid()[index(g, i, 2, 3)] = i == 12 ? NAN : i;
    CoutCapture out;
    g.makeCompact();
    EXPECT_EQ(out.text(),
              "Para: \n\tgs: 30 5 5 \tcen: 8.25 3 4 \tdel: 0.5 0.5 0.5\n"
              "15, 2, 3 -> 8.5,3, 4.5\n"
              "Para: \n\tgs: 15 15 15 \tcen: 8.5 3 4.5 \tdel: 0.5 0.5 0.5\n");
    // The 15-point cube has 7 points on each side of its middle: 8.5 - 7 * 0.5 = 5. On y the
    // result, -0.5, lies below the old origin 2, so the cube may reach beyond the old grid; such
    // points hold 0.
    EXPECT_FLOAT_EQ(g.min[0], 5.0f);
    EXPECT_FLOAT_EQ(g.min[1], -0.5f);
    EXPECT_FLOAT_EQ(g.min[2], 1.0f);
    int nonZero = 0;
    // NaN != 0.0 is true, so the count of 11 includes the NaN from index 12.
    for (int i = 0; i < g.size(); ++i) nonZero += g.getGrid()[i] != 0.0;
    EXPECT_EQ(nonZero, 11);
    for (int i = 10; i <= 20; ++i) {
        // The old middle index 15 moves to 7, so old index i is found at i - 8: the line now runs
        // from 2 to 12.
        const double v = g.getGrid()[index(g, i - 15 + 7, 7, 7)];
        if (i == 12) {
            EXPECT_TRUE(std::isnan(v));  // NaN counts as occupied
        } else {
            EXPECT_EQ(v, i);
        }
        // Same world position as in the old grid: origin + index * spacing.
        float x, y, z;
        g.geometry.worldPosition(i - 8, 7, 7, x, y, z);
        EXPECT_FLOAT_EQ(x, 1.0f + 0.5f * i);
        EXPECT_FLOAT_EQ(y, 3.0f);
        EXPECT_FLOAT_EQ(z, 4.5f);
    }
}

TEST(VolumeDXCompact, EmptyGridBecomesOneZeroPointAtIndex499999) {
    VolumeDX g = makeGrid(4, 4, 4, 1.0f, 0.0f, 0.0f, 0.0f, {});
    CoutCapture out;
    g.makeCompact();
    // With origin 0 and spacing 1, index and position are the same number. The single point lies
    // far outside the old grid, so there is no old value to copy and it holds 0.
    EXPECT_EQ(out.text(),
              "Para: \n\tgs: 4 4 4 \tcen: 1.5 1.5 1.5 \tdel: 1 1 1\n"
              "499999, 499999, 499999 -> 499999,499999, 499999\n"
              "Para: \n\tgs: 1 1 1 \tcen: 499999 499999 499999 \tdel: 1 1 1\n");
    EXPECT_EQ(g.size(), 1);
    EXPECT_EQ(g.getGrid()[0], 0.0);
}

TEST(VolumeDXCompact, ExtentOneKeepsOnlyTheLowerEnd) {
    // The occupied indices 4 and 5 have their middle on 4 and yield a cube of one point, so the 9
    // at index 5 is not carried over.
    VolumeDX g = makeGrid(8, 3, 3, 1.0f, 0.0f, 0.0f, 0.0f, {});
    g.getGrid()[index(g, 4, 1, 1)] = 7.0;
    g.getGrid()[index(g, 5, 1, 1)] = 9.0;
    CoutCapture out;
    g.makeCompact();
    EXPECT_EQ(g.size(), 1);
    EXPECT_EQ(g.getGrid()[0], 7.0);
    EXPECT_FLOAT_EQ(g.geometry.centre[0], 4.0f);
    EXPECT_FLOAT_EQ(g.geometry.centre[1], 1.0f);
}

TEST(VolumeDXCompact, PrintCompactPrintsWhatMakeCompactPrintsAndChangesNothing) {
    // A scattered grid with a signed zero, a NaN and values near every face.
    VolumeDX g = makeGrid(9, 7, 11, 0.5f, -3.0f, 2.0f, 1.0f, {});
    // Together the points touch the lowest and the highest index of each axis: 0 and 8, 0 and 6, 0
    // and 10. Their values start at 1.5, so none of them counts as empty.
    const int points[][3] = {{0, 3, 5}, {8, 1, 2}, {4, 0, 10}, {2, 6, 0}, {5, 5, 5}};
    for (const auto& p : points) g.getGrid()[index(g, p[0], p[1], p[2])] = 1.5 + p[0];
    g.getGrid()[index(g, 1, 1, 1)] = -0.0;
    g.getGrid()[index(g, 7, 2, 9)] = NAN;
    const VolumeDX before = g;
    std::string printed;
    {
        CoutCapture out;
        g.printCompact();
        // The text is fetched before the scope ends, because the buffer goes away with the
        // capture.
        printed = out.text();
    }
    // The copy shares g's array, so equal pointers mean that printCompact put no new array in its
    // place.
    EXPECT_EQ(g.getGrid(), before.getGrid());
    EXPECT_EQ(g.geometry.counts[0], 9);
    EXPECT_FLOAT_EQ(g.geometry.centre[0], before.geometry.centre[0]);
    CoutCapture out;
    // This comes last, since makeCompact replaces the grid that the checks above look at.
    g.makeCompact();
    EXPECT_EQ(printed, out.text());
}

TEST(VolumeDXCompact, RefusesACubeBeyondTheGridSizeLimit) {
    // The values need only a million points, but occupied points at both ends of z ask for a cube
    // of 1399999 a side, about 2.7e18 points. The refusal has to come before the grid is changed,
    // which the count checked at the end shows.
    VolumeDX g = makeGrid(1, 1, 1000000, 1.0f, 0.0f, 0.0f, 0.0f, {});
    g.getGrid()[0] = 1.0;
    g.getGrid()[999999] = 1.0;
    try {
        g.makeCompact();
        FAIL() << "no error";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.message,
                  "Cannot compact the grid: a cube of 1399999 points per side exceeds the grid size limit\n");
        EXPECT_EQ(e.status, -1);
    }
    EXPECT_EQ(g.geometry.counts[2], 1000000);
}

TEST(VolumeDXRealMap, ApbsAccessibilityMapOfFkbp) {
    const std::string map = exampleMap("protein_smol.dx");
    VolumeDX g;
    g.readDX(map);
    EXPECT_EQ(g.geometry.counts[0], 97);
    EXPECT_EQ(g.geometry.counts[1], 97);
    EXPECT_EQ(g.geometry.counts[2], 97);
    EXPECT_FLOAT_EQ(g.min[0], -6.002f);
    EXPECT_FLOAT_EQ(g.min[1], -6.211f);
    EXPECT_FLOAT_EQ(g.min[2], -3.545f);
    for (float d : g.geometry.spacing) EXPECT_EQ(d, 0.5f);
    // The grid is centred on the ligand.
    EXPECT_FLOAT_EQ(g.geometry.centre[0], 17.998f);
    EXPECT_FLOAT_EQ(g.geometry.centre[1], 17.789f);
    EXPECT_FLOAT_EQ(g.geometry.centre[2], 20.455f);
    int ones = 0, zeros = 0;
    for (int i = 0; i < g.size(); ++i) {
        ones += g.getGrid()[i] == 1.0;
        zeros += g.getGrid()[i] == 0.0;
    }
    // The two counts add up to 912673, which is 97 * 97 * 97, so every value of the map is exactly
    // 0 or 1.
    EXPECT_EQ(ones, 794950);
    EXPECT_EQ(zeros, 117723);
}
