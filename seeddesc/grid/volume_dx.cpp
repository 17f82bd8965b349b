/*
 * Reads, writes and re-frames a regular 3D grid of doubles in OpenDX text form. A volume holds
 * counts, spacing, the position of its first point, its centre and a shared block of values in
 * which the third index runs fastest. First point and centre fix the same placement twice: reading
 * a file derives the centre from the first point, while setPara derives the first point from the
 * centre. Volumes may share one block, so reading and compacting build a new block instead of
 * editing the old one.
 */
#include "volume_dx.h"

#include "fatal_error.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

namespace {

// Grid coordinate arithmetic: counts go through float, the sum is formed in
// double on the float fields and stored back as float.
float axisCentre(float origin, float spacing, int count) {
    // Points sit at both ends of an axis, so the span is count - 1 steps: origin -10, spacing 0.5
    // and 41 points give -10 + 0.5 * 40 / 2 = 0.
    return static_cast<float>(static_cast<double>(origin) +
                              static_cast<double>(spacing) *
                                  (static_cast<double>(static_cast<float>(count)) - 1.0) / 2.0);
}

// Inverse of axisCentre up to float rounding: centre 0 with the same 41 points gives -10 again.
float axisOrigin(float centre, float spacing, int count) {
    return static_cast<float>(static_cast<double>(centre) -
                              static_cast<double>(spacing) *
                                  (static_cast<double>(static_cast<float>(count)) - 1.0) / 2.0);
}

// Whitespace-separated tokens of a whole file, with the line-skipping the
// OpenDX keywords need.
class TokenCursor {
public:
    explicit TokenCursor(std::string text) : text_(std::move(text)) {}

    // The token points into text_, so it is valid only while the cursor lives. At the end of the
    // text it is left untouched and the result is false.
    bool next(std::string_view& token) {
        while (pos_ < text_.size() && isSpace(text_[pos_])) ++pos_;
        if (pos_ >= text_.size()) return false;
        size_t start = pos_;
        while (pos_ < text_.size() && !isSpace(text_[pos_])) ++pos_;
        token = std::string_view(text_).substr(start, pos_ - start);
        return true;
    }

    void skipLine() {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
    }

private:
    static bool isSpace(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }

    std::string text_;
    size_t pos_ = 0;
};

// atof: the longest leading number, 0 when there is none.
double toDouble(std::string_view token) {
    // from_chars refuses a leading plus sign and reports out-of-range values as errors; strtod
    // takes over for those and yields 0 for a word that is no number.
    double value = 0.0;
    auto result = std::from_chars(token.data(), token.data() + token.size(), value);
    if (result.ec == std::errc()) return value;
    return std::strtod(std::string(token).c_str(), nullptr);
}

int toInt(std::string_view token) { return std::atoi(std::string(token).c_str()); }

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw FatalError("File " + path + "not found in readDX()\n\n", 1);
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

FatalError corrupted(const std::string& path, const std::string& what) {
    return FatalError("Corrupted DX file " + path + ": " + what + "\n", 1);
}

}  // namespace

// The trailing () zeroes the block, which makeCompact relies on for the cells it does not fill. A
// negative n gives an empty block.
std::shared_ptr<double[]> makeGridValues(int n) {
    return std::shared_ptr<double[]>(new double[static_cast<size_t>(std::max(n, 0))]());
}

