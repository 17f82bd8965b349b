#pragma once

#include <cstdint>

namespace seedtools {

// Seed files state each invariant with six significant digits, so a value
// read from one is the double nearest to a short decimal m * 10^p. Such a
// value is held exactly in 32 bits as its decimal: a sign bit, p + 64 in
// seven bits and m in 24 bits. The double is then formed again by one
// correctly rounded multiplication or division by an exact power of ten,
// which gives the same double the text reader gave.
namespace decimal_code {

// The code of `value`, or false when no code gives it back bit for bit
// (more digits than fit, a huge or tiny exponent, -0, not finite).
bool encode(double value, std::uint32_t& code);
double decode(std::uint32_t code);

// The same decimal as a signed mantissa and a power of ten, so that values of
// one magnitude share the power and differ by small whole numbers. Parts
// gives six digits where that still forms the same double (0 gives 0 and
// power 0), or false where encode would.
bool parts(double value, std::int32_t& mantissa, int& power);
// mantissa * 10^power, formed as decode forms it; power within -64 .. 63 and
// |mantissa| below 2^24. Inline for the powers a seed file's invariants
// mostly have, which a search forms for every value it reads.
double fromPartsFar(std::int32_t mantissa, int power);
extern const double kPowersOfTen[23];
inline double fromParts(std::int32_t mantissa, int power) {
    if (power > 0 || power < -22) return fromPartsFar(mantissa, power);
    const double magnitude = static_cast<double>(mantissa < 0 ? -mantissa : mantissa) / kPowersOfTen[-power];
    return mantissa < 0 ? -magnitude : magnitude;
}

}  // namespace decimal_code

}  // namespace seedtools
