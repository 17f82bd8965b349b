/*
 * Tests the list parser directly and the seedsearch program from outside. The SeedList tests hand
 * streams to readSeedList and look at the entries or at the text of the FatalError. The
 * SeedsearchInput tests fill a scratch folder through Folder, run the program there and judge exit
 * status, output and error text. In these runs 0 is success, 1 a refusal and 2 a search that
 * finished but skipped something under --keep-going.
 */
#include "seed_list.h"
#include "fatal_error.h"
#include "seedsearch/seedsearch_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <streambuf>
#include <string>
#include <sys/stat.h>

// What seedsearch does with collections and seed files that are not what
// they should be: lists read line by line, files that are no regular files,
// collections of no pocket, names a table cannot hold.

using namespace seedtools;

namespace fs = std::filesystem;

namespace {

// An input of endless 'a' bytes without a line end, counting what is read.
class EndlessLine : public std::streambuf {
public:
    // Counts whole refills, including bytes the reader never looked at, so it moves in steps of
    // 4096.
    std::size_t taken = 0;

protected:
    // Runs whenever the get area is used up and never reports an end, so only a limit in the
    // reader can stop the reading. The returned byte is a peek: it stays in the buffer to be read.
    int_type underflow() override {
        buffer_.assign(4096, 'a');
        setg(buffer_.data(), buffer_.data(), buffer_.data() + buffer_.size());
        taken += buffer_.size();
        return traits_type::to_int_type('a');
    }

private:
    // Must stay alive and unchanged between refills, because the get area points into it.
    std::string buffer_;
};

// Gives the message of the refusal, or an empty string if the list was accepted. The path is just
// a label for messages and the base of relative names; the bytes come from the stream.
std::string refusal(std::istream& in) {
    try {
        readSeedList(in, "dir/list.txt");
    } catch (const FatalError& error) {
        EXPECT_EQ(error.status, 1);
        return error.message;
    }
    return "";
}

// Copies of the fixture files into a scratch folder of their own.
struct Folder {
    ScratchDir dir;
    std::string data = std::string(TEST_DATA_DIR) + "/seedsearch/";

    // The returned value is what write gives back; the tests mostly ignore it and use the short
    // name, since search runs inside the folder.
    std::string copy(const std::string& fixture, const std::string& name) const {
        return dir.write(name, readText(data + fixture));
    }
    // Changing into the folder lets arguments and expected messages use short names, but a
    // relative SEEDSEARCH_EXE would then be looked up there. The arguments are not quoted, so the
    // shell splits them at spaces. A run stopped by timeout ends with status 124, which no test
    // expects.
    ProgramRun search(const std::string& arguments) const {
        // A reader that waits or reads for ever must not hang the test.
        return runCommand("cd " + shellQuoted(dir.file("")) + " && timeout 20 " + shellQuoted(SEEDSEARCH_EXE) + " " +
                          arguments);
    }
};

}  // namespace

TEST(SeedList, ReadsNamesWithTheirLinesAndTakesRelativePathsFromTheListsFolder) {
    std::istringstream in("# a comment\n\n  a.seeds \r\n/abs/b.seeds\nsub/c.seeds");
    const std::vector<ListedSeedFile> files = readSeedList(in, "dir/list.txt");
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].name, "a.seeds");
    EXPECT_EQ(files[0].path, "dir/a.seeds");
    EXPECT_EQ(files[0].line, 3);
    EXPECT_EQ(files[1].path, "/abs/b.seeds");
    EXPECT_EQ(files[2].path, "dir/sub/c.seeds");
    EXPECT_EQ(files[2].line, 5);
}

// Columns are split at tabs only, so "site A" keeps its space. A dash, an empty column and a
// missing one all give an empty string, not the list's folder.
TEST(SeedList, FurtherColumnsNameThePocketAndItsProteinAndLigandFromTheListsFolder) {
    std::istringstream in("a.seeds\tsite A\tprep/a.pqr\t/abs/a_ligand.pdb\n"
                          "b.seeds\t-\t-\tb_ligand.pdb\n"
                          "c.seeds\t\tc.pdb\n");
    const std::vector<ListedSeedFile> files = readSeedList(in, "dir/list.txt");
    ASSERT_EQ(files.size(), 3u);
    const struct {
        std::string chosen, protein, ligand;
    } want[] = {{"site A", "dir/prep/a.pqr", "/abs/a_ligand.pdb"},
                {"", "", "dir/b_ligand.pdb"},
                {"", "dir/c.pdb", ""}};
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i].chosen, want[i].chosen) << i;
        EXPECT_EQ(files[i].protein, want[i].protein) << i;
        EXPECT_EQ(files[i].ligand, want[i].ligand) << i;
    }
}

