/*
 * Decodes one code point per call: the lead byte sets the length, continuation bytes add six bits
 * each, and the value is range-checked last.
 */
#include "utf8_text.h"

namespace seedtools {

bool nextCodePoint(const std::string& text, std::size_t& at, std::uint32_t& point) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    if (lead < 0x80) {
        point = lead;
        ++at;
        return true;
    } else if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        point = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        point = lead & 0x0fu;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        point = lead & 0x07u;
    } else {
        ++at;
        return false;
    }
    if (text.size() - at < length) {
        ++at;
        return false;
    }
    // A failure from here on leaves only the lead byte's bits in point.
    std::uint32_t value = point;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xc0u) != 0x80u) {
            ++at;
            return false;
        }
        // For E2 82 AC the value goes 0x2, 0x82, 0x20AC.
        value = (value << 6) | (next & 0x3fu);
    }
    // Two-byte forms need no overlong test, since leads C0 and C1 were refused above.
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    if (overlong || (value >= 0xd800 && value <= 0xdfff) || value > 0x10ffff) {
        ++at;
        return false;
    }
    point = value;
    at += length;
    return true;
}

}  // namespace seedtools
