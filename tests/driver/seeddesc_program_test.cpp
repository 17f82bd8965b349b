#include "command_line.h"

#include "seeddesc_runner.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

using namespace seedtools;

namespace {

const std::string kTinyMap = TEST_DATA_DIR "/driver/tiny_smol.dx";
const std::string kMol2 = TEST_DATA_DIR "/driver/wall.mol2";

// A 4 x 4 x 4 map at 0.5 A whose values are `value` except for `corner` at
// grid point (0, 0, 0).
std::string uniformMap(const std::string& value, const std::string& corner) {
    std::string text = "object 1 class gridpositions counts 4 4 4\norigin 0 0 0\n"
                       "delta 0.5 0 0\ndelta 0 0.5 0\ndelta 0 0 0.5\n"
                       "object 3 class array type double rank 0 items 64 data follows\n" +
                       corner + "\n";
    for (int p = 1; p < 64; ++p) text += value + "\n";
    return text;
}

// An accessibility map of 18 x 11 x 11 points at 0.5 A, solvent (1) apart
// from two separate bodies (0): a cube of 4 points a side at grid indices
// 2..5, 3..6, 3..6 and one of 3 a side at 11..13, 4..6, 4..6.
std::string twoBodiesMap() {
    const int n[3] = {18, 11, 11};
    std::string text = "object 1 class gridpositions counts 18 11 11\n"
                       "origin 0 0 0\n"
                       "delta 0.5 0 0\ndelta 0 0.5 0\ndelta 0 0 0.5\n"
                       "object 3 class array type double rank 0 items 2178 data follows\n";
    const auto inside = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    for (int i = 0; i < n[0]; ++i) {
        for (int j = 0; j < n[1]; ++j) {
            for (int k = 0; k < n[2]; ++k) {
                const bool big = inside(i, 2, 5) && inside(j, 3, 6) && inside(k, 3, 6);
                const bool small = inside(i, 11, 13) && inside(j, 4, 6) && inside(k, 4, 6);
                text += big || small ? "0\n" : "1\n";
            }
        }
    }
    return text;
}

}  // namespace

TEST(SeeddescProgram, RefusalPrintsTheUsageTextAndEndsWith255) {
    ScratchDir dir;
    const ProgramRun r = runSeeddesc(dir, {"-dx", "-ar"});
    EXPECT_EQ(r.out, Usage(SEEDDESC_EXE, "NUM of argument less then 3\n"));
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "");

    const ProgramRun bad = runSeeddesc(dir, {"-s", kTinyMap, "-o", "out", "-mol2", "m.mol2", "-si", "0"});
    EXPECT_EQ(bad.out, Usage(SEEDDESC_EXE, "0"));
    EXPECT_EQ(bad.status, 255);
}

TEST(SeeddescProgram, HelpAlonePrintsTheHelpTextAndEndsWithZero) {
    ScratchDir dir;
    const ProgramRun r = runSeeddesc(dir, {"--help"});
    EXPECT_EQ(r.out, helpText(SEEDDESC_EXE));
    EXPECT_EQ(r.status, 0);
}

TEST(SeeddescProgram, AMapWithoutSurfaceIsNamedWithTheReason) {
    ScratchDir dir;
    const std::string ligand = dir.write("lig.pdb", "HETATM    1  C1  LIG A   1       1.000   1.000   1.000  1.00  0.00           C\n");
    const std::string noSolvent = "none of its values is 1 (solvent); all equal or all NaN, say";
    const struct {
        std::string map;
        std::vector<std::string> more;
        std::string reason;
    } cases[] = {
        // The molecule's points of the 2 x 2 x 3 map all lie on its border,
        // where no surface is built.
        {kTinyMap, {}, "no solvent point (value 1) touches the molecule away from the map's border"},
        {dir.write("zero.dx", uniformMap("0", "0")), {}, noSolvent},
        {dir.write("half.dx", uniformMap("0.5", "0.5")), {"-l", ligand}, noSolvent},
        {dir.write("nan.dx", uniformMap("nan", "nan")), {}, noSolvent},
        {dir.write("one.dx", uniformMap("1", "1")), {"-l", ligand}, "all of its values are 1 (solvent): it holds no molecule"},
        {dir.write("corner.dx", uniformMap("1", "0")), {},
         "no solvent point (value 1) touches the molecule away from the map's border"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"-s", c.map, "-mol2", kMol2, "-o", "run"};
        args.insert(args.end(), c.more.begin(), c.more.end());
        const ProgramRun r = runSeeddesc(dir, args);
        EXPECT_EQ(r.out, "OUTPUT FNS: run_ep.dx run_su.dx run_seed.dx\n"
                         "The accessibility map " + c.map + " holds no surface: " + c.reason + "\n");
        EXPECT_EQ(r.status, 1) << c.map;
    }
}

