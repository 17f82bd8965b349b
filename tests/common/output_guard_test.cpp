/*
 * Checks that an output which is the same file as an input is refused, first by calling
 * OutputGuard directly and then by running the built programs. The direct test sets one input
 * against outputs that reach it by other spellings and links, and against files that only look
 * alike. The program test lays out one scratch folder, runs each command of a table inside it and
 * compares the input's bytes before and after. The commands share that folder, so the inputs made
 * at the top serve the later rows too.
 */
#include "output_guard.h"

#include "grid/scratch_dir.h"
#include "program_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

using namespace seedtools;

namespace fs = std::filesystem;

namespace {

// Makes a new guard with a single output on each call, so no case sees another's outputs. True
// means a FatalError came, false that the check returned; an exception of another type passes
// through and fails the test.
bool refused(const std::string& output, const std::string& input) {
    try {
        OutputGuard("prog", {output}).refuseAsInput(input, "the input");
    } catch (const FatalError& error) {
        EXPECT_EQ(error.status, 1);
        // The message must give both names as the caller spelled them: in the symbolic link case
        // it names link.seed as the output and in.seed as the input, not one resolved path twice.
        EXPECT_NE(error.message.find("prog: " + output + " is the same file as the input " + input), std::string::npos)
            << error.message;
        return true;
    }
    return false;
}

}  // namespace

