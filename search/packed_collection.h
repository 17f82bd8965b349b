#pragma once

#include "mapped_file.h"
#include "pocket_coding.h"
#include "pocket_signature.h"
#include "seed_record.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace seedtools {

// The packed collection: every pocket's numbers in one binary file, read by
// mapping it instead of parsing text. Layout (native byte order, which a mark
// in the header must confirm):
//   header, 16 bytes: magic "SEEDPACK", u32 format version, u32 byte-order
//     mark 0x01020304;
//   the pockets' data, each 8-byte aligned (below);
//   from version 2: the signatures, kSignatureLength floats per pocket;
//   the directory, one 72-byte entry per pocket: u64 name offset and length,
//     u64 data offset and size, u64 checksum of the data, u32 seed count, u32
//     forms (from version 2; zero in version 1), u32 length of each of the six
//     blocks; then the names, one after the other;
//   trailer: version 1, 32 bytes: u64 pocket count, u64 offset of the
//     directory, u64 size of the whole file, u64 checksum of the directory and
//     names; from version 2, 40 bytes: u64 pocket count, u64 offset of the
//     signatures, u64 offset of the directory, u64 size of the whole file,
//     u64 checksum of the signatures, directory and names.
// A pocket's data in version 1: per seed the doubles x y z, the invariant
// blocks' values in block order, the i32s nHBD nHBA nAROM and the distance
// count M, then M doubles of distances. In version 2 it holds what the
// comparison reads, block by block: the positions (3 doubles per seed); the
// counts (3 i32 per seed); blocks 0, 1, 2 and 4 of every seed, each in the
// form its two bits of `forms` name (0: decimal codes, 1: 16-bit steps of one
// double scale, 2: doubles); the surface distances, as 16-bit steps of a seed
// to every seed (bit 12 of `forms` clear) or per seed an i32 count and that
// many doubles (bit 12 set). Blocks 3 and 5 (the hydrogen-bond and aromatic
// grids' invariants), which the comparison does not read, keep only their
// lengths. Version 3 holds the same in less room (pocket_coding.h has the
// bits of `forms`): the positions as decimal codes and the counts as u16
// where all fit; a block also as decimal steps (form 3), a varint per value,
// mostly the difference of its six-digit mantissa from the value before;
// the surface distances, when symmetric, as the upper triangle with the
// diagonal, and in bytes where no distance exceeds 255 steps. Its forms also
// mark the pockets whose chosen name another pocket shares.
// The trailer comes last so that the file is written in one pass. Each
// pocket's checksum is checked when it is read, so a damaged file is refused
// at its first damaged pocket without a pass over the whole file at opening.
// Nothing per pocket is held in memory: the directory is read in the mapping.
constexpr std::uint32_t kPackedFormatVersion = 3;

// True when the file at `path` starts with the packed collection's magic.
bool isPackedCollection(const std::string& path);

class PackedCollection {
public:
    // Maps the file and checks its header, size and directory; throws
    // FatalError (status 1) saying what is wrong with it.
    explicit PackedCollection(const std::string& path);

    std::size_t size() const { return count_; }
    std::string name(std::size_t i) const;
    // The seeds of pocket i, with their neighbour-distance histograms; throws
    // FatalError when the pocket's data is damaged.
    std::vector<SEED> load(std::size_t i) const;

    std::uint32_t version() const { return version_; }
    // Whether another pocket of the collection has pocket i's chosen name
    // (chosenPocketName of its stored name); version 3 files only.
    bool chosenNameShared(std::size_t i) const;
    bool knowsSharedNames() const { return version_ >= 3; }
    // Version 2 files carry a signature per pocket.
    bool hasSignatures() const { return version_ >= 2; }
    PocketSignature signature(std::size_t i) const;

private:
    struct Entry {
        std::uint64_t nameOffset = 0;
        std::uint64_t nameLength = 0;
        std::uint64_t dataOffset = 0;
        std::uint64_t dataBytes = 0;
        std::uint64_t checksum = 0;
        std::uint32_t seedCount = 0;
        std::uint32_t forms = 0;
        std::uint32_t blockLength[6] = {0, 0, 0, 0, 0, 0};
    };
    Entry entry(std::size_t i) const;
    std::vector<SEED> loadVersion1(const Entry& entry, const std::string& which) const;
    std::vector<SEED> loadVersion2(const Entry& entry, const std::string& which) const;
    [[noreturn]] void damaged(const std::string& what) const;

    std::string path_;
    MappedFile file_;
    std::uint32_t version_ = 0;
    std::size_t count_ = 0;
    std::size_t signatureOffset_ = 0;
    std::size_t directoryOffset_ = 0;
};

// Writes the pockets that `next` hands out, in order, as a packed collection
// at `path`. `next(name, seeds)` fills in the next pocket and returns true,
// or returns false when there is none left. The file is replaced whole or not
// at all (replaceFile). Throws FatalError when a pocket's seeds have blocks of
// different lengths or the file cannot be written; an exception from `next`
// passes through, and no file is written then.
void writePackedCollection(const std::string& path,
                           const std::function<bool(std::string& name, std::vector<SEED>& seeds)>& next,
                           InvariantPrecision precision = InvariantPrecision::Exact);

}  // namespace seedtools
