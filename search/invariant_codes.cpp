#include "invariant_codes.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace seedtools {

namespace decimal_code {

namespace {

constexpr int kExponentBias = 64;
constexpr std::uint32_t kMantissaMask = (1u << 24) - 1;

}  // namespace

// 10^0 .. 10^22 are exact doubles; the literals are rounded by the compiler.
const double kPowersOfTen[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
namespace {

constexpr int kExactPower = 22;
// 5^27 still fits the 64-bit significand of the x87 long double.
constexpr int kExactLongPower = std::numeric_limits<long double>::digits >= 64 ? 27 : kExactPower;

// m * 10^p rounded once where 10^|p| is exact: in double up to 10^22, in
// the wider long double up to 10^27 (the near-zero invariants reach 10^-23
// and below). Elsewhere the steps may round twice; the encoder finds out.
double scaled(double m, int p) {
    if (p >= 0) {
        double value = m;
        for (; p > kExactPower; p -= kExactPower) value *= kPowersOfTen[kExactPower];
        return value * kPowersOfTen[p];
    }
    if (-p <= kExactPower) return m / kPowersOfTen[-p];
    if (-p <= kExactLongPower) {
        long double power = 1.0L;
        for (int k = 0; k < -p; ++k) power *= 10.0L;
        return static_cast<double>(static_cast<long double>(m) / power);
    }
    double value = m;
    for (p = -p; p > kExactPower; p -= kExactPower) value /= kPowersOfTen[kExactPower];
    return value / kPowersOfTen[p];
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

double decode(std::uint32_t code) {
    const double m = static_cast<double>(code & kMantissaMask);
    const int p = static_cast<int>((code >> 24) & 0x7f) - kExponentBias;
    const double magnitude = scaled(m, p);
    return (code >> 31) != 0 ? -magnitude : magnitude;
}

bool encode(double value, std::uint32_t& code) {
    if (value == 0.0 && !std::signbit(value)) {
        code = 0;
        return true;
    }
    if (!std::isfinite(value) || value == 0.0) return false;
    const double magnitude = std::fabs(value);
    const int leading = static_cast<int>(std::floor(std::log10(magnitude)));
    // Six digits is what the seed files print; seven catches a value whose
    // logarithm rounded across a power of ten.
    for (int digits = 6; digits <= 7; ++digits) {
        const int p = leading - (digits - 1);
        if (p + kExponentBias < 0 || p + kExponentBias > 0x7f) return false;
        int exponent = p;
        double m = std::nearbyint(scaled(magnitude, -p));
        if (!(m >= 1.0 && m <= static_cast<double>(kMantissaMask))) continue;
        // Trailing zeros moved into the exponent keep it as small as can be,
        // within the powers of ten that are exact.
        while (std::fmod(m, 10.0) == 0.0 && exponent < 0) {
            m /= 10.0;
            ++exponent;
        }
        const std::uint32_t candidate = (value < 0.0 ? 1u << 31 : 0u) |
                                        static_cast<std::uint32_t>(exponent + kExponentBias) << 24 |
                                        static_cast<std::uint32_t>(m);
        if (sameBits(decode(candidate), value)) {
            code = candidate;
            return true;
        }
    }
    return false;
}

bool parts(double value, std::int32_t& mantissa, int& power) {
    std::uint32_t code = 0;
    if (!encode(value, code)) return false;
    std::int32_t m = static_cast<std::int32_t>(code & kMantissaMask);
    int p = static_cast<int>((code >> 24) & 0x7f) - kExponentBias;
    if ((code >> 31) != 0) m = -m;
    if (m == 0) p = 0;
    // The trailing zeros encode dropped come back, as far as the double stays the same.
    while (m != 0 && std::abs(m) < 100000 && p - 1 + kExponentBias >= 0 && sameBits(fromParts(m * 10, p - 1), value)) {
        m *= 10;
        --p;
    }
    mantissa = m;
    power = p;
    return true;
}

double fromPartsFar(std::int32_t mantissa, int power) {
    const double magnitude = scaled(static_cast<double>(std::abs(mantissa)), power);
    return mantissa < 0 ? -magnitude : magnitude;
}

}  // namespace decimal_code

}  // namespace seedtools
