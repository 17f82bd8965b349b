/*
 * Runs the built seedmatch and seedconvert programs through shell command lines and checks their
 * captured output and exit status. The tests share two fixture pockets and one expected report, so
 * the labelled, piped, terminal and converted-file runs are all held to the same text. Files that
 * a test writes go to its own ScratchDir. The later tests cover runs without a match and the
 * messages for bad command lines, unreadable or truncated files and folders.
 */
#include "grid/scratch_dir.h"
#include "program_run.h"
#include "seed_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace seedtools;

namespace {

// Runs a built program with the given argument text.
ProgramRun run(const std::string& program, const std::string& arguments) {
    // Only the program path is quoted here. The arguments reach the shell as written, so that a
    // caller can add a redirection such as 2>&1, and must therefore quote its own paths.
    return runCommand(shellQuoted(program) + " " + arguments);
}

const std::string kPocketA = shellQuoted(fixturePath("pocket_a.seeds"));
const std::string kPocketB = shellQuoted(fixturePath("pocket_b_atoms.seeds"));

// pocket_b's seeds resemble pocket_a's seeds 1 and 0; pocket_a's seed 2 has
// no shape. Worked out by hand from the fixtures.
const char* const kAAgainstB =
    " 0  1  1.260  0.503  0.707  1.210  0.500  0.000  0.000  0.004  0.000  0.000  5.500\n"
    " 1  0  0.408  0.000  0.408  0.408  0.000  0.000  0.000  0.000  0.000  0.000  5.500\n"
    "SUM:  1.619 AVG:  0.809 avgRP:  1.000 navgRP:  0.000 AVGSd:  0.250  0.000  0.000  0.002  0.000  0.000\n";

}  // namespace

TEST(SeedmatchProgram, ComparesTwoLabelledPockets) {
    const ProgramRun result = run(SEEDMATCH_EXE, kPocketA + " " + kPocketB + " 1 1 1 10");
    // SUM is rounded after adding: 0.5 + 0.8 * 0.004 + 0.7071 = 1.2103 and 0.4082 give 1.6186,
    // printed as 1.619, although the printed rows 1.210 and 0.408 add up to 1.618.
    EXPECT_EQ(result.out, kAAgainstB);
    EXPECT_EQ(result.status, 0);
}

