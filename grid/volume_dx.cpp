#include "volume_dx.h"

#include "fatal_error.h"
#include "input_file.h"
#include "large_block.h"
#include "replace_file.h"
#include "short_decimal.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

namespace seedtools {

namespace {

// Grid coordinate arithmetic: counts go through float, the sum is formed in
// double on the float fields and stored back as float.
float axisCentre(float origin, float spacing, int count) {
    return static_cast<float>(static_cast<double>(origin) +
                              static_cast<double>(spacing) *
                                  (static_cast<double>(static_cast<float>(count)) - 1.0) / 2.0);
}

float axisOrigin(float centre, float spacing, int count) {
    return static_cast<float>(static_cast<double>(centre) -
                              static_cast<double>(spacing) *
                                  (static_cast<double>(static_cast<float>(count)) - 1.0) / 2.0);
}

// ' ' and '\t', '\n', '\v', '\f', '\r', which are consecutive.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The last plain decimal read and its value. Maps hold long stretches of one
// value (an accessibility map holds nothing but 0 and 1, spelled the same way
// each time): a token spelled as the last one has its value, which two 8-byte
// comparisons find faster than any parse.
class LastDecimal {
public:
    LastDecimal() {
        for (std::size_t length = 0; length <= kBytes; ++length) {
            unsigned char bytes[kBytes] = {};
            std::memset(bytes, 0xFF, length);
            std::memcpy(&masks_[length][0], bytes, 8);
            std::memcpy(&masks_[length][1], bytes + 8, 8);
        }
    }

    // The end of the token at `p` when it is spelled as the last decimal and
    // followed by white space, with its value; null otherwise. 16 bytes and
    // the one after the token must be readable at `p`.
    const char* match(const char* p, double& value) const {
        if (length_ == 0) return nullptr;
        std::uint64_t head, tail;
        std::memcpy(&head, p, 8);
        std::memcpy(&tail, p + 8, 8);
        const std::uint64_t* mask = masks_[length_];
        if ((((head ^ text_[0]) & mask[0]) | ((tail ^ text_[1]) & mask[1])) != 0) return nullptr;
        if (!isSpace(p[length_])) return nullptr;
        value = value_;
        return p + length_;
    }

    // The decimal just parsed from [first, last); 16 bytes must be readable
    // at `first`. One longer than 16 bytes is not kept.
    void remember(const char* first, const char* last, double value) {
        const auto length = static_cast<std::size_t>(last - first);
        length_ = length <= kBytes ? length : 0;
        std::memcpy(&text_[0], first, 8);
        std::memcpy(&text_[1], first + 8, 8);
        value_ = value;
    }

private:
    static constexpr std::size_t kBytes = 16;
    std::uint64_t masks_[kBytes + 1][2];  // the first n bytes of 16, as loaded
    std::uint64_t text_[2] = {0, 0};
    std::size_t length_ = 0;              // 0: nothing to match
    double value_ = 0.0;
};

// Whitespace-separated tokens of a file, read in chunks, with the
// line-skipping the OpenDX keywords need. Tokens and skipped lines may be of
// any length. Every token handed out is followed by white space or by the
// buffer's terminating NUL, so a number conversion starting at a token never
// reads past it.
class TokenCursor {
public:
    explicit TokenCursor(InputFile& in) : in_(in) {}

    bool next(std::string_view& token) {
        for (;;) {
            while (pos_ < buf_.size() && isSpace(buf_[pos_])) {
                if (buf_[pos_] == '\n') ++line_;
                ++pos_;
            }
            if (pos_ < buf_.size() || !refill()) break;
        }
        if (pos_ >= buf_.size()) return false;
        size_t end = pos_;
        for (;;) {
            while (end < buf_.size() && !isSpace(buf_[end])) ++end;
            if (end < buf_.size()) break;
            // The token may go on in the next chunk: keep it, read more.
            end -= pos_;
            buf_.erase(0, pos_);
            pos_ = 0;
            if (!refill()) break;
        }
        token = std::string_view(buf_).substr(pos_, end - pos_);
        pos_ = end;
        return true;
    }

