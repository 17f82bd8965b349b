#pragma once

#include "output_guard.h"
#include "pocket.h"
#include "pocket_name.h"
#include "seed_record.h"

#include <memory>
#include <string>
#include <vector>

namespace seedtools {

class PackedCollection;

// The pockets of a search, named and read one at a time so that a large
// collection need not be held in memory at once. A collection is one of
//   - a folder: every seed file below it (names ending in .seed or .seeds),
//     found recursively and taken in byte order of their paths relative to
//     the folder, which are their path names;
//   - a text file listing seed files one a line (blank lines and lines
//     starting with '#' are skipped; a relative path is taken from the list's
//     folder); the path as written is the pocket's path name, and a second
//     column after a tab, when there is one, its chosen name (further
//     columns name its protein and ligand files: ListedSeedFile);
//   - a packed collection written by `seedsearch pack`, which stores each
//     pocket's chosen name from a list, or else its path name;
//   - the seed files named on the command line (the queries).
// Pockets are named as `names` says: by the path name, or by the chosen name
// (chosenPocketName where the user gave none; names kept apart).
class PocketCollection {
public:
    // Opens DB, deciding its kind by what it is. Throws FatalError (status
    // 1) when it is none of the three, cannot be read (a device or a FIFO is
    // not read), or holds no pocket: a search of nothing would look like a
    // search that found nothing. A pocket whose name holds a control
    // character cannot be written into a result table: tryLoad reports it
    // as it reports an unreadable seed file.
    static PocketCollection open(const std::string& db, PocketNames names = PocketNames::Chosen);
    static PocketCollection fromFiles(const std::vector<std::string>& paths,
                                      PocketNames names = PocketNames::Chosen);

    PocketCollection(PocketCollection&&) noexcept;
    PocketCollection& operator=(PocketCollection&&) noexcept;
    ~PocketCollection();

    // Throws FatalError when a seed file of the collection is one of the
    // guard's outputs (a packed collection is one file, checked by name).
    void refuseAsInputs(const OutputGuard& guard) const;

    // One line for each list line that names a file an earlier line named
    // (the same path, once made normal), in list order; empty for other
    // kinds. The pocket is searched each time it is named.
    const std::vector<std::string>& repeatedFiles() const { return repeated_; }

    std::size_t size() const;
    std::string name(std::size_t i) const;
    // The seed file of pocket i as the program opens it; empty for a pocket
    // of a packed collection, which has none.
    std::string seedFilePath(std::size_t i) const;
    // The name a packed collection keeps for pocket i: the list's chosen name
    // when it gave one, else the path name.
    std::string storedName(std::size_t i) const;
    // The protein and ligand files a list names for pocket i (empty where it
    // names none, and for other kinds of collection).
    std::string listedProtein(std::size_t i) const { return packed_ ? std::string() : files_[i].protein; }
    std::string listedLigand(std::size_t i) const { return packed_ ? std::string() : files_[i].ligand; }
    // The file pocket i is read from; unknown for a packed collection.
    FileIdentity identity(std::size_t i) const;
    // Reads the seeds of pocket i into `seeds` and returns true; or returns
    // false with `problem` saying why its seed file cannot be read (the file
    // and, for a list, its line, then the reader's file, line and fault).
    // Throws FatalError for a damaged packed collection: no pocket of it is
    // to be trusted then.
    bool tryLoad(std::size_t i, std::vector<SEED>& seeds, std::string& problem) const;
    // The same, with the options the seed file records the seeds were
    // described with into `description` (empty for a packed collection).
    bool tryLoad(std::size_t i, std::vector<SEED>& seeds, std::string& description, std::string& problem) const;
    // The packed file behind the collection, or null for seed files.
    const PackedCollection* packed() const { return packed_.get(); }

private:
    struct SeedFile {
        std::string name;    // the path name
        std::string path;
        std::string origin;       // "LIST:LINE: " for a listed file, else empty
        std::string chosen;       // the list's second column, or empty
        std::string nameProblem;  // why a name cannot be written, else empty
        int line = 0;             // of a listed file
        std::string protein;      // the list's protein and ligand columns, or empty
        std::string ligand;
    };
    PocketCollection() = default;
    // Fills names_ with the names the tables print.
    void nameFiles(PocketNames names);
    void namePacked(PocketNames names);
    void findRepeatedFiles();

    std::vector<SeedFile> files_;
    std::vector<std::string> names_;
    std::unique_ptr<PackedCollection> packed_;
    bool chosenNames_ = false;  // a packed collection's pockets by their chosen names
    std::vector<std::string> repeated_;
};

}  // namespace seedtools