TEST(SeedmatchProgram, ShowsProgressOnATerminalOnly) {
    // Standard error into the same pipe: nothing beyond the report.
    const ProgramRun piped = run(SEEDMATCH_EXE, kPocketA + " " + kPocketB + " 1 1 1 10 2>&1");
    // With both streams in one pipe, an exact match also proves that no progress text was written
    // to standard error.
    EXPECT_EQ(piped.out, kAAgainstB);
    EXPECT_EQ(piped.status, 0);

    // Probes for a 'script' that accepts these options. Without one, only the terminal half is
    // skipped, as the piped half has already run.
    if (std::system("script -qec true /dev/null > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "util-linux 'script' is not available to give seedmatch a terminal";
    }
    // Standard error on a terminal, standard output into the pipe.
    const ScratchDir scratch;
    const std::string report = scratch.file("report.txt");
    // script runs the quoted command on a pseudo-terminal. The inner redirection sends the report
    // to a file, so terminal.out holds what seedmatch shows on the terminal.
    const ProgramRun terminal =
        run("script", "-qec \"'" + std::string(SEEDMATCH_EXE) + "' " + kPocketA + " " + kPocketB + " 1 1 1 10 > '" +
                          report + "'\" /dev/null");
    EXPECT_EQ(terminal.status, 0);
    // The auction allows 30 bids per seed of the smaller pocket, so two seeds give 60.
    EXPECT_NE(terminal.out.find("\rseedmatch: 0 of at most 60 bids"), std::string::npos) << terminal.out;
    // Carriage return plus the erase-to-end-of-line sequence clears the progress line.
    EXPECT_NE(terminal.out.find("\r\033[K"), std::string::npos) << terminal.out;
    EXPECT_EQ(readText(report), kAAgainstB);
}

TEST(SeedmatchProgram, ConvertedNumericFilesGiveTheSameReport) {
    const ScratchDir scratch;
    const std::string numericA = scratch.file("a.num");
    const std::string numericB = scratch.file("b.num");
    // Asserted, so that seedmatch is not run on a numeric file that was never written.
    ASSERT_EQ(run(SEEDCONVERT_EXE, kPocketA + " " + shellQuoted(numericA)).status, 0);
    ASSERT_EQ(run(SEEDCONVERT_EXE, kPocketB + " " + shellQuoted(numericB)).status, 0);
    const ProgramRun result = run(SEEDMATCH_EXE, shellQuoted(numericA) + " " + shellQuoted(numericB) + " 1 1 1 10");
    EXPECT_EQ(result.out, kAAgainstB);
    EXPECT_EQ(result.status, 0);
}

// Identical seeds score 0, which is below the threshold of 0.5. Seed 2 has no shape, so it neither
// bids nor is offered, and two rows remain.
TEST(SeedmatchProgram, PocketAgainstItselfPairsEachShapedSeedWithItself) {
    const ProgramRun result = run(SEEDMATCH_EXE, kPocketA + " " + kPocketA + " 1 1 1 0.5");
    EXPECT_EQ(result.out,
              " 0  0  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.000\n"
              " 1  1  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.000\n"
              "SUM:  0.000 AVG:  0.000 avgRP:  0.000 navgRP:  0.000 AVGSd:  0.000  0.000  0.000  0.000  0.000  0.000\n");
    EXPECT_EQ(result.status, 0);
}

TEST(SeedmatchProgram, NoAcceptedPairIsACompleteRun) {
    // A score must be strictly below the threshold, so 0 accepts nothing; text that is not a
    // number must give the same result.
    for (const char* threshold : {"0", "abc"}) {
        const ProgramRun result = run(SEEDMATCH_EXE, kPocketA + " " + kPocketB + " 1 1 1 " + threshold);
        EXPECT_EQ(result.out, "SUM1: 999  AVG1: 999  SUM2: 999 AVG2: 999 AVGS 999 999 999 999\n") << threshold;
        EXPECT_EQ(result.status, 0);
    }
}

TEST(SeedmatchProgram, RefusesAShortCommandLineAndBadFiles) {
    // The threshold T is left out. Searching backwards from position 0 makes this a prefix test,
    // so more text may follow the first usage line.
    const ProgramRun usage = run(SEEDMATCH_EXE, kPocketA + " " + kPocketB + " 1 1 1");
    EXPECT_EQ(usage.out.rfind("Usage: seedmatch file1 file2 w1 w2 w3 T\n", 0), 0u) << usage.out;
    EXPECT_NE(usage.status, 0);

    const std::string missing = fixturePath("missing.seeds");
    const ProgramRun unreadable = run(SEEDMATCH_EXE, kPocketA + " " + shellQuoted(missing) + " 1 1 1 10");
    EXPECT_EQ(unreadable.out, "Cannot open seed file " + missing + "\n");
    EXPECT_NE(unreadable.status, 0);

    const ScratchDir scratch;
    // The header announces two seeds, but the text stops after block 0 of seed 0, just where the
    // slot number of block 1 is due.
    const std::string truncated = scratch.write("truncated.num", "2 1 0 0 0 0 0\n0 0 0\n0 1 1.0\n");
    const ProgramRun broken = run(SEEDMATCH_EXE, shellQuoted(truncated) + " " + kPocketA + " 1 1 1 10");
    EXPECT_EQ(broken.out,
              truncated + ": the file ends before the slot number of invariant block 1 of seed 0 (of 2)\n");
    EXPECT_NE(broken.status, 0);
}

TEST(SeedconvertProgram, RefusesAWrongCommandLineAndANumericInput) {
    const ProgramRun usage = run(SEEDCONVERT_EXE, kPocketA);
    EXPECT_EQ(usage.out.rfind("Usage: seedconvert LABELLED NUMERIC\n", 0), 0u) << usage.out;
    EXPECT_NE(usage.status, 0);

    const ScratchDir scratch;
    const std::string numeric = scratch.file("numeric.num");
    // The first conversion must succeed, so that the second is refused for its numeric content and
    // not for a missing input.
    ASSERT_EQ(run(SEEDCONVERT_EXE, kPocketA + " " + shellQuoted(numeric)).status, 0);
    const ProgramRun again = run(SEEDCONVERT_EXE, shellQuoted(numeric) + " " + shellQuoted(numeric + "2"));
    EXPECT_NE(again.out.find("is not a labelled seed file"), std::string::npos) << again.out;
    EXPECT_NE(again.status, 0);
}

TEST(Programs, AFolderGivenForAFileIsOneLineAndStatusOne) {
    const ScratchDir scratch;
    const std::string folder = scratch.file("");
    struct Case {
        std::string program, arguments, out;
    };
    // Each program gets the folder once as its first argument and once as its second; for
    // seedconvert the second is the output, hence the different message.
    const Case cases[] = {
        {SEEDMATCH_EXE, shellQuoted(folder) + " " + kPocketA + " 1 1 1 1",
         "Cannot read seed file " + folder + ": it is a folder\n"},
        {SEEDMATCH_EXE, kPocketA + " " + shellQuoted(folder) + " 1 1 1 1",
         "Cannot read seed file " + folder + ": it is a folder\n"},
        {SEEDCONVERT_EXE, shellQuoted(folder) + " " + shellQuoted(scratch.file("x")),
         "Cannot read seed file " + folder + ": it is a folder\n"},
        {SEEDCONVERT_EXE, kPocketA + " " + shellQuoted(folder),
         "Cannot write the numeric seed file " + folder + ": Not a directory\n"},
    };
    for (const Case& c : cases) {
        // Both streams are captured, so the comparison fails on any extra line, whichever stream
        // it is written to.
        const ProgramRun result = run(c.program, c.arguments + " 2>&1");
        EXPECT_EQ(result.out, c.out) << c.arguments;
        EXPECT_EQ(result.status, 1) << c.arguments;
    }
}
