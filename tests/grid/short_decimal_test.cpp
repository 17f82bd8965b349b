#include "short_decimal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace seedtools;

namespace {

unsigned long long bitsOf(double v) {
    unsigned long long bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// Where the short path reads a number, it must end where from_chars ends and
// give the same bits; returns whether it read one.
bool agreesWithFromChars(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    double fast = 0.0;
    const char* end = parseShortDecimal(first, last, fast);
    if (end == nullptr) return false;
    double exact = 0.0;
    const std::from_chars_result parsed = std::from_chars(first, last, exact);
    EXPECT_TRUE(parsed.ec == std::errc()) << text;
    EXPECT_EQ(end, parsed.ptr) << text;
    EXPECT_EQ(bitsOf(fast), bitsOf(exact)) << text;
    return true;
}

}  // namespace

TEST(ShortDecimal, MapValuesAndRoundingEdgesReadAsFromCharsReadsThem) {
    // Every one of these is in the short form.
    const std::vector<std::string> shortForm = {
        "-1.156948e-02", "1.000000e+00", "0.000000e+00", "-0.000000e+00", "-0", "0", "5.", ".5", "-.5",
        "0.1", "0.3", "00012.50", "1e22", "9007199254740992", "9007199254740992e-22", "1234567890123456e-5",
        "4.35", "2.675", "1.5e", "1e+", "7E3", "3.0e-021",
        // The map form with one byte just outside the digits: read only up to it.
        "1.0000a0e-01", "1:000000e-01", "1.00/000e-01", "9.99999:e+00", "1.000000e-0x"};
    for (const std::string& text : shortForm) EXPECT_TRUE(agreesWithFromChars(text)) << text;

    // Beyond the exact doubles or not numbers of the form: the general route.
    const std::vector<std::string> general = {
        "1e23", "1e-23", "9007199254740993", "12345678901234567890", "+1", "inf", "nan", ".", "-", "e5",
        "-.", "1e99999", "0.1234567890123456789012", "0.000000000000000000000001e24", ":.000000e-01"};
    for (const std::string& text : general) EXPECT_FALSE(agreesWithFromChars(text)) << text;
}

TEST(ShortDecimal, RandomValuesPrintedAsMapsAndAtFullPrecisionReadExactly) {
    std::mt19937_64 random(20261215);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-25, 25);
    std::uniform_int_distribution<int> precision(0, 17);
    int shortCount = 0;
    const int cases = 200000;
    char text[64];
    for (int i = 0; i < cases; ++i) {
        const double v = mantissa(random) * std::pow(10.0, exponent(random));
        const int p = precision(random);
        std::snprintf(text, sizeof text, i % 3 == 0 ? "%.*e" : (i % 3 == 1 ? "%.*f" : "%.*g"), p, v);
        shortCount += agreesWithFromChars(text) ? 1 : 0;
    }
    // Most of them take the short path, so it is what is being checked.
    EXPECT_GT(shortCount, cases / 2);
}

TEST(ShortDecimal, SixDigitScientificReadsExactlyAcrossEveryExponent) {
    // The form maps are written in, at every decimal exponent from where it
    // is exact to well beyond, with both signs of value and exponent.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    char text[64];
    for (int e = -40; e <= 40; ++e) {
        int shortCount = 0;
        for (int i = 0; i < 2000; ++i) {
            const double v = (i % 2 == 0 ? 1 : -1) * mantissa(random) * std::pow(10.0, e);
            std::snprintf(text, sizeof text, "%e", v);
            shortCount += agreesWithFromChars(text) ? 1 : 0;
        }
        if (e >= -16 && e <= 28) {
            EXPECT_GT(shortCount, 0) << "exponent " << e;
        }
    }
}