TEST(OutputGuard, RecognisesTheInputHoweverTheOutputNamesIt) {
    const ScratchDir dir;
    const std::string input = dir.write("in.seed", "seeds\n");
    const std::string other = dir.write("other.seed", "seeds\n");  // same bytes, another file
    fs::create_directory(dir.file("sub"));
    fs::create_symlink(input, dir.file("link.seed"));
    // Making a symbolic link does not need its target, and missing.seed is never written, so this
    // name exists while following it finds no file.
    fs::create_symlink(dir.file("missing.seed"), dir.file("dangling.seed"));
    // A hard link has no target to resolve: comparing resolved paths would call the two names
    // different, so this case needs the identity of the files compared.
    ASSERT_EQ(::link(input.c_str(), dir.file("hard.seed").c_str()), 0);

    const struct {
        const char* what;
        std::string output;
        bool isInput;
    } cases[] = {
        {"the same path", input, true},
        {"another spelling", dir.file("sub/../in.seed"), true},
        {"a symbolic link to it", dir.file("link.seed"), true},
        {"a hard link to it", dir.file("hard.seed"), true},
        {"another file with the same bytes", other, false},
        {"a file not yet written", dir.file("new.seed"), false},
        {"a link to no file", dir.file("dangling.seed"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(refused(c.output, input), c.isInput) << c.what;
    // An input reached through a link is the file behind it, too.
    EXPECT_TRUE(refused(input, dir.file("link.seed")));
}

TEST(OutputGuard, EveryProgramRefusesAnOutputThatIsAnInputAndLeavesItAsItWas) {
    const ScratchDir dir;
    const std::string data = std::string(TEST_DATA_DIR) + "/seedsearch/";
    const std::string seed = readText(data + "collection/a_three.seeds");
    fs::create_directory(dir.file("db"));
    dir.write("db/m.seeds", seed);
    dir.write("db/n.seeds", readText(data + "collection/a_turned.seeds"));
    dir.write("q.seeds", readText(data + "site_a.seeds"));
    dir.write("list.txt", "db/m.seeds\ndb/n.seeds\n");
    dir.write("protein.pdb", readText(data + "three_seed_site.pdb"));
    // seeddesc refuses before it reads: its inputs need not be real maps.
    dir.write("map.dx", "not read\n");
    dir.write("molecule.mol2", "not read\n");
    fs::create_symlink(dir.file("q.seeds"), dir.file("q_link.seeds"));
    ASSERT_EQ(::link(dir.file("db/m.seeds").c_str(), dir.file("m_hard.seeds").c_str()), 0);
    const std::string packed = dir.file("db.pack");
    ASSERT_EQ(runCommand(shellQuoted(SEEDSEARCH_EXE) + " pack " + shellQuoted(dir.file("db")) + " " + packed).status, 0);

    const std::string search = std::string(SEEDSEARCH_EXE);
    const std::string desc = std::string(SEEDDESC_EXE) + " -s map.dx -mol2 molecule.mol2";
    // The last field names the input, not the argument after -o: the m_hard.seeds row checks
    // db/m.seeds, because a write through one name would change both.
    const struct {
        const char* what;
        std::string command;   // run in the scratch folder
        std::string kept;      // the input that must stay as it was
    } cases[] = {
        {"seedconvert, same path", std::string(SEEDCONVERT_EXE) + " q.seeds q.seeds", "q.seeds"},
        {"seedconvert, symbolic link", std::string(SEEDCONVERT_EXE) + " q.seeds q_link.seeds", "q.seeds"},
        {"seedconvert, other spelling", std::string(SEEDCONVERT_EXE) + " q.seeds db/../q.seeds", "q.seeds"},
        {"search, -o the query", search + " q.seeds --db db -o q.seeds", "q.seeds"},
        {"search, -o a folder member", search + " q.seeds --db db -o db/m.seeds", "db/m.seeds"},
        {"search, -o a hard link of a member", search + " q.seeds --db db -o m_hard.seeds", "db/m.seeds"},
        {"search, -o the list", search + " q.seeds --db list.txt -o list.txt", "list.txt"},
        {"search, -o a listed member", search + " q.seeds --db list.txt -o db/n.seeds", "db/n.seeds"},
        {"search, -o the packed file", search + " q.seeds --db db.pack -o db.pack", "db.pack"},
        {"all pairs, -o a member", search + " --all db -o db/n.seeds", "db/n.seeds"},
        {"pack LIST LIST", search + " pack list.txt list.txt", "list.txt"},
        {"pack onto a member", search + " pack db db/m.seeds", "db/m.seeds"},
        {"pack PACK PACK", search + " pack db.pack db.pack", "db.pack"},
        {"view, protein B is OUT_superposed.pdb",
         search + " view db/m.seeds db/n.seeds --protein-a protein.pdb --protein-b v_superposed.pdb -o v --no-picture",
         "v_superposed.pdb"},
        {"view, seed file A is OUT_pairs.tsv",
         search + " view v_pairs.tsv db/n.seeds --protein-a protein.pdb --protein-b protein.pdb -o v --no-picture",
         "v_pairs.tsv"},
        {"seeddesc, -l file is PREFIX.seed", desc + " -l run.seed -o run", "run.seed"},
        {"seeddesc -dx, -s map is PREFIX_su.dx", std::string(SEEDDESC_EXE) + " -s run_su.dx -mol2 molecule.mol2 -dx -o run",
         "run_su.dx"},
    };
    // The -o v and -o run rows give a prefix, so the clash is with names the program builds from
    // it. These four inputs carry such names and must exist before the loop reads them.
    dir.write("v_superposed.pdb", readText(data + "three_seed_site.pdb"));
    dir.write("v_pairs.tsv", seed);
    dir.write("run.seed", "HETATM    1  C   LIG A   1       0.000   0.000   0.000  1.00  0.00           C\n");
    dir.write("run_su.dx", "not read\n");
    for (const auto& c : cases) {
        // Read anew for each row, so a row is judged against what stood there just before its own
        // command.
        const std::string before = readText(dir.file(c.kept));
        const ProgramRun result = runCommand("cd " + shellQuoted(dir.file("")) + " && " + c.command);
        EXPECT_NE(result.status, 0) << c.what;
        // A non-zero status alone could also come from map.dx not being a map, so the refusal's
        // own words are looked for, on either stream.
        EXPECT_NE((result.out + result.err).find("is the same file as"), std::string::npos)
            << c.what << ": " << result.out << result.err;
        EXPECT_EQ(readText(dir.file(c.kept)), before) << c.what;
    }
    // Another output name is no refusal: the guard does not stop honest runs.
    EXPECT_EQ(runCommand("cd " + shellQuoted(dir.file("")) + " && " + search + " q.seeds --db db -o hits.tsv").status, 0);
}