TEST(SeeddescProgram, PselWithoutAPqrFileIsRefusedBeforeAnyWork) {
    ScratchDir dir;
    const ProgramRun r = runSeeddesc(dir, {"-s", kTinyMap, "-mol2", "m.mol2", "-o", "run", "-psel", "-dx"});
    EXPECT_EQ(r.out, Usage(SEEDDESC_EXE, "-psel selects seeds by the atoms of a PQR file: give one with -q"));
    EXPECT_EQ(r.status, 255);
}

TEST(SeeddescProgram, UnreadableOrCorruptedMapsEndWithStatusOne) {
    ScratchDir dir;
    const ProgramRun missing = runSeeddesc(dir, {"-s", "/nonexistent/map.dx", "-mol2", kMol2, "-o", "run"});
    EXPECT_EQ(missing.out,
              "OUTPUT FNS: run_ep.dx run_su.dx run_seed.dx\n"
              "File /nonexistent/map.dxnot found in readDX()\n\n");
    EXPECT_EQ(missing.status, 1);

    const std::string shortMap = dir.write("short.dx",
                                           "object 1 class gridpositions counts 2 2 2\n"
                                           "object 3 class array type double rank 0 items 8 data follows\n"
                                           "1 1 1\n");
    const ProgramRun corrupted = runSeeddesc(dir, {"-s", shortMap, "-mol2", kMol2, "-o", "run"});
    EXPECT_EQ(corrupted.out,
              "OUTPUT FNS: run_ep.dx run_su.dx run_seed.dx\n"
              "Corrupted DX file " + shortMap + ", line 2: the data block holds 3 values where the grid counts give 8\n");
    EXPECT_EQ(corrupted.status, 1);

    // A spacing of 0 once sent the run into an endless shell scan.
    std::string flat = uniformMap("1", "0");
    flat.replace(flat.find("delta 0.5 0 0"), 13, "delta 0 0 0");
    const std::string flatMap = dir.write("flat.dx", flat);
    const ProgramRun zero = runSeeddesc(dir, {"-s", flatMap, "-mol2", kMol2, "-o", "run"});
    EXPECT_EQ(zero.out, "OUTPUT FNS: run_ep.dx run_su.dx run_seed.dx\n"
                        "Corrupted DX file " + flatMap + ", line 3: grid spacing \"0\" is below 0.01 Angstrom\n");
    EXPECT_EQ(zero.status, 1);

    // With two threads the maps are read side by side; a broken accessibility
    // map is still the one reported, and a broken potential map alone is
    // reported as on one thread.
    const std::string withSurface = dir.write("two_smol.dx", twoBodiesMap());
    for (const char* jobs : {"1", "2"}) {
        const ProgramRun both = runSeeddesc(dir, {"-s", "/nonexistent/map.dx", "-d", shortMap, "-mol2", kMol2, "-o",
                                               "run", "-j", jobs});
        EXPECT_EQ(both.out, missing.out) << jobs;
        EXPECT_EQ(both.status, 1) << jobs;
        const ProgramRun potential = runSeeddesc(dir, {"-s", withSurface, "-d", shortMap, "-mol2", kMol2, "-o", "run",
                                                    "-j", jobs});
        EXPECT_EQ(potential.out, "OUTPUT FNS: run_ep.dx run_su.dx run_seed.dx\n"
                                 "Corrupted DX file " + shortMap +
                                     ", line 2: the data block holds 3 values where the grid counts give 8\n")
            << jobs;
        EXPECT_EQ(potential.status, 1) << jobs;
    }
}

TEST(SeeddescProgram, SeedsDroppedWithASeparatePieceOfTheSurfaceAreReportedOnStandardError) {
    ScratchDir dir;
    const std::string map = dir.write("two_smol.dx", twoBodiesMap());
    const ProgramRun r = runSeeddesc(dir, {"-s", map, "-mol2", kMol2, "-o", "two", "-si", "1"});
    EXPECT_EQ(r.status, 0) << r.out;
    // A cube of side s has s^3 - (s-2)^3 points touching the solvent and
    // 6 s^2 solvent points on its faces, the seeds: the big cube's piece has
    // 56 + 96 points, the small one's 26 + 54, one point beyond the cube on
    // each side. The selection keeps every big-cube seed; the small cube's
    // are whatever else it keeps.
    std::smatch selected;
    ASSERT_TRUE(std::regex_search(r.out, selected, std::regex("REDUCE SEED SIZE FROM: 150  TO: (\\d+)\n")));
    const std::string small = std::to_string(std::stoi(selected[1]) - 96);
    EXPECT_NE(r.out.find("\nDROP " + small + " OF " + selected[1].str() +
                         " SEEDS: not on the surface piece that holds most seeds\n"),
              std::string::npos);
    EXPECT_EQ(r.err,
              "Warning: the seeds lie on 2 separate pieces of the surface; only the piece with most seeds is "
              "described (96 seeds, 152 surface points). Dropped:\n"
              "  " + small + " seeds, 80 surface points, grid box 10..14 3..7 3..7\n");
    EXPECT_EQ(readText(dir.file("two.seed")).rfind("Printing Seeds : 96\n", 0), 0u);
}
