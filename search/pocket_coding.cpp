/*
 * Turns one pocket's seeds into a run of bytes and a word of form bits, and back. encodePocket
 * looks at the values, picks a form for each part and records the choice in the bits; decodePocket
 * lets those bits choose the reader. Both go through positions, counts, the blocks of
 * kDistanceBlocks and surface distances in that order, with the same padding between them, so a
 * change on one side needs its match on the other. The decoders take every stored length as
 * possibly damaged and return false when it does not fit the bytes left.
 */
#include "pocket_coding.h"

#include "fatal_error.h"
#include "invariant_codes.h"
#include "seed_distance.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace seedtools {

namespace {

// Moves the sign into the lowest bit, so that small numbers of either sign give short varints: 0,
// -1, 1, -2 become 0, 1, 2, 3. The shift by 63 yields all ones for a negative value and 0
// otherwise.
std::uint64_t zigzag(std::int64_t value) {
    return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}

// Undoes zigzag: the lowest bit, negated, is the mask that flips the halved value back, so 3 gives
// 1 ^ -1 = -2.
std::int64_t unzigzag(std::uint64_t value) {
    return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

// Makes a power of ten unsigned for the seven bits it has in a token: -64 to 63 become 0 to 127,
// and -5 is stored as 59.
constexpr int kPowerBias = 64;
// A decoded mantissa must lie strictly between -2^24 and 2^24, so a step between two of them stays
// below 2^25 in size.
constexpr std::int64_t kMantissaLimit = std::int64_t{1} << 24;

// Appends block k of every seed as 16-bit steps of one scale (compact), as
// decimal codes, or as doubles where a value has no code; returns the form.
BlockForm putPlainBlock(const std::vector<SEED>& seeds, std::size_t k, InvariantPrecision precision,
                        std::vector<unsigned char>& data) {
    // One scale serves the whole block, so a single infinity or NaN sends all of it to doubles.
    if (precision == InvariantPrecision::Compact16) {
        double largest = 0.0;
        bool finite = true;
        for (const SEED& seed : seeds) {
            for (double value : seed.proInvs[k]) {
                finite = finite && std::isfinite(value);
                largest = std::max(largest, std::fabs(value));
            }
        }
        if (finite) {
            // The largest magnitude maps to 32767, so no step overflows: with a largest value of
            // 65.534 the scale is 0.002 and 1.0 is stored as 500. A block of zeros takes scale 1,
            // which avoids dividing by zero.
            const double scale = largest > 0.0 ? largest / std::numeric_limits<std::int16_t>::max() : 1.0;
            put(data, scale);
            for (const SEED& seed : seeds) {
                for (double value : seed.proInvs[k]) put(data, static_cast<std::int16_t>(std::nearbyint(value / scale)));
            }
            padToWord(data);
            return kSteps16;
        }
    }
    for (const SEED& seed : seeds) {
        for (double value : seed.proInvs[k]) put(data, value);
    }
    return kDoubles;
}

// Block k as decimal steps: a u32 byte count, then per seed each value as a
// step from the value before it (from 0 at the seed's start). Values of one
// magnitude share their power of ten, so most steps are a whole number of a
// few digits: a token (zigzag(mantissa - previous) << 1) when the power is
// the previous one, else (zigzag(mantissa) << 7 | power + 64) << 1 | 1, each
// in a varint. False, with nothing appended, when a value has no decimal.
bool putDecimalSteps(const std::vector<SEED>& seeds, std::size_t k, std::vector<unsigned char>& data) {
    // Remembered for two uses: to cut the data back when the block fails part-way, and to fill in
    // the byte count once it is known.
    const std::size_t start = data.size();
    put(data, std::uint32_t{0});
    for (const SEED& seed : seeds) {
        std::int32_t previous = 0;
        int previousPower = 0;
        for (double value : seed.proInvs[k]) {
            std::int32_t mantissa = 0;
            int power = 0;
            if (!decimal_code::parts(value, mantissa, power)) {
                data.resize(start);
                return false;
            }
            // Keeping the power lets the zero, and a value of the old power after it, be coded as
            // a step.
            if (mantissa == 0) power = previousPower;  // a zero is a zero at any power
            if (power == previousPower) {
                putVarint(data, zigzag(std::int64_t{mantissa} - previous) << 1);
            } else {
                // For example, mantissa 123456 with power -5 after power 0 gives (246912 << 7 |
                // 59) << 1 | 1 = 63209591, four bytes. If 123460 follows at the same power, its
                // step of 4 gives the token 16, one byte.
                putVarint(data, (zigzag(mantissa) << 7 | static_cast<std::uint64_t>(power + kPowerBias)) << 1 | 1);
            }
            previous = mantissa;
            previousPower = power;
        }
    }
    // Counts the tokens only, without the count itself or the padding added below; the decoder
    // skips this many bytes and then aligns.
    const std::size_t bytes = data.size() - start - sizeof(std::uint32_t);
    if (bytes > std::numeric_limits<std::uint32_t>::max()) {
        data.resize(start);
        return false;
    }
    const auto count = static_cast<std::uint32_t>(bytes);
    std::memcpy(data.data() + start, &count, sizeof count);
    padToWord(data);
    return true;
}

// Mirrors putDecimalSteps: mantissa and power start from 0 at each seed, as they do there. The
// cursor stays at the first token until the end; only the local pointer moves, and it is tested
// against end before each byte.
bool decodeDecimalSteps(Cursor& cursor, std::size_t k, std::size_t length, std::vector<SEED>& seeds) {
    std::uint32_t bytes = 0;
    if (!cursor.next(bytes) || bytes > cursor.left()) return false;
    // Every value takes a byte at least: a damaged length cannot ask for more.
    if (length > 0 && seeds.size() > bytes / length) return false;
    // Read straight from the mapping: most tokens are one or two bytes, and
    // a pass through the cursor for each byte cost the search a tenth more.
    const unsigned char* at = cursor.here();
    const unsigned char* const end = at + bytes;
    for (SEED& seed : seeds) {
        seed.proInvs[k].resize(length);
        std::int64_t mantissa = 0;
        int power = 0;
        for (double& value : seed.proInvs[k]) {
            if (at == end) return false;
            std::uint64_t token = *at++;
            if (token >= 0x80) {
                token &= 0x7f;
                for (int shift = 7;; shift += 7) {
                    // The last shift allowed is 63, so a token has ten bytes at most; shifting a
                    // 64-bit number by 64 or more is undefined.
                    if (at == end || shift >= 64) return false;
                    const unsigned char byte = *at++;
                    token |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
                    if (byte < 0x80) break;
                }
            }
            if ((token & 1) == 0) {
                const std::int64_t step = unzigzag(token >> 1);
                // Checked before the addition, so that a damaged step cannot overflow the sum.
                if (step <= -2 * kMantissaLimit || step >= 2 * kMantissaLimit) return false;
                mantissa += step;
            } else {
                power = static_cast<int>((token >> 1) & 0x7f) - kPowerBias;
                const std::uint64_t coded = token >> 8;
                if (coded >= static_cast<std::uint64_t>(2 * kMantissaLimit)) return false;
                mantissa = unzigzag(coded);
            }
            if (mantissa <= -kMantissaLimit || mantissa >= kMantissaLimit) return false;
            value = decimal_code::fromParts(static_cast<std::int32_t>(mantissa), power);
        }
    }
    // The values must use up exactly the bytes counted; a remainder means damage. Only now does
    // the cursor move past the tokens and their padding.
    return at == end && cursor.skip(bytes) && cursor.align();
}

// One form bit covers all positions of a pocket, so a single coordinate without a code makes them
// all doubles.
bool positionsAreDecimal(const std::vector<SEED>& seeds) {
    std::uint32_t code = 0;
    for (const SEED& seed : seeds) {
        for (double value : {seed.x, seed.y, seed.z}) {
            if (!decimal_code::encode(value, code)) return false;
        }
    }
    return true;
}

// A negative count or one above 65535 in any seed makes every count of the pocket 32 bits wide.
bool countsFit16(const std::vector<SEED>& seeds) {
    const auto fits = [](int count) { return count >= 0 && count <= std::numeric_limits<std::uint16_t>::max(); };
    for (const SEED& seed : seeds) {
        if (!fits(seed.nHBD) || !fits(seed.nHBA) || !fits(seed.nAROM)) return false;
    }
    return true;
}

// Every seed has one whole step of distance to every seed.
bool distancesAreSteps(const std::vector<SEED>& seeds) {
    // This must hold before steps() is indexed up to seeds.size() in distancesAreSymmetric and
    // putSteps. A pocket without seeds passes.
    for (const SEED& seed : seeds) {
        if (seed.dbtwSeed.size() != seeds.size() || seed.nDbtw != static_cast<int>(seeds.size()) ||
            !seed.dbtwSeed.holdsSteps()) {
            return false;
        }
    }
    return true;
}

// Compares each pair once; the diagonal has no counterpart.
bool distancesAreSymmetric(const std::vector<SEED>& seeds) {
    for (std::size_t a = 0; a < seeds.size(); ++a) {
        for (std::size_t b = a + 1; b < seeds.size(); ++b) {
            if (seeds[a].dbtwSeed.steps()[b] != seeds[b].dbtwSeed.steps()[a]) return false;
        }
    }
    return true;
}

// The cast to Step does not check the range: the caller picks a type that holds the largest step.
// With triangle set, row a starts at its diagonal, so 4 seeds give 4 + 3 + 2 + 1 = 10 steps
// instead of 16.
template <class Step>
void putSteps(const std::vector<SEED>& seeds, bool triangle, std::vector<unsigned char>& data) {
    for (std::size_t a = 0; a < seeds.size(); ++a) {
        const SurfaceDistances::Step* steps = seeds[a].dbtwSeed.steps();
        for (std::size_t b = triangle ? a : 0; b < seeds.size(); ++b) put(data, static_cast<Step>(steps[b]));
    }
}

template <class Step>
bool readSteps(Cursor& cursor, bool triangle, std::vector<SEED>& seeds) {
    const std::size_t n = seeds.size();
    const std::size_t count = triangle ? n * (n + 1) / 2 : n * n;
    // Comes before the allocation, so a damaged seed count cannot ask for more memory than the
    // data justifies. It also means the reads below have enough bytes.
    if (count > cursor.left() / sizeof(Step)) return false;
    std::vector<Step> steps(count);
    for (Step& step : steps) cursor.next(step);
    // Row a of the triangle holds a's distances to seeds a .. n - 1.
    const auto at = [&](std::size_t a, std::size_t b) -> Step {
        if (!triangle) return steps[a * n + b];
        if (b < a) std::swap(a, b);
        // The rows before a hold n, n - 1, ... steps, which add up to a * (2n - a + 1) / 2. With n
        // = 4, the pair (3, 1) is swapped to (1, 3) and found at 1 * 8 / 2 + 2 = 6.
        return steps[a * (2 * n - a + 1) / 2 + (b - a)];
    };
    for (std::size_t a = 0; a < n; ++a) {
        SEED& seed = seeds[a];
        seed.nDbtw = static_cast<int>(n);
        seed.dbtwSeed.reserve(n);
        for (std::size_t b = 0; b < n; ++b) seed.dbtwSeed.push_back(at(a, b));
    }
    return true;
}

}  // namespace

// Reads a block whose values all have one width. After a failed read, ok stops further reads while
// the loops run on, so the values mean nothing when this returns false.
bool decodePlainBlock(Cursor& cursor, BlockForm form, std::size_t k, std::size_t length, std::vector<SEED>& seeds) {
    const std::size_t width = form == kDecimal ? 4 : form == kSteps16 ? 2 : 8;
    // Bounds the resizing below by the bytes left. The test of length avoids a division by zero
    // for an empty block.
    if (length > 0 && seeds.size() > cursor.left() / width / length) return false;
    bool ok = true;
    double scale = 0.0;
    if (form == kSteps16) ok = cursor.next(scale);
    for (SEED& seed : seeds) {
        seed.proInvs[k].resize(length);
        for (double& value : seed.proInvs[k]) {
            if (form == kDecimal) {
                std::uint32_t code = 0;
                ok = ok && cursor.next(code);
                value = decimal_code::decode(code);
            } else if (form == kSteps16) {
                std::int16_t step = 0;
                ok = ok && cursor.next(step);
                value = step * scale;
            } else if (form == kDoubles) {
                ok = ok && cursor.next(value);
            } else {
                // Decimal steps have no fixed width and go through decodeDecimalSteps, so a value
                // in that form is refused here.
                ok = false;
            }
        }
    }
    return ok && cursor.align();
}

// Fills pocket from scratch, so one object can be reused for pocket after pocket. name serves only
// the error message.
void encodePocket(const std::string& name, const std::vector<SEED>& seeds, InvariantPrecision precision,
                  PackedPocket& pocket) {
    pocket.data.clear();
    pocket.forms = 0;
    pocket.seedCount = static_cast<std::uint32_t>(seeds.size());
    for (std::size_t k = 0; k < 6; ++k) {
        pocket.blockLength[k] = seeds.empty() ? 0 : static_cast<std::uint32_t>(seeds[0].proInvs[k].size());
    }
    // Each length is stored once per pocket, so every seed must agree with seed 0, in the blocks
    // whose values are not written too. The check runs before any byte is appended.
    for (std::size_t s = 0; s < seeds.size(); ++s) {
        for (std::size_t k = 0; k < 6; ++k) {
            if (seeds[s].proInvs[k].size() != pocket.blockLength[k]) {
                throw FatalError(name + ": seed " + std::to_string(s) + " has a block " + std::to_string(k) +
                                     " of another length than seed 0\n",
                                 1, FatalError::Stream::Err);
            }
        }
    }
    std::vector<unsigned char>& data = pocket.data;
    if (positionsAreDecimal(seeds)) {
        std::uint32_t code = 0;
        // positionsAreDecimal has already encoded every coordinate with success, so the result
        // need not be tested again.
        for (const SEED& seed : seeds) {
            for (double value : {seed.x, seed.y, seed.z}) {
                decimal_code::encode(value, code);
                put(data, code);
            }
        }
    } else {
        pocket.forms |= kPositionsAsDoubles;
        for (const SEED& seed : seeds) {
            for (double value : {seed.x, seed.y, seed.z}) put(data, value);
        }
    }
    const bool narrowCounts = countsFit16(seeds);
    if (!narrowCounts) pocket.forms |= kCountsAsInt32;
    for (const SEED& seed : seeds) {
        for (int count : {seed.nHBD, seed.nHBA, seed.nAROM}) {
            if (narrowCounts) {
                put(data, static_cast<std::uint16_t>(count));
            } else {
                put(data, static_cast<std::int32_t>(count));
            }
        }
    }
    // Positions and counts can end off a word boundary: three seeds in the narrow forms take 36 +
    // 18 = 54 bytes. decodePocket aligns at the same point.
    padToWord(data);
    for (std::size_t k : kDistanceBlocks) {
        // A failed putDecimalSteps leaves data as it was, so the plain block starts at the same
        // place. Any precision but Exact skips the attempt.
        const BlockForm form = precision == InvariantPrecision::Exact && putDecimalSteps(seeds, k, data)
                                   ? kDecimalSteps
                                   : putPlainBlock(seeds, k, precision, data);
        // Two bits per block, at bit 2k: form 3 for block 4 is 3 << 8. Blocks that are not written
        // leave their bits 0.
        pocket.forms |= static_cast<std::uint32_t>(form) << (2 * k);
    }
    // Whole steps allow a table without counts, since its size follows from the number of seeds.
    if (distancesAreSteps(seeds)) {
        const bool triangle = distancesAreSymmetric(seeds);
        if (!triangle) pocket.forms |= kDistancesSquare;
        std::uint32_t largest = 0;
        for (const SEED& seed : seeds) {
            for (std::size_t b = 0; b < seeds.size(); ++b) largest = std::max<std::uint32_t>(largest, seed.dbtwSeed.steps()[b]);
        }
        // One width serves the whole table: a single step of 256 puts every distance in 16 bits.
        if (largest <= std::numeric_limits<std::uint8_t>::max()) {
            pocket.forms |= kDistancesInBytes;
            putSteps<std::uint8_t>(seeds, triangle, data);
        } else {
            putSteps<std::uint16_t>(seeds, triangle, data);
        }
    } else {
        pocket.forms |= kDistancesAsDoubles;
        // Here the lists may differ in length, so each seed's count precedes its distances.
        for (const SEED& seed : seeds) {
            put(data, static_cast<std::int32_t>(seed.dbtwSeed.size()));
            for (std::size_t k = 0; k < seed.dbtwSeed.size(); ++k) put(data, seed.dbtwSeed[k]);
        }
    }
    padToWord(data);
}

// Reads the parts in the order encodePocket wrote them and must use up the cursor's data exactly.
// When it returns false, seeds may be partly filled and must not be used.
bool decodePocket(Cursor& cursor, std::size_t seedCount, std::uint32_t forms, const std::uint32_t blockLength[6],
                  std::vector<SEED>& seeds) {
    // Every seed takes 18 bytes at least before its invariants.
    if (seedCount > cursor.left() / 18) return false;
    // The 18 bytes are three 4-byte codes and three 2-byte counts, the narrowest forms. Testing
    // them first keeps a damaged count from causing a huge allocation here.
    seeds.assign(seedCount, SEED());
    // Once this is false, each && below skips its read, so one test after the blocks covers all
    // the steps before it.
    bool ok = true;
    for (SEED& seed : seeds) {
        for (double* value : {&seed.x, &seed.y, &seed.z}) {
            if ((forms & kPositionsAsDoubles) != 0) {
                ok = ok && cursor.next(*value);
            } else {
                std::uint32_t code = 0;
                ok = ok && cursor.next(code);
                *value = decimal_code::decode(code);
            }
        }
    }
    for (SEED& seed : seeds) {
        for (int* count : {&seed.nHBD, &seed.nHBA, &seed.nAROM}) {
            if ((forms & kCountsAsInt32) != 0) {
                std::int32_t wide = 0;
                ok = ok && cursor.next(wide);
                *count = wide;
            } else {
                std::uint16_t narrow = 0;
                ok = ok && cursor.next(narrow);
                *count = narrow;
            }
        }
    }
    ok = ok && cursor.align();
    // Blocks outside kDistanceBlocks stay as SEED() made them; their stored lengths are not used
    // here.
    for (std::size_t k : kDistanceBlocks) {
        const BlockForm form = blockForm(forms, k);
        ok = ok && (form == kDecimalSteps ? decodeDecimalSteps(cursor, k, blockLength[k], seeds)
                                          : decodePlainBlock(cursor, form, k, blockLength[k], seeds));
    }
    if (!ok) return false;
    if ((forms & kDistancesAsDoubles) == 0) {
        const bool triangle = (forms & kDistancesSquare) == 0;
        ok = (forms & kDistancesInBytes) != 0 ? readSteps<std::uint8_t>(cursor, triangle, seeds)
                                              : readSteps<std::uint16_t>(cursor, triangle, seeds);
    } else {
        for (SEED& seed : seeds) {
            std::int32_t count = 0;
            ok = ok && cursor.next(count);
            // A list shorter than the number of seeds is refused, and with it a negative count.
            // The second test bounds the reserve by the doubles that can still follow.
            if (!ok || count < static_cast<std::int32_t>(seedCount) ||
                static_cast<std::size_t>(count) > cursor.left() / sizeof(double)) {
                return false;
            }
            seed.nDbtw = count;
            seed.dbtwSeed.reserve(static_cast<std::size_t>(count));
            for (std::int32_t k = 0; k < count; ++k) {
                double distance = 0.0;
                ok = ok && cursor.next(distance);
                seed.dbtwSeed.push_back(distance);
            }
        }
    }
    // Bytes left over mean that the forms or lengths do not describe this data, so it is refused
    // even though every read succeeded.
    if (!ok || !cursor.align() || !cursor.atEnd()) return false;
    // Runs last, when each seed has its distances and the whole pocket has been accepted.
    for (SEED& seed : seeds) NeibDis(seed);
    return true;
}

}  // namespace seedtools
