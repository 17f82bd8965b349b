/*
 * Turns a text list into records, each with a seed file, an optional name and optional protein and
 * ligand paths. A line is read by nextLine, checked for length and NUL bytes, split by tabFields
 * and then resolved against the list's folder. The first line that breaks a rule ends the whole
 * read with an exception, so a caller never gets a partial list. The files named are not opened or
 * checked for existence here.
 */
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
    // End of input before any character gives false, so a last line without a line end still
    // counts, and "a\n" is one line, not two.
    Traits::int_type c = in.sbumpc();
    if (Traits::eq_int_type(c, Traits::eof())) return false;
    while (!Traits::eq_int_type(c, Traits::eof()) && Traits::to_char_type(c) != '\n') {
        line += Traits::to_char_type(c);
        // The rest of the long line stays in the buffer; a caller that read on would get it as a
        // line of its own.
        if (line.size() > cap) return true;
        c = in.sbumpc();
    }
    return true;
}

std::string trimmed(std::string_view text) {
    // '\r' counts as a blank, so a list with CRLF line ends gives the same fields.
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

// The fields between tabs, each trimmed; at least one.
std::vector<std::string> tabFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
        fields.push_back(trimmed(std::string_view(line).substr(start, tab - start)));
        start = tab + 1;
    }
    // The text after the last tab is a field even when empty: "a\tb\t" gives "a", "b" and "", and
    // all three count towards the limit of four.
    fields.push_back(trimmed(std::string_view(line).substr(start)));
    return fields;
}

}  // namespace

std::vector<ListedSeedFile> readSeedList(std::istream& in, const std::string& listPath) {
    std::vector<ListedSeedFile> files;
    std::streambuf* buffer = in.rdbuf();
    // A stream without a buffer gives an empty list, not an error.
    if (buffer == nullptr) return files;
    const std::filesystem::path base = std::filesystem::path(listPath).parent_path();
    std::string line;
    for (int number = 1; nextLine(*buffer, line, kMaxListLineBytes); ++number) {
        if (line.size() > kMaxListLineBytes) {
            refuse(listPath, number,
                   "a line longer than " + std::to_string(kMaxListLineBytes) + " bytes: not a list of seed files");
        }
        if (line.find('\0') != std::string::npos) refuse(listPath, number, "a NUL byte: not a list of seed files");
        const std::vector<std::string> fields = tabFields(line);
        const std::string& entry = fields[0];
        // Tested before the column count, so a comment may hold more than three tabs; the length
        // and NUL checks above apply to comments too.
        if (entry.empty() || entry.front() == '#') continue;
        if (fields.size() > 4) {
            refuse(listPath, number,
                   std::to_string(fields.size()) +
                       " tab-separated columns, where a list holds at most 4: seed file, name, protein, ligand");
        }
        const auto field = [&](std::size_t k) {
            return k < fields.size() && fields[k] != "-" ? fields[k] : std::string();
        };
        const auto fromList = [&](const std::string& written) {
            if (written.empty()) return written;
            const std::filesystem::path path(written);
            // For a list named without a folder, base is empty and the entry stays relative to the
            // working directory.
            return path.is_absolute() ? written : (base / path).string();
        };
        files.push_back({entry, fromList(entry), field(1), fromList(field(2)), fromList(field(3)), number});
    }
    return files;
}

}  // namespace seedtools
