/*
 * Reads plain and gzip files through one zlib handle and turns its errors into FatalError. The
 * constructor refuses irregular paths before opening anything, then looks at the magic bytes and
 * the size through separate streams, so the handle still stands at the start for read().
 */
#include "input_file.h"

#include "fatal_error.h"
#include "regular_file.h"

#include <climits>
#include <fstream>

#include <zlib.h>

namespace seedtools {

namespace {

// The most deflate can expand its input (zlib's technical notes: 1032:1), a
// bound on the content of a compressed file that needs no decompression.
constexpr long long kMaxDeflateRatio = 1032;

long long sizeOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in ? static_cast<long long>(in.tellg()) : 0;
}

bool startsWithGzipMagic(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char magic[2] = {0, 0};
    in.read(reinterpret_cast<char*>(magic), 2);
    return in.gcount() == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
}

gzFile handle(void* file) { return static_cast<gzFile>(file); }

}  // namespace

InputFile::InputFile(const std::string& path) : path_(path) {
    const std::string notRegular = whyNotRegularFile(path);
    if (!notRegular.empty()) throw FatalError("Cannot read file " + path + ": " + notRegular + "\n", 1);
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) return;
    // zlib accepts a buffer size only before the first read, so it is set right after opening; 1
    // << 17 is 128 KiB.
    gzbuffer(file, 1 << 17);
    file_ = file;
    compressed_ = startsWithGzipMagic(path);
    const long long size = sizeOf(path);
    // A gzip file of 1000 bytes gives a bound of 1032000; where the product would overflow, the
    // bound is LLONG_MAX.
    maxContentBytes_ = compressed_ && size < LLONG_MAX / kMaxDeflateRatio ? size * kMaxDeflateRatio
                       : compressed_                                     ? LLONG_MAX
                                                                         : size;
}

InputFile::~InputFile() {
    if (file_ != nullptr) gzclose_r(handle(file_));
}

size_t InputFile::read(char* buffer, size_t size) {
    // gzread returns its count as an int, so a larger request is cut to INT_MAX and the caller
    // gets fewer bytes than it asked for.
    const unsigned chunk = size > static_cast<size_t>(INT_MAX) ? static_cast<unsigned>(INT_MAX)
                                                                : static_cast<unsigned>(size);
    const int got = gzread(handle(file_), buffer, chunk);
    int code = Z_OK;
    const char* reason = gzerror(handle(file_), &code);
    // The count alone is not enough: on a truncated stream gzread can still return the bytes it
    // decoded, and only gzerror tells of the early end.
    if (got < 0 || (code != Z_OK && code != Z_STREAM_END)) {
        // A file that did not open ends here too: gzread gives -1 for a null handle and
        // compressed_ is still false.
        if (!compressed_ || code == Z_ERRNO) {
            throw FatalError("Cannot read file " + path_ + "\n", 1);
        }
        const std::string what = code == Z_BUF_ERROR ? "truncated" : "corrupt";
        // zlib puts the path before its reason; the message has it once.
        std::string detail = reason;
        if (detail.rfind(path_ + ": ", 0) == 0) detail.erase(0, path_.size() + 2);
        throw FatalError("The gzip stream of " + path_ + " is " + what + " (zlib: " + detail + ")\n", 1);
    }
    return static_cast<size_t>(got);
}

}  // namespace seedtools
