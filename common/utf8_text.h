#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace seedtools {

// Decodes the UTF-8 sequence at `at` of `text` into `point` and moves `at`
// past it. Returns false, moving `at` past one byte only, where the bytes
// are not UTF-8: a stray continuation byte, a sequence cut short, an overlong
// form, a surrogate or a point beyond U+10FFFF. `at` must be below the size.
bool nextCodePoint(const std::string& text, std::size_t& at, std::uint32_t& point);

}  // namespace seedtools
