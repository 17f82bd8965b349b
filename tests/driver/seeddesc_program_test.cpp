#include "command_line.h"

#include "grid/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct Outcome {
    std::string out;
    std::string err;
    int status;
};

std::string quoted(const std::string& arg) {
    std::string q = "'";
    for (char ch : arg) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return q + "'";
}

// Runs the built seeddesc in `dir` and collects both streams and the exit status.
Outcome runSeeddesc(const ScratchDir& dir, const std::vector<std::string>& args) {
    std::string command = "cd " + quoted(dir.file("")) + " && " + quoted(SEEDDESC_EXE);
    for (const auto& a : args) command += " " + quoted(a);
    command += " 2>" + quoted(dir.file("stderr.txt"));
    Outcome result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {"", "popen failed", -1};
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    const int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.err = readText(dir.file("stderr.txt"));
    return result;
}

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

TEST(SeeddescProgram, RunOnATinyMapEchoesTheNamesAndShowsTheGrid) {
    ScratchDir dir;
    const Outcome r = runSeeddesc(dir, {"-s", kTinyMap, "-mol2", "m.mol2", "-o", "run"});
    EXPECT_EQ(r.out,
              "OUTPUT FNS: run_ep.dx run_su.dx run_seed.dx\n"
              "Para: \n\tgs: 2 2 3 \tcen: 1.25 2.25 3.5 \tdel: 0.5 0.5 0.5\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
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