    // The next token, or an empty one at end of file.
    std::string_view nextOrEmpty() {
        std::string_view token;
        return next(token) ? token : std::string_view();
    }

    void skipLine() {
        for (;;) {
            while (pos_ < buf_.size() && buf_[pos_] != '\n') ++pos_;
            if (pos_ < buf_.size() || !refill()) return;
        }
    }

    // Reads the next `count` values of a data block, each as toDouble reads
    // it, into `values` (null: read and dropped); returns how many the file
    // held, fewer at its end. Plain decimals are parsed where they lie in the
    // buffer; anything else goes through next().
    size_t readValues(double* values, size_t count);

    // Line of the last token read, counted from 1.
    long line() const { return line_; }

private:
    // Appends the next chunk of the file; false at its end.
    bool refill() {
        if (pos_ > 0 && pos_ >= buf_.size()) {
            buf_.clear();
            pos_ = 0;
        }
        const size_t kept = buf_.size();
        buf_.resize(kept + kChunkBytes);
        const size_t got = in_.read(&buf_[kept], kChunkBytes);
        buf_.resize(kept + got);
        if (got == 0) atEnd_ = true;
        return got > 0;
    }

    static constexpr size_t kChunkBytes = 1 << 16;
    // Bytes kept ahead of a value parsed in place, more than any plain
    // decimal of the fast path takes up with its separator.
    static constexpr size_t kLookahead = 64;

