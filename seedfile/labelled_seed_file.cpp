/*
 * Reads the labelled text form of a seed file into records and writes such records back as text.
 * One line reader holds the current line, its number and its tokens, and the parsing functions
 * pull from it in the fixed order of the file: header, seeds, then what follows the last seed. The
 * first fault ends the reading with a message, so no parser returns a partly filled record.
 * Finished seeds go to a callback one by one, and the whole-file reader is a callback that
 * collects them. The writers produce the same labels in the same order and must be called in that
 * order: header, seeds from 0 up, description.
 */
#include "labelled_seed_file.h"

#include "number_text.h"
#include "seed_file_input.h"
#include "seed_record.h"

#include <algorithm>
#include <fstream>
#include <type_traits>
#include <utility>

namespace seedtools {

namespace {

// The blank at the end belongs to the label. The recognition test, the parser and the writer share
// this constant, so a change here changes what is accepted and what is written together.
constexpr std::string_view kHeaderLabel = "Printing Seeds : ";
constexpr std::string_view kDescriptionLabel = "Described with: ";
// Bounds the slot numbers and also the number of property lines. It must stay equal to the size of
// the invs array, because a slot that passes this bound is used directly as an index into it.
constexpr int kSlotCount = 8;

// There is no '\n' here because the lines come from getline, which removes it. The tab has to
// count as a blank: the invariant lines begin with one, and it must not become part of the first
// token.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The tokens are views into the text and nothing is copied, so they last only as long as the
// characters behind them. Runs of blanks count as one separator and blanks at either end give no
// token: " 3  4 " gives "3" and "4", and a blank line gives an empty list.
void splitTokens(std::string_view text, std::vector<std::string_view>& tokens) {
    tokens.clear();
    std::size_t pos = 0;
    while (true) {
        while (pos < text.size() && isBlank(text[pos])) ++pos;
        if (pos >= text.size()) return;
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
        // The lambda refers to `what` without copying it, which is sound because it is used only
        // within this call.
        return nextDescribed([&] { return what; });
    }
    // The same with the text of `what` made only when it is needed.
    template <class Describe>
    const std::string& nextDescribed(const Describe& describe) {
        // The description is built only on this failing path, so callers can pass a lambda that
        // joins strings without paying for it on each good line.
        if (!read()) refuseSeedFile(source_ + ": the file ends before " + describe());
        return line_;
    }

    // The blank-separated tokens of `text`, valid until the next call: one
    // buffer serves every line of the file.
    const std::vector<std::string_view>& split(std::string_view text) {
        splitTokens(text, tokens_);
        return tokens_;
    }

    // Whether a further line exists, without taking it.
    bool peek(const std::string*& line) {
        // A line that is already waiting is shown again and not replaced, so repeated peeks see
        // the same line. It has been counted when it was read, so a complaint made now names the
        // peeked line.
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

    // Tests a line without taking it or complaining, which is what optional lines need. On a match
    // `rest` is a view into the line and lasts only until the next line is read; without a match
    // it is left as it was.
    static bool afterLabel(std::string_view line, std::string_view label, std::string_view& rest) {
        if (line.substr(0, label.size()) == label) {
            rest = line.substr(label.size());
            return true;
        }
        // Accepts a line whose trailing blank was lost. The label "DbtwSeeds: " has 11 characters,
        // so a line that is just the first 10, "DbtwSeeds:", matches with nothing after it.
        // Equality is needed here: "DbtwSeeds:5" is refused.
        if (!label.empty() && label.back() == ' ' && line == label.substr(0, label.size() - 1)) {
            rest = std::string_view();
            return true;
        }
        return false;
    }

    // Speaks of the line read last, so a parser must complain before it asks for the next line, or
    // the message would name and quote the wrong one.
    [[noreturn]] void fail(const std::string& what) const {
        refuseSeedFile(source_ + ":" + std::to_string(number_) + ": " + what + ", found " + quoted(line_));
    }

private:
    bool read() {
        // The peeked line is still in line_, so handing it over only clears the flag. Reading here
        // would lose that line, and counting it again would put the later line numbers off by one.
        if (pending_) {
            pending_ = false;
            return true;
        }
        // A last line without a line break is still delivered; getline fails only when nothing was
        // left to take. A broken stream is told apart from a plain end, and its message names the
        // line that was being fetched, hence the + 1.
        if (!std::getline(in_, line_)) {
            if (in_.bad()) refuseSeedFile(source_ + ":" + std::to_string(number_ + 1) + ": cannot be read");
            return false;
        }
        // Files with "\r\n" line ends leave a '\r' behind. Token splitting would drop it, but the
        // last field of a list entry is taken as it stands and would otherwise carry it into an
        // atom or residue name.
        if (!line_.empty() && line_.back() == '\r') line_.pop_back();
        ++number_;
        return true;
    }

    std::istream& in_;
    // Held by reference, so the string given to the constructor must outlive this object.
    const std::string& source_;
    std::string line_;
    // Views, as a rule into line_. Reading a line can invalidate them and another split replaces
    // them, so a parser has to finish with one list of tokens before it moves on.
    std::vector<std::string_view> tokens_;
    // The number of lines read so far, which makes it the 1-based number of the line in line_.
    int number_ = 0;
    // True while line_ holds a line that was peeked at but not yet taken.
    bool pending_ = false;
};

// A token checked to be a number, kept as written (Number = std::string) or
// as its value.
template <class Number>
Number numberOf(LabelledLines& lines, std::string_view token, const std::string& what) {
    double value = 0.0;
    if (!parseDouble(token, value)) lines.fail(what + ": " + quoted(token) + " is not a number");
    // The text form is parsed only as a check and then kept letter for letter: "0.10" stays
    // "0.10", where going through a double would print "0.1".
    if constexpr (std::is_same_v<Number, std::string>) {
        return std::string(token);
    } else {
        return static_cast<Number>(value);
    }
}

// Tokens from `from` on, each a number.
template <class Number>
std::vector<Number> keepNumbers(LabelledLines& lines, const std::vector<std::string_view>& tokens,
                                std::size_t from, const std::string& what) {
    std::vector<Number> kept;
    // The min keeps the unsigned subtraction from wrapping when `from` lies past the end. For 5
    // tokens read from index 2 it reserves 5 - 2 = 3 places.
    kept.reserve(tokens.size() - std::min(from, tokens.size()));
    for (std::size_t k = from; k < tokens.size(); ++k) {
        double value = 0.0;
        if (!parseDouble(tokens[k], value)) lines.fail(what + ": " + quoted(tokens[k]) + " is not a number");
        if constexpr (std::is_same_v<Number, std::string>) {
            kept.emplace_back(tokens[k]);
        } else {
            kept.push_back(static_cast<Number>(value));
        }
    }
    return kept;
}

// Exactly N numbers.
template <class Number, std::size_t N>
std::array<Number, N> fixedNumbers(LabelledLines& lines, std::string_view rest, const std::string& what) {
    // This is the reader's shared token buffer, not a copy. The loop below may use it because
    // numberOf neither splits nor reads a line.
    const std::vector<std::string_view>& tokens = lines.split(rest);
    if (tokens.size() != N) {
        lines.fail(what + " must hold " + std::to_string(N) + " numbers, not " + std::to_string(tokens.size()));
    }
    std::array<Number, N> kept;
    for (std::size_t k = 0; k < N; ++k) kept[k] = numberOf<Number>(lines, tokens[k], what);
    return kept;
}

int oneInt(LabelledLines& lines, std::string_view token, const std::string& what) {
    int value = 0;
    if (!parseInt(token, value)) lines.fail(what + ": " + quoted(token) + " is not an integer");
    return value;
}

// Blanks around the integer do not matter, but a second token is refused, as is an empty rest.
int onlyInt(LabelledLines& lines, std::string_view rest, const std::string& what) {
    const std::vector<std::string_view>& tokens = lines.split(rest);
    if (tokens.size() != 1) lines.fail(what + " must hold one integer");
    return oneInt(lines, tokens[0], what);
}

// Counts written through the float path ("121").
int wholeCount(LabelledLines& lines, std::string_view token, const std::string& what) {
    int value = 0;
    if (!parseWholeCount(token, value)) lines.fail(what + ": " + quoted(token) + " is not a count");
    return value;
}

// The fields of a list entry after its chain character and blank, separated
// by single blanks (a name may be empty); the last field takes the rest.
// False when the entry has fewer fields.
template <std::size_t N>
bool entryFields(std::string_view text, std::array<std::string_view, N>& fields) {
    // Cuts at each single blank so that an empty name keeps its place. With N = 4, "45  332 CA"
    // gives "45", "", "332" and "CA"; splitting at runs of blanks would find three fields and
    // shift the serial into the name.
    for (std::size_t k = 0; k + 1 < N; ++k) {
        const std::size_t blank = text.find(' ');
        if (blank == std::string_view::npos) return false;
        fields[k] = text.substr(0, blank);
        text.remove_prefix(blank + 1);
    }
    fields[N - 1] = text;
    return true;
}

// "label n" and its n entries, each "C f1 f2 ..." with C the chain character;
// `parse` makes the record of one entry from its N fields.
template <class Entry, std::size_t N, class Parse>
std::vector<Entry> readList(LabelledLines& lines, std::string_view label, const std::string& ofSeed, Parse parse) {
    const std::string what = "the " + quoted(label) + " line" + ofSeed;
    const int count = onlyInt(lines, lines.expectLabel(label, what), what);
    if (count < 0) lines.fail(what + " must not hold a negative count");
    // Nothing is reserved from the count, so the list grows only with entries that are really in
    // the file.
    std::vector<Entry> entries;
    std::array<std::string_view, N> fields;
    for (int k = 0; k < count; ++k) {
        // Refers to k and `what`, so it describes the current entry whenever it is called, and the
        // text is built only for a complaint.
        const auto entryWhat = [&] { return "line " + std::to_string(k + 1) + " under " + what; };
        const std::string& line = lines.nextDescribed(entryWhat);
        // The chain character is taken by position because it may itself be a blank: "  45 LEU"
        // has chain ' ' and its fields start at the third character. The length test comes first,
        // so line[1] is read only when it exists.
        if (line.size() < 2 || line[1] != ' ') lines.fail(entryWhat() + " must start with a chain character and a blank");
        if (!entryFields(std::string_view(line).substr(2), fields)) {
            lines.fail(entryWhat() + " must hold " + std::to_string(N + 1) + " fields");
        }
        // The fields are views into the current line, so `parse` must copy what it keeps before
        // the next entry is read.
        entries.push_back(parse(line[0], fields, entryWhat));
    }
    return entries;
}

// A whole number of a list entry; `what` makes the message only when needed.
template <class What>
int entryInt(LabelledLines& lines, std::string_view token, const What& what, const char* field) {
    int value = 0;
    if (!parseInt(token, value)) lines.fail(what() + ", " + field + ": " + quoted(token) + " is not an integer");
    return value;
}

// Expects the "cAtom: " line to be still untaken, since readList takes it itself. Once that list
// is there the "cRes: " line is required too, even if its count is 0.
template <class Number>
void readCloseLists(LabelledLines& lines, LabelledSeedOf<Number>& seed, const std::string& ofSeed) {
    seed.hasCloseLists = true;
    seed.closeAtoms = readList<CloseAtom, 4>(
        lines, "cAtom: ", ofSeed, [&](char chain, const std::array<std::string_view, 4>& f, const auto& what) {
            // Braces evaluate their elements from left to right, so a bad residue number is
            // reported before a bad serial.
            return CloseAtom{chain, entryInt(lines, f[0], what, "residue number"), std::string(f[1]),
                             entryInt(lines, f[2], what, "serial"), std::string(f[3])};
        });
    seed.closeResidues = readList<CloseResidue, 2>(
        lines, "cRes: ", ofSeed, [&](char chain, const std::array<std::string_view, 2>& f, const auto& what) {
            return CloseResidue{chain, entryInt(lines, f[0], what, "residue number"), std::string(f[1])};
        });
}

// Leaves the description empty, because its line stands after the last seed and is not reached
// yet.
template <class Number>
LabelledHeaderOf<Number> readHeader(LabelledLines& lines) {
    LabelledHeaderOf<Number> header;
    const std::string what = "the header line " + quoted(kHeaderLabel) + " and the seed count";
    // `count` here and `dim` below are the same buffer inside the reader. The seed count must
    // therefore be parsed before the grid line is split.
    const std::vector<std::string_view>& count = lines.split(lines.expectLabel(kHeaderLabel, what));
    if (count.size() != 1) lines.fail(what);
    if (!parseInt(count[0], header.seedCount) || header.seedCount < 0) {
        lines.fail("the seed count must be a whole number");
    }

    const std::string dimWhat = "the grid line \"dim nx ny nz del dx  dy dz CenX cx CenY cy CenZ cz\"";
    const std::vector<std::string_view>& dim = lines.split(lines.next(dimWhat));
    // The size is tested first so that the indices below exist. The words stand at 0, 4, 8, 10 and
    // 12, the counts at 1 to 3 and the spacing at 5 to 7; the double blank before dy gives no
    // extra token.
    if (dim.size() != 14 || dim[0] != "dim" || dim[4] != "del" || dim[8] != "CenX" || dim[10] != "CenY" ||
        dim[12] != "CenZ") {
        lines.fail("expected " + dimWhat);
    }
    for (std::size_t k = 0; k < 3; ++k) header.gridCounts[k] = oneInt(lines, dim[1 + k], "a grid point count");
    for (std::size_t k = 0; k < 3; ++k) header.spacing[k] = numberOf<Number>(lines, dim[5 + k], "grid line");
    // The centre values alternate with their labels, so k = 0, 1, 2 picks tokens 9, 11 and 13.
    for (std::size_t k = 0; k < 3; ++k) header.centre[k] = numberOf<Number>(lines, dim[9 + 2 * k], "grid line");
    return header;
}

// The "\t" s n values... lines under "ProInvs: ".
template <class Number>
void readInvariantLines(LabelledLines& lines, LabelledSeedOf<Number>& seed, const std::string& ofSeed) {
    const std::string countWhat = "the \"ProInvs: \" line" + ofSeed;
    const int slotCount = onlyInt(lines, lines.expectLabel("ProInvs: ", countWhat), countWhat);
    if (slotCount < 0 || slotCount > kSlotCount) lines.fail(countWhat + " must hold a count from 0 to 8");
    // Starting at -1 lets the one test below refuse negative slots, repeated slots and slots out
    // of order.
    int lastSlot = -1;
    for (int line = 0; line < slotCount; ++line) {
        const std::string what = "invariant line " + std::to_string(line + 1) + ofSeed;
        const std::string& text = lines.next(what);
        if (text.empty() || text[0] != '\t') lines.fail("expected " + what + " starting with a tab");
        const std::vector<std::string_view>& tokens = lines.split(text);
        if (tokens.size() < 2) lines.fail(what + " must start with a slot and a count");
        const int slot = oneInt(lines, tokens[0], what + ", slot");
        if (slot <= lastSlot || slot >= kSlotCount) {
            lines.fail(what + ": slots must be 0 to 7 in increasing order");
        }
        lastSlot = slot;
        const int count = wholeCount(lines, tokens[1], what + ", value count");
        // For "\t0 3 1.5 2 0.25" there are 5 tokens, and 5 - 2 = 3 agrees with the stated count. A
        // negative count turns into a huge unsigned number and so cannot match either.
        if (tokens.size() - 2 != static_cast<std::size_t>(count)) {
            lines.fail(what + " states " + std::to_string(count) + " values but holds " +
                       std::to_string(tokens.size() - 2));
        }
        seed.invs[static_cast<std::size_t>(slot)] = keepNumbers<Number>(lines, tokens, 2, what);
    }
}

// The length of each invariant slot of a seed; absent slots are nullopt.
using SlotLengths = std::array<std::optional<std::size_t>, 8>;

// A slot that is present without values gets length 0, which is not the same as an absent slot.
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
    for (int slot : kNumericBlockSlots) {
        const std::optional<std::size_t>& length = mine[static_cast<std::size_t>(slot)];
        const std::optional<std::size_t>& first = firsts[static_cast<std::size_t>(slot)];
        // Comparing the optionals also compares presence, so an absent slot differs from one of
        // length 0. Only the slots listed in kNumericBlockSlots are compared.
        if (length != first) {
            auto describe = [](const std::optional<std::size_t>& block) {
                return block ? std::to_string(*block) + " values" : std::string("absent");
            };
            lines.fail("slot " + std::to_string(slot) + ofSeed + " is " + describe(length) + ", in seed 0 " +
                       describe(first) + " (all seeds need the same invariant lengths)");
        }
    }
}

// Takes the lines of one block in file order; each step relies on the one before having used up
// exactly its own lines. `first` is filled by seed 0 and only read for later seeds, so the same
// object must be passed for the whole file.
template <class Number>
LabelledSeedOf<Number> readOneSeed(LabelledLines& lines, int index, int seedCount, SlotLengths& first) {
    const std::string ofSeed = " of seed " + std::to_string(index);
    LabelledSeedOf<Number> seed;

    const std::string numWhat = "the line \"SeedNum: " + std::to_string(index) + "\"";
    // Seeds must be numbered 0, 1, 2 and so on without gaps, so a missing, repeated or swapped
    // block is noticed at its first line.
    if (onlyInt(lines, lines.expectLabel("SeedNum: ", numWhat), numWhat) != index) lines.fail("expected " + numWhat);

    const std::string exyzWhat = "the \"EXYZ: \" line" + ofSeed;
    seed.position = fixedNumbers<Number, 3>(lines, lines.expectLabel("EXYZ: ", exyzWhat), exyzWhat);

    const std::string indexWhat = "the \"index: \" line" + ofSeed;
    seed.surfaceIndex = onlyInt(lines, lines.expectLabel("index: ", indexWhat), indexWhat);
    const std::string xyzWhat = "the \"XYZ: \" line" + ofSeed;
    seed.surfacePosition = fixedNumbers<Number, 3>(lines, lines.expectLabel("XYZ: ", xyzWhat), xyzWhat);
    const std::string abcWhat = "the \"ABC: \" line" + ofSeed;
    // The three values pass two checks: they must be numbers here and integers below, so "1.5"
    // gets through the first and is refused by the second.
    const std::array<std::string, 3> abc =
        fixedNumbers<std::string, 3>(lines, lines.expectLabel("ABC: ", abcWhat), abcWhat);
    for (std::size_t k = 0; k < 3; ++k) seed.gridPosition[k] = oneInt(lines, abc[k], abcWhat);
    const std::string proWhat = "the \"Pro: \" line" + ofSeed;
    const int propertyCount = onlyInt(lines, lines.expectLabel("Pro: ", proWhat), proWhat);
    if (propertyCount < 0 || propertyCount > kSlotCount) lines.fail(proWhat + " must hold a count from 0 to 8");
    seed.properties.reserve(static_cast<std::size_t>(propertyCount));
    for (int k = 0; k < propertyCount; ++k) {
        // The label contains the running number, so property lines that are out of order or
        // missing fail to match.
        const std::string label = "\t" + std::to_string(k) + ": ";
        const std::string what = "property line " + std::to_string(k) + ofSeed;
        seed.properties.push_back(fixedNumbers<Number, 1>(lines, lines.expectLabel(label, what), what)[0]);
    }

    readInvariantLines(lines, seed, ofSeed);
    // Must come before the check, which for seed 0 then compares the seed with itself and passes.
    if (index == 0) first = slotLengths(seed);
    checkSlotsMatchFirst(lines, slotLengths(seed), first, ofSeed);

    const std::string dbtwWhat = "the \"DbtwSeeds: \" line" + ofSeed;
    if (!lines.split(lines.expectLabel("DbtwSeeds: ", dbtwWhat)).empty()) lines.fail(dbtwWhat + " must hold only its label");
    const std::string distWhat = "the distance line" + ofSeed;
    const std::vector<std::string_view>& distances = lines.split(lines.next(distWhat));
    if (distances.empty()) lines.fail(distWhat + " must start with its count");
    const int distanceCount = wholeCount(lines, distances[0], distWhat + ", count");
    if (distances.size() - 1 != static_cast<std::size_t>(distanceCount)) {
        lines.fail(distWhat + " states " + std::to_string(distanceCount) + " distances but holds " +
                   std::to_string(distances.size() - 1));
    }
    // More distances than seeds are allowed, fewer are not. In a file of 10 seeds a line that
    // states and holds 12 distances passes, and one with 9 is refused.
    if (distanceCount < seedCount) {
        lines.fail(distWhat + " holds " + std::to_string(distanceCount) + " distances, fewer than the " +
                   std::to_string(seedCount) + " seeds of the file");
    }
    seed.distances = keepNumbers<Number>(lines, distances, 1, distWhat);

    const std::string hbdaWhat = "the \"HBDA: \" line" + ofSeed;
    const std::vector<std::string_view>& hbda = lines.split(lines.expectLabel("HBDA: ", hbdaWhat));
    if (hbda.size() != 2) lines.fail(hbdaWhat + " must hold two integers");
    seed.nHBD = oneInt(lines, hbda[0], hbdaWhat);
    seed.nHBA = oneInt(lines, hbda[1], hbdaWhat);
    const std::string aromWhat = "the \"nAROM: \" line" + ofSeed;
    seed.nAROM = onlyInt(lines, lines.expectLabel("nAROM: ", aromWhat), aromWhat);
    const std::string visWhat = "the \"visHist: \" line" + ofSeed;
    seed.visHist = keepNumbers<Number>(lines, lines.split(lines.expectLabel("visHist: ", visWhat)), 0, visWhat);

    // The variant written without a ligand adds the close atoms and residues.
    const std::string* following = nullptr;
    std::string_view rest;
    // Only a look ahead: if the line is something else, such as the next "SeedNum: " line, it
    // stays waiting for whoever reads next. At the end of the file the seed simply has no lists.
    if (lines.peek(following) && LabelledLines::afterLabel(*following, "cAtom: ", rest)) {
        readCloseLists(lines, seed, ofSeed);
    }
    return seed;
}

// Every element followed by a blank: "v1 ... vn ".
template <class Number>
void writeValues(std::ostream& out, const std::vector<Number>& values) {
    // The blank after the last value does no harm on reading, because splitting makes no token of
    // it.
    for (const Number& v : values) out << v << ' ';
}

// A counted line: "n v1 ... vn ". The count goes through the number format
// as the values do (seeddesc keeps it in the same float array).
template <class Number>
void writeCounted(std::ostream& out, const std::vector<Number>& values) {
    // In the stream's default format a count of 121 prints as "121" and 1000000 as "1e+06", which
    // is why the reader takes these counts through wholeCount and not through oneInt.
    out << static_cast<double>(values.size()) << ' ';
    writeValues(out, values);
    out << '\n';
}

// An unknown chain is written as a blank: the file stays text.
char printableChain(char chain) { return chain == '\0' ? ' ' : chain; }

}  // namespace

// substr stops at the end of a shorter text, so a text shorter than the label compares unequal
// without a separate length test.
bool isLabelledSeedText(std::string_view text) { return text.substr(0, kHeaderLabel.size()) == kHeaderLabel; }

bool isLabelledSeedStream(std::istream& in) {
    std::string start(kHeaderLabel.size(), '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    start.resize(static_cast<std::size_t>(in.gcount()));
    // A file shorter than the label leaves the stream in a failed state, in which seekg would do
    // nothing, so the state is cleared first. The stream has to be seekable and ends at position
    // 0, wherever it stood before.
    in.clear();
    in.seekg(0);
    return isLabelledSeedText(start);
}

// With a seed count of 0 `take` is not called at all. The header given to `take` has no
// description yet; only the returned one does, since that line is read after the last seed.
template <class Number>
LabelledHeaderOf<Number> readLabelledSeeds(
    std::istream& in, const std::string& source,
    const std::function<void(LabelledSeedOf<Number>&&, const LabelledHeaderOf<Number>&)>& take) {
    LabelledLines lines(in, source);
    LabelledHeaderOf<Number> header = readHeader<Number>(lines);
    SlotLengths first;
    for (int i = 0; i < header.seedCount; ++i) take(readOneSeed<Number>(lines, i, header.seedCount, first), header);
    const std::string* extra = nullptr;
    bool recorded = false;
    while (lines.peek(extra)) {
        // The peek has just left a line waiting, so this cannot run into the end of the file and
        // the empty description is not used.
        const std::string& line = lines.next("");
        std::string_view options;
        // Only the first such line is recorded. A second one goes to the branch below, where it
        // counts as stray text and is refused.
        if (!recorded && LabelledLines::afterLabel(line, kDescriptionLabel, options)) {
            if (lines.split(options).empty()) lines.fail("the \"Described with: \" line names no option");
            header.description = std::string(options);
            recorded = true;
        } else if (!lines.split(line).empty()) {
            lines.fail("text after the last of the " + std::to_string(header.seedCount) + " seeds");
        }
    }
    return header;
}

template <class Number>
LabelledSeedFileOf<Number> readLabelledSeedFile(const std::string& path) {
    std::ifstream in = openSeedFile(path);
    LabelledSeedFileOf<Number> file;
    file.header = readLabelledSeeds<Number>(in, path, [&](LabelledSeedOf<Number>&& seed, const LabelledHeaderOf<Number>& header) {
        // Uses the header handed to the callback, because file.header is assigned only after the
        // last seed has been read. The room is reserved once, when the first seed arrives.
        if (file.seeds.empty()) file.seeds.reserve(static_cast<std::size_t>(header.seedCount));
        file.seeds.push_back(std::move(seed));
    });
    return file;
}

// The labels and the order of the fields must stay in step with readHeader, which finds them by
// token position.
template <class Number>
void writeLabelledHeader(std::ostream& out, const LabelledHeaderOf<Number>& header) {
    if (!out) return;
    out << kHeaderLabel << header.seedCount << '\n';
    out << "dim " << header.gridCounts[0] << ' ' << header.gridCounts[1] << ' ' << header.gridCounts[2] << " del "
        << header.spacing[0] << "  " << header.spacing[1] << ' ' << header.spacing[2] << " CenX " << header.centre[0]
        << " CenY " << header.centre[1] << " CenZ " << header.centre[2] << '\n';
}

template <class Number>
void writeLabelledSeed(std::ostream& out, int index, const LabelledSeedOf<Number>& seed) {
    if (!out) return;
    out << "SeedNum: " << index << '\n';
    out << "EXYZ: " << seed.position[0] << ' ' << seed.position[1] << ' ' << seed.position[2] << '\n';
    out << "index: " << seed.surfaceIndex << '\n';
    out << "XYZ: " << seed.surfacePosition[0] << ' ' << seed.surfacePosition[1] << ' ' << seed.surfacePosition[2]
        << '\n';
    out << "ABC: " << seed.gridPosition[0] << ' ' << seed.gridPosition[1] << ' ' << seed.gridPosition[2] << '\n';
    out << "Pro: " << seed.properties.size() << '\n';
    for (std::size_t k = 0; k < seed.properties.size(); ++k) out << '\t' << k << ": " << seed.properties[k] << '\n';
    // Counts the slots that are present, not those with values. An empty but present slot 3 is
    // written as "\t3 0 " and reads back as present with length 0.
    int filled = 0;
    for (const auto& inv : seed.invs) filled += inv ? 1 : 0;
    out << "ProInvs: " << filled << '\n';
    for (std::size_t slot = 0; slot < seed.invs.size(); ++slot) {
        if (!seed.invs[slot]) continue;
        out << '\t' << slot << ' ';
        writeCounted(out, *seed.invs[slot]);
    }
    out << "DbtwSeeds: \n";
    writeCounted(out, seed.distances);
    out << "HBDA: " << seed.nHBD << ' ' << seed.nHBA << '\n';
    out << "nAROM: " << seed.nAROM << '\n';
    out << "visHist: ";
    writeValues(out, seed.visHist);
    out << '\n';
    // Without the flag nothing is written. With it both lists appear even when they are empty,
    // because a reader that meets "cAtom: " goes on to demand "cRes: ".
    if (!seed.hasCloseLists) return;
    out << "cAtom: " << seed.closeAtoms.size() << '\n';
    for (const CloseAtom& atom : seed.closeAtoms) {
        out << printableChain(atom.chain) << ' ' << atom.resSeq << ' ' << atom.resName << ' ' << atom.serial << ' '
            << atom.atomName << '\n';
    }
    out << "cRes: " << seed.closeResidues.size() << '\n';
    for (const CloseResidue& residue : seed.closeResidues) {
        out << printableChain(residue.chain) << ' ' << residue.resSeq << ' ' << residue.resName << '\n';
    }
}

// To be called once, after the last seed, with options that fit on one line: the reader refuses a
// second record and any other text there.
void writeDescriptionRecord(std::ostream& out, const std::string& options) {
    if (!out || options.empty()) return;
    out << kDescriptionLabel << options << '\n';
}

// The template bodies are in this source file, so other sources can link only against the types
// instantiated here. Another Number type needs its own lines in these lists.
template LabelledHeaderOf<std::string> readLabelledSeeds(
    std::istream&, const std::string&,
    const std::function<void(LabelledSeedOf<std::string>&&, const LabelledHeaderOf<std::string>&)>&);
template LabelledHeaderOf<double> readLabelledSeeds(
    std::istream&, const std::string&,
    const std::function<void(LabelledSeedOf<double>&&, const LabelledHeaderOf<double>&)>&);
template LabelledHeaderOf<float> readLabelledSeeds(
    std::istream&, const std::string&,
    const std::function<void(LabelledSeedOf<float>&&, const LabelledHeaderOf<float>&)>&);
template LabelledSeedFileOf<std::string> readLabelledSeedFile(const std::string&);
template LabelledSeedFileOf<double> readLabelledSeedFile(const std::string&);
template LabelledSeedFileOf<float> readLabelledSeedFile(const std::string&);

// The writers are instantiated for text and double only; records read as float have to be
// converted before they can be written.
template void writeLabelledHeader(std::ostream&, const LabelledHeaderOf<std::string>&);
template void writeLabelledHeader(std::ostream&, const LabelledHeaderOf<double>&);
template void writeLabelledSeed(std::ostream&, int, const LabelledSeedOf<std::string>&);
template void writeLabelledSeed(std::ostream&, int, const LabelledSeedOf<double>&);

}  // namespace seedtools
