/*
 * Turns a folder, a list, a packed file or paths given by the caller into numbered pockets, whose
 * seeds are read one pocket at a time. Seed files fill files_, a packed collection fills packed_,
 * and the later methods branch on which of the two is there. Names are made once the whole set is
 * known, since whether a name is shared depends on all the others. What stops a collection from
 * opening is thrown as FatalError, whereas a fault in one seed file comes back from tryLoad as
 * text, so that a search can go on.
 */
#include "pocket_collection.h"

#include "fatal_error.h"
#include "labelled_seed_file.h"
#include "packed_collection.h"
#include "regular_file.h"
#include "seed_list.h"
#include "seed_reader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace seedtools {

namespace fs = std::filesystem;

namespace {

// Adds the line end itself, so callers pass the message without one.
[[noreturn]] void fail(const std::string& message) { throw FatalError(message + "\n", 1, FatalError::Stream::Err); }

// Only the last suffix counts, and case matters: x.seed.gz and x.SEED are both turned down.
bool isSeedFileName(const fs::path& path) {
    const std::string extension = path.extension().string();
    return extension == ".seed" || extension == ".seeds";
}

// Control characters would break the rows of the result table: such a
// pocket cannot be written, and is skipped like an unreadable one.
std::string unwritableName(const std::string& name, const std::string& where) {
    for (char c : name) {
        // The cast matters where char is signed: bytes of UTF-8 letters would be negative there,
        // hence below 0x20, and the name would be refused.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            return where + "the pocket name \"" + name + "\" holds a control character (tab, line end, ...)";
        }
    }
    return "";
}

// Strips one suffix and tests the next: x.seed.gz has the stem x.seed.
bool isCompressedSeedFileName(const fs::path& path) {
    return path.extension() == ".gz" && isSeedFileName(path.stem());
}

// A list of seed files must be text: a NUL byte says it is something else.
bool looksLikeText(const std::string& head) { return head.find('\0') == std::string::npos; }

}  // namespace

// Defaulted here because the header only declares PackedCollection; unique_ptr needs the complete
// type to destroy it.
PocketCollection::PocketCollection(PocketCollection&&) noexcept = default;
PocketCollection& PocketCollection::operator=(PocketCollection&&) noexcept = default;
PocketCollection::~PocketCollection() = default;

// Entry i of names_ belongs to entry i of files_, so this runs after files_ is complete and in its
// final order.
void PocketCollection::nameFiles(PocketNames names) {
    names_.clear();
    std::vector<std::string> paths;
    for (const SeedFile& file : files_) {
        names_.push_back(file.chosen.empty() ? chosenPocketName(file.path, true) : file.chosen);
        paths.push_back(file.name);
    }
    if (names == PocketNames::Path) {
        names_ = std::move(paths);
    } else {
        // For a/x.seed and b/x.seed both names start as x, and both give way to their path names.
        keepNamesApart(names_, paths);
    }
}

// May leave names_ empty on purpose: name() takes that as the sign to work each name out from the
// pack.
void PocketCollection::namePacked(PocketNames names) {
    chosenNames_ = names == PocketNames::Chosen;
    // A newer pack says which chosen names are shared: names are then made
    // when asked for, and a large collection's are never all held.
    if (names == PocketNames::Path || packed_->knowsSharedNames()) return;
    for (std::size_t i = 0; i < packed_->size(); ++i) names_.push_back(chosenPocketName(packed_->name(i), false));
    std::vector<std::string> stored;
    for (std::size_t i = 0; i < packed_->size(); ++i) stored.push_back(packed_->name(i));
    keepNamesApart(names_, stored);
}

PocketCollection PocketCollection::fromFiles(const std::vector<std::string>& paths, PocketNames names) {
    PocketCollection collection;
    // An unwritable name is only noted here; tryLoad reports it when the pocket's turn comes.
    for (const std::string& path : paths) collection.files_.push_back({path, path, "", "", unwritableName(path, "")});
    collection.nameFiles(names);
    return collection;
}