// The limit leaves out the line end: 4096 bytes are accepted and 4097 refused. The expected text
// spells out 4096, so a change of kMaxListLineBytes has to be made here too.
TEST(SeedList, RefusesAtTheFirstBadLineNamingIt) {
    const std::string longest(kMaxListLineBytes, 'x');
    const struct {
        const char* what;
        std::string text;
        std::string message;  // empty: accepted
    } cases[] = {
        {"a line of the longest length", longest + "\n", ""},
        {"one byte longer", "a.seeds\n" + longest + "y\nb.seeds\n",
         "dir/list.txt:2: a line longer than 4096 bytes: not a list of seed files\n"},
        {"four columns", "a.seeds\ta\tp.pqr\tl.pdb\n", ""},
        {"five columns", "a.seeds\ta\tp.pqr\tl.pdb\textra\n",
         "dir/list.txt:1: 5 tab-separated columns, where a list holds at most 4: seed file, name, protein, "
         "ligand\n"},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.text);
        EXPECT_EQ(refusal(in), c.message) << c.what;
    }
    // The length of 18 is given because a string built from the bare literal would stop at the NUL
    // and hold just "a.seeds\nb". It must be counted anew if the text changes.
    std::istringstream nul(std::string("a.seeds\nb\0c.seeds\n", 18));
    EXPECT_EQ(refusal(nul), "dir/list.txt:2: a NUL byte: not a list of seed files\n");
}

TEST(SeedList, AnEndlessLineIsRefusedAfterReadingNoMoreThanTheCap) {
    EndlessLine endless;
    std::istream in(&endless);
    EXPECT_EQ(refusal(in), "dir/list.txt:1: a line longer than 4096 bytes: not a list of seed files\n");
    // The first refill holds 4096 bytes, and seeing that the line is longer takes a second, 8192
    // in all. A third refill would break the limit.
    EXPECT_LE(endless.taken, 2 * kMaxListLineBytes);
}

