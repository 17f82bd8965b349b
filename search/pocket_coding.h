#pragma once

#include "packed_bytes.h"
#include "seed_record.h"

#include <cstdint>
#include <string>
#include <vector>

namespace seedtools {

// How the invariants are held: exactly (decimal codes, or doubles where a
// value has more digits than a seed file prints), or in 16 bits per value,
// which is lossy: scores then differ in their later digits.
enum class InvariantPrecision { Exact, Compact16 };

// One pocket's numbers as a packed collection holds them, with the bits of
// its directory entry that say in which forms.
struct PackedPocket {
    std::vector<unsigned char> data;
    std::uint32_t seedCount = 0;
    std::uint32_t forms = 0;
    std::uint32_t blockLength[6] = {0, 0, 0, 0, 0, 0};
};

// The forms of a compared invariant block, two bits each in `forms`.
enum BlockForm : std::uint32_t { kDecimal = 0, kSteps16 = 1, kDoubles = 2, kDecimalSteps = 3 };
inline BlockForm blockForm(std::uint32_t forms, std::size_t block) {
    return static_cast<BlockForm>((forms >> (2 * block)) & 3u);
}
// The other bits of `forms`.
constexpr std::uint32_t kDistancesAsDoubles = 1u << 12;
constexpr std::uint32_t kChosenNameShared = 1u << 13;  // version 3
constexpr std::uint32_t kPositionsAsDoubles = 1u << 14;
constexpr std::uint32_t kCountsAsInt32 = 1u << 15;
constexpr std::uint32_t kDistancesSquare = 1u << 16;
constexpr std::uint32_t kDistancesInBytes = 1u << 17;

// The pocket in the layout of version 3 (packed_collection.h). Throws
// FatalError naming `name` when its seeds have blocks of different lengths.
void encodePocket(const std::string& name, const std::vector<SEED>& seeds, InvariantPrecision precision,
                  PackedPocket& pocket);

// Reads a version 3 pocket of `seedCount` seeds into `seeds`; false when the
// data end early, run on, or hold numbers no writer writes.
bool decodePocket(Cursor& cursor, std::size_t seedCount, std::uint32_t forms, const std::uint32_t blockLength[6],
                  std::vector<SEED>& seeds);

// Reads block k of every seed in one of the forms of version 2 (decimal
// codes, 16-bit steps, doubles), `length` values a seed, then the padding.
bool decodePlainBlock(Cursor& cursor, BlockForm form, std::size_t k, std::size_t length, std::vector<SEED>& seeds);

}  // namespace seedtools
