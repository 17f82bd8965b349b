/*
 * Loads a seed file whole into memory and turns it into SEED records, whichever of the two text
 * forms it uses. Labelled text is first rewritten as numeric text in memory, so one numeric parser
 * builds the records for both forms. That parser takes tokens in strict file order, and a number's
 * meaning comes only from its position. Records gather in a local vector and are appended to the
 * caller's vector once the whole text has been accepted.
 */
#include "seed_reader.h"

#include "labelled_seed_file.h"
#include "number_text.h"
#include "seed_distance.h"
#include "seedmatch_error.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

namespace {

// Whitespace-separated tokens with the line each starts on.
class NumericTokens {
public:
    NumericTokens(std::string text, const std::string& source)
        : text_(std::move(text)), source_(source) {}

    // `describe()` says what the next token should be, for the message.
    template <class Describe>
    int nextInt(Describe describe) {
        return nextNumber<int>(describe, parseInt, "an integer");
    }

    // Header lengths, seed counts and distance counts drive loops, so a negative one is refused
    // here. Slot numbers and hydrogen-bond counts go through nextInt and may have either sign.
    template <class Describe>
    int nextCount(Describe describe) {
        const int value = nextInt(describe);
        if (value < 0) bad(std::to_string(value), describe(), "a count of zero or more");
        return value;
    }

    template <class Describe>
    double nextDouble(Describe describe) {
        return nextNumber<double>(describe, parseDouble, "a number");
    }

    // Line of the token taken last, for faults that show only once its value is compared with
    // others.
    int line() const { return tokenLine_; }

    // Refuses any token after the last expected one: more seeds than the
    // header counts, or stray text, would otherwise be dropped unseen.
    void requireEnd(const std::string& what) {
        skipSpace();
        if (pos_ >= text_.size()) return;
        // skipSpace has just stopped on a character, so next() finds a token and the empty
        // description is never used.
        const std::string_view token = next([] { return std::string(); });
        throw SeedmatchError(source_ + ":" + std::to_string(tokenLine_) + ": text after " + what + ", found \"" +
                             std::string(token) + "\"");
    }

private:
    // describe is called only on failure, so the wording for a message is not put together for
    // each good number.
    template <class T, class Describe>
    T nextNumber(Describe describe, bool (*parse)(std::string_view, T&), const char* kind) {
        const std::string_view token = next(describe);
        T value{};
        if (!parse(token, value)) bad(token, describe(), kind);
        return value;
    }

    // The view returned points into text_, which stays unchanged for the life of the object.
    template <class Describe>
    std::string_view next(Describe describe) {
        skipSpace();
        if (pos_ >= text_.size()) {
            throw SeedmatchError(source_ + ": the file ends before " + describe());
        }
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !isSpace(text_[pos_])) ++pos_;
        tokenLine_ = line_;
        return std::string_view(text_).substr(start, pos_ - start);
    }

    void skipSpace() {
        while (pos_ < text_.size() && isSpace(text_[pos_])) {
            if (text_[pos_] == '\n') ++line_;
            ++pos_;
        }
    }

    [[noreturn]] void bad(std::string_view token, const std::string& what, const char* kind) const {
        throw SeedmatchError(source_ + ":" + std::to_string(tokenLine_) + ": " + what + " must be " +
                             kind + ", found \"" + std::string(token) + "\"");
    }

    // Carriage return counts as space, so lines ending in CR LF split into the same tokens.
    static bool isSpace(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }

    std::string text_;
    // Held by reference, so the caller's name must outlive the tokens.
    const std::string& source_;
    std::size_t pos_ = 0;
    int line_ = 1;
    int tokenLine_ = 1;
};

