/*
 * Checks that replacing a file is all or nothing: a complete write takes the place of the earlier
 * text, and a failed one leaves that text as it was. Each test works in a scratch folder and lists
 * its names afterwards, so a temporary file left behind shows as an extra name. Failures are
 * provoked by a file size limit, a stream set bad, an exception from the writer and paths that
 * cannot take a file.
 */
#include "replace_file.h"

#include "fatal_error.h"
#include "grid/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/resource.h>

using namespace seedtools;

namespace {

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Lowers the file size limit of this process for the lifetime of the object.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit lowered = saved_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without privileges.
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

const std::string kEarlier = "the earlier file\n";

// 200 kB of text, more than one buffer of the writer.
void writeLong(std::ostream& out) {
    // The numbers wrap at 10000, which makes 197780 bytes in all, far above the limit of 4096 used
    // below.
    for (int i = 0; i < 20000; ++i) out << "line " << i % 10000 << '\n';
}

}  // namespace

TEST(ReplaceFile, ReplacesAnEarlierFileWithTheCompleteTextAndLeavesNothingElse) {
    ScratchDir dir;
    const std::string path = dir.write("out.txt", kEarlier);
    replaceFile(path, "the test file", writeLong);
    std::string expected;
    for (int i = 0; i < 20000; ++i) expected += "line " + std::to_string(i % 10000) + "\n";
    EXPECT_EQ(readText(path), expected);
    EXPECT_EQ(namesIn(dir.file("")), std::set<std::string>{"out.txt"});

    // A file that did not exist yet is created.
    replaceFile(dir.file("new.txt"), "the test file", [](std::ostream& out) { out << "x\n"; });
    EXPECT_EQ(readText(dir.file("new.txt")), "x\n");
}

TEST(ReplaceFile, AFailedWriteLeavesTheEarlierFileAndNoPartialOutput) {
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process, so this must
    // come before the limited case for it to return as an error.
    reportFileSizeLimitAsWriteError();
    const struct {
        const char* name;
        std::function<void(std::ostream&)> fill;
        bool limitSize;
        std::string reason;  // the message's end; empty where the fill's own error passes on
    } cases[] = {
        {"file size limit reached part-way", writeLong, true, ": File too large\n"},
        {"stream failed by the writer", [](std::ostream& out) {
             // No system call fails here, so the expected reason is a general one instead of a
             // system error text.
             out << "half a file";
             out.setstate(std::ios::badbit);
         }, false, ": the stream failed\n"},
        {"writer's own error part-way", [](std::ostream& out) {
             // Throws only after much text has been written, so the clean-up is tested with a
             // part-written file. The error must come through with its own message and its status
             // of -1.
             writeLong(out);
             throw FatalError("seed without surface\n", -1);
         }, false, ""},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        const std::string path = dir.write("out.txt", kEarlier);
        try {
            if (c.limitSize) {
                // Holds for the replacement alone: the earlier file is already written, and
                // unwinding restores the limit before the handler runs.
                const FileSizeLimit limit(4096);
                replaceFile(path, "the test file", c.fill);
            } else {
                replaceFile(path, "the test file", c.fill);
            }
            // Unlike FAIL, this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const FatalError& e) {
            if (c.reason.empty()) {
                EXPECT_EQ(e.message, "seed without surface\n") << c.name;
                EXPECT_EQ(e.status, -1) << c.name;
            } else {
                EXPECT_EQ(e.message, "Cannot write the test file " + path + c.reason) << c.name;
                EXPECT_EQ(e.status, 1) << c.name;
            }
        }
        EXPECT_EQ(readText(path), kEarlier) << c.name;
        EXPECT_EQ(namesIn(dir.file("")), std::set<std::string>{"out.txt"}) << c.name;
    }
}

TEST(ReplaceFile, PlacesThatCannotTakeTheFileAreReportedWithItsName) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.file("folder"));
    const struct {
        std::string path, message;
    } cases[] = {
        {dir.file("missing/out.txt"),
         "Cannot create the test file " + dir.file("missing/out.txt") + ": No such file or directory\n"},
        {dir.file("folder"), "Cannot write the test file " + dir.file("folder") + ": Is a directory\n"},
    };
    for (const auto& c : cases) {
        try {
            replaceFile(c.path, "the test file", [](std::ostream& out) { out << "x\n"; });
            ADD_FAILURE() << c.path << ": no error";
        } catch (const FatalError& e) {
            EXPECT_EQ(e.message, c.message);
            EXPECT_EQ(e.status, 1);
        }
    }
    // The folder missing was not created on the way, and no temporary file stayed beside or inside
    // the existing folder.
    EXPECT_EQ(namesIn(dir.file("")), std::set<std::string>{"folder"});
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("folder")));
}

TEST(ReplaceFile, ALeftoverTemporaryFileIsPassedOverAndKept) {
    ScratchDir dir;
    const std::string path = dir.file("out.txt");
    dir.write("out.txt.part0", "left by a killed run\n");
    replaceFile(path, "the test file", [](std::ostream& out) { out << "new\n"; });
    EXPECT_EQ(readText(path), "new\n");
    EXPECT_EQ(readText(dir.file("out.txt.part0")), "left by a killed run\n");
    // The run's own temporary file is gone, while the leftover was neither reused nor cleared
    // away.
    EXPECT_EQ(namesIn(dir.file("")), (std::set<std::string>{"out.txt", "out.txt.part0"}));
}
