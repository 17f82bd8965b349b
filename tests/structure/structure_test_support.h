#pragma once

#include "fatal_error.h"
#include "grid/cout_capture.h"
#include "grid/scratch_dir.h"
#include "process_pdb.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace seedtools {

// One input file with the given text, removed again when the test is done.
class TempFile {
public:
    explicit TempFile(const std::string& text, const std::string& suffix = ".txt")
        : path_(dir_.write("input" + suffix, text)) {}

    const std::string& path() const { return path_; }

private:
    ScratchDir dir_;
    std::string path_;
};

// `read` must end the run with status 1 and exactly `message`.
template <class Read>
void expectRefusal(const Read& read, const std::string& message) {
    try {
        read();
        ADD_FAILURE() << "accepted; expected: " << message;
    } catch (const FatalError& error) {
        EXPECT_EQ(error.message, message);
        EXPECT_EQ(error.status, 1);
    }
}

inline std::string structureFixture(const std::string& name) {
    return std::string(TEST_DATA_DIR) + "/structure/" + name;
}

// A PDB record in the usual layout (atom name from column 13, element and
// charge columns left out).
inline std::string pdbAtom(const char* recName, int serial, const char* atom, char altLoc,
                           const char* resName, char chain, int resSeq, double x, double y,
                           double z) {
    char line[100];
    std::snprintf(line, sizeof line, "%-6s%5d %-4s%c%3s %c%4d    %8.3f%8.3f%8.3f  1.00  0.00\n",
                  recName, serial, atom, altLoc, resName, chain, resSeq, x, y, z);
    return line;
}

inline ProcessPDB readPdbText(const std::string& text) {
    TempFile file(text, ".pdb");
    ProcessPDB structure;
    EXPECT_EQ(structure.ReadPDB(file.path()), 1);
    return structure;
}

}  // namespace seedtools