// The tests run from the cheapest to the most specific: existence, folder, regular file, empty
// file, packed format, and last the first bytes of what should be a text list.
PocketCollection PocketCollection::open(const std::string& db, PocketNames names) {
    PocketCollection collection;
    std::error_code error;
    const fs::file_status status = fs::status(db, error);
    if (error || !fs::exists(status)) fail("Cannot open the collection " + db + ": no such file or folder");

    if (fs::is_directory(status)) {
        std::size_t compressed = 0;
        fs::recursive_directory_iterator it(db, error), end;
        for (; !error && it != end; it.increment(error)) {
            // An entry whose status cannot be read is skipped. The increment sets error afresh, so
            // only a failed step of the walk itself ends the loop and is reported below.
            if (!it->is_regular_file(error)) continue;
            if (isCompressedSeedFileName(it->path())) ++compressed;
            if (!isSeedFileName(it->path())) continue;
            const std::string name = it->path().lexically_relative(db).generic_string();
            collection.files_.push_back({name, it->path().string(), "", "", unwritableName(name, db + ": ")});
        }
        if (error) fail("Cannot list the folder " + db + ": " + error.message());
        if (collection.files_.empty()) {
            fail("no .seed or .seeds file under " + db + "; compressed seed files are not read" +
                 (compressed > 0 ? " (" + std::to_string(compressed) + " found: unpack them with gunzip)" : ""));
        }
        // Directory iteration has no defined order; sorting gives each pocket the same number in
        // every run. It has to come before nameFiles, which pairs names with files by position.
        std::sort(collection.files_.begin(), collection.files_.end(),
                  [](const SeedFile& a, const SeedFile& b) { return a.name < b.name; });
        collection.nameFiles(names);
        return collection;
    }

    // Checked before any reading, since opening a FIFO can wait for a writer without end.
    const std::string notRegular = whyNotRegularFile(db);
    if (!notRegular.empty()) fail("Cannot read the collection " + db + ": " + notRegular);
    if (fs::file_size(db, error) == 0 && !error) fail("The collection " + db + " is an empty file: no pocket in it");
    if (isPackedCollection(db)) {
        collection.packed_ = std::make_unique<PackedCollection>(db);
        if (collection.packed_->size() == 0) fail("The packed collection " + db + " holds no pocket");
        collection.namePacked(names);
        return collection;
    }

    std::ifstream in(db, std::ios::binary);
    if (!in) fail("Cannot open the collection " + db);
    std::string head(512, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A file shorter than 512 bytes would otherwise keep the padding NULs and fail the text test.
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (!looksLikeText(head)) {
        fail(db + " is neither a folder, a list of seed files nor a packed collection");
    }
    if (isLabelledSeedText(head)) {
        fail(db + " is a seed file, not a collection: give a folder, a list of seed files or a packed collection");
    }
    // Reading the head of a short file sets the end and fail bits; unless they are cleared, seekg
    // fails and the list reads as empty.
    in.clear();
    in.seekg(0);
    for (ListedSeedFile& listed : readSeedList(in, db)) {
        const std::string where = db + ":" + std::to_string(listed.line) + ": ";
        // One problem is kept per pocket, the path name's before the chosen name's. Both checks
        // must precede the push_back, which moves the strings away.
        std::string problem = unwritableName(listed.name, where);
        if (problem.empty()) problem = unwritableName(listed.chosen, where);
        collection.files_.push_back({std::move(listed.name), std::move(listed.path), where, std::move(listed.chosen),
                                     std::move(problem), listed.line, std::move(listed.protein),
                                     std::move(listed.ligand)});
    }
    // Only bad() shows a real read error; reaching the end of the list sets other bits.
    if (in.bad()) fail("Cannot read the collection " + db);
    if (collection.files_.empty()) fail("The list " + db + " names no seed file");
    collection.findRepeatedFiles();
    collection.nameFiles(names);
    return collection;
}

void PocketCollection::findRepeatedFiles() {
    // Each file by its normal path, with its place in the list: sorted, a
    // path named again follows its first naming.
    std::vector<std::pair<std::string, std::size_t>> byPath;
    byPath.reserve(files_.size());
    for (std::size_t i = 0; i < files_.size(); ++i) {
        byPath.emplace_back(fs::path(files_[i].path).lexically_normal().string(), i);
    }
    std::sort(byPath.begin(), byPath.end());
    std::vector<std::size_t> again;
    std::size_t first = 0;
    for (std::size_t k = 1; k < byPath.size(); ++k) {
        if (byPath[k].first != byPath[first].first) {
            first = k;
            continue;
        }
        const SeedFile& file = files_[byPath[k].second];
        repeated_.push_back(file.origin + "names " + file.name + " again: the same file as line " +
                            std::to_string(files_[byPath[first].second].line));
        again.push_back(byPath[k].second);
    }
    // In the order of the list.
    std::vector<std::size_t> order(again.size());
    // Sorts positions instead of messages, since again and repeated_ run in parallel. With again =
    // {7, 2}, order becomes {1, 0}, and the message for place 2 comes first.
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return again[x] < again[y]; });
    std::vector<std::string> inOrder;
    for (std::size_t k : order) inOrder.push_back(repeated_[k]);
    repeated_.swap(inOrder);
}

