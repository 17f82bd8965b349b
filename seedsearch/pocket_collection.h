#pragma once

#include "seed_record.h"

#include <memory>
#include <string>
#include <vector>

class PackedCollection;

// The pockets of a search, named and read one at a time so that a large
// collection need not be held in memory at once. A collection is one of
//   - a folder: every seed file below it (names ending in .seed or .seeds),
//     found recursively and taken in byte order of their paths relative to
//     the folder, which are their names;
//   - a text file listing seed files one a line (blank lines and lines
//     starting with '#' are skipped; a relative path is taken from the list's
//     folder); the line is the pocket's name;
//   - a packed collection written by `seedsearch pack`;
//   - the seed files named on the command line (the queries).
class PocketCollection {
public:
    // Opens DB, deciding its kind by what it is. Throws FatalError (status
    // 1) when it is none of the three or cannot be read.
    static PocketCollection open(const std::string& db);
    static PocketCollection fromFiles(const std::vector<std::string>& paths);

    PocketCollection(PocketCollection&&) noexcept;
    PocketCollection& operator=(PocketCollection&&) noexcept;
    ~PocketCollection();

    std::size_t size() const;
    const std::string& name(std::size_t i) const;
    // Reads the seeds of pocket i into `seeds` and returns true; or returns
    // false with `problem` saying why its seed file cannot be read (the file
    // and, for a list, its line, then the reader's file, line and fault).
    // Throws FatalError for a damaged packed collection: no pocket of it is
    // to be trusted then.
    bool tryLoad(std::size_t i, std::vector<SEED>& seeds, std::string& problem) const;

private:
    struct SeedFile {
        std::string name;
        std::string path;
        std::string origin;  // "LIST:LINE: " for a listed file, else empty
    };
    PocketCollection() = default;

    std::vector<SeedFile> files_;
    std::unique_ptr<PackedCollection> packed_;
};
