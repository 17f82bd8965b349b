/*
 * Puts two kinds of store behind one interface: a list of seed files in files_, or a mapped packed
 * file in packed_. The static factories fill one of the two, and a non-null packed_ tells size,
 * name and tryLoad which one to ask. Opening a folder or list records names and paths without
 * parsing seeds, so a bad seed file shows up when tryLoad reads it.
 */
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

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& message) { throw FatalError(message + "\n", 1, FatalError::Stream::Err); }

bool isSeedFileName(const fs::path& path) {
    const std::string extension = path.extension().string();
    // The comparison is case-sensitive and sees the last extension alone: "a.seed.gz" gives ".gz"
    // and is left out.
    return extension == ".seed" || extension == ".seeds";
}

// Control characters would break the rows of the result table.
void requirePrintableName(const std::string& name, const std::string& where) {
    for (char c : name) {
        // Without the cast, a platform with signed char would see the bytes of a UTF-8 name as
        // negative and take them for control characters.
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

// These are defaulted here, where PackedCollection is a complete type, because the unique_ptr
// needs that to delete it.
PocketCollection::PocketCollection(PocketCollection&&) noexcept = default;
PocketCollection& PocketCollection::operator=(PocketCollection&&) noexcept = default;
PocketCollection::~PocketCollection() = default;

PocketCollection PocketCollection::fromFiles(const std::vector<std::string>& paths) {
    PocketCollection collection;
    for (const std::string& path : paths) {
        requirePrintableName(path, "");
        collection.files_.push_back({path, path, ""});
    }
    return collection;
}

PocketCollection PocketCollection::open(const std::string& db) {
    PocketCollection collection;
    std::error_code error;
    const fs::file_status status = fs::status(db, error);
    if (error || !fs::exists(status)) fail("Cannot open the collection " + db + ": no such file or folder");

    if (fs::is_directory(status)) {
        fs::recursive_directory_iterator it(db, error), end;
        for (; !error && it != end; it.increment(error)) {
            if (!it->is_regular_file(error) || !isSeedFileName(it->path())) continue;
            // The name is worked out from the path text: for db "sets", the file "sets/a/p1.seed"
            // is named "a/p1.seed".
            const std::string name = it->path().lexically_relative(db).generic_string();
            requirePrintableName(name, db + ": ");
            collection.files_.push_back({name, it->path().string(), ""});
        }
        if (error) fail("Cannot list the folder " + db + ": " + error.message());
        // Folder iteration has no specified order; sorting keeps a pocket's index the same from
        // run to run.
        std::sort(collection.files_.begin(), collection.files_.end(),
                  [](const SeedFile& a, const SeedFile& b) { return a.name < b.name; });
        return collection;
    }

    // This must come before the text check: the version number in a packed header contains zero
    // bytes, so looksLikeText would refuse the file.
    if (isPackedCollection(db)) {
        collection.packed_ = std::make_unique<PackedCollection>(db);
        return collection;
    }

    std::ifstream in(db, std::ios::binary);
    if (!in) fail("Cannot open the collection " + db);
    std::string head(512, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A file shorter than 512 bytes leaves NULs at the end of head, which would fail the text
    // check, so only the bytes read are kept.
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (!looksLikeText(head)) {
        fail(db + " is neither a folder, a list of seed files nor a packed collection");
    }
    // Otherwise every line of a seed file would be taken for the path of another one.
    if (isLabelledSeedText(head)) {
        fail(db + " is a seed file, not a collection: give a folder, a list of seed files or a packed collection");
    }
    // Reading a file shorter than 512 bytes sets the fail bit; left set, it would make getline
    // return no lines at all.
    in.clear();
    in.seekg(0);
    const fs::path base = fs::path(db).parent_path();
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        const std::string entry = trimmed(line);
        if (entry.empty() || entry.front() == '#') continue;
        const std::string where = db + ":" + std::to_string(lineNumber) + ": ";
        requirePrintableName(entry, where);
        const fs::path path(entry);
        // In the list "sets/all.txt", the line "p1.seed" is opened as "sets/p1.seed" but keeps
        // "p1.seed" as its name.
        collection.files_.push_back({entry, path.is_absolute() ? entry : (base / path).string(), where});
    }
    // getline stops both at the end of the file and on a read error; bad() tells the second from
    // the first.
    if (in.bad()) fail("Cannot read the collection " + db);
    return collection;
}

std::size_t PocketCollection::size() const { return packed_ ? packed_->size() : files_.size(); }

const std::string& PocketCollection::name(std::size_t i) const {
    return packed_ ? packed_->name(i) : files_[i].name;
}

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
