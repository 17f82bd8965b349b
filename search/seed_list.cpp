#include "seed_list.h"

#include "fatal_error.h"

#include <filesystem>
#include <string_view>

namespace seedtools {

namespace {

[[noreturn]] void refuse(const std::string& listPath, int line, const std::string& why) {
    throw FatalError(listPath + ":" + std::to_string(line) + ": " + why + "\n", 1, FatalError::Stream::Err);
}

// The next line of `in` without its line end into `line`; false at the end
// of the input. Reads no more than `cap` + 1 bytes of a line, so that a file
// of one endless line costs no memory; returns true with a longer `line`
// then, for the caller to refuse.
bool nextLine(std::streambuf& in, std::string& line, std::size_t cap) {
    line.clear();
    using Traits = std::streambuf::traits_type;
    Traits::int_type c = in.sbumpc();
    if (Traits::eq_int_type(c, Traits::eof())) return false;
    while (!Traits::eq_int_type(c, Traits::eof()) && Traits::to_char_type(c) != '\n') {
        line += Traits::to_char_type(c);
        if (line.size() > cap) return true;
        c = in.sbumpc();
    }
    return true;
}

std::string trimmed(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

}  // namespace

std::vector<ListedSeedFile> readSeedList(std::istream& in, const std::string& listPath) {
    std::vector<ListedSeedFile> files;
    std::streambuf* buffer = in.rdbuf();
    if (buffer == nullptr) return files;
    const std::filesystem::path base = std::filesystem::path(listPath).parent_path();
    std::string line;
    for (int number = 1; nextLine(*buffer, line, kMaxListLineBytes); ++number) {
        if (line.size() > kMaxListLineBytes) {
            refuse(listPath, number,
                   "a line longer than " + std::to_string(kMaxListLineBytes) + " bytes: not a list of seed files");
        }
        if (line.find('\0') != std::string::npos) refuse(listPath, number, "a NUL byte: not a list of seed files");
        const std::size_t tab = line.find('\t');
        const std::string entry = trimmed(std::string_view(line).substr(0, tab));
        if (entry.empty() || entry.front() == '#') continue;
        const std::string chosen = tab == std::string::npos ? "" : trimmed(std::string_view(line).substr(tab + 1));
        const std::filesystem::path path(entry);
        files.push_back({entry, path.is_absolute() ? entry : (base / path).string(), chosen, number});
    }
    return files;
}

}  // namespace seedtools
