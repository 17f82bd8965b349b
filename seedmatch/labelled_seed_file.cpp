/*
 * Parses labelled seed text strictly line by line and rewrites it in the numeric form.
 * LabelledLines hands out one line at a time, the helpers split and check it, and readOneSeed
 * assembles a seed that readLabelledSeeds passes to a callback before it reads the next. Parsing
 * is generic over the number type, so the same checks yield either values or the original digits;
 * conversion uses the digits. The block lengths of seed 0 bind the later seeds, because the
 * numeric header states them once. The form test rewinds its stream, so it belongs before parsing.
 */
#include "labelled_seed_file.h"

#include "number_text.h"
#include "seed_reader.h"
#include "seedmatch_error.h"

#include "replace_file.h"

#include <algorithm>
#include <fstream>
#include <type_traits>
#include <utility>
#include <string>

namespace {

constexpr std::string_view kHeaderLabel = "Printing Seeds : ";
constexpr int kSlotCount = 8;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The tokens are views into `text` and must not outlive it. A run of blanks separates only once,
// so " 3  2 0.5 " gives three tokens, and a blank text gives none.
std::vector<std::string_view> splitTokens(std::string_view text) {
    std::vector<std::string_view> tokens;
    std::size_t pos = 0;
    while (true) {
        while (pos < text.size() && isBlank(text[pos])) ++pos;
        if (pos >= text.size()) return tokens;
        const std::size_t start = pos;
        while (pos < text.size() && !isBlank(text[pos])) ++pos;
        tokens.push_back(text.substr(start, pos - start));
    }
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The lines of a labelled file with their numbers; every complaint names the
// file, the line and quotes it.
class LabelledLines {
public:
    LabelledLines(std::istream& in, const std::string& source) : in_(in), source_(source) {}

    // The next line; at the end of the file, a complaint that `what` is missing.
    const std::string& next(const std::string& what) {
        if (!read()) throw SeedmatchError(source_ + ": the file ends before " + what);
        // The buffer is reused: this reference, and each view cut from it, holds only until the
        // next line is read.
        return line_;
    }

    // Whether a further line exists, without taking it.
    bool peek(const std::string*& line) {
        // A line already peeked is given again rather than read over, so repeated calls see the
        // same line until next() takes it.
        if (!pending_) {
            if (!read()) return false;
            pending_ = true;
        }
        line = &line_;
        return true;
    }

    // The text after `label` on the next line. A label that ends in a blank
    // also matches a line that stops right before that blank.
    std::string_view expectLabel(std::string_view label, const std::string& what) {
        const std::string& line = next(what);
        std::string_view rest;
        if (!afterLabel(line, label, rest)) fail("expected " + what);
        return rest;
    }

    static bool afterLabel(std::string_view line, std::string_view label, std::string_view& rest) {
        if (line.substr(0, label.size()) == label) {
            rest = line.substr(label.size());
            return true;
        }
        // Lets a line that lost its trailing blank still match: "visHist:" fits the label
        // "visHist: " and leaves an empty rest, which means no numbers.
        if (!label.empty() && label.back() == ' ' && line == label.substr(0, label.size() - 1)) {
            rest = std::string_view();
            return true;
        }
        return false;
    }

    [[noreturn]] void fail(const std::string& what) const {
        throw SeedmatchError(source_ + ":" + std::to_string(number_) + ": " + what + ", found " + quoted(line_));
    }

private:
    bool read() {
        // A peeked line is already in line_ and counted in number_, so handing it over only clears
        // the flag.
        if (pending_) {
            pending_ = false;
            return true;
        }
        if (!std::getline(in_, line_)) {
            // getline fails both at the end of the file and on a read error; only the error throws
            // here. number_ still counts the last good line, hence the + 1.
            if (in_.bad()) throw SeedmatchError(source_ + ":" + std::to_string(number_ + 1) + ": cannot be read");
            return false;
        }
        // Windows line ends leave a carriage return. With it, a line cut right after the colon,
        // such as "DbtwSeeds:", would not match its label in afterLabel.
        if (!line_.empty() && line_.back() == '\r') line_.pop_back();
        ++number_;
        return true;
    }

    std::istream& in_;
    const std::string& source_;
    std::string line_;
    int number_ = 0;
    bool pending_ = false;
};

// Tokens from `from` on, each checked to be a number and kept as written
// (Number = std::string) or as its value (Number = double).
template <class Number>
std::vector<Number> keepNumbers(LabelledLines& lines, const std::vector<std::string_view>& tokens,
                                std::size_t from, const std::string& what) {
    std::vector<Number> kept;
    // The min keeps the unsigned subtraction from wrapping when `from` lies past the end; 6 tokens
    // from index 2 reserve room for 4.
    kept.reserve(tokens.size() - std::min(from, tokens.size()));
    for (std::size_t k = from; k < tokens.size(); ++k) {
        double value = 0.0;
        if (!parseDouble(tokens[k], value)) lines.fail(what + ": " + quoted(tokens[k]) + " is not a number");
        // The token has been parsed for either Number type, so text kept as written has passed the
        // same check as a value.
        if constexpr (std::is_same_v<Number, double>) {
            kept.push_back(value);
        } else {
            kept.emplace_back(tokens[k]);
        }
    }
    return kept;
}

// Exactly `count` numbers.
template <class Number>
std::vector<Number> numberTokens(LabelledLines& lines, std::string_view rest, std::size_t count,
                                 const std::string& what) {
    const std::vector<std::string_view> tokens = splitTokens(rest);
    if (tokens.size() != count) {
        lines.fail(what + " must hold " + std::to_string(count) + " numbers, not " + std::to_string(tokens.size()));
    }
    return keepNumbers<Number>(lines, tokens, 0, what);
}

int oneInt(LabelledLines& lines, std::string_view token, const std::string& what) {
    int value = 0;
    if (!parseInt(token, value)) lines.fail(what + ": " + quoted(token) + " is not an integer");
    return value;
}

int onlyInt(LabelledLines& lines, std::string_view rest, const std::string& what) {
    const std::vector<std::string_view> tokens = splitTokens(rest);
    if (tokens.size() != 1) lines.fail(what + " must hold one integer");
    return oneInt(lines, tokens[0], what);
}

// Counts written through the float path ("121").
int wholeCount(LabelledLines& lines, std::string_view token, const std::string& what) {
    int value = 0;
    if (!parseWholeCount(token, value)) lines.fail(what + ": " + quoted(token) + " is not a count");
    return value;
}

// Takes a labelled count and then that many lines without looking into them: "cAtom: 3" skips
// three lines, a count of 0 none. next() refuses a file that ends among them.
void skipListedLines(LabelledLines& lines, std::string_view label, const std::string& ofSeed) {
    const std::string what = "the " + quoted(label) + " line" + ofSeed;
    const int count = onlyInt(lines, lines.expectLabel(label, what), what);
    if (count < 0) lines.fail(what + " must not hold a negative count");
    for (int k = 0; k < count; ++k) lines.next("line " + std::to_string(k + 1) + " under " + what);
}

// Only the seed count leaves this function; the grid line is checked for its words and numbers,
// then dropped.
void readHeader(LabelledLines& lines, int& seedCount) {
    const std::string what = "the header line " + quoted(kHeaderLabel) + " and the seed count";
    const std::vector<std::string_view> count = splitTokens(lines.expectLabel(kHeaderLabel, what));
    if (count.size() != 1) lines.fail(what);
    if (!parseInt(count[0], seedCount) || seedCount < 0) lines.fail("the seed count must be a whole number");

    const std::string dimWhat = "the grid line \"dim nx ny nz del dx  dy dz CenX cx CenY cy CenZ cz\"";
    const std::vector<std::string_view> dim = splitTokens(lines.next(dimWhat));
    // Fourteen tokens put the words at 0, 4, 8, 10 and 12 and the numbers in between, where the
    // two loops below check them. The size test comes first so that the indexing stays in range.
    if (dim.size() != 14 || dim[0] != "dim" || dim[4] != "del" || dim[8] != "CenX" || dim[10] != "CenY" ||
        dim[12] != "CenZ") {
        lines.fail("expected " + dimWhat);
    }
    for (int k : {1, 2, 3}) oneInt(lines, dim[static_cast<std::size_t>(k)], "a grid point count");
    for (int k : {5, 6, 7, 9, 11, 13}) {
        double value = 0.0;
        if (!parseDouble(dim[static_cast<std::size_t>(k)], value)) {
            lines.fail("grid line: " + quoted(dim[static_cast<std::size_t>(k)]) + " is not a number");
        }
    }
}

// The "\t" s n values... lines under "ProInvs: ".
template <class Number>
void readInvariantLines(LabelledLines& lines, LabelledSeedOf<Number>& seed, const std::string& ofSeed) {
    const std::string countWhat = "the \"ProInvs: \" line" + ofSeed;
    const int slotCount = onlyInt(lines, lines.expectLabel("ProInvs: ", countWhat), countWhat);
    if (slotCount < 0 || slotCount > kSlotCount) lines.fail(countWhat + " must hold a count from 0 to 8");
    // Starting at -1 lets slot 0 come first. Each slot must exceed the one before, which rules out
    // negatives and duplicates, so no slot is overwritten.
    int lastSlot = -1;
    for (int line = 0; line < slotCount; ++line) {
        const std::string what = "invariant line " + std::to_string(line + 1) + ofSeed;
        const std::string& text = lines.next(what);
        if (text.empty() || text[0] != '\t') lines.fail("expected " + what + " starting with a tab");
        // The leading tab counts as a blank, so a tab followed by "3 2 0.5 1.5" gives four tokens:
        // slot 3, count 2 and, from index 2, two values.
        const std::vector<std::string_view> tokens = splitTokens(text);
        if (tokens.size() < 2) lines.fail(what + " must start with a slot and a count");
        const int slot = oneInt(lines, tokens[0], what + ", slot");
        if (slot <= lastSlot || slot >= kSlotCount) {
            lines.fail(what + ": slots must be 0 to 7 in increasing order");
        }
        lastSlot = slot;
        const int count = wholeCount(lines, tokens[1], what + ", value count");
        if (tokens.size() - 2 != static_cast<std::size_t>(count)) {
            lines.fail(what + " states " + std::to_string(count) + " values but holds " +
                       std::to_string(tokens.size() - 2));
        }
        seed.invs[static_cast<std::size_t>(slot)] = keepNumbers<Number>(lines, tokens, 2, what);
    }
}

// The length of each invariant slot of a seed; absent slots are nullopt.
using SlotLengths = std::array<std::optional<std::size_t>, 8>;

template <class Number>
SlotLengths slotLengths(const LabelledSeedOf<Number>& seed) {
    SlotLengths lengths;
    for (std::size_t slot = 0; slot < lengths.size(); ++slot) {
        if (seed.invs[slot]) lengths[slot] = seed.invs[slot]->size();
    }
    return lengths;
}

// The numeric form has one length per block, so every seed must carry the
// slots of the first seed with the same lengths.
void checkSlotsMatchFirst(LabelledLines& lines, const SlotLengths& mine, const SlotLengths& firsts,
                          const std::string& ofSeed) {
    // Slots 1 and 2 have no numeric block, so they may differ between seeds.
    for (int slot : kNumericBlockSlots) {
        const std::optional<std::size_t>& length = mine[static_cast<std::size_t>(slot)];
        const std::optional<std::size_t>& first = firsts[static_cast<std::size_t>(slot)];
        // Optionals compare by presence as well as length: an absent slot differs from one with 0
        // values, although both would be written as a block of length 0.
        if (length != first) {
            auto describe = [](const std::optional<std::size_t>& block) {
                return block ? std::to_string(*block) + " values" : std::string("absent");
            };
            lines.fail("slot " + std::to_string(slot) + ofSeed + " is " + describe(length) + ", in seed 0 " +
                       describe(first) + " (all seeds need the same invariant lengths)");
        }
    }
}

// Follows the fixed line order of the form; each step takes the next line, so swapping two steps
// would refuse sound files. Lines that the seed does not keep, such as index, XYZ, ABC and
// visHist, are still checked. `first` is filled by seed 0 and must reach the later calls
// unchanged.
template <class Number>
LabelledSeedOf<Number> readOneSeed(LabelledLines& lines, int index, int seedCount, SlotLengths& first) {
    const std::string ofSeed = " of seed " + std::to_string(index);
    LabelledSeedOf<Number> seed;

    const std::string numWhat = "the line \"SeedNum: " + std::to_string(index) + "\"";
    // The number must equal the seed's position in the file, because distance entry k refers to
    // seed k.
    if (onlyInt(lines, lines.expectLabel("SeedNum: ", numWhat), numWhat) != index) lines.fail("expected " + numWhat);

    const std::string exyzWhat = "the \"EXYZ: \" line" + ofSeed;
    std::vector<Number> position = numberTokens<Number>(lines, lines.expectLabel("EXYZ: ", exyzWhat), 3, exyzWhat);
    for (std::size_t k = 0; k < 3; ++k) seed.position[k] = std::move(position[k]);

    const std::string indexWhat = "the \"index: \" line" + ofSeed;
    onlyInt(lines, lines.expectLabel("index: ", indexWhat), indexWhat);
    const std::string xyzWhat = "the \"XYZ: \" line" + ofSeed;
    numberTokens<double>(lines, lines.expectLabel("XYZ: ", xyzWhat), 3, xyzWhat);
    const std::string abcWhat = "the \"ABC: \" line" + ofSeed;
    for (const std::string& token : numberTokens<std::string>(lines, lines.expectLabel("ABC: ", abcWhat), 3, abcWhat)) {
        oneInt(lines, token, abcWhat);
    }
    const std::string proWhat = "the \"Pro: \" line" + ofSeed;
    const int propertyCount = onlyInt(lines, lines.expectLabel("Pro: ", proWhat), proWhat);
    if (propertyCount < 0 || propertyCount > kSlotCount) lines.fail(proWhat + " must hold a count from 0 to 8");
    for (int k = 0; k < propertyCount; ++k) {
        // Each property line carries its own index from 0, so a missing or swapped line fails on
        // its label.
        const std::string label = "\t" + std::to_string(k) + ": ";
        const std::string what = "property line " + std::to_string(k) + ofSeed;
        numberTokens<double>(lines, lines.expectLabel(label, what), 1, what);
    }

    readInvariantLines(lines, seed, ofSeed);
    // Seed 0 sets the lengths and then passes the comparison with itself; later seeds are held to
    // them.
    if (index == 0) first = slotLengths(seed);
    checkSlotsMatchFirst(lines, slotLengths(seed), first, ofSeed);

    const std::string dbtwWhat = "the \"DbtwSeeds: \" line" + ofSeed;
    if (!splitTokens(lines.expectLabel("DbtwSeeds: ", dbtwWhat)).empty()) lines.fail(dbtwWhat + " must hold only its label");
    const std::string distWhat = "the distance line" + ofSeed;
    const std::vector<std::string_view> distances = splitTokens(lines.next(distWhat));
    if (distances.empty()) lines.fail(distWhat + " must start with its count");
    const int distanceCount = wholeCount(lines, distances[0], distWhat + ", count");
    if (distances.size() - 1 != static_cast<std::size_t>(distanceCount)) {
        lines.fail(distWhat + " states " + std::to_string(distanceCount) + " distances but holds " +
                   std::to_string(distances.size() - 1));
    }
    // Extra distances are accepted and kept, but each seed of the file needs an entry. With 3
    // seeds the line "3 0 4 7" passes; with 4 seeds the same line is refused.
    if (distanceCount < seedCount) {
        lines.fail(distWhat + " holds " + std::to_string(distanceCount) + " distances, fewer than the " +
                   std::to_string(seedCount) + " seeds of the file");
    }
    seed.distances = keepNumbers<Number>(lines, distances, 1, distWhat);

    const std::string hbdaWhat = "the \"HBDA: \" line" + ofSeed;
    const std::vector<std::string_view> hbda = splitTokens(lines.expectLabel("HBDA: ", hbdaWhat));
    if (hbda.size() != 2) lines.fail(hbdaWhat + " must hold two integers");
    seed.nHBD = oneInt(lines, hbda[0], hbdaWhat);
    seed.nHBA = oneInt(lines, hbda[1], hbdaWhat);
    const std::string aromWhat = "the \"nAROM: \" line" + ofSeed;
    seed.nAROM = onlyInt(lines, lines.expectLabel("nAROM: ", aromWhat), aromWhat);
    const std::string visWhat = "the \"visHist: \" line" + ofSeed;
    keepNumbers<double>(lines, splitTokens(lines.expectLabel("visHist: ", visWhat)), 0, visWhat);

    // The variant written without a ligand adds the close atoms and residues.
    const std::string* following = nullptr;
    std::string_view rest;
    // Peeking leaves the line in place: skipListedLines takes it if it is a "cAtom: " line,
    // otherwise it waits for the next seed or the end check. At the end of the file peek returns
    // false and the seed is complete.
    if (lines.peek(following) && LabelledLines::afterLabel(*following, "cAtom: ", rest)) {
        skipListedLines(lines, "cAtom: ", ofSeed);
        skipListedLines(lines, "cRes: ", ofSeed);
    }
    return seed;
}

}  // namespace

bool isLabelledSeedText(std::string_view text) { return text.substr(0, kHeaderLabel.size()) == kHeaderLabel; }

// Needs a seekable stream: it reads as many bytes as the label has, then returns to the start so
// that parsing sees the whole file.
bool isLabelledSeedStream(std::istream& in) {
    std::string start(kHeaderLabel.size(), '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    start.resize(static_cast<std::size_t>(in.gcount()));
    // A file shorter than the label sets the fail bit, and seekg does not move a failed stream, so
    // the state is cleared first.
    in.clear();
    in.seekg(0);
    return isLabelledSeedText(start);
}

// Hands over each seed as soon as it is read, together with the header's seed count. A fault
// further on, trailing text included, throws after earlier seeds have been taken, so a caller must
// be ready to discard them. With a count of 0, `take` is never called.
template <class Number>
void readLabelledSeeds(std::istream& in, const std::string& source,
                       const std::function<void(LabelledSeedOf<Number>&&, int)>& take) {
    LabelledLines lines(in, source);
    int seedCount = 0;
    readHeader(lines, seedCount);
    SlotLengths first;
    for (int i = 0; i < seedCount; ++i) take(readOneSeed<Number>(lines, i, seedCount, first), seedCount);
    const std::string* extra = nullptr;
    while (lines.peek(extra)) {
        // next() clears the pending flag; without it, peek would return the same blank line
        // forever. Blank lines after the last seed are allowed, other text is not.
        const std::string& line = lines.next("");
        if (!splitTokens(line).empty()) {
            lines.fail("text after the last of the " + std::to_string(seedCount) + " seeds");
        }
    }
}

template void readLabelledSeeds(std::istream&, const std::string&,
                                const std::function<void(LabelledSeedOf<std::string>&&, int)>&);
template void readLabelledSeeds(std::istream&, const std::string&,
                                const std::function<void(LabelledSeedOf<double>&&, int)>&);

std::vector<LabelledSeed> readLabelledSeeds(std::istream& in, const std::string& source) {
    std::vector<LabelledSeed> seeds;
    readLabelledSeeds<std::string>(in, source, [&](LabelledSeed&& seed, int) { seeds.push_back(std::move(seed)); });
    return seeds;
}

namespace {

// The numeric block lengths: those of the first seed (all seeds share them).
std::array<std::size_t, 6> numericBlockLengths(const LabelledSeed* first) {
    // Lengths stay 0 for a null `first` and for a slot it lacks. Block 1 takes the length of slot
    // 3, as the slot table skips 1 and 2.
    std::array<std::size_t, 6> lengths{};
    if (!first) return lengths;
    for (std::size_t k = 0; k < lengths.size(); ++k) {
        const auto& block = first->invs[static_cast<std::size_t>(kNumericBlockSlots[k])];
        lengths[k] = block ? block->size() : 0;
    }
    return lengths;
}

// Two seeds with lengths 3, 4, 0, 0, 2 and 1 give the line "2 3 4 0 0 2 1".
void appendNumericHeader(std::string& out, std::size_t seedCount, const std::array<std::size_t, 6>& lengths) {
    out += std::to_string(seedCount);
    for (std::size_t length : lengths) out += ' ' + std::to_string(length);
    out += '\n';
}

void appendWords(std::string& out, const std::vector<std::string>& words) {
    for (const std::string& word : words) {
        out += ' ';
        out += word;
    }
}

// The stated size of each block comes from `lengths` but its values from the seed, so the two must
// agree; checkSlotsMatchFirst ensures this for parsed seeds. A blank line precedes each seed.
void appendNumericSeed(std::string& out, const LabelledSeed& seed, const std::array<std::size_t, 6>& lengths) {
    out += '\n' + seed.position[0] + ' ' + seed.position[1] + ' ' + seed.position[2] + '\n';
    for (std::size_t k = 0; k < 6; ++k) {
        const int slot = kNumericBlockSlots[k];
        out += std::to_string(slot) + ' ' + std::to_string(lengths[k]);
        // An absent slot 5 becomes the line "5 0", since its length is 0 as well.
        if (const auto& block = seed.invs[static_cast<std::size_t>(slot)]) appendWords(out, *block);
        out += '\n';
    }
    out += std::to_string(seed.nHBD) + ' ' + std::to_string(seed.nHBA) + ' ' + std::to_string(seed.nAROM) + '\n';
    out += std::to_string(seed.distances.size());
    appendWords(out, seed.distances);
    out += '\n';
}

}  // namespace

// Relies on the seeds sharing the block lengths of the first one. An empty vector gives only the
// header "0 0 0 0 0 0 0".
void writeNumericSeeds(const std::vector<LabelledSeed>& seeds, std::ostream& out) {
    const std::array<std::size_t, 6> lengths = numericBlockLengths(seeds.empty() ? nullptr : &seeds.front());
    std::string text;
    appendNumericHeader(text, seeds.size(), lengths);
    for (const LabelledSeed& seed : seeds) appendNumericSeed(text, seed, lengths);
    out << text;
}

void convertLabelledSeedFile(const std::string& labelledPath, const std::string& numericPath) {
    std::ifstream in = openSeedFile(labelledPath);
    // Tested before replaceFile is called, so a file of the wrong form is refused before any
    // output begins.
    if (!isLabelledSeedStream(in)) {
        throw SeedmatchError(labelledPath + " is not a labelled seed file: its first line does not start with " +
                             quoted(kHeaderLabel));
    }
    // Seed by seed into a temporary file that takes the numeric file's place
    // only once the whole input has proved sound.
    replaceFile(numericPath, "the numeric seed file", [&](std::ostream& out) {
        std::string text;
        bool started = false;
        std::array<std::size_t, 6> lengths{};
        readLabelledSeeds<std::string>(in, labelledPath, [&](LabelledSeed&& seed, int seedCount) {
            text.clear();
            // The header needs the block lengths, which are known only once seed 0 has been read,
            // so it goes out together with that seed.
            if (!started) {
                lengths = numericBlockLengths(&seed);
                appendNumericHeader(text, static_cast<std::size_t>(seedCount), lengths);
                started = true;
            }
            appendNumericSeed(text, seed, lengths);
            out << text;
        });
        // With no seeds the callback never ran, so the header is written here, as seven zeros.
        if (!started) {
            appendNumericHeader(text, 0, lengths);
            out << text;
        }
    });
}
