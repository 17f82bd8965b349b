#pragma once

#include <string_view>

// Whole-token number parsing, independent of the locale: the token must be a
// number and nothing else ("12x" and "" are refused). A leading '+' is allowed.
// parseDouble takes finite numbers only: "nan", "inf" and overflowing values
// are refused.
bool parseDouble(std::string_view token, double& value);
bool parseInt(std::string_view token, int& value);
// A double that holds a whole number in the int range: the counts that the
// labelled form writes through the float path ("121", "1e+06").
bool parseWholeCount(std::string_view token, int& value);
