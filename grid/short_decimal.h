#pragma once

namespace seedtools {

// Reads a plain decimal number of few digits - an optional '-', digits with an
// optional '.', an optional exponent - the way nearly every value of a map is
// written ("-1.156948e-02"), exactly as std::from_chars reads it, several
// times faster.
//
// When the digits, leading zeros included, are at most 19 and form an
// integer m <= 2^53, and the decimal exponent e left after moving the
// point behind the last digit lies within -22 .. 22, m and 10^|e| are exact
// doubles and one IEEE multiplication or division rounds m * 10^e correctly:
// the value is the one from_chars gives (Clinger's fast path).
//
// Returns the end of the number and sets `value`, or returns nullptr for any
// text outside that form (more digits, a larger exponent, '+', "inf", a lone
// '.'), for which the caller takes the general route. The caller checks what
// follows the number.
const char* parseShortDecimal(const char* first, const char* last, double& value);

}  // namespace seedtools
