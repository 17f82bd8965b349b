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

}  // namespace decimal_code

}  // namespace seedtools
