#include "short_decimal.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace seedtools {

namespace {

// 10^0 .. 10^22: every one an exact double.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactPower = 22;
constexpr std::uint64_t kDigitScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
constexpr std::uint64_t kMaxExactMantissa = std::uint64_t{1} << 53;
constexpr std::ptrdiff_t kMaxDigits = 19;  // below 2^64 whatever they are
// Exponent digits read at most; a longer exponent is left to the general route.
constexpr int kMaxExponentDigits = 4;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Appends the run of digits at p to `mantissa` (times ten per digit, plus the
// digit) and returns its end. Eight bytes are taken at a time where the text
// has them: the bytes up to the first non-digit are found and summed with a
// few word operations (the usual SWAR decimal parsing, for a little-endian
// machine; the loop below is the same sum a digit at a time).
const char* appendDigits(const char* p, const char* last, std::uint64_t& mantissa) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    constexpr std::uint64_t kZeros = 0x3030303030303030;
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    while (last - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        // A byte's high bit is set where it is no digit. Borrows and carries
        // only run to later bytes, so the first marked byte is exact.
        const std::uint64_t notDigit = ((word + 0x4646464646464646) | (word - kZeros)) & kHighBits;
        const int count = notDigit == 0 ? 8 : __builtin_ctzll(notDigit) / 8;
        if (count == 0) return p;
        // The digits' values moved up so that they end the word, zeros before them.
        std::uint64_t values = (word - kZeros) << (8 * (8 - count));
        values = values * 10 + (values >> 8);
        values = (((values & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
                  (((values >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
                 32;
        mantissa = mantissa * kDigitScale[count] + values;
        p += count;
        if (count < 8) return p;
    }
#endif
    for (; p < last && isDigit(*p); ++p) mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
    return p;
}

// m * 10^exponent, correctly rounded for m <= 2^53 and |exponent| <= 22.
double exactProduct(std::uint64_t mantissa, int exponent) {
    const double magnitude = static_cast<double>(mantissa);
    return exponent < 0 ? magnitude / kExactPowersOfTen[-exponent] : magnitude * kExactPowersOfTen[exponent];
}

bool twoDigits(const char* p) { return isDigit(p[0]) && isDigit(p[1]); }

// The form "d.dddddde-dd" that C's %e gives and APBS writes, at p (no sign):
// its end, or nullptr for any other text. The first eight bytes, with the
// point taken for a zero, are eight digits: checked and summed as one word.
const char* parseScientificSix(const char* p, const char* last, double& magnitude) {
    constexpr std::ptrdiff_t kLength = 12;
    if (last - p < kLength || p[1] != '.' || p[8] != 'e' || (p[9] != '-' && p[9] != '+') || !twoDigits(p + 10)) {
        return nullptr;
    }
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    constexpr std::uint64_t kZeros = 0x3030303030303030;
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    word = (word & ~std::uint64_t{0xFF00}) | (std::uint64_t{'0'} << 8);
    if ((((word + 0x4646464646464646) | (word - kZeros)) & kHighBits) != 0) return nullptr;
    std::uint64_t values = word - kZeros;
    values = values * 10 + (values >> 8);
    values = (((values & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
              (((values >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
             32;
    // values reads the leading digit as tens of millions, the zero in its
    // place as millions.
    const std::uint64_t lead = static_cast<std::uint64_t>(p[0] - '0');
    const std::uint64_t mantissa = values - lead * 9000000;
#else
    if (!isDigit(p[0])) return nullptr;
    std::uint64_t fraction = 0;
    // The 'e' ends the run of digits.
    if (appendDigits(p + 2, last, fraction) != p + 8) return nullptr;
    const std::uint64_t mantissa = static_cast<std::uint64_t>(p[0] - '0') * 1000000 + fraction;
#endif
    const int shift = (p[10] - '0') * 10 + (p[11] - '0');
    const int exponent = (p[9] == '-' ? -shift : shift) - 6;
    if (exponent < -kMaxExactPower || exponent > kMaxExactPower) return nullptr;
    magnitude = mantissa == 0 ? 0.0 : exactProduct(mantissa, exponent);
    return p + kLength;
}

}  // namespace

const char* parseShortDecimal(const char* first, const char* last, double& value) {
    const char* p = first;
    const bool negative = p < last && *p == '-';
    if (negative) ++p;
    double scientific = 0.0;
    if (const char* end = parseScientificSix(p, last, scientific)) {
        value = negative ? -scientific : scientific;
        return end;
    }
    // Leading zeros leave the mantissa 0, so every digit goes in; more than
    // kMaxDigits of them (leading zeros included) take the general route.
    std::uint64_t mantissa = 0;
    const char* digitsFrom = p;
    p = appendDigits(p, last, mantissa);
    std::ptrdiff_t digits = p - digitsFrom;
    int exponent = 0;  // powers of ten the digits after the point take away
    if (p < last && *p == '.') {
        const char* fractionFrom = ++p;
        p = appendDigits(p, last, mantissa);
        exponent = -static_cast<int>(p - fractionFrom);
        digits += p - fractionFrom;
    }
    if (digits == 0 || digits > kMaxDigits) return nullptr;
    if (p < last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        const bool negativeExponent = q < last && *q == '-';
        if (q < last && (*q == '-' || *q == '+')) ++q;
        const char* shiftFrom = q;
        int shift = 0;
        for (; q < last && isDigit(*q); ++q) {
            if (q - shiftFrom == kMaxExponentDigits) return nullptr;
            shift = shift * 10 + (*q - '0');
        }
        // Without exponent digits the 'e' is not part of the number.
        if (q > shiftFrom) {
            exponent += negativeExponent ? -shift : shift;
            p = q;
        }
    }
    if (mantissa > kMaxExactMantissa) return nullptr;
    double magnitude = static_cast<double>(mantissa);
    if (mantissa != 0) {
        if (exponent < -kMaxExactPower || exponent > kMaxExactPower) return nullptr;
        magnitude = exactProduct(mantissa, exponent);
    }
    value = negative ? -magnitude : magnitude;
    return p;
}

}  // namespace seedtools