std::string slurp(std::istream& in) {
    // The iterators take characters straight from the stream buffer, so no white space is skipped
    // and line numbers can be counted later.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The header "2 1 0 0 0 0 0" announces two seeds with one value in block 0. Each seed then needs 3
// coordinates, 6 pairs of slot and count, 1 value, 3 counts, the distance count and at least 2
// distances: 22 tokens or more.
void readNumericText(std::string text, const std::string& source, std::vector<SEED>& seeds) {
    NumericTokens tokens(std::move(text), source);
    const int seedCount = tokens.nextCount([] { return std::string("the seed count"); });
    int blockLength[6];
    for (int k = 0; k < 6; ++k) {
        blockLength[k] = tokens.nextCount([k] { return "the length of invariant block " + std::to_string(k); });
    }

    std::vector<SEED> read;
    // One record is reused for all seeds, so its vectors are cleared before each refill; otherwise
    // values of the previous seed would stay in front.
    SEED seed;
    for (int i = 0; i < seedCount; ++i) {
        const std::string ofSeed = " of seed " + std::to_string(i) + " (of " + std::to_string(seedCount) + ")";
        seed.x = tokens.nextDouble([&] { return "the x coordinate" + ofSeed; });
        seed.y = tokens.nextDouble([&] { return "the y coordinate" + ofSeed; });
        seed.z = tokens.nextDouble([&] { return "the z coordinate" + ofSeed; });
        for (int k = 0; k < 6; ++k) {
            const std::string ofBlock = " of invariant block " + std::to_string(k) + ofSeed;
            // The block's own slot number and count are not used: the header's
            // length decides how many values follow.
            tokens.nextInt([&] { return "the slot number" + ofBlock; });
            tokens.nextInt([&] { return "the value count" + ofBlock; });
            std::vector<double>& block = seed.proInvs[static_cast<std::size_t>(k)];
            block.clear();
            // A block of length 0 still has its slot and count in the text, but no values.
            for (int v = 0; v < blockLength[k]; ++v) {
                block.push_back(tokens.nextDouble([&] { return "value " + std::to_string(v) + ofBlock; }));
            }
        }
        seed.nHBD = tokens.nextInt([&] { return "the first hydrogen-bond count" + ofSeed; });
        seed.nHBA = tokens.nextInt([&] { return "the second hydrogen-bond count" + ofSeed; });
        seed.nAROM = tokens.nextInt([&] { return "the aromatic count" + ofSeed; });
        seed.nDbtw = tokens.nextCount([&] { return "the distance count" + ofSeed; });
        // With 3 seeds in the header, 2 distances are refused, while 5 are accepted and all 5
        // kept.
        if (seed.nDbtw < seedCount) {
            throw SeedmatchError(source + ":" + std::to_string(tokens.line()) + ": seed " + std::to_string(i) +
                                 " has " + std::to_string(seed.nDbtw) + " distances, fewer than the " +
                                 std::to_string(seedCount) + " seeds of the file");
        }
        seed.dbtwSeed.clear();
        for (int k = 0; k < seed.nDbtw; ++k) {
            seed.dbtwSeed.push_back(tokens.nextDouble([&] { return "distance " + std::to_string(k) + ofSeed; }));
        }
        // Runs once the distances are filled in, and before the copy into the list, so that the
        // stored copy carries the result.
        NeibDis(seed);
        read.push_back(seed);
    }
    tokens.requireEnd("the last of the " + std::to_string(seedCount) + " seeds the header counts");
    seeds.insert(seeds.end(), read.begin(), read.end());
}

}  // namespace

void readNumericSeeds(std::istream& in, const std::string& source, std::vector<SEED>& seeds) {
    readNumericText(slurp(in), source, seeds);
}

std::string readSeedFileText(const std::string& path) {
    // The error_code overload does not throw; if the check itself fails, the open below reports
    // the trouble.
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        throw SeedmatchError("Cannot read seed file " + path + ": it is a folder");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SeedmatchError("Cannot open seed file " + path);
    std::string text;
    // slurp bypasses the stream's own read functions, so a read error may arrive as an exception
    // from the buffer instead of a stream state.
    try {
        text = slurp(in);
    } catch (const std::ios_base::failure&) {
        throw SeedmatchError("Cannot read seed file " + path);
    }
    if (in.bad()) throw SeedmatchError("Cannot read seed file " + path);
    return text;
}

void readSeed(const char* fileName, std::vector<SEED>& seeds) {
    const std::string name(fileName);
    std::string text = readSeedFileText(name);
    if (!isLabelledSeedText(text)) {
        readNumericText(std::move(text), name, seeds);
        return;
    }
    std::istringstream labelled(std::move(text));
    std::ostringstream numeric;
    writeNumericSeeds(readLabelledSeeds(labelled, name), numeric);
    // Faults found here carry line numbers of the converted text, not of the user's file, and the
    // added words in the name say so.
    readNumericText(numeric.str(), name + " (converted from the labelled form)", seeds);
}
