#pragma once

#include <array>
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// A strict reader of the labelled seed descriptor file that seeddesc writes:
// every label, blank and count is checked as the file is read, and the first
// deviation is thrown as std::runtime_error naming the line.

struct SeedBlock {
    std::array<float, 3> exyz{};
    int index = 0;
    std::array<float, 3> xyz{};
    std::array<int, 3> abc{};
    std::array<double, 8> pro{};
    std::map<int, std::vector<float>> invs;  // slot -> its values (the count checked, not kept)
    std::vector<float> dist;                 // to every seed, without the leading count
    int nHBD = 0, nHBA = 0, nAROM = 0;
    std::vector<float> visHist;
    bool hasLists = false;  // "cAtom: " and "cRes: " follow
    std::vector<int> atoms;
    std::vector<int> residues;
};

struct LabelledSeedFile {
    long count = 0;   // from "Printing Seeds : "
    std::string dim;  // the second line as written
    std::vector<SeedBlock> seeds;
};

namespace labelled_detail {

class Lines {
public:
    explicit Lines(const std::string& text) {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) lines_.push_back(line);
        endsWithNewline_ = text.empty() || text.back() == '\n';
    }
    bool done() const { return next_ >= lines_.size(); }
    const std::string& peek() const { return lines_.at(next_); }
    // The next line, which must begin with `label`; returns the rest.
    std::string take(const std::string& label) {
        if (done()) fail("end of file, expected \"" + label + "\"");
        const std::string& line = lines_[next_++];
        if (line.compare(0, label.size(), label) != 0) fail("expected \"" + label + "\", read \"" + line + "\"");
        return line.substr(label.size());
    }
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error("seed file line " + std::to_string(next_) + ": " + what);
    }
    bool endsWithNewline() const { return endsWithNewline_; }

private:
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    bool endsWithNewline_ = true;
};

inline double number(Lines& lines, const std::string& token) {
    char* end = nullptr;
    const double v = std::strtod(token.c_str(), &end);
    if (token.empty() || *end != '\0') lines.fail("not a number: \"" + token + "\"");
    return v;
}

inline int integer(Lines& lines, const std::string& token) {
    const double v = number(lines, token);
    if (v != static_cast<int>(v)) lines.fail("not a whole number: \"" + token + "\"");
    return static_cast<int>(v);
}

// Tokens separated by single blanks; with `trailingBlank` every token is
// followed by one blank, otherwise the blanks only separate.
inline std::vector<std::string> tokens(Lines& lines, const std::string& text, bool trailingBlank) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    std::string body = text;
    if (trailingBlank) {
        if (body.back() != ' ') lines.fail("a value list must end with a blank: \"" + text + "\"");
        body.pop_back();
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t blank = body.find(' ', start);
        out.push_back(body.substr(start, blank - start));
        if (blank == std::string::npos) break;
        start = blank + 1;
    }
    return out;
}

// "n v1 ... vn " with the count checked.
inline std::vector<float> countedValues(Lines& lines, const std::string& text) {
    const std::vector<std::string> t = tokens(lines, text, true);
    if (t.empty()) lines.fail("missing count");
    const int n = integer(lines, t[0]);
    if (n != static_cast<int>(t.size()) - 1) lines.fail("count " + t[0] + " but " + std::to_string(t.size() - 1) + " values");
    std::vector<float> values;
    for (std::size_t i = 1; i < t.size(); ++i) values.push_back(static_cast<float>(number(lines, t[i])));
    return values;
}

template <std::size_t N, class T>
std::array<T, N> fixed(Lines& lines, const std::string& text) {
    const std::vector<std::string> t = tokens(lines, text, false);
    if (t.size() != N) lines.fail("expected " + std::to_string(N) + " values: \"" + text + "\"");
    std::array<T, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = static_cast<T>(number(lines, t[i]));
    return out;
}

// "cAtom: n" or "cRes: n", then n lines of `fields` fields separated by single
// blanks, the first the chain character (a blank when unknown); the number is
// field `numberField`.
inline std::vector<int> idList(Lines& lines, const std::string& label, std::size_t fields, std::size_t numberField) {
    const int n = integer(lines, lines.take(label));
    std::vector<int> ids;
    for (int i = 0; i < n; ++i) {
        const std::string entry = lines.take("");
        if (entry.size() < 2 || entry[1] != ' ') lines.fail(label + "entry without a chain character");
        const std::vector<std::string> t = tokens(lines, entry.substr(2), false);
        if (t.size() + 1 != fields) lines.fail(label + "entry with " + std::to_string(t.size() + 1) + " fields");
        ids.push_back(integer(lines, t[numberField - 1]));
    }
    return ids;
}

}  // namespace labelled_detail

inline LabelledSeedFile parseLabelledSeedFile(const std::string& text) {
    using namespace labelled_detail;
    Lines lines(text);
    if (!lines.endsWithNewline()) lines.fail("the last line has no line end");
    LabelledSeedFile file;
    file.count = integer(lines, lines.take("Printing Seeds : "));
    file.dim = "dim " + lines.take("dim ");
    while (!lines.done()) {
        const int num = integer(lines, lines.take("SeedNum: "));
        if (num != static_cast<int>(file.seeds.size())) lines.fail("seed number " + std::to_string(num) + " out of order");
        SeedBlock s;
        s.exyz = fixed<3, float>(lines, lines.take("EXYZ: "));
        s.index = integer(lines, lines.take("index: "));
        s.xyz = fixed<3, float>(lines, lines.take("XYZ: "));
        s.abc = fixed<3, int>(lines, lines.take("ABC: "));
        if (lines.take("Pro: ") != "8") lines.fail("Pro: is not 8");
        for (int k = 0; k < 8; ++k) s.pro[static_cast<std::size_t>(k)] = number(lines, lines.take("\t" + std::to_string(k) + ": "));
        const int filled = integer(lines, lines.take("ProInvs: "));
        int lastSlot = -1;
        for (int n = 0; n < filled; ++n) {
            const std::string rest = lines.take("\t");
            const std::size_t blank = rest.find(' ');
            const int slot = integer(lines, rest.substr(0, blank));
            if (slot <= lastSlot || slot > 7) lines.fail("invariant slot " + std::to_string(slot) + " out of order");
            lastSlot = slot;
            s.invs[slot] = countedValues(lines, blank == std::string::npos ? "" : rest.substr(blank + 1));
        }
        if (lines.take("DbtwSeeds: ") != "") lines.fail("text after \"DbtwSeeds: \"");
        s.dist = countedValues(lines, lines.take(""));
        const auto hb = fixed<2, int>(lines, lines.take("HBDA: "));
        s.nHBD = hb[0];
        s.nHBA = hb[1];
        s.nAROM = integer(lines, lines.take("nAROM: "));
        for (const std::string& t : tokens(lines, lines.take("visHist: "), true)) {
            s.visHist.push_back(static_cast<float>(number(lines, t)));
        }
        if (!lines.done() && lines.peek().compare(0, 7, "cAtom: ") == 0) {
            s.hasLists = true;
            // chain, residue number, residue name, serial, atom name
            s.atoms = idList(lines, "cAtom: ", 5, 3);
            // chain, residue number, residue name
            s.residues = idList(lines, "cRes: ", 3, 1);
        }
        file.seeds.push_back(std::move(s));
    }
    return file;
}
