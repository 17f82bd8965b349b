#include "numeric_seed_file.h"

#include "labelled_seed_file.h"
#include "number_text.h"
#include "seed_file_input.h"

#include "replace_file.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <istream>
#include <string_view>
#include <utility>
#include <vector>

namespace seedtools {

namespace {

// Whitespace-separated tokens with the line each starts on, read from the
// stream a chunk at a time: the numbers go straight from the chunk into the
// seed records, and the text of the file is never held whole.
class NumericTokens {
public:
    // `expectedSize`, when not 0, is the number of bytes to come; otherwise
    // the stream is asked, and when it cannot tell, only what has been read
    // counts as known.
    NumericTokens(std::istream& in, const std::string& source, std::size_t expectedSize)
        : in_(in), source_(source), bytesLeft_(expectedSize != 0 ? expectedSize : bytesToCome(in)) {}

    // `describe()` says what the next token should be, for the message.
    template <class Describe>
    int nextInt(Describe describe) {
        return nextNumber<int>(describe, parseInt, "an integer");
    }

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

    int line() const { return tokenLine_; }

    // No more than this many of `wanted` numbers can follow: each takes at
    // least a character and a separator. Room is reserved for no more, so a
    // count in the file cannot ask for memory the file could never fill.
    std::size_t mostLeft(int wanted) const {
        return std::min(static_cast<std::size_t>(wanted), (bytesLeft_ + (end_ - pos_)) / 2 + 1);
    }

    // Refuses any token after the last expected one: more seeds than the
    // header counts, or stray text, would otherwise be dropped unseen.
    void requireEnd(const std::string& what) {
        skipSpace();
        if (pos_ >= end_) return;
        const std::string_view token = next([] { return std::string(); });
        refuseSeedFile(source_ + ":" + std::to_string(tokenLine_) + ": text after " + what + ", found \"" +
                       std::string(token) + "\"");
    }

private:
    static constexpr std::size_t kChunk = 1 << 16;

    // The bytes from the stream's position to its end, or 0 when it cannot
    // seek (a pipe).
    static std::size_t bytesToCome(std::istream& in) {
        const std::istream::pos_type here = in.tellg();
        if (here == std::istream::pos_type(-1)) return 0;
        in.seekg(0, std::ios::end);
        const std::istream::pos_type end = in.tellg();
        in.seekg(here);
        if (!in || end == std::istream::pos_type(-1) || end < here) {
            in.clear();
            in.seekg(here);
            return 0;
        }
        return static_cast<std::size_t>(end - here);
    }

    template <class T, class Describe>
    T nextNumber(Describe describe, bool (*parse)(std::string_view, T&), const char* kind) {
        const std::string_view token = next(describe);
        T value{};
        if (!parse(token, value)) bad(token, describe(), kind);
        return value;
    }

    // The next token: a view into the chunk, or into a copy when it runs on
    // into the next chunk.
    template <class Describe>
    std::string_view next(Describe describe) {
        skipSpace();
        if (pos_ >= end_) refuseSeedFile(source_ + ": the file ends before " + describe());
        tokenLine_ = line_;
        const std::size_t start = pos_;
        while (pos_ < end_ && !isSpace(chunk_[pos_])) ++pos_;
        if (pos_ < end_) return std::string_view(chunk_.data() + start, pos_ - start);
        carried_.assign(chunk_.data() + start, pos_ - start);
        while (refill()) {
            while (pos_ < end_ && !isSpace(chunk_[pos_])) ++pos_;
            carried_.append(chunk_.data(), pos_);
            if (pos_ < end_) break;
        }
        return carried_;
    }

    void skipSpace() {
        while (true) {
            while (pos_ < end_ && isSpace(chunk_[pos_])) {
                if (chunk_[pos_] == '\n') ++line_;
                ++pos_;
            }
            if (pos_ < end_ || !refill()) return;
        }
    }

    // The next chunk of the stream in place of the last; false at its end.
    bool refill() {
        if (chunk_.empty()) chunk_.resize(kChunk);
        in_.read(chunk_.data(), static_cast<std::streamsize>(chunk_.size()));
        if (in_.bad()) refuseSeedFile("Cannot read seed file " + source_);
        pos_ = 0;
        end_ = static_cast<std::size_t>(in_.gcount());
        bytesLeft_ = bytesLeft_ > end_ ? bytesLeft_ - end_ : 0;
        return end_ > 0;
    }

    [[noreturn]] void bad(std::string_view token, const std::string& what, const char* kind) const {
        refuseSeedFile(source_ + ":" + std::to_string(tokenLine_) + ": " + what + " must be " + kind + ", found \"" +
                       std::string(token) + "\"");
    }

    static bool isSpace(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }

    std::istream& in_;
    const std::string& source_;
    std::size_t bytesLeft_;  // bytes of the stream not yet in a chunk, as far as known
    std::vector<char> chunk_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::string carried_;
    int line_ = 1;
    int tokenLine_ = 1;
};

void readNumericTokens(NumericTokens& tokens, const std::string& source, std::vector<SEED>& seeds) {
    const int seedCount = tokens.nextCount([] { return std::string("the seed count"); });
    int blockLength[6];
    for (int k = 0; k < 6; ++k) {
        blockLength[k] = tokens.nextCount([k] { return "the length of invariant block " + std::to_string(k); });
    }

    std::vector<SEED> read;
    for (int i = 0; i < seedCount; ++i) {
        SEED seed;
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
            block.reserve(tokens.mostLeft(blockLength[k]));
            for (int v = 0; v < blockLength[k]; ++v) {
                block.push_back(tokens.nextDouble([&] { return "value " + std::to_string(v) + ofBlock; }));
            }
        }
        seed.nHBD = tokens.nextInt([&] { return "the first hydrogen-bond count" + ofSeed; });
        seed.nHBA = tokens.nextInt([&] { return "the second hydrogen-bond count" + ofSeed; });
        seed.nAROM = tokens.nextInt([&] { return "the aromatic count" + ofSeed; });
        seed.nDbtw = tokens.nextCount([&] { return "the distance count" + ofSeed; });
        if (seed.nDbtw < seedCount) {
            refuseSeedFile(source + ":" + std::to_string(tokens.line()) + ": seed " + std::to_string(i) + " has " +
                           std::to_string(seed.nDbtw) + " distances, fewer than the " + std::to_string(seedCount) +
                           " seeds of the file");
        }
        seed.dbtwSeed.reserve(tokens.mostLeft(seed.nDbtw));
        for (int k = 0; k < seed.nDbtw; ++k) {
            seed.dbtwSeed.push_back(tokens.nextDouble([&] { return "distance " + std::to_string(k) + ofSeed; }));
        }
        read.push_back(std::move(seed));
    }
    tokens.requireEnd("the last of the " + std::to_string(seedCount) + " seeds the header counts");
    seeds.insert(seeds.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
}

// The numeric block lengths: those of the first seed (all seeds share them).
std::array<std::size_t, 6> numericBlockLengths(const LabelledSeed* first) {
    std::array<std::size_t, 6> lengths{};
    if (!first) return lengths;
    for (std::size_t k = 0; k < lengths.size(); ++k) {
        const auto& block = first->invs[static_cast<std::size_t>(kNumericBlockSlots[k])];
        lengths[k] = block ? block->size() : 0;
    }
    return lengths;
}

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

void appendNumericSeed(std::string& out, const LabelledSeed& seed, const std::array<std::size_t, 6>& lengths) {
    out += '\n' + seed.position[0] + ' ' + seed.position[1] + ' ' + seed.position[2] + '\n';
    for (std::size_t k = 0; k < 6; ++k) {
        const int slot = kNumericBlockSlots[k];
        out += std::to_string(slot) + ' ' + std::to_string(lengths[k]);
        if (const auto& block = seed.invs[static_cast<std::size_t>(slot)]) appendWords(out, *block);
        out += '\n';
    }
    out += std::to_string(seed.nHBD) + ' ' + std::to_string(seed.nHBA) + ' ' + std::to_string(seed.nAROM) + '\n';
    out += std::to_string(seed.distances.size());
    appendWords(out, seed.distances);
    out += '\n';
}

}  // namespace

std::vector<SEED> readNumericSeedFile(const std::string& path) {
    std::ifstream in = openSeedFile(path);
    std::error_code unknown;
    const std::uintmax_t size = std::filesystem::file_size(path, unknown);
    std::vector<SEED> seeds;
    readNumericSeeds(in, path, seeds, unknown ? 0 : static_cast<std::size_t>(size));
    return seeds;
}

void readNumericSeeds(std::istream& in, const std::string& source, std::vector<SEED>& seeds,
                      std::size_t expectedSize) {
    NumericTokens tokens(in, source, expectedSize);
    readNumericTokens(tokens, source, seeds);
}

SEED numericSeedOf(LabelledSeedValues&& labelled) {
    SEED seed;
    seed.x = labelled.position[0];
    seed.y = labelled.position[1];
    seed.z = labelled.position[2];
    for (std::size_t k = 0; k < seed.proInvs.size(); ++k) {
        auto& block = labelled.invs[static_cast<std::size_t>(kNumericBlockSlots[k])];
        if (block) seed.proInvs[k] = std::move(*block);
    }
    seed.nHBD = labelled.nHBD;
    seed.nHBA = labelled.nHBA;
    seed.nAROM = labelled.nAROM;
    seed.nDbtw = static_cast<int>(labelled.distances.size());
    seed.dbtwSeed = std::move(labelled.distances);
    return seed;
}

void writeNumericSeeds(const std::vector<LabelledSeed>& seeds, std::ostream& out) {
    const std::array<std::size_t, 6> lengths = numericBlockLengths(seeds.empty() ? nullptr : &seeds.front());
    std::string text;
    appendNumericHeader(text, seeds.size(), lengths);
    for (const LabelledSeed& seed : seeds) appendNumericSeed(text, seed, lengths);
    out << text;
}

void convertLabelledSeedFile(const std::string& labelledPath, const std::string& numericPath) {
    std::ifstream in = openSeedFile(labelledPath);
    if (!isLabelledSeedStream(in)) {
        refuseSeedFile(labelledPath +
                       " is not a labelled seed file: its first line does not start with \"Printing Seeds : \"");
    }
    // Seed by seed into a temporary file that takes the numeric file's place
    // only once the whole input has proved sound.
    replaceFile(numericPath, "the numeric seed file", [&](std::ostream& out) {
        std::string text;
        bool started = false;
        std::array<std::size_t, 6> lengths{};
        const LabelledHeaderOf<std::string> header = readLabelledSeeds<std::string>(
            in, labelledPath, [&](LabelledSeed&& seed, const LabelledHeaderOf<std::string>& read) {
                text.clear();
                if (!started) {
                    lengths = numericBlockLengths(&seed);
                    appendNumericHeader(text, static_cast<std::size_t>(read.seedCount), lengths);
                    started = true;
                }
                appendNumericSeed(text, seed, lengths);
                out << text;
            });
        if (!started) {
            appendNumericHeader(text, static_cast<std::size_t>(header.seedCount), lengths);
            out << text;
        }
    });
}

}  // namespace seedtools