// Files of other kinds have to be told apart before they are read: opening a FIFO that has no
// writer blocks, and /dev/zero never ends.
TEST(SeedsearchInput, ReadsRegularFilesOnly) {
    const Folder f;
    f.copy("site_a.seeds", "q.seeds");
    f.copy("collection/a_three.seeds", "m.seeds");
    ASSERT_EQ(mkfifo(f.dir.file("fifo.seeds").c_str(), 0600), 0);
    fs::create_directory(f.dir.file("folder.seeds"));
    f.dir.write("zero.list", "m.seeds\n/dev/zero\n");
    f.dir.write("fifo.list", "m.seeds\nfifo.seeds\n");
    f.dir.write("folder.list", "m.seeds\nfolder.seeds\n");
    // The same listed device gives status 1 alone and 2 with --keep-going, with the same message.
    // A bad query or collection is named without a list line.
    const struct {
        const char* what;
        std::string arguments;
        int status;
        std::string message;
    } cases[] = {
        {"a listed device", "q.seeds --db zero.list", 1, "zero.list:2: Cannot read seed file /dev/zero: it is a device"},
        {"a listed device, --keep-going", "q.seeds --db zero.list --keep-going", 2,
         "zero.list:2: Cannot read seed file /dev/zero: it is a device"},
        {"a listed FIFO", "q.seeds --db fifo.list", 1, "fifo.list:2: Cannot read seed file fifo.seeds: it is a FIFO"},
        {"a listed folder", "q.seeds --db folder.list", 1, "folder.list:2: Cannot read seed file folder.seeds: it is a folder"},
        {"a FIFO as the collection", "q.seeds --db fifo.seeds", 1, "Cannot read the collection fifo.seeds: it is a FIFO"},
        {"a device as the collection", "q.seeds --db /dev/zero", 1, "Cannot read the collection /dev/zero: it is a device"},
        {"a FIFO as the query", "fifo.seeds --db m.seeds", 1, "Cannot read seed file fifo.seeds: it is a FIFO"},
        {"a FIFO to pack", "pack fifo.seeds out.pack", 1, "Cannot read the collection fifo.seeds: it is a FIFO"},
    };
    for (const auto& c : cases) {
        const ProgramRun result = f.search(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.what << ": " << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << ": " << result.err;
    }
}

// A search that had nothing to search must not look like one that found nothing, so these runs end
// with status 1 and an empty output.
TEST(SeedsearchInput, ACollectionOfNoPocketIsAnError) {
    const Folder f;
    f.copy("site_a.seeds", "q.seeds");
    fs::create_directories(f.dir.file("gz"));
    fs::create_directories(f.dir.file("none"));
    f.copy("fkbp_dmso_pocket.seed.gz", "gz/a.seed.gz");
    f.dir.write("empty.pack", "");
    f.dir.write("comments.list", "# nothing yet\n\n");
    f.dir.write("missing.list", "nowhere.seeds\n");
    // The hint about compressed files gives a number only if there are some: the empty folder's
    // message ends right after "not read". The last case has --keep-going and still expects 1, not
    // 2, because no entry could be read.
    const struct {
        const char* what;
        std::string arguments;
        std::string message;
    } cases[] = {
        {"a folder of compressed seed files", "q.seeds --db gz",
         "no .seed or .seeds file under gz; compressed seed files are not read (1 found: unpack them with gunzip)"},
        {"packing it", "pack gz out.pack", "no .seed or .seeds file under gz"},
        {"an empty folder", "--all none", "no .seed or .seeds file under none; compressed seed files are not read\n"},
        {"a file of 0 bytes", "q.seeds --db empty.pack", "The collection empty.pack is an empty file: no pocket in it"},
        {"a list of comments", "q.seeds --db comments.list", "The list comments.list names no seed file"},
        {"packing a list of which nothing can be read", "pack missing.list out.pack --keep-going",
         "no pocket of missing.list could be read: nothing packed"},
    };
    for (const auto& c : cases) {
        const ProgramRun result = f.search(c.arguments);
        EXPECT_EQ(result.status, 1) << c.what << ": " << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << ": " << result.err;
        EXPECT_EQ(result.out, "") << c.what;
    }
    // Both pack cases name out.pack, and neither may leave a file behind, not even an empty one.
    EXPECT_FALSE(fs::exists(f.dir.file("out.pack")));
}

TEST(SeedsearchInput, NamesATableCannotHoldAreSkippedWithKeepGoing) {
    const Folder f;
    f.copy("site_a.seeds", "q.seeds");
    fs::create_directories(f.dir.file("db"));
    f.copy("collection/a_three.seeds", "db/ok.seeds");
    // The tab in this name would split one table cell into two and shift the columns after it.
    f.copy("collection/a_turned.seeds", "db/t\tab.seeds");

    const ProgramRun stop = f.search("q.seeds --db db");
    EXPECT_EQ(stop.status, 1);
    EXPECT_NE(stop.err.find("db: the pocket name \"t\tab.seeds\" holds a control character"), std::string::npos)
        << stop.err;

    const ProgramRun skip = f.search("q.seeds --db db --keep-going");
    EXPECT_EQ(skip.status, 2) << skip.err;
    const auto rows = table(skip.out);
    // The header and the row of the one usable pocket; the name in it has lost its .seeds ending.
    ASSERT_EQ(rows.size(), 2u) << skip.out;
    EXPECT_EQ(rows[1][1], "ok");
    EXPECT_NE(skip.err.find("skipped 1 seed file(s)"), std::string::npos) << skip.err;
    EXPECT_NE(skip.err.find("  db: the pocket name \"t\tab.seeds\""), std::string::npos) << skip.err;
}

// The byte 0xff occurs nowhere in UTF-8, so it has to come out as the replacement character, the
// bytes ef bf bd. A name that is valid already must pass through unchanged.
TEST(SeedsearchInput, JsonIsUtf8WhateverTheNames) {
    const Folder f;
    f.copy("site_a.seeds", "q.seeds");
    fs::create_directories(f.dir.file("db"));
    f.copy("collection/a_three.seeds", "db/bad\xff.seeds");
    // The literal is split because a hex escape takes in every hex digit that follows: the c of
    // "cket" would otherwise become part of \xb6.
    f.copy("collection/a_turned.seeds", "db/p\xc3\xb6" "cket.seeds");  // UTF-8, kept as it is
    const ProgramRun result = f.search("q.seeds --db db --format json");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("\"target\": \"bad\xef\xbf\xbd\""), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\"target\": \"p\xc3\xb6" "cket\""), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find('\xff'), std::string::npos);
}

TEST(SeedsearchInput, AListNamingAFileTwiceIsReported) {
    const Folder f;
    f.copy("site_a.seeds", "q.seeds");
    fs::create_directories(f.dir.file("db"));
    f.copy("collection/a_three.seeds", "db/a.seeds");
    f.copy("collection/a_turned.seeds", "db/b.seeds");
    // The third line is spelled differently but leads to the same file as the first, so comparing
    // the names as text would miss it.
    f.dir.write("twice.list", "db/a.seeds\ndb/b.seeds\n./db/../db/a.seeds\n");

    // A repeat is only a warning by default: the status stays 0 and the file is searched again,
    // which makes three rows below the header.
    const ProgramRun warned = f.search("q.seeds --db twice.list");
    EXPECT_EQ(warned.status, 0) << warned.err;
    EXPECT_NE(warned.err.find("seedsearch: warning: twice.list:3: names ./db/../db/a.seeds again: the same file as line 1"),
              std::string::npos)
        << warned.err;
    EXPECT_EQ(table(warned.out).size(), 4u);  // the header and every line's row

    const ProgramRun strict = f.search("q.seeds --db twice.list --strict");
    EXPECT_EQ(strict.status, 1);
    EXPECT_NE(strict.err.find("twice.list:3: names ./db/../db/a.seeds again: the same file as line 1: refused with --strict"),
              std::string::npos)
        << strict.err;
    // The refusal must come before the first row is written, or a script could take a partial
    // table for a result.
    EXPECT_EQ(strict.out, "");
}
