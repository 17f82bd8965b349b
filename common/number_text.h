#pragma once

#include <string>
#include <string_view>

namespace seedtools {

// Whole-token number parsing, independent of the locale: the token must be a
// number and nothing else ("12x" and "" are refused). A leading '+' is allowed.
// parseDouble takes finite numbers only: "nan", "inf" and overflowing values
// are refused.
bool parseDouble(std::string_view token, double& value);
bool parseInt(std::string_view token, int& value);
// A double that holds a whole number in the int range: the counts that the
// labelled form writes through the float path ("121", "1e+06").
bool parseWholeCount(std::string_view token, int& value);

// The shortest text that reads back as the same double, independent of the
// locale; "nan", "inf" and "-inf" for what is not finite.
std::string formatNumber(double value);

}  // namespace seedtools