// Values collect in a local buffer and reach grid_ only after the whole file is parsed. Unknown
// words are passed over, and a number missing at the end of the file reads as 0, except in the
// data block, where it is an error.
void VolumeDX::readDX(const std::string& path) {
    TokenCursor cursor(readWholeFile(path));
    std::vector<double> buffer;
    bool haveCounts = false;
    std::string_view token;
    auto require = [&](std::string_view& t) {
        if (!cursor.next(t)) t = std::string_view();
    };
    while (cursor.next(token)) {
        if (token == "#") {
            cursor.skipLine();
        } else if (token == "object") {
            std::string_view kind;
            require(kind);
            if (kind == "1") {
                std::string_view ignored, n[3];
                for (int i = 0; i < 3; ++i) require(ignored);
                for (auto& t : n) require(t);
                long long counts[3];
                for (int i = 0; i < 3; ++i) counts[i] = toInt(n[i]);
                // The product is formed in long long, so 2000 x 2000 x 2000 = 8000000000 is
                // refused instead of wrapping an int.
                long long total = counts[0] * counts[1] * counts[2];
                if (counts[0] < 0 || counts[1] < 0 || counts[2] < 0 || total > INT_MAX) {
                    throw corrupted(path, "grid counts " + std::string(n[0]) + " " + std::string(n[1]) +
                                              " " + std::string(n[2]) + " are not usable");
                }
                for (int i = 0; i < 3; ++i) gs[i] = static_cast<int>(counts[i]);
                buffer.assign(static_cast<size_t>(total), 0.0);
                haveCounts = true;
            } else if (kind == "3") {
                // The item count on this header line is skipped too: the number of values to read
                // comes from object 1 alone.
                cursor.skipLine();
                if (!haveCounts) throw corrupted(path, "the data block comes before the grid counts");
                for (size_t i = 0; i < buffer.size(); ++i) {
                    std::string_view value;
                    if (!cursor.next(value)) {
                        throw corrupted(path, "the data block holds " + std::to_string(i) +
                                                  " values where the counts give " +
                                                  std::to_string(buffer.size()));
                    }
                    buffer[i] = toDouble(value);
                }
            } else {
                cursor.skipLine();
            }
        } else if (token == "origin") {
            std::string_view v;
            for (float& m : min) {
                require(v);
                m = static_cast<float>(toDouble(v));
            }
        } else if (token == "delta") {
            // The diagonal of three delta lines: dx right after the keyword,
            // then the fifth token after dx and the fifth after dy.
            std::string_view v;
            require(v);
            del[0] = static_cast<float>(toDouble(v));
            // After dx come 0, 0, delta, 0 and dy; after dy come 0, delta, 0, 0 and dz.
            for (int axis = 1; axis < 3; ++axis) {
                for (int i = 0; i < 5; ++i) require(v);
                del[axis] = static_cast<float>(toDouble(v));
            }
        } else if (token == "attribute" || token == "component") {
            cursor.skipLine();
        }
    }
    auto values = makeGridValues(static_cast<int>(buffer.size()));
    std::copy(buffer.begin(), buffer.end(), values.get());
    // The centre needs counts, spacing and first point, which may come in any order in the file,
    // so it is formed only now.
    refreshCen();
    grid_ = std::move(values);
}

void VolumeDX::writeDX(const std::string& path) const {
    std::ofstream out(path, std::ios::trunc);
    if (!out) {
        throw FatalError("Cannot open DX file for writing: " + path + "\n", 1);
    }
    const int n = size();
    // Keywords and word positions are the ones readDX expects, so the file can be read back,
    // though only to the stream's default six significant digits.
    out << "# Data from APBS 0.4.0\n"
        << "# \n"
        << "# POTENTIAL (kT/e)\n"
        << "#\n"
        << "object 1 class gridpositions counts " << gs[0] << " " << gs[1] << " " << gs[2] << "\n"
        << "origin " << min[0] << " " << min[1] << " " << min[2] << "\n"
        << "delta " << del[0] << " 0 0\n"
        << "delta 0 " << del[1] << " 0\n"
        << "delta 0 0 " << del[2] << "\n"
        << "object 2 class gridconnections counts " << gs[0] << " " << gs[1] << " " << gs[2] << "\n"
        << "object 3 class array type double rank 0 items " << n << " data follows\n";
    // A volume without a block is written as zeros, so the file still holds the n values its
    // header promises.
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
    out.flush();
    if (!out) {
        throw FatalError("Cannot write DX file " + path + "\n", 1);
    }
}

// Replaces the grid by a cube around its nonzero cells, keeping the spacing and the position in
// space of the kept values. The half width is 0.7 of the longest extent, rounded down: nonzero
// cells from 10 to 34 along that axis give extent 24, r = 16, n = 33 and centre 22, so cell 10
// moves to 4 and cell 34 to 28.
void VolumeDX::makeCompact() {
    struct Kept {
        int i, j, k;
        double value;
    };
    std::vector<Kept> kept;
    int lo[3] = {999999, 999999, 999999};
    int hi[3] = {0, 0, 0};
    const double* values = grid_.get();
    for (int i = 0; i < gs[0]; ++i) {
        for (int j = 0; j < gs[1]; ++j) {
            for (int k = 0; k < gs[2]; ++k) {
                double v = values ? values[(i * gs[1] + j) * gs[2] + k] : 0.0;
                // Exactly zero means empty; negative values, as in a potential, are kept.
                if (v == 0.0) continue;
                kept.push_back({i, j, k, v});
                const int idx[3] = {i, j, k};
                for (int a = 0; a < 3; ++a) {
                    lo[a] = std::min(lo[a], idx[a]);
                    hi[a] = std::max(hi[a], idx[a]);
                }
            }
        }
    }
    int extent = 0;
    for (int a = 0; a < 3; ++a) extent = std::max(extent, hi[a] - lo[a]);
    const int r = static_cast<int>(extent / 2.0 * 1.4);
    const int n = 2 * r + 1;
    int c[3];
    for (int a = 0; a < 3; ++a) c[a] = static_cast<int>((lo[a] + hi[a]) / 2.0);

    auto cube = makeGridValues(n * n * n);
    for (const Kept& p : kept) {
        const int li = p.i - c[0] + r, lj = p.j - c[1] + r, lk = p.k - c[2] + r;
        if (li < 0 || li >= n || lj < 0 || lj >= n || lk < 0 || lk >= n) continue;
        cube[(li * n + lj) * n + lk] = p.value;
    }

    // TRANSFORMTO measures from cen, so cen is refreshed first. The conversion must also come
    // before setPara, which overwrites the old counts and centre.
    refreshCen();
    float px, py, pz;
    TRANSFORMTO(c[0], c[1], c[2], px, py, pz);
    printPara();
    std::cout << c[0] << ", " << c[1] << ", " << c[2] << " -> " << px << "," << py << ", " << pz << "\n";
    setGrid(std::move(cube));
    setPara(n, n, n, del[0], del[1], del[2], px, py, pz);
    printPara();
}