// Does nothing for a packed collection, whose files_ is empty.
void PocketCollection::refuseAsInputs(const OutputGuard& guard) const {
    if (guard.empty()) return;
    for (const SeedFile& file : files_) guard.refuseAsInput(file.path, "a seed file of the collection");
}

std::size_t PocketCollection::size() const { return packed_ ? packed_->size() : files_.size(); }

std::string PocketCollection::name(std::size_t i) const {
    // Past this line the collection is packed and has no names made beforehand: path names were
    // asked for, or the pack itself knows which chosen names are shared.
    if (!packed_ || !names_.empty()) return names_[i];
    std::string stored = packed_->name(i);
    // A shared chosen name falls back to the stored one, as keepNamesApart does for the other
    // kinds.
    if (!chosenNames_ || packed_->chosenNameShared(i)) return stored;
    return chosenPocketName(stored, false);
}

std::string PocketCollection::storedName(std::size_t i) const {
    if (packed_) return packed_->name(i);
    return files_[i].chosen.empty() ? files_[i].name : files_[i].chosen;
}

FileIdentity PocketCollection::identity(std::size_t i) const {
    return packed_ ? FileIdentity{} : fileIdentity(files_[i].path);
}

std::string PocketCollection::seedFilePath(std::size_t i) const { return packed_ ? std::string() : files_[i].path; }

bool PocketCollection::tryLoad(std::size_t i, std::vector<SEED>& seeds, std::string& problem) const {
    std::string description;
    return tryLoad(i, seeds, description, problem);
}

// Both outputs are emptied first, so nothing of an earlier pocket remains in them. `problem` is
// written only on failure and keeps its old text on success.
bool PocketCollection::tryLoad(std::size_t i, std::vector<SEED>& seeds, std::string& description,
                               std::string& problem) const {
    seeds.clear();
    description.clear();
    if (packed_) {
        // Stands outside the try block, so a FatalError from the pack reaches the caller and does
        // not become a problem of this one pocket.
        seeds = packed_->load(i);
        return true;
    }
    const SeedFile& file = files_[i];
    if (!file.nameProblem.empty()) {
        problem = file.nameProblem;
        return false;
    }
    try {
        readSeed(file.path.c_str(), seeds, description);
    } catch (const FatalError& error) {
        // One line of the summary: the reader's message without its line end.
        problem = file.origin + error.message.substr(0, error.message.find_last_not_of('\n') + 1);
        return false;
    }
    return true;
}

}  // namespace seedtools
