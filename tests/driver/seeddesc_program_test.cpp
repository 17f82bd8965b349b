#include "command_line.h"

#include "seeddesc_runner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kTinyMap = TEST_DATA_DIR "/driver/tiny_smol.dx";

}  // namespace

TEST(SeeddescProgram, RefusalPrintsTheUsageTextAndEndsWith255) {
    ScratchDir dir;
    const Outcome r = runSeeddesc(dir, {"-dx", "-ar"});
    EXPECT_EQ(r.out, Usage(SEEDDESC_EXE, "NUM of argument less then 3\n"));
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "");

    const Outcome bad = runSeeddesc(dir, {"-s", kTinyMap, "-o", "out", "-mol2", "m.mol2", "-si", "0"});
    EXPECT_EQ(bad.out, Usage(SEEDDESC_EXE, "0"));
    EXPECT_EQ(bad.status, 255);
}

TEST(SeeddescProgram, HelpAlonePrintsTheHelpTextAndEndsWithZero) {
    ScratchDir dir;
    const Outcome r = runSeeddesc(dir, {"--help"});
    EXPECT_EQ(r.out, helpText(SEEDDESC_EXE));
    EXPECT_EQ(r.status, 0);
}

TEST(SeeddescProgram, AMapWithoutSeedPointsEndsInTheSelectionAfterAMissingMoleculeIsReported) {
    // Every point of the 2 x 2 x 3 map lies on the border, where no seed is
    // placed; a MOL2 file that cannot be read leaves the molecule empty and
    // the run goes on.
    ScratchDir dir;
    const Outcome r = runSeeddesc(dir, {"-s", kTinyMap, "-mol2", "m.mol2", "-o", "run"});
    EXPECT_EQ(r.out,
              "OUTPUT FNS: run_ep.dx run_su.dx run_seed.dx\n"
              "Cannot find m.mol2\n"
              "readjusting radius from 4.8 to 5.5\n"
              "readjusting radius from 4.8 to 5.5\n"
              "readjusting radius from 4.8 to 5.5\n"
              "START select seed by Interval: 2.5 Angstroms ( every 5 seed point )\n"
              "REDUCE SEED SIZE FROM: 0 seed size is too small : 0\n");
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "");
}

TEST(SeeddescProgram, PselWithoutAPqrFileIsRefusedBeforeAnyWork) {
    ScratchDir dir;
    const Outcome r = runSeeddesc(dir, {"-s", kTinyMap, "-mol2", "m.mol2", "-o", "run", "-psel", "-dx"});
    EXPECT_EQ(r.out, Usage(SEEDDESC_EXE, "-psel selects seeds by the atoms of a PQR file: give one with -q"));
    EXPECT_EQ(r.status, 255);
}

TEST(SeeddescProgram, UnreadableOrCorruptedMapsEndWithStatusOne) {
    ScratchDir dir;
    const Outcome missing = runSeeddesc(dir, {"-s", "/nonexistent/map.dx", "-mol2", "m.mol2", "-o", "run"});
    EXPECT_EQ(missing.out,
              "OUTPUT FNS: run_ep.dx run_su.dx run_seed.dx\n"
              "File /nonexistent/map.dxnot found in readDX()\n\n");
    EXPECT_EQ(missing.status, 1);

    const std::string shortMap = dir.write("short.dx",
                                           "object 1 class gridpositions counts 2 2 2\n"
                                           "object 3 class array type double rank 0 items 8 data follows\n"
                                           "1 1 1\n");
    const Outcome corrupted = runSeeddesc(dir, {"-s", shortMap, "-mol2", "m.mol2", "-o", "run"});
    EXPECT_EQ(corrupted.out,
              "OUTPUT FNS: run_ep.dx run_su.dx run_seed.dx\n"
              "Corrupted DX file " + shortMap + ", line 2: the data block holds 3 values where the grid counts give 8\n");
    EXPECT_EQ(corrupted.status, 1);
}
