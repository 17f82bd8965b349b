#include "number_text.h"

#include <charconv>
#include <cmath>
#include <climits>

namespace seedtools {

namespace {

std::string_view withoutPlus(std::string_view token) {
    if (token.size() > 1 && token[0] == '+' && token[1] != '-' && token[1] != '+') {
        token.remove_prefix(1);
    }
    return token;
}

// The whole token as one number of type T.
template <class T>
bool parseWholeToken(std::string_view token, T& value) {
    token = withoutPlus(token);
    if (token.empty()) return false;
    const char* end = token.data() + token.size();
    auto result = std::from_chars(token.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

}  // namespace

// "nan", "inf" and "infinity" are refused like any other word: no seed file
// holds them on purpose, and a NaN would slip through every comparison.
bool parseDouble(std::string_view token, double& value) {
    double number = 0.0;
    if (!parseWholeToken(token, number) || !std::isfinite(number)) return false;
    value = number;
    return true;
}

bool parseInt(std::string_view token, int& value) { return parseWholeToken(token, value); }

bool parseWholeCount(std::string_view token, int& value) {
    double number = 0.0;
    if (!parseDouble(token, number)) return false;
    if (!(number >= 0.0 && number <= static_cast<double>(INT_MAX)) || std::floor(number) != number) {
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

std::string formatNumber(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char text[64];
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

}  // namespace seedtools