    InputFile& in_;
    LastDecimal last_;
    std::string buf_;
    size_t pos_ = 0;
    long line_ = 1;
    bool atEnd_ = false;
};

// atof: the longest leading number, 0 when there is none. No locale is ever
// set by the programs, so the decimal point is '.'. A token that is a whole
// plain decimal number, as nearly every value of a map is, goes through
// std::from_chars: correctly rounded like strtod, and many times faster.
// Everything else (a '+' sign, infinities, trailing text) is left to strtod.
double toDouble(std::string_view token) {
    if (token.empty()) return 0.0;
    const char* end = token.data() + token.size();
    const char first = token[0] == '-' && token.size() > 1 ? token[1] : token[0];
    if ((first >= '0' && first <= '9') || first == '.') {
        double value = 0.0;
        const std::from_chars_result parsed = std::from_chars(token.data(), end, value);
        if (parsed.ec == std::errc() && parsed.ptr == end) return value;
    }
    return std::strtod(token.data(), nullptr);
}

size_t TokenCursor::readValues(double* values, size_t count) {
    size_t read = 0;
    while (read < count) {
        if (buf_.size() - pos_ < kLookahead && !atEnd_) {
            buf_.erase(0, pos_);
            pos_ = 0;
            while (buf_.size() < kLookahead && refill()) {
            }
        }
        const char* const data = buf_.data();
        const size_t size = buf_.size();
        // The bulk of a block: values that start more than kLookahead bytes
        // before the buffer's end, so that none of the short form can reach
        // it, read in a tight loop. The buffer's terminating NUL stops a run
        // of white space.
        const char* p = data + pos_;
        if (size - pos_ > kLookahead) {
            const char* const bulkEnd = data + size - kLookahead;
            long lines = 0;
            LastDecimal& last = last_;
            while (read < count) {
                while (isSpace(*p)) lines += *p++ == '\n' ? 1 : 0;
                if (p >= bulkEnd) break;
                double value;
                const char* after = last.match(p, value);
                if (after == nullptr) {
                    after = parseShortDecimal(p, data + size, value);
                    if (after == nullptr || !isSpace(*after)) break;
                    last.remember(p, after, value);
                }
                if (values) values[read] = value;
                ++read;
                p = after;
            }
            line_ += lines;
            pos_ = static_cast<size_t>(p - data);
            if (read == count) break;
            if (p >= bulkEnd) continue;
        }
        while (pos_ < size && isSpace(data[pos_])) {
            if (data[pos_] == '\n') ++line_;
            ++pos_;
        }
        if (pos_ == size) {
            if (atEnd_) break;
            continue;
        }
        double value = 0.0;
        const char* after = parseShortDecimal(data + pos_, data + size, value);
        // The number must be the whole token, and a token that reaches the
        // end of the buffer may go on in the next chunk.
        if (after != nullptr && (after < data + size ? isSpace(*after) : atEnd_)) {
            pos_ = static_cast<size_t>(after - data);
        } else {
            std::string_view token;
            if (!next(token)) break;
            value = toDouble(token);
        }
        if (values) values[read] = value;
        ++read;
    }
    return read;
}

// atoi, except that a value outside int reads as -1 (refused as a count).
long long toCount(std::string_view token) {
    if (token.empty()) return 0;
    errno = 0;
    const long long value = std::strtoll(token.data(), nullptr, 10);
    if (errno == ERANGE || value > INT_MAX || value < INT_MIN) return -1;
    return value;
}

FatalError corrupted(const std::string& path, long line, const std::string& what) {
    return FatalError("Corrupted DX file " + path + ", line " + std::to_string(line) + ": " + what + "\n", 1);
}

// The grid spacing below which a map is refused (Angstrom). A spacing of 0
// or close to it makes the shell scans run without end; no real map comes
// near it.
constexpr double kMinSpacingA = 0.01;

// A token that is a finite number as a whole. Origin and spacing are read
// strictly: a short line would otherwise take the next keyword as 0. They are
// kept as float, so a value beyond its range would become infinite.
bool wholeFiniteNumber(std::string_view token, double& value) {
    if (token.empty()) return false;
    char* end = nullptr;
    value = std::strtod(token.data(), &end);
    return end == token.data() + token.size() && std::fabs(value) <= FLT_MAX;
}

double originValue(TokenCursor& cursor, const std::string& path) {
    const std::string_view token = cursor.nextOrEmpty();
    double value = 0.0;
    if (!wholeFiniteNumber(token, value)) {
        throw corrupted(path, cursor.line(), "origin value \"" + std::string(token) + "\" is not a finite number");
    }
    return value;
}

// One entry of the three delta lines; `diagonal` entries are the spacing.
double deltaValue(TokenCursor& cursor, const std::string& path, bool diagonal) {
    const std::string_view token = cursor.nextOrEmpty();
    double value = 0.0;
    if (!wholeFiniteNumber(token, value)) {
        throw corrupted(path, cursor.line(), "delta value \"" + std::string(token) + "\" is not a finite number");
    }
    if (diagonal && !(value >= kMinSpacingA)) {
        std::ostringstream least;
        least << kMinSpacingA;
        throw corrupted(path, cursor.line(),
                        "grid spacing \"" + std::string(token) + "\" is below " + least.str() + " Angstrom");
    }
    return value;
}

bool startsLikeANumber(std::string_view token) {
    const char c = token.empty() ? ' ' : token.front();
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

}  // namespace

std::shared_ptr<double[]> makeGridValues(int n) {
    return makeLargeArray<double>(static_cast<size_t>(std::max(n, 0)));
}

void VolumeDX::readDX(const std::string& path) {
    InputFile in(path);
    if (!in.isOpen()) {
        throw FatalError("File " + path + "not found in readDX()\n\n", 1);
    }
    // Every value takes at least two bytes (a digit and a separator): a data
    // block of more values than that cannot be in the file.
    const long long maxValues = in.maxContentBytes() / 2 + 1;
    TokenCursor cursor(in);
    // Parsed into locals and taken over only when the whole file made sense;
    // origin and spacing that the file does not give keep their values.
    int counts[3] = {0, 0, 0};
    float origin[3] = {min[0], min[1], min[2]};
    float spacing[3] = {geometry.spacing[0], geometry.spacing[1], geometry.spacing[2]};
    size_t total = 0;
    std::shared_ptr<double[]> values;
    bool haveCounts = false;
    bool haveSpacing = false;
    long countsLine = 0;
    std::string_view token;
    // Values right after a data block, beyond the counts: a map written for
    // other counts, or two maps in one file. They are not read as grid
    // values, and said once.
    bool afterBlock = false;
    size_t extraValues = 0;
    long extraLine = 0;
    while (cursor.next(token)) {
        if (afterBlock && startsLikeANumber(token)) {
            if (extraValues++ == 0) extraLine = cursor.line();
            continue;
        }
        afterBlock = false;
        if (token == "#") {
            cursor.skipLine();
        } else if (token == "object") {
            const std::string_view kind = cursor.nextOrEmpty();
            if (kind == "1") {
                for (int i = 0; i < 3; ++i) cursor.nextOrEmpty();
                std::string n[3];
                long long product = 1;
                bool usable = true;
                for (int a = 0; a < 3; ++a) {
                    n[a] = std::string(cursor.nextOrEmpty());
                    const long long c = toCount(n[a]);
                    usable = usable && c >= 0;
                    if (usable) product *= c;
                    usable = usable && product <= INT_MAX;
                    counts[a] = usable ? static_cast<int>(c) : 0;
                }
                if (!usable) {
                    throw corrupted(path, cursor.line(),
                                    "grid counts \"" + n[0] + " " + n[1] + " " + n[2] +
                                        "\" are negative or too large");
                }
                total = static_cast<size_t>(product);
                haveCounts = true;
                countsLine = cursor.line();
                values.reset();
            } else if (kind == "3") {
                const long dataLine = cursor.line();
                cursor.skipLine();
                if (!haveCounts) {
                    throw corrupted(path, dataLine, "the data block comes before the grid counts");
                }
                // Straight into the grid's own array: a whole map is held once.
                std::shared_ptr<double[]> block;
                if (static_cast<long long>(total) <= maxValues) block = makeLargeArray<double>(std::max<size_t>(total, 1));
                const size_t read = cursor.readValues(block.get(), total);
                if (read < total) {
                    throw corrupted(path, dataLine,
                                    "the data block holds " + std::to_string(read) +
                                        " values where the grid counts give " + std::to_string(total));
                }
                values = std::move(block);
                afterBlock = true;
                continue;
            } else {
                cursor.skipLine();
            }
        } else if (token == "origin") {
            for (float& m : origin) m = static_cast<float>(originValue(cursor, path));
        } else if (token == "delta") {
            // Three delta lines of three entries each, the first keyword
            // already read; their diagonal is the spacing.
            for (int axis = 0; axis < 3; ++axis) {
                if (axis > 0) {
                    const std::string_view keyword = cursor.nextOrEmpty();
                    if (keyword != "delta") {
                        throw corrupted(path, cursor.line(),
                                        "\"" + std::string(keyword) + "\" where the next of three delta lines begins");
                    }
                }
                for (int entry = 0; entry < 3; ++entry) {
                    const double value = deltaValue(cursor, path, entry == axis);
                    if (entry == axis) spacing[axis] = static_cast<float>(value);
                }
            }
            haveSpacing = true;
        } else if (token == "attribute" || token == "component") {
            cursor.skipLine();
        }
    }
    if (!haveCounts) {
        throw FatalError("Corrupted DX file " + path + ": it gives no grid counts (\"object 1\")\n", 1);
    }
    if (!values) {
        throw corrupted(path, countsLine, "no data block follows the grid counts");
    }
    // Without delta lines the spacing the grid had is kept, when it is one.
    if (!haveSpacing && !(std::min({spacing[0], spacing[1], spacing[2]}) >= kMinSpacingA)) {
        throw FatalError("Corrupted DX file " + path + ": it gives no grid spacing (\"delta\")\n", 1);
    }
    // Grid positions are float too: the far corner must not lie at infinity.
    for (int a = 0; a < 3; ++a) {
        const double farCorner = static_cast<double>(origin[a]) + static_cast<double>(spacing[a]) * (counts[a] - 1.0);
        if (!(std::fabs(farCorner) <= FLT_MAX)) {
            throw corrupted(path, countsLine, "the grid reaches beyond the float range from its origin and spacing");
        }
    }
    if (extraValues > 0) {
        std::cerr << "warning: DX file " << path << ", line " << extraLine << ": " << extraValues
                  << " more values after the " << total << " the grid counts give; they are ignored\n";
    }
    for (int a = 0; a < 3; ++a) {
        geometry.counts[a] = counts[a];
        min[a] = origin[a];
        geometry.spacing[a] = spacing[a];
    }
    refreshCen();
    grid_ = std::move(values);
}

void VolumeDX::writeDX(const std::string& path) const {
    replaceFile(path, "the DX file", [&](std::ostream& out) {
        const int n = size();
        out << "# Data from APBS 0.4.0\n"
            << "# \n"
            << "# POTENTIAL (kT/e)\n"
            << "#\n"
            << "object 1 class gridpositions counts " << geometry.counts[0] << " " << geometry.counts[1] << " " << geometry.counts[2] << "\n"
            << "origin " << min[0] << " " << min[1] << " " << min[2] << "\n"
            << "delta " << geometry.spacing[0] << " 0 0\n"
            << "delta 0 " << geometry.spacing[1] << " 0\n"
            << "delta 0 0 " << geometry.spacing[2] << "\n"
            << "object 2 class gridconnections counts " << geometry.counts[0] << " " << geometry.counts[1] << " " << geometry.counts[2] << "\n"
            << "object 3 class array type double rank 0 items " << n << " data follows\n";
        const double* values = grid_.get();
        for (int i = 0; i < n; ++i) {
            out << (values ? values[i] : 0.0) << ((i + 1) % 3 == 0 ? '\n' : ' ');
        }
        out << "\n"
            << "attribute \"dep\" string \"positions\"\n"
            << "object \"regular positions regular connections\" class field\n"
            << "component \"positions\" value 1\n"
            << "component \"connections\" value 2\n"
            << "component \"data\" value 3\n";
    });
}

namespace {

// The cube that makeCompact cuts: centred on the middle of the box of the
// values other than 0.0 (NaN included), its half side 1.4 times half the
// box's largest extent.
struct CompactCube {
    int centre[3];
    int radius;
    int side;
};

CompactCube cubeAbout(const ValueBox& box) {
    const int* lo = box.lo;
    const int* hi = box.hi;
    int extent = 0;
    for (int a = 0; a < 3; ++a) extent = std::max(extent, hi[a] - lo[a]);
    const int r = static_cast<int>(extent / 2.0 * 1.4);
    const long long side = 2LL * r + 1;
    if (static_cast<double>(side) * static_cast<double>(side) * static_cast<double>(side) > INT_MAX) {
        throw FatalError("Cannot compact the grid: a cube of " + std::to_string(side) +
                             " points per side exceeds the grid size limit\n",
                         -1);
    }
    CompactCube cube;
    for (int a = 0; a < 3; ++a) cube.centre[a] = static_cast<int>((lo[a] + hi[a]) / 2.0);
    cube.radius = r;
    cube.side = static_cast<int>(side);
    return cube;
}

CompactCube compactCube(const VolumeDX& grid) {
    ValueBox box;
    int* lo = box.lo;
    int* hi = box.hi;
    const double* values = grid.getGrid();
    const int nx = grid.geometry.counts[0], ny = grid.geometry.counts[1], nz = grid.geometry.counts[2];
    for (int i = 0; values && i < nx; ++i) {
        for (int j = 0; j < ny; ++j) {
            const double* row = values + static_cast<std::ptrdiff_t>(i * ny + j) * nz;
            // Most rows hold zeros only: their bits without the sign or-ed
            // (which vectorises) say so before any value is looked at.
            std::uint64_t magnitudes = 0;
            for (int k = 0; k < nz; ++k) {
                std::uint64_t bits;
                std::memcpy(&bits, &row[k], sizeof bits);
                magnitudes |= bits << 1;
            }
            if (magnitudes == 0) continue;
            int first = 0, last = nz - 1;
            while (row[first] == 0.0) ++first;
            while (row[last] == 0.0) --last;
            lo[0] = std::min(lo[0], i);
            hi[0] = std::max(hi[0], i);
            lo[1] = std::min(lo[1], j);
            hi[1] = std::max(hi[1], j);
            lo[2] = std::min(lo[2], first);
            hi[2] = std::max(hi[2], last);
        }
    }
    return cubeAbout(box);
}

}  // namespace

void VolumeDX::makeCompact() {
    const CompactCube box = compactCube(*this);
    const int n = box.side;
    auto cube = makeGridValues(n * n * n);
    const double* values = grid_.get();
    // Only the grid points inside the cube: the values beyond it are dropped.
    int from[3], to[3];
    for (int a = 0; a < 3; ++a) {
        from[a] = std::max(0, box.centre[a] - box.radius);
        to[a] = std::min(geometry.counts[a] - 1, box.centre[a] + box.radius);
    }
    for (int i = from[0]; values && i <= to[0]; ++i) {
        for (int j = from[1]; j <= to[1]; ++j) {
            for (int k = from[2]; k <= to[2]; ++k) {
                const int li = i - box.centre[0] + box.radius, lj = j - box.centre[1] + box.radius,
                          lk = k - box.centre[2] + box.radius;
                const double v = values[(i * geometry.counts[1] + j) * geometry.counts[2] + k];
                if (v != 0.0) cube[(li * n + lj) * n + lk] = v;
            }
        }
    }
    setGrid(std::move(cube));
    announceCompact(box.centre, n);
}

void VolumeDX::printCompact() const {
    const CompactCube box = compactCube(*this);
    VolumeDX frame = *this;
    frame.announceCompact(box.centre, box.side);
}

void VolumeDX::printCompact(const ValueBox& values) const {
    const CompactCube box = cubeAbout(values);
    VolumeDX frame = *this;
    frame.announceCompact(box.centre, box.side);
}

void VolumeDX::announceCompact(const int centre[3], int side) {
    refreshCen();
    float px, py, pz;
    geometry.worldPosition(centre[0], centre[1], centre[2], px, py, pz);
    printPara();
    std::cout << centre[0] << ", " << centre[1] << ", " << centre[2] << " -> " << px << "," << py << ", " << pz
              << "\n";
    setGeometry({{side, side, side}, {geometry.spacing[0], geometry.spacing[1], geometry.spacing[2]}, {px, py, pz}});
    printPara();
}

GridGeometry VolumeDX::geometryFromOrigin() const {
    GridGeometry g = geometry;
    for (int a = 0; a < 3; ++a) g.centre[a] = axisCentre(min[a], geometry.spacing[a], geometry.counts[a]);
    return g;
}

void VolumeDX::setGeometry(const GridGeometry& g) {
    geometry = g;
    for (int a = 0; a < 3; ++a) min[a] = axisOrigin(geometry.centre[a], geometry.spacing[a], geometry.counts[a]);
}

VolumeDX zeroGrid(const GridGeometry& geometry) {
    VolumeDX grid;
    grid.setGeometry(geometry);
    grid.setGrid(makeGridValues(geometry.size()));
    return grid;
}

void VolumeDX::setGrid(std::shared_ptr<double[]> values) { grid_ = std::move(values); }

void VolumeDX::printPara() const {
    std::cout << "Para: \n"
              << "\tgs: " << geometry.counts[0] << " " << geometry.counts[1] << " " << geometry.counts[2] << " "
              << "\tcen: " << geometry.centre[0] << " " << geometry.centre[1] << " " << geometry.centre[2] << " "
              << "\tdel: " << geometry.spacing[0] << " " << geometry.spacing[1] << " " << geometry.spacing[2] << "\n";
}

void VolumeDX::clear() { grid_.reset(); }

void VolumeDX::refreshCen() {
    for (int a = 0; a < 3; ++a) geometry.centre[a] = axisCentre(min[a], geometry.spacing[a], geometry.counts[a]);
}

}  // namespace seedtools
