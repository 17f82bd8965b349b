#pragma once

#include "mapped_file.h"
#include "seed_record.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The packed collection: every pocket's numbers in one binary file, read by
// mapping it instead of parsing text. Layout (native byte order, which a mark
// in the header must confirm):
//   header, 16 bytes: magic "SEEDPACK", u32 format version, u32 byte-order
//     mark 0x01020304;
//   the pockets' data, each 8-byte aligned: per seed the doubles x y z, the
//     invariant blocks' values in block order, the i32s nHBD nHBA nAROM and
//     the distance count M, then M doubles of distances;
//   the directory, one 72-byte entry per pocket: u64 name offset and length,
//     u64 data offset and size, u64 checksum of the data, u32 seed count, u32
//     zero, u32 length of each of the six blocks; then the names, one after
//     the other;
//   trailer, 32 bytes: u64 pocket count, u64 offset of the directory, u64
//     size of the whole file, u64 checksum of the directory and names.
// The trailer comes last so that the file is written in one pass. Each
// pocket's checksum is checked when it is read, so a damaged file is refused
// at its first damaged pocket without a pass over the whole file at opening.
constexpr std::uint32_t kPackedFormatVersion = 1;

// True when the file at `path` starts with the packed collection's magic.
bool isPackedCollection(const std::string& path);

class PackedCollection {
public:
    // Maps the file and checks its header, size and directory; throws
    // FatalError (status 1) saying what is wrong with it.
    explicit PackedCollection(const std::string& path);

    std::size_t size() const { return names_.size(); }
    const std::string& name(std::size_t i) const { return names_[i]; }
    // The seeds of pocket i, with their neighbour-distance histograms; throws
    // FatalError when the pocket's data is damaged.
    std::vector<SEED> load(std::size_t i) const;

private:
    struct Entry {
        std::uint64_t dataOffset = 0;
        std::uint64_t dataBytes = 0;
        std::uint64_t checksum = 0;
        std::uint32_t seedCount = 0;
        std::uint32_t blockLength[6] = {0, 0, 0, 0, 0, 0};
    };
    [[noreturn]] void damaged(const std::string& what) const;

    std::string path_;
    MappedFile file_;
    std::vector<std::string> names_;
    std::vector<Entry> entries_;
};

// Writes the pockets that `next` hands out, in order, as a packed collection
// at `path`. `next(name, seeds)` fills in the next pocket and returns true,
// or returns false when there is none left. The file is replaced whole or not
// at all (replaceFile). Throws FatalError when a pocket's seeds have blocks of
// different lengths or the file cannot be written; an exception from `next`
// passes through, and no file is written then.
void writePackedCollection(const std::string& path,
                           const std::function<bool(std::string& name, std::vector<SEED>& seeds)>& next);
