#include "pocket_collection.h"

#include "fatal_error.h"
#include "labelled_seed_file.h"
#include "packed_collection.h"
#include "seed_reader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace seedtools {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& message) { throw FatalError(message + "\n", 1, FatalError::Stream::Err); }

bool isSeedFileName(const fs::path& path) {
    const std::string extension = path.extension().string();
    return extension == ".seed" || extension == ".seeds";
}

// Control characters would break the rows of the result table.
void requirePrintableName(const std::string& name, const std::string& where) {
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            fail(where + "the pocket name \"" + name + "\" holds a control character (tab, line end, ...)");
        }
    }
}

std::string trimmed(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

// A list of seed files must be text: a NUL byte says it is something else.
bool looksLikeText(const std::string& head) { return head.find('\0') == std::string::npos; }

}  // namespace

PocketCollection::PocketCollection(PocketCollection&&) noexcept = default;
PocketCollection& PocketCollection::operator=(PocketCollection&&) noexcept = default;
PocketCollection::~PocketCollection() = default;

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
        keepNamesApart(names_, paths);
    }
}

void PocketCollection::namePacked(PocketNames names) {
    if (names == PocketNames::Path) return;
    for (std::size_t i = 0; i < packed_->size(); ++i) names_.push_back(chosenPocketName(packed_->name(i), false));
    std::vector<std::string> stored;
    for (std::size_t i = 0; i < packed_->size(); ++i) stored.push_back(packed_->name(i));
    keepNamesApart(names_, stored);
}

PocketCollection PocketCollection::fromFiles(const std::vector<std::string>& paths, PocketNames names) {
    PocketCollection collection;
    for (const std::string& path : paths) {
        requirePrintableName(path, "");
        collection.files_.push_back({path, path, "", ""});
    }
    collection.nameFiles(names);
    return collection;
}

PocketCollection PocketCollection::open(const std::string& db, PocketNames names) {
    PocketCollection collection;
    std::error_code error;
    const fs::file_status status = fs::status(db, error);
    if (error || !fs::exists(status)) fail("Cannot open the collection " + db + ": no such file or folder");

    if (fs::is_directory(status)) {
        fs::recursive_directory_iterator it(db, error), end;
        for (; !error && it != end; it.increment(error)) {
            if (!it->is_regular_file(error) || !isSeedFileName(it->path())) continue;
            const std::string name = it->path().lexically_relative(db).generic_string();
            requirePrintableName(name, db + ": ");
            collection.files_.push_back({name, it->path().string(), "", ""});
        }
        if (error) fail("Cannot list the folder " + db + ": " + error.message());
        std::sort(collection.files_.begin(), collection.files_.end(),
                  [](const SeedFile& a, const SeedFile& b) { return a.name < b.name; });
        collection.nameFiles(names);
        return collection;
    }

    if (isPackedCollection(db)) {
        collection.packed_ = std::make_unique<PackedCollection>(db);
        collection.namePacked(names);
        return collection;
    }

    std::ifstream in(db, std::ios::binary);
    if (!in) fail("Cannot open the collection " + db);
    std::string head(512, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (!looksLikeText(head)) {
        fail(db + " is neither a folder, a list of seed files nor a packed collection");
    }
    if (isLabelledSeedText(head)) {
        fail(db + " is a seed file, not a collection: give a folder, a list of seed files or a packed collection");
    }
    in.clear();
    in.seekg(0);
    const fs::path base = fs::path(db).parent_path();
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        const std::size_t tab = line.find('\t');
        const std::string entry = trimmed(std::string_view(line).substr(0, tab));
        const std::string chosen = tab == std::string::npos ? "" : trimmed(std::string_view(line).substr(tab + 1));
        if (entry.empty() || entry.front() == '#') continue;
        const std::string where = db + ":" + std::to_string(lineNumber) + ": ";
        requirePrintableName(entry, where);
        requirePrintableName(chosen, where);
        const fs::path path(entry);
        collection.files_.push_back({entry, path.is_absolute() ? entry : (base / path).string(), where, chosen});
    }
    if (in.bad()) fail("Cannot read the collection " + db);
    collection.nameFiles(names);
    return collection;
}

void PocketCollection::refuseAsInputs(const OutputGuard& guard) const {
    if (guard.empty()) return;
    for (const SeedFile& file : files_) guard.refuseAsInput(file.path, "a seed file of the collection");
}

std::size_t PocketCollection::size() const { return packed_ ? packed_->size() : files_.size(); }

std::string PocketCollection::name(std::size_t i) const {
    return packed_ && names_.empty() ? packed_->name(i) : names_[i];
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
    seeds.clear();
    if (packed_) {
        seeds = packed_->load(i);
        return true;
    }
    const SeedFile& file = files_[i];
    try {
        readSeed(file.path.c_str(), seeds);
    } catch (const FatalError& error) {
        // One line of the summary: the reader's message without its line end.
        problem = file.origin + error.message.substr(0, error.message.find_last_not_of('\n') + 1);
        return false;
    }
    return true;
}

}  // namespace seedtools