void VolumeDX::getGs(int& nx, int& ny, int& nz) const {
    nx = gs[0];
    ny = gs[1];
    nz = gs[2];
}

void VolumeDX::setGs(int nx, int ny, int nz) {
    gs[0] = nx;
    gs[1] = ny;
    gs[2] = nz;
}

void VolumeDX::getDel(float& dx, float& dy, float& dz) const {
    dx = del[0];
    dy = del[1];
    dz = del[2];
}

void VolumeDX::setDel(float dx, float dy, float dz) {
    del[0] = dx;
    del[1] = dy;
    del[2] = dz;
}

void VolumeDX::getMin(float& x, float& y, float& z) const {
    x = min[0];
    y = min[1];
    z = min[2];
}

void VolumeDX::setMin(float x, float y, float z) {
    min[0] = x;
    min[1] = y;
    min[2] = z;
}

// The centre is worked out from min and not read from cen, so it is current even after setMin,
// setGs or setDel.
void VolumeDX::getPara(int& nx, int& ny, int& nz, float& dx, float& dy, float& dz,
                       float& cx, float& cy, float& cz) const {
    getGs(nx, ny, nz);
    getDel(dx, dy, dz);
    cx = axisCentre(min[0], del[0], gs[0]);
    cy = axisCentre(min[1], del[1], gs[1]);
    cz = axisCentre(min[2], del[2], gs[2]);
}

// The given centre is kept and min follows from it, so min is computed last. The value block is
// not resized; the caller must pair this with a block of nx * ny * nz values.
void VolumeDX::setPara(int nx, int ny, int nz, float dx, float dy, float dz,
                       float cx, float cy, float cz) {
    setGs(nx, ny, nz);
    setDel(dx, dy, dz);
    cen[0] = cx;
    cen[1] = cy;
    cen[2] = cz;
    for (int a = 0; a < 3; ++a) min[a] = axisOrigin(cen[a], del[a], gs[a]);
}

// Turns an index into a position measured from cen: with 5 points, spacing 0.5 and centre 0, index
// 0 gives (0 - 2) * 0.5 = -1.
void VolumeDX::TRANSFORMTO(int i, int j, int k, float& x, float& y, float& z) const {
    const int idx[3] = {i, j, k};
    float out[3];
    for (int a = 0; a < 3; ++a) {
        const double half = (static_cast<double>(static_cast<float>(gs[a])) - 1.0) / 2.0;
        out[a] = static_cast<float>(static_cast<double>(cen[a]) +
                                    (static_cast<double>(static_cast<float>(idx[a])) - half) *
                                        static_cast<double>(del[a]));
    }
    x = out[0];
    y = out[1];
    z = out[2];
}

void VolumeDX::setGrid(std::shared_ptr<double[]> values) { grid_ = std::move(values); }

// Shares the other volume's values instead of copying them, so a change made inside the block
// would show in both.
void VolumeDX::copyDX(const VolumeDX& other) {
    int nx, ny, nz;
    float dx, dy, dz, cx, cy, cz;
    other.getPara(nx, ny, nz, dx, dy, dz, cx, cy, cz);
    setPara(nx, ny, nz, dx, dy, dz, cx, cy, cz);
    setGrid(other.grid_);
}

void VolumeDX::printPara() const {
    std::cout << "Para: \n"
              << "\tgs: " << gs[0] << " " << gs[1] << " " << gs[2] << " "
              << "\tcen: " << cen[0] << " " << cen[1] << " " << cen[2] << " "
              << "\tdel: " << del[0] << " " << del[1] << " " << del[2] << "\n";
}

// Lets go of the values only; counts, spacing and position stay, and other volumes sharing the
// block keep it.
void VolumeDX::clear() { grid_.reset(); }

void VolumeDX::refreshCen() {
    for (int a = 0; a < 3; ++a) cen[a] = axisCentre(min[a], del[a], gs[a]);
}
